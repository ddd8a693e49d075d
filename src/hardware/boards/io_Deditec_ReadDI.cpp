/*
 * Holds what the DELIB drivers share, the digital input driver and the registration of the whole
 * family. Started drivers enter one common run list, and each call of MachEsJetzt on any of them
 * serves the driver at its front, so the modules take turns instead of each reading in its own
 * step. SimStart opens the module, passes the handle to the port and lets the subclass set it up;
 * SimStop takes the handle back. The function index chosen in the dialog or read from a record
 * decides the library call and the number of pins.
 */
#include "hardware/boards/io_Deditec_ReadDI.h"

#include <algorithm>
#include <cmath>

#include "core/run/RunServices.h"
#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_DEDITEC_DELIB.h"
#include "hardware/boards/io_Deditec_ReadAD.h"
#include "hardware/boards/io_Deditec_Timeout.h"
#include "hardware/boards/io_Deditec_WriteDA.h"
#include "hardware/boards/io_Deditec_WriteDO.h"
#include "hardware/framework/DriverRecord.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

namespace {

// One range mode: the text of the dialog, the code given to the library, and the limits of the
// range.
struct TRangeMode {
    const char* text;
    uint32_t code;
    float low;
    float high;
};

// The project stores the position in this table, not the code, so rows must keep their places and
// new ones belong at the end. Position 3, for example, stands for code 64 and the limits -10 to
// 10.
const TRangeMode kRangeModes[] = {
    {"0V...10V", 0, 0.0f, 10.0f},      {"0V...5V", 1, 0.0f, 5.0f},       {"0V...2,5V", 2, 0.0f, 2.5f},
    {"-10V...+10V", 64, -10.0f, 10.0f}, {"-5V...+5V", 65, -5.0f, 5.0f},   {"-2,5V...+2,5V", 66, -2.5f, 2.5f},
    {"0-20mA", 128, 0.0f, 20.0f},      {"4-20mA", 129, 4.0f, 20.0f},     {"0-24mA", 130, 0.0f, 24.0f},
    {"0-25mA", 131, 0.0f, 25.0f},      {"0-50mA", 132, 0.0f, 50.0f},
};
constexpr int kRangeCount = static_cast<int>(sizeof(kRangeModes) / sizeof(kRangeModes[0]));
// Module numbers run from 0 to 32; the list for the dialog and the check in ReadFields both depend
// on this bound.
constexpr int kModuleCount = 33;

bool ValidRange(int index) { return index >= 0 && index < kRangeCount; }

}  // namespace

// A position outside the table gives code 0, the same mode whose limits DelibRangeClamp falls back
// to.
uint32_t DelibRangeModeCode(int rangeIndex) { return ValidRange(rangeIndex) ? kRangeModes[rangeIndex].code : 0; }

void DelibRangeClamp(int rangeIndex, float& low, float& high) {
    const TRangeMode& mode = kRangeModes[ValidRange(rangeIndex) ? rangeIndex : 0];
    low = mode.low;
    high = mode.high;
}

// The position in the list is the module number handed to OpenModule, which is why the reserved
// numbers keep an entry.
std::vector<std::string> DelibModuleList() {
    std::vector<std::string> list = {
        "0 = " + Translate("Kein"), "1 = USB-Controller8/USB-TTL-IN8-OUT8", "2 = USB-CAN-Stick", "3 = Reserved",
        "4 = RO-Interface2", "5 = RO-SER", "6 = Reserved", "7 = RO-USB", "8 = RO-ETH", "9 = USB-MINI-STICK",
        "10 = Reseved", "11 = RO-CAN", "12 = Reserved", "13 = Reserved", "14 = USB-OPTOIN8/USB-RELAIS-8",
        "15 = USB-OPTOIN-8-RELAIS-8", "16 = USB-OPTOIN-16-RELAIS-16", "17 = USB-OPTOIN-32-RELAIS-32",
        "18 = USB-TTL-32/64"};
    // Fills up the numbers 19 to 32.
    for (int n = 19; n < kModuleCount; ++n) list.push_back(std::to_string(n) + " = Reserved");
    return list;
}

// Built from the table on the first call, so its positions agree with DelibRangeModeCode and
// DelibRangeClamp.
const std::vector<std::string>& DelibRangeList() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> texts;
        for (const TRangeMode& mode : kRangeModes) texts.push_back(mode.text);
        return texts;
    }();
    return list;
}

// The drivers taking part in the run, next one first. The list does not own them.
std::vector<TDEDITECInterface*>& DelibRunList() {
    static std::vector<TDEDITECInterface*> list;
    return list;
}

// ===================================================================================== port

int32_t TDEDITECPort::RequestDelay() const { return Pins.empty() ? 0 : Pins[0]->Options[kDelayOption]; }

// The delay lives in an option of the first pin and is dropped silently when the port has no pins.
void TDEDITECPort::SetRequestDelay(int32_t ms) {
    if (!Pins.empty()) Pins[0]->Options[kDelayOption] = ms;
}

void TDEDITECPort::RebuildPins(int count) {
    // Fetched before the pins change, since the first pin that holds it may be replaced. A port
    // without pins starts from its default delay.
    const int32_t delay = Pins.empty() ? defaultDelay_ : RequestDelay();
    // AddPortPin counts from 1, so the first digital input is named "DIN1".
    ResizePins(count, [this](int index) { AddPortPin(index + 1); });
    SetIsInput(IsInputPort);
    SetRequestDelay(delay);
}

bool TDEDITECPort::Serving() const { return Running && Handle != 0 && DelibLibraryLoaded(); }

// ===================================================================================== driver

TDEDITECInterface::TDEDITECInterface(const char* name, std::string biboName) : biboName_(std::move(biboName)) {
    LoadDelibLibrary();
    Name = name;
    HelpContext = kHelpContext;
    // Creates the list before the first driver is complete, so it outlives even a driver with
    // static storage, whose destructor still uses it.
    DelibRunList();
}

TDEDITECInterface::~TDEDITECInterface() {
    // A driver destroyed during a run must leave the list, or MachEsJetzt would reach it through a
    // dead pointer.
    auto& list = DelibRunList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Called from the subclass constructors and not from the base constructor, because the virtual
// FunctionPinCount reaches the subclass only once its own constructor runs.
void TDEDITECInterface::FinishPort(std::unique_ptr<TDEDITECPort> port, int defaultFunction) {
    SubPorts.push_back(std::move(port));
    Port().RebuildPins(FunctionPinCount(defaultFunction));
    ApplyFunction(defaultFunction);
    UpdatePorts();
}

const std::vector<std::string>& TDEDITECInterface::Functions() const {
    static const std::vector<std::string> none;
    return none;
}

int TDEDITECInterface::FunctionPinCount(int) const { return 1; }

void TDEDITECInterface::ApplyFunction(int index) {
    FunctionIndex = static_cast<uint8_t>(index);
    Port().FunctionIndex = FunctionIndex;
    const int count = FunctionPinCount(index);
    // The pins are rebuilt only when the count differs, so a change between two functions of 32
    // inputs keeps them as they are.
    if (Port().PinCount() != count) Port().RebuildPins(count);
    BuildPinTable();
}

bool TDEDITECInterface::LoadDriver() { return DelibLibrary().LoadOrReport("DELIB", CalledEntries()); }

std::vector<std::string> TDEDITECInterface::CalledEntries() const {
    std::vector<std::string> entries = {"DapiOpenModule", "DapiCloseModule"};
    for (std::string& entry : OwnEntries()) entries.push_back(std::move(entry));
    return entries;
}

void TDEDITECInterface::MachEsJetzt() {
    auto& list = DelibRunList();
    // The driver served last stands at the back. While its port still waits out the request delay,
    // no other module is served.
    if (list.empty() || list.back()->Port().Busy) return;
    TDEDITECInterface* next = list.front();
    // Rotated before the request is made, so that the driver being served is already at the back
    // when the Busy check above runs during its wait. From A, B, C the list becomes B, C, A while
    // A is read.
    std::rotate(list.begin(), list.begin() + 1, list.end());
    next->Port().MachEsJetzt();
}

void TDEDITECInterface::getKonfigData() {
    TIOInterface::getKonfigData();
    if (moduleList_.empty()) moduleList_ = DelibModuleList();
    // The dialog edits copies of the function and the delay; ApplyConfig takes them over, since a
    // new function may need other pins.
    DialogFunction = FunctionIndex;
    DialogDelay = Port().RequestDelay();
}

void TDEDITECInterface::AddRows(const TPage& page) {
    TPropScrollbox& box = ConfigPage();
    if (page.Heading != nullptr) box.AddCaptionRow(page.Heading);
    ShowPortsInPinEditor();
    if (!Functions().empty()) box.AddComboRow(Translate("Funktion"), DialogFunction, Functions(), page.Width);
    box.AddCaptionRow(Translate("Parameter") + " (DELIB)");
    box.AddComboRow("Interface", ModuleId, moduleList_, 220);
    box.AddSpinRow("DevNo", ModuleNumber, 0, 255, page.Width);
    if (page.Channel) box.AddSpinRow("Channel", Port().Channel, 0, 255, page.Width);
    if (page.Mode) box.AddComboRow("Mode", Port().RangeIndex, DelibRangeList(), page.Width);
    // The row appears only for a driver that has set timeoutField_.
    if (page.Timeout && timeoutField_ != nullptr) box.AddSpinRow("Timeout [s]", *timeoutField_, 1, 30000, page.Width);
    box.AddCaptionRow(Translate("Optionen"));
    box.AddSpinRow("Request Delay [ms]", DialogDelay, 0, 1000, page.Width);
}

void TDEDITECInterface::ApplyConfig() {
    TIOInterface::ApplyConfig();
    // The delay is set before the function, because RebuildPins carries the first pin's delay over
    // to the new pins.
    Port().SetRequestDelay(DialogDelay);
    if (!Functions().empty()) ApplyFunction(std::clamp<int>(DialogFunction, 0, int(Functions().size()) - 1));
    BuildPinTable();
}

int TDEDITECInterface::RunConfigDialog() {
    // The result is not used: the dialog opens without the library too.
    LoadDriver();
    return TIOInterface::RunConfigDialog();
}

void TDEDITECInterface::WriteFields(TWriter& writer) {
    writer.WriteInteger(ModuleId);
    writer.WriteInteger(ModuleNumber);
    // A driver with a timeout has a shorter record that ends here, without function, channel and
    // range. ReadFields branches on the same field and must keep the same order.
    if (timeoutField_ != nullptr) {
        writer.WriteInteger(*timeoutField_);
        return;
    }
    writer.WriteInteger(FunctionIndex);
    writer.WriteInteger(Port().Channel);
    if (withRange_) writer.WriteInteger(Port().RangeIndex);
}

void TDEDITECInterface::ReadFields(TReader& reader) {
    const int32_t module = reader.ReadInteger();
    // Numbers outside 0 to 32 are refused before they are stored; the exception makes
    // readFromStream restore the driver.
    if (module < 0 || module >= kModuleCount) throw InvalidPropertyValue();
    ModuleId = module;
    ModuleNumber = reader.ReadInteger();
    if (timeoutField_ != nullptr) {
        *timeoutField_ = reader.ReadInteger();
        return;
    }
    const int32_t function = reader.ReadInteger();
    // Checked before ApplyFunction, which narrows the index to 8 bits and chooses the pin count by
    // it.
    if (function < 0 || function >= static_cast<int32_t>(Functions().size())) throw InvalidPropertyValue();
    ApplyFunction(function);
    Port().Channel = reader.ReadInteger();
    if (withRange_) {
        const int32_t range = reader.ReadInteger();
        if (!ValidRange(range)) throw InvalidPropertyValue();
        Port().RangeIndex = range;
    }
}

void TDEDITECInterface::writeToStream(QIODevice* stream, TWriter& writer) {
    // The table's copies carry the request delay as the port's first pin holds it now.
    BuildPinTable();
    TIOInterface::writeToStream(stream, writer);
    WriteFields(writer);
}

void TDEDITECInterface::ReadRecord(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    ReadFields(reader);
    // The function just read may have rebuilt the pins, so the table is made anew.
    BuildPinTable();
}

void TDEDITECInterface::readFromStream(QIODevice* stream, TReader& reader) {
    // A record that breaks off leaves the driver as it was.
    ReadDriverRecordOrRestore(*this, stream, reader, [this](QIODevice* s, TReader& r) { ReadRecord(s, r); });
}

void TDEDITECInterface::SimStart() {
    auto& list = DelibRunList();
    // Entered once only; a second entry would give this driver two turns in each round.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    Handle = 0;
    // Module number 0 is "Kein" and opens nothing. The driver stays on the list all the same, and
    // its port then returns at once because Serving() finds no handle.
    if (LoadDriver() && ModuleId > 0) {
        Handle = delib::OpenModule(static_cast<uint32_t>(ModuleId), static_cast<uint32_t>(ModuleNumber));
    }
    // The port gets the handle before the base start, and StartModule runs last, only for an
    // opened module.
    Port().Handle = Handle;
    TIOInterface::SimStart();
    if (Handle != 0) StartModule();
}

void TDEDITECInterface::SimStop() {
    TIOInterface::SimStop();
    // A restart inside the run stops this module alone: the others stay on the list.
    if (RunRestarting()) {
        std::erase(DelibRunList(), this);
    } else {
        DelibRunList().clear();
    }
    // Clearing the list closes no module; each driver closes its own handle in its own SimStop.
    if (DelibLibraryLoaded() && Handle != 0) delib::CloseModule(Handle);
    Handle = 0;
    Port().Handle = 0;
}

void TDEDITECInterface::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    // Only the low 16 bits are written, as four hexadecimal digits: device 16 becomes "0010". A
    // missing entry is read back as 0.
    ini.WriteString(section, "Device", WordToHex4(static_cast<uint16_t>(ModuleNumber)));
}

void TDEDITECInterface::ReadSettings(TIniFile& ini, const std::string& section) {
    ModuleNumber = HexToWord(ini.ReadString(section, "Device", "0000"));
}

// ===================================================================================== read DI

TDEDITEC_DINPort::TDEDITEC_DINPort() {
    Name = "DIN";
    SetIsInput(true);
}

void TDEDITEC_DINPort::AddPortPin(int n) { AddPin("DIN" + std::to_string(n), "IN" + std::to_string(n), 0.0L, 5.0L, false); }

void TDEDITEC_DINPort::MachEsJetzt() {
    if (!Serving()) return;
    // The order is that of Functions() and of the counts in FunctionPinCount; a change to one
    // needs the same change in the others. An index above 4 uses the last call.
    const delib::TRead read[] = {delib::DIGet1, delib::DIGet8, delib::DIGet16, delib::DIGet32, delib::DOReadback32};
    const uint32_t bits = read[std::min<int>(FunctionIndex, 4)](Handle, static_cast<uint32_t>(Channel));
    // Bit 0 belongs to the first pin: a value of 5 sets the first and third inputs and clears the
    // rest. The bound of 32 keeps the shift within the word.
    for (int i = 0; i < PinCount() && i < 32; ++i) Pins[static_cast<std::size_t>(i)]->SetDigital(((bits >> i) & 1u) != 0);
    WaitRequestDelay();
}

TDEDITEC_ReadDI::TDEDITEC_ReadDI() : TDEDITECInterface("DELIB - Digital In", "DELIB\rDigital In") {
    // Function 1 is the default, which gives the port 8 pins.
    FinishPort(std::make_unique<TDEDITEC_DINPort>(), 1);
}

std::vector<std::string> TDEDITEC_ReadDI::OwnEntries() const {
    // The function texts shown in the dialog are themselves the entry names, so the chosen one can
    // be asked for directly.
    return {Functions()[std::min<std::size_t>(FunctionIndex, Functions().size() - 1)]};
}

const std::vector<std::string>& TDEDITEC_ReadDI::Functions() const {
    static const std::vector<std::string> functions = {"DapiDIGet1", "DapiDIGet8", "DapiDIGet16", "DapiDIGet32",
                                                       "DapiDOReadback32"};
    return functions;
}

int TDEDITEC_ReadDI::FunctionPinCount(int index) const {
    static const int counts[] = {1, 8, 16, 32, 32};
    return counts[std::clamp(index, 0, 4)];
}

void TDEDITEC_ReadDI::getKonfigData() {
    TDEDITECInterface::getKonfigData();
    AddRows({"DEDITEC DELIB", true, false, false, 110});
}

void RegisterDelibDrivers() {
    RegisterClass<TDEDITEC_ReadDI>();
    RegisterClass<TDEDITEC_WriteDO>();
    RegisterClass<TDEDITEC_WriteDA>();
    RegisterClass<TDEDITEC_ReadAD>();
    RegisterClass<TDEDITEC_Timeout>();
}

std::vector<std::string> TDEDITECInterface::PackageLibraries() const {
    return {DelibLibrary().WindowsName()};
}

}  // namespace nemrix
