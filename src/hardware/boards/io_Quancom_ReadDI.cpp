/*
 * Supplies the shared base of the QLIB drivers, which each perform one card function, and the
 * digital input driver built on it. The function index ties the parts together: it selects the
 * library entry to look for, the pins to build and, as the port's Function, the width of the
 * digital read. A derived constructor has to call ApplyFunction itself once the base is built.
 * SimStart loads the library, opens the card and hands the handle to the port, whose steps do
 * nothing without it; SimStop ends the run before it closes the card.
 */
#include "hardware/boards/io_Quancom_ReadDI.h"

#include <algorithm>

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/boards/QLIB.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

int QuancomDigitalPinCount(int function) {
    static constexpr int kCounts[5] = {1, 8, 16, 32, 64};
    return function >= 0 && function < 5 ? kCounts[function] : 0;
}

// ===================================================================================== port

bool TQuancomPort::Serving() const { return Running && Handle != 0 && QLib32LibraryLoaded(); }

void TQuancomPort::Wait() { Delay(TQuancomInterface::kWaitMs); }

void TQuancomPort::BuildPins(int count, const char* label, const char* description, bool input, bool numbered) {
    // Another count adds or removes pins at the end; the pins that remain keep their settings.
    ResizePins(count, [&](int index) {
        const std::string number = numbered ? std::to_string(index + 1) : std::string();
        // AddPin takes the description before the label, the reverse of BuildPins. BuildPins(8,
        // "IN", "DIN", true) thus describes its first pin as DIN1 and labels it IN1.
        AddPin(description + number, label + number, 0.0L, 5.0L, false);
    });
    SetIsInput(input);
}

// ===================================================================================== driver

TQuancomInterface::TQuancomInterface(const char* name, std::unique_ptr<TQuancomPort> port, int defaultFunction) {
    LoadQLib32Library();
    Name = name;
    HelpContext = kHelpContext;
    SubPorts.push_back(std::move(port));
    function_ = defaultFunction;
}

std::string TQuancomInterface::Praefix() const { return "QLIB"; }
std::string TQuancomInterface::Beschriftung() const { return "QLIB"; }

bool TQuancomInterface::LoadDriver() { return QLib32Library().LoadOrReport("QLIB", CalledEntries()); }

std::vector<std::string> TQuancomInterface::CalledEntries() const {
    const std::vector<std::string>& names = FunctionNames();
    // Clamped to the list, so -1 uses the first name and 9 the last. The list must hold at least
    // one name, or size() - 1 would wrap round. For TQuancom_ReadDI, function 2 asks for
    // QAPIExtReadDI16.
    const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(std::max(function_, 0)), names.size() - 1);
    return {"QAPIExtOpenCard", "QAPIExtCloseCard", "QAPIExt" + names[index]};
}

void TQuancomInterface::ApplyFunction(int index) {
    function_ = index;
    // Port().Function and function_ must stay equal: the port chooses its call by the first, while
    // CalledEntries and the stream use the second. The index is not checked here, so callers pass
    // a valid one.
    Port().Function = static_cast<uint8_t>(index);
    BuildFunctionPins(index);
    BuildPinTable();
}

const std::vector<std::string>& TQuancomInterface::CardTypeList() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> entries;
        for (int code = 0; code <= 255; ++code) entries.push_back(std::to_string(code) + " = " + QLibCardTypeName(code));
        return entries;
    }();
    return list;
}

const std::vector<std::string>& TQuancomInterface::DeviceList() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> entries;
        for (int n = 0; n <= 15; ++n) entries.push_back("Device #" + std::to_string(n));
        return entries;
    }();
    return list;
}

void TQuancomInterface::SimStart() {
    Handle = 0;
    // Without the library the device does not start: the pins keep their values.
    if (!LoadDriver()) return;
    PrepareOutputMemory();
    Handle = qlib::QAPIExtOpenCard(static_cast<uint32_t>(CardType), static_cast<uint32_t>(DevNo));
    // The port tests its own copy in Serving, so it gets the handle before the inherited start. A
    // handle of 0 still starts the run, but each port step then returns at once.
    Port().Handle = Handle;
    TIOInterface::SimStart();
}

void TQuancomInterface::SimStop() {
    // The inherited stop runs first, while the card is still open. After a start that failed,
    // Handle is 0 and no close is sent.
    TIOInterface::SimStop();
    if (QLib32LibraryLoaded() && Handle != 0) qlib::QAPIExtCloseCard(Handle);
    Handle = 0;
    Port().Handle = 0;
}

int TQuancomInterface::RunConfigDialog() {
    LoadDriver();  // warns, and the dialog opens all the same
    return TIOInterface::RunConfigDialog();
}

void TQuancomInterface::getKonfigData() {
    TIOInterface::getKonfigData();
    TPropScrollbox& page = ConfigPage();
    // A copy, unlike the card type, device, channel and mode, which the rows edit in place;
    // ApplyConfig needs the old function_ to see a change.
    FunctionChoice = function_;
    page.AddCaptionRow("QUANCOM QLIB");
    ShowPortsInPinEditor();
    page.AddComboRow(Translate("Funktion"), FunctionChoice, FunctionNames(), 200);
    page.AddCaptionRow(Translate("Parameter") + " (QLIB)");
    page.AddComboRow("CardID", CardType, CardTypeList(), 200);
    page.AddComboRow("DevNo", DevNo, DeviceList(), 200);
    page.AddSpinRow("Channel", Port().Channel, 0, 255, 50);
    page.AddSpinRow("Mode", Port().Mode, 0, 255, 50);
    page.AddCaptionRow(Translate("Optionen"));
}

void TQuancomInterface::ApplyConfig() {
    TIOInterface::ApplyConfig();
    const int count = static_cast<int>(FunctionNames().size());
    // An unchanged choice leaves the pins and the pin table alone. For the digital inputs, going
    // from function 1 to 2 keeps IN1 to IN8 and adds IN9 to IN16.
    if (FunctionChoice >= 0 && FunctionChoice < count && FunctionChoice != function_) ApplyFunction(FunctionChoice);
}

void TQuancomInterface::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    writer.WriteInteger(CardType);
    writer.WriteInteger(DevNo);
    writer.WriteInteger(function_);
    writer.WriteInteger(Port().Channel);
    writer.WriteInteger(Port().Mode);
}

void TQuancomInterface::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    CardType = reader.ReadInteger();
    DevNo = reader.ReadInteger();
    const int32_t function = reader.ReadInteger();
    if (function < 0 || function >= static_cast<int32_t>(FunctionNames().size())) {
        throw EReadError("QLIB: function " + std::to_string(function) + " unknown");
    }
    // The pins the record brought are kept when they fit the function; otherwise they are built.
    function_ = function;
    Port().Function = static_cast<uint8_t>(function);
    // For the digital inputs, a record with function 3 and 32 pins keeps them, while one with 8
    // pins is brought to 32.
    if (Port().PinCount() != FunctionPinCount(function)) {
        BuildFunctionPins(function);
        BuildPinTable();
    }
    Port().Channel = reader.ReadInteger();
    Port().Mode = reader.ReadInteger();
}

void TQuancomInterface::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    // Device 11 is written as 000B; a section without the key reads back as device 0.
    ini.WriteString(section, "Device", WordToHex4(static_cast<uint16_t>(DevNo)));
}

void TQuancomInterface::ReadSettings(TIniFile& ini, const std::string& section) {
    DevNo = HexToWord(ini.ReadString(section, "Device", "0000"));
}

// ===================================================================================== ReadDI

TQuancom_DINPort::TQuancom_DINPort() { Name = "DIN"; }

void TQuancom_DINPort::MachEsJetzt() {
    if (!Serving()) return;
    const auto ch = static_cast<uint32_t>(Channel);
    const auto mode = static_cast<uint32_t>(Mode);
    uint64_t bits = 0;
    switch (Function) {
        case 0: bits = qlib::QAPIExtReadDI1(Handle, ch, mode); break;
        case 1: bits = qlib::QAPIExtReadDI8(Handle, ch, mode); break;
        case 2: bits = qlib::QAPIExtReadDI16(Handle, ch, mode); break;
        case 3: bits = qlib::QAPIExtReadDI32(Handle, ch, mode); break;
        default: bits = qlib::QAPIExtReadDI64(Handle, ch, mode); break;
    }
    // A reading of 5 sets IN1 and IN3 high and the other pins low. The limit of 64 keeps the shift
    // within the width of bits, beyond which it would be undefined.
    for (int i = 0; i < PinCount() && i < 64; ++i) Pins[static_cast<std::size_t>(i)]->SetDigital((bits >> i) & 1u);
    Wait();
}

TQuancom_ReadDI::TQuancom_ReadDI()
    : TQuancomInterface("QLIB - Read Digital Inputs", std::make_unique<TQuancom_DINPort>(), 1) {
    ApplyFunction(1);
    UpdatePorts();
}

const std::vector<std::string>& TQuancom_ReadDI::FunctionNames() const {
    static const std::vector<std::string> names{"ReadDI1", "ReadDI8", "ReadDI16", "ReadDI32", "ReadDI64"};
    return names;
}

std::string TQuancom_ReadDI::BiboName() const { return "QLIB\rRead DI"; }

// Must agree with the count BuildFunctionPins builds, as readFromStream compares it with the pins
// of the record.
int TQuancom_ReadDI::FunctionPinCount(int index) const { return QuancomDigitalPinCount(index); }

void TQuancom_ReadDI::BuildFunctionPins(int index) {
    Port().BuildPins(QuancomDigitalPinCount(index), "IN", "DIN", true);
}

std::vector<std::string> TQuancomInterface::PackageLibraries() const {
    return {QLib32Library().WindowsName()};
}

}  // namespace nemrix
