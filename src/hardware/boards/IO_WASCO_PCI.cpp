/*
 * Lets a circuit read or write one register of a PCI board. The dialog's choices end up in the
 * port (function and register index) and in the driver's base address (board number). A run start
 * looks up the board and opens it into a handle table shared by the whole process; the port's step
 * fetches the handle from there by board number and acts on a falling clock. Without a loaded
 * library or an opened board the step does nothing. The pin set follows the function, so whatever
 * changes the function must also rebuild the driver's pin table.
 */
#include "hardware/boards/IO_WASCO_PCI.h"

#include <algorithm>
#include <cstring>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_Wasco.h"
#include "hardware/framework/DriverRecord.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

namespace {

constexpr int kRowWidth = 200;

// The board handles of every component, by board number; filled by run starts, never cleared.
std::array<uint16_t, 256>& BoardHandles() {
    // Zero-initialised on first use, and that is what lets 0 mean "not opened" in
    // WascoBoardHandle.
    static std::array<uint16_t, 256> handles{};
    return handles;
}

}  // namespace

// An entry's position is its identity: the dialog shows the names in this order and the stream
// stores the index, so inserting or moving an entry would make saved projects address another
// register. Index 15, for example, is "OPTO_IN_A" at offset 0x00. Offsets repeat between entries
// and cannot serve as a key. The count constant has to follow the table, since a missing entry
// would have a null name, from which getKonfigData cannot build a string.
const std::array<TWascoRegister, kWascoRegisterCount>& WascoRegisters() {
    static const std::array<TWascoRegister, kWascoRegisterCount> table = {{
        {"AD_CON_1", 0x00}, {"AD_CON_2", 0x01}, {"AD_CON_3", 0x02}, {"AD_CON_4", 0x03}, {"AD_CON_5", 0x0E},
        {"PIO_PORT_A", 0x04}, {"PIO_PORT_B", 0x05}, {"PIO_PORT_C", 0x06}, {"PIO_CTRL", 0x07},
        {"TIMER_0", 0x08}, {"TIMER_1", 0x09}, {"TIMER_2", 0x0A}, {"TIMER_CTRL", 0x0B},
        {"DA_LOW", 0x0C}, {"DA_HIGH", 0x0D},
        {"OPTO_IN_A", 0x00}, {"OPTO_IN_B", 0x01}, {"OPTO_OUT_A", 0x02}, {"OPTO_OUT_B", 0x03},
        {"OPTO_INPUT", 0x0E}, {"OPTO_INT_CTRL", 0x21},
        {"OPT0_INT_RESET", 0x20}, {"OPT1_INT_RESET", 0x21}, {"OPT2_INT_RESET", 0x22}, {"OPT3_INT_RESET", 0x23},
        {"OPT4_INT_RESET", 0x24}, {"OPT5_INT_RESET", 0x25}, {"OPT6_INT_RESET", 0x26}, {"OPT7_INT_RESET", 0x27},
        {"TIMER_INT_CTRL", 0x22}, {"TIMER_INT_RESET", 0x28},
        // 31 .. 58
        {"PIO1_PORT_A", 0x00}, {"PIO1_PORT_B", 0x01}, {"PIO1_PORT_C", 0x02}, {"PIO1_CTRL", 0x03},
        {"PIO2_PORT_A", 0x04}, {"PIO2_PORT_B", 0x05}, {"PIO2_PORT_C", 0x06}, {"PIO2_CTRL", 0x07},
        {"PIO3_PORT_A", 0x0C}, {"PIO3_PORT_B", 0x0D}, {"PIO3_PORT_C", 0x0E}, {"PIO3_CTRL", 0x0F},
        {"PIO4_PORT_A", 0x10}, {"PIO4_PORT_B", 0x11}, {"PIO4_PORT_C", 0x12}, {"PIO4_CTRL", 0x13},
        {"PIO5_PORT_A", 0x14}, {"PIO5_PORT_B", 0x15}, {"PIO5_PORT_C", 0x16}, {"PIO5_CTRL", 0x17},
        {"PIO6_PORT_A", 0x18}, {"PIO6_PORT_B", 0x19}, {"PIO6_PORT_C", 0x1A}, {"PIO6_CTRL", 0x1B},
        {"PIO7_PORT_A", 0x1C}, {"PIO7_PORT_B", 0x1D}, {"PIO7_PORT_C", 0x1E}, {"PIO7_CTRL", 0x1F},
        // 59 .. 74
        {"PIO_RESET", 0x2F}, {"AD_SWTRIG", 0x00}, {"AD_ADDAT", 0x00}, {"AD_ADRANGE", 0x02},
        {"AD_ADCONT", 0x04}, {"AD_ADSTAT", 0x06}, {"AD_STARTCH", 0x06}, {"AD_STOPCH", 0x08},
        {"INTCONT", 0x0A}, {"RESETINT", 0x0C}, {"RESETFIFO", 0x0E}, {"RESETERRORFLAG", 0x10},
        {"DAOUT1", 0x20}, {"DAOUT2", 0x22}, {"DAOUT3", 0x24}, {"DAOUT4", 0x26},
        // 75 .. 90
        {"DAOUT1_16", 0x00}, {"DAOUT2_16", 0x02}, {"DAOUT3_16", 0x04}, {"DAOUT4_16", 0x06},
        {"DAOUT5_16", 0x08}, {"DAOUT6_16", 0x0A}, {"DAOUT7_16", 0x0C}, {"DAOUT8_16", 0x0E},
        {"DAOUT9_16", 0x10}, {"DAOUT10_16", 0x12}, {"DAOUT11_16", 0x14}, {"DAOUT12_16", 0x16},
        {"DAOUT13_16", 0x18}, {"DAOUT14_16", 0x1A}, {"DAOUT15_16", 0x1C}, {"DAOUT16_16", 0x1E},
        // 91 .. 109
        {"OPTO_IN_A_16", 0x00}, {"OPTO_IN_B_16", 0x02}, {"OPTO_IN_C_16", 0x04}, {"OPTO_IN_D_16", 0x06},
        {"OPTO_OUT_A_16", 0x20}, {"OPTO_OUT_B_16", 0x22}, {"OPTO_OUT_C_16", 0x24}, {"OPTO_OUT_D_16", 0x26},
        {"TTL_IN_16", 0x40}, {"TTL_OUT_16", 0x60}, {"TIMER_0_16", 0x80}, {"TIMER_1_16", 0x82},
        {"TIMER_2_16", 0x84}, {"TIMER_CTRL_16", 0x86}, {"INT_CTRL_16", 0xA0}, {"TIMER_INT_RESET_16", 0xBE},
        {"OPTOIN_MASK_16", 0xA2}, {"OPTOIN_INPUT_16", 0xB0}, {"OPTOIN_RESET_16", 0xC0},
        // 110 .. 128
        {"TTL_IN_A_32", 0x40}, {"TTL_IN_B_32", 0x44}, {"TTL_IN_C_32", 0x48}, {"TTL_IN_D_32", 0x4C},
        {"TTL_IN_E_32", 0x50}, {"TTL_OUT_A_32", 0x60}, {"TTL_OUT_B_32", 0x64}, {"TTL_OUT_C_32", 0x68},
        {"TTL_OUT_D_32", 0x6C}, {"TTL_OUT_E_32", 0x70}, {"TIMER_0_32", 0x80}, {"TIMER_1_32", 0x84},
        {"TIMER_2_32", 0x88}, {"TIMER_CTRL_32", 0x8C}, {"INT_CTRL_32", 0xA0}, {"TIMER_INT_RESET_32", 0xBC},
        {"DIGIN_MASK_32", 0xA4}, {"DIGIN_INPUT_32", 0xB0}, {"DIGIN_RESET_32", 0xC0},
    }};
    return table;
}

uint32_t WascoRegisterOffset(int32_t index) {
    if (index < 0 || index >= kWascoRegisterCount) return 0;
    return WascoRegisters()[static_cast<std::size_t>(index)].offset;
}

// The order must match TFunction, because the index chosen in the dialog is passed to SetFunction
// as the function itself.
const std::vector<std::string>& WascoFunctions() {
    static const std::vector<std::string> list = {"Read Port (BYTE)",  "Read Port (WORD)",  "Read Port (DWORD)",
                                                  "Write Port (BYTE)", "Write Port (WORD)", "Write Port (DWORD)"};
    return list;
}

uint16_t WascoBoardHandle(int32_t board) {
    if (board < 0 || board > 255) return 0;
    return BoardHandles()[static_cast<std::size_t>(board)];
}

std::string WascoBoardName(const uint8_t* info) {
    // The search is limited to the block's size, so a name that fills the block without a closing
    // zero is taken at full length.
    const void* end = std::memchr(info, 0, wasco::kBoardInfoSize);
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const uint8_t*>(end) - info) : wasco::kBoardInfoSize;
    return std::string(reinterpret_cast<const char*>(info), length);
}

// ===================================================================================== port

TWascoFunctionPort::TWascoFunctionPort() {
    Name = "WASCO Port";
    SetFunction(ReadByte);
}

// The two byte functions share the default branch with values outside the enumeration, so the
// width is 8 for those too.
int TWascoFunctionPort::DataBits(int32_t function) {
    switch (function) {
        case ReadWord:
        case WriteWord: return 16;
        case ReadDWord:
        case WriteDWord: return 32;
        default: return 8;
    }
}

// Out-of-range values are clamped, so -1 becomes ReadByte and 9 becomes WriteDWord. The pin count
// is the data width plus one; with ReadWord the indices 0 to 15 give RB0 to RB15 and index 16
// gives the clock. The clock has to stay last, since the other methods find it with Pins.back().
void TWascoFunctionPort::SetFunction(int32_t function) {
    Function = std::clamp<int32_t>(function, ReadByte, WriteDWord);
    const bool write = IsWrite(Function);
    const std::string label = write ? "WB" : "RB";
    const std::string description = write ? "Write Bit" : "Read Bit";
    const int bits = DataBits(Function);
    // The bits that remain and the clock keep what the user gave them.
    RebuildPins(bits + 1, [&](int n) {
        if (n < bits) {
            AddPin(description + std::to_string(n), label + std::to_string(n), 0.0L, 5.0L, false);
        } else {
            AddPin("Clock", "|CLK", 0.0L, 5.0L, false);
        }
    });
    SetIsInput(!write);
    // The clock gets its own direction after the port-wide setting, so that it is the same for
    // read and write functions.
    Pins.back()->Direction = 1;
}

// Labels alone cannot tell a byte from a word, as both start with RB0, so the count is checked
// first: 9 pins for a byte, 17 for a word, 33 for a double word. Descriptions are not compared,
// which lets pins renamed by the user still fit.
bool TWascoFunctionPort::PinsFitFunction() const {
    const int bits = DataBits(Function);
    if (PinCount() != bits + 1) return false;
    const std::string label = IsWrite(Function) ? "WB" : "RB";
    for (int n = 0; n < bits; ++n) {
        if (Pins[static_cast<std::size_t>(n)]->Label != label + std::to_string(n)) return false;
    }
    return Pins.back()->Label == "|CLK";
}

void TWascoFunctionPort::SimStart() {
    TIOPort::SimStart();
    // Opposite of the clock's level: a clock low at the start acts in the first step.
    ClockLevel = Pins.empty() || !Pins.back()->IsHigh();
}

// Performs at most one access per call, on the change from high to low. The library check comes
// first because the calls further down go into that library.
void TWascoFunctionPort::MachEsJetzt() {
    if (!WascoLibraryLoaded() || Pins.empty()) return;
    const uint16_t handle = WascoBoardHandle(BaseAddress);
    // Returning before ClockLevel is updated means that clock changes are not recorded while the
    // board has no handle.
    if (handle == 0) return;
    const bool level = Pins.back()->IsHigh();
    if (level == ClockLevel) return;
    // The level is stored on both edges. If the rise were not recorded, the next fall would look
    // like no change and the access would be missed.
    ClockLevel = level;
    if (level) return;
    const uint32_t offset = WascoRegisterOffset(RegisterIndex);
    // Only the data pins take a read value: the clock stays the circuit's.
    const auto setData = [this](uint32_t value) {
        // The pin count less the clock is a second limit, so a port with fewer pins than the
        // function's width is not overrun.
        const int bits = std::min(DataBits(Function), PinCount() - 1);
        for (int i = 0; i < bits; ++i) Pins[static_cast<std::size_t>(i)]->SetDigital(((value >> i) & 1u) != 0);
    };
    switch (Function) {
        case ReadByte: setData(wasco::inportB(handle, offset)); break;
        case ReadWord: setData(wasco::inportW(handle, offset)); break;
        case ReadDWord: setData(wasco::inportD(handle, offset)); break;
        // The port has nine pins for a byte access; the mask keeps the low eight bits of the pin
        // word, which belong to the data pins.
        case WriteByte: wasco::outportB(handle, offset, static_cast<uint8_t>(GetPinsAsWord() & 0xFFu)); break;
        case WriteWord: wasco::outportW(handle, offset, GetPinsAsWord()); break;
        case WriteDWord: wasco::outportD(handle, offset, GetPinsAsLongWord()); break;
        default: break;
    }
}

// ===================================================================================== driver

TWasco::TWasco() {
    Name = "WASCO PCI PORT";
    SubPorts.push_back(std::make_unique<TWascoFunctionPort>());
    // The port must be in SubPorts before this, since the pin table is built from it and Port()
    // refers to the first entry.
    BuildPinTable();
    BaseAddress = 0;
    UpdatePorts();
}

std::string TWasco::Praefix() const { return "WSCO-"; }
// Either file serves (the loader tries both): the package carries both.
std::vector<std::string> TWasco::PackageLibraries() const {
    return {WascoLibrary().WindowsName(), Wasco64Library().WindowsName()};
}
std::string TWasco::BiboName() const { return "WASCO\rPCI PORT"; }
std::string TWasco::Beschriftung() const { return "WASCO PCI PORT"; }

// The reporting call is reached only when LoadWascoLibrary fails, so a library that loads gives no
// message.
bool TWasco::LibraryAvailable() {
    if (LoadWascoLibrary()) return true;
    return Wasco64Library().LoadOrReport(kReportCaption);
}

// The position in the list is the board number: "Kein" takes 0 and board n takes n, which lets
// ApplyConfig store the selection directly as the base address.
std::vector<std::string> TWasco::BoardNames() {
    std::vector<std::string> names{Translate("Kein")};
    if (!WascoLibraryLoaded()) return names;
    for (int32_t board = 1; board <= kMaxBoards; ++board) {
        std::array<uint8_t, wasco::kBoardInfoSize> info{};
        // Stopping at the first number the library refuses, instead of skipping it, keeps list
        // position and board number equal.
        if (wasco::getBoardInfo(board, info.data()) != 0) break;
        names.push_back(WascoBoardName(info.data()));
    }
    return names;
}

void TWasco::getKonfigData() {
    TIOInterface::getKonfigData();
    // The dialog opens without the library too, offering only "Kein".
    LibraryAvailable();
    boards_ = BoardNames();
    TWascoFunctionPort& port = Port();
    // The rows edit these copies; the port keeps its old function and register until ApplyConfig
    // takes them over.
    functionChoice_ = port.Function;
    registerChoice_ = port.RegisterIndex;
    std::vector<std::string> registers;
    for (const TWascoRegister& r : WascoRegisters()) registers.emplace_back(r.name);
    TPropScrollbox& page = ConfigPage();
    BoardRow = page.AddDeviceRow("Board", SelectedBoard, boards_, kRowWidth, "Wasco");
    FunctionRow = page.AddComboRow(Translate("Funktion"), functionChoice_, WascoFunctions(), kRowWidth);
    RegisterRow = page.AddComboRow("Port", registerChoice_, registers, kRowWidth);
    ShowPortsInPinEditor();
}

void TWasco::ApplyConfig() {
    // The pointers are dropped before the base class applies the page, so none of them is left
    // pointing at a row of a closed dialog.
    BoardRow = FunctionRow = RegisterRow = nullptr;
    TIOInterface::ApplyConfig();
    TWascoFunctionPort& port = Port();
    // An unchanged function is skipped because SetFunction would rebuild the pins for nothing. A
    // negative choice means no selection and leaves the port as it was.
    if (functionChoice_ >= 0 && functionChoice_ != port.Function) port.SetFunction(functionChoice_);
    if (registerChoice_ >= 0) port.RegisterIndex = registerChoice_;
    // A selection of -1 is raised to 0, "Kein", before the cast; otherwise it would turn into
    // board 65535.
    BaseAddress = static_cast<uint16_t>(std::max(SelectedBoard, 0));
    // SetFunction may have replaced pins, so the table is rebuilt before the ports are updated.
    BuildPinTable();
    UpdatePorts();
}

void TWasco::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    // Function first, then register index, both after the base record: readFromStream relies on
    // this order.
    writer.WriteInteger(Port().Function);
    writer.WriteInteger(Port().RegisterIndex);
}

void TWasco::readFromStream(QIODevice* stream, TReader& reader) {
    ReadDriverRecordOrRestore(*this, stream, reader, [this](QIODevice* s, TReader& r) {
        TIOInterface::readFromStream(s, r);
        const int32_t function = r.ReadInteger();
        // Checked before the port is touched. SetFunction would silently clamp a bad number,
        // whereas here it has to count as a read error.
        if (function < TWascoFunctionPort::ReadByte || function > TWascoFunctionPort::WriteDWord) {
            throw InvalidPropertyValue();
        }
        const int32_t registerIndex = r.ReadInteger();
        TWascoFunctionPort& port = Port();
        // Has to be set before the next check, because PinsFitFunction compares the pins with the
        // port's current Function.
        port.Function = function;
        // The stored pins stay (with their descriptions) when they are the function's set.
        if (!port.PinsFitFunction()) port.SetFunction(function);
        port.RegisterIndex = registerIndex;
        BuildPinTable();
    });
}

void TWasco::SimStart() {
    TIOInterface::SimStart();
    UpdatePorts();
    if (!LibraryAvailable()) return;
    const int32_t board = BaseAddress;
    // "Kein" and board numbers beyond the handle table open nothing.
    if (board < 1 || board > 255) return;
    std::array<uint8_t, wasco::kBoardInfoSize> info{};
    // The information block filled by this call is what openBoard needs, so a board the library
    // does not know ends the start here and its table entry stays as it was.
    if (wasco::getBoardInfo(board, info.data()) != 0) return;
    // The library writes the handle straight into the shared table, where the port's step finds it
    // under the same board number.
    wasco::openBoard(&BoardHandles()[static_cast<std::size_t>(board)], info.data());
}

void RegisterWascoDriver() { RegisterClass<TWasco>(); }

}  // namespace nemrix
