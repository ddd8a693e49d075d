/*
 * Exchanges data with Ethernet I/O modules over one library connection that the devices share.
 * SimStart finds or opens the connection and marks the port connected; from then on the port's
 * MachEsJetzt lets an exchange through once the request delay has passed, and the port's own
 * Exchange moves data between pins and library. SimStop clears the marks and decides whether the
 * connection is closed. The user list and the in-progress flag are plain statics without a lock,
 * so this code must stay on one thread.
 */
#include "hardware/boards/io_Schmidt_ETDL.h"

#include <algorithm>
#include <cstring>

#include "core/model/Props.h"
#include "core/model/ValueScope.h"
#include "core/run/RunServices.h"
#include "core/stream/ObjectStream.h"
#include "core/text/TextUtils.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_ETDL.h"
#include "hardware/framework/DriverRecord.h"
#include "hardware/framework/RunSharers.h"
#include "platform/Clock.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

namespace {

constexpr int32_t kMaxRequestDelayMs = 5300;

uint32_t Ticks() { return platform::GetClock().TickCount(); }

// Only the low 16 bits count: 0x00010000 is a success, 0x00000001 a failure.
bool Succeeded(uint32_t result) { return (result & 0xFFFF) == 0; }

// The devices of a run on the library's one connection.
TRunSharers& EtdlUsers() {
    static TRunSharers users;
    return users;
}

// The error carries the whole address text, not just the bad part. Negative numbers are refused as
// well, since converted to unsigned they would set the bits of all higher octets.
uint32_t Octet(const std::string& part, const std::string& whole) {
    const int32_t value = StrToInt(part);
    // An octet beyond a byte would spill into its neighbour.
    if (value < 0 || value > 255) throw EConvertError(whole);
    return static_cast<uint32_t>(value);
}

}  // namespace

std::string EtdlIpToText(uint32_t ip) {
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." +
           std::to_string((ip >> 8) & 0xFF) + "." + std::to_string(ip & 0xFF);
}

uint32_t EtdlTextToIp(const std::string& text) {
    std::size_t start = 0;
    uint32_t ip = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string::npos) return 0;
        // Each octet moves the earlier ones up by 8 bits: octets 1, 2, 3 and 4 give 0x01, 0x0102,
        // 0x010203 and, after the loop, 0x01020304.
        ip = (ip << 8) | Octet(text.substr(start, dot - start), text);
        start = dot + 1;
    }
    return (ip << 8) | Octet(text.substr(start), text);
}

bool& EtdlExchangeInProgress() {
    static bool inProgress = false;
    return inProgress;
}

// ===================================================================================== ports

void TETDLPort::Pause(int ms) {
    if (ms > 0) platform::GetClock().SleepMs(ms);
}

void TETDLPort::MachEsJetzt() {
    if (!Connected || !Running || EtdlExchangeInProgress() || !ETDLLibraryLoaded()) return;
    const uint32_t now = Ticks();
    // The unsigned difference stays right when the tick count wraps: now = 5 and LastAccess =
    // 0xFFFFFFFB give 10. A negative delay counts as 0, which allows an exchange in every step.
    if (now - LastAccess < static_cast<uint32_t>(RequestDelay < 0 ? 0 : RequestDelay)) return;
    // Taken before the exchange, so the delay runs from start to start and includes the pauses
    // inside Exchange.
    LastAccess = now;
    const TValueScope<bool> busy(EtdlExchangeInProgress(), true);
    Exchange();
}

TETDL_DINPort::TETDL_DINPort() {
    Name = "Read Data";
    for (int n = 0; n < 8; ++n) AddPin("DATA IN" + std::to_string(n), "DI" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(true);
}

void TETDL_DINPort::Exchange() {
    uint32_t result = 0;
    uint32_t status = 0;
    // Both calls always run, and only the second one's status and data are used. When it fails,
    // the pins keep their last values.
    for (int call = 0; call < 2; ++call) {
        result = 0;
        status = etdl::ReadDigital(Ip, 0, static_cast<uint8_t>(Module), &result);
        Pause(2);
    }
    if (Succeeded(status)) SetPinsFromWord(static_cast<uint16_t>(result & 0xFF));
}

TETDL_DOUTPort::TETDL_DOUTPort() {
    Name = "Write Data";
    for (int n = 0; n < 8; ++n) AddPin("DATA OUT" + std::to_string(n), "DO" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TETDL_DOUTPort::SimStart() {
    LastWritten = -1;
    TIOPort::SimStart();
}

void TETDL_DOUTPort::Exchange() {
    // The mask keeps the value in 0..255, so it can never equal the -1 set at the start: the first
    // exchange writes even when all outputs are low.
    const int32_t outputs = GetPinsAsWord() & 0xFF;
    if (outputs == LastWritten) return;
    LastWritten = outputs;
    for (int call = 0; call < 2; ++call) {
        etdl::WriteDigital(Ip, 0, static_cast<uint8_t>(Module), static_cast<uint8_t>(outputs));
        Pause(2);
    }
}

TETDL_AINPort::TETDL_AINPort() {
    Name = "Read Analog";
    AddPin("Analog IN0", "AI0", 0.0L, 5.0L, false);
    SetIsInput(true);
}

void TETDL_AINPort::SimStart() {
    // A flag still set at this point would make every ETDL port return at the first check of
    // MachEsJetzt.
    EtdlExchangeInProgress() = false;
    TIOPort::SimStart();
}

void TETDL_AINPort::Exchange() {
    uint8_t result[8] = {};
    const uint32_t status = etdl::ReadAnalog(Ip, 0, static_cast<uint8_t>(Type), static_cast<uint8_t>(Module),
                                             static_cast<uint8_t>(Channel), result);
    Pause(10);
    if (!Succeeded(status) || Pins.empty()) return;
    float reading = 0.0f;
    // The first four of the eight bytes are taken as a float in the machine's byte order and go to
    // the pin unscaled. On a little-endian machine the bytes 00 00 20 40 give 2.5.
    std::memcpy(&reading, result, sizeof reading);
    Pins[0]->SetValue(reading);
}

// ===================================================================================== driver

TETDLInterface::TETDLInterface(const char* name, const char* biboName, std::unique_ptr<TETDLPort> port)
    : biboName_(biboName) {
    LoadETDLLibrary();
    Name = name;
    SubPorts.push_back(std::move(port));
    BuildPinTable();
    UpdatePorts();
}

std::string TETDLInterface::Beschriftung() const {
    std::string caption = biboName_;
    for (char& c : caption) {
        if (c == '\r') c = ' ';
    }
    return caption;
}

TETDL_AINPort* TETDLInterface::AnalogPort() const { return dynamic_cast<TETDL_AINPort*>(&Port()); }

bool TETDLInterface::LoadDriver() {
    return ETDLLibrary().LoadOrReport("ETDL", {"ETDL_Status", "ETDL_Connect", "ETDL_Disconnect", Port().ExchangeEntry()});
}

void TETDLInterface::getKonfigData() {
    TIOInterface::getKonfigData();
    TPropScrollbox& box = ConfigPage();
    box.AddCaptionRow("ETDL");
    ShowPortsInPinEditor();
    TETDLPort& port = Port();
    // The edit row works on IpText itself, so the text is made anew from Ip each time the dialog
    // is built; Ip changes only in ApplyConfig. The other rows edit the Dialog copies for the same
    // reason.
    port.IpText = EtdlIpToText(port.Ip);
    DialogModule = port.Module;
    DialogDelay = port.RequestDelay;
    box.AddEditRow("IP", port.IpText, 15, 120);
    box.AddSpinRow("Module", DialogModule, 0, 255, 120);
    if (TETDL_AINPort* analog = AnalogPort()) {
        DialogType = analog->Type;
        DialogChannel = analog->Channel;
        box.AddSpinRow("Type", DialogType, 0, 255, 120);
        box.AddSpinRow("Channel", DialogChannel, 0, 255, 120);
    }
    box.AddCaptionRow(Translate("Optionen"));
    box.AddSpinRow("Request Delay [ms] ", DialogDelay, 0, kMaxRequestDelayMs, 120);
}

void TETDLInterface::ApplyConfig() {
    TETDLPort& port = Port();
    // Must stay ahead of the base call and the assignments, because it is the step that can throw
    // on what the user typed.
    const uint32_t ip = EtdlTextToIp(port.IpText);
    TIOInterface::ApplyConfig();
    port.Ip = ip;
    port.Module = DialogModule;
    port.RequestDelay = DialogDelay;
    if (TETDL_AINPort* analog = AnalogPort()) {
        analog->Type = DialogType;
        analog->Channel = DialogChannel;
    }
}

int TETDLInterface::RunConfigDialog() {
    LoadDriver();
    return TIOInterface::RunConfigDialog();
}

void TETDLInterface::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    TETDLPort& port = Port();
    // Made from Ip again, so that text typed in the dialog but not applied does not get into the
    // record.
    port.IpText = EtdlIpToText(port.Ip);
    writer.WriteString(port.IpText);
    writer.WriteInteger(port.Module);
    writer.WriteInteger(port.RequestDelay);
}

void TETDLInterface::ReadRecord(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    TETDLPort& port = Port();
    // The order of the reads must match writeToStream: address text, module, delay.
    const std::string text = reader.ReadString();
    port.Ip = EtdlTextToIp(text);
    port.IpText = text;
    port.Module = reader.ReadInteger();
    port.RequestDelay = reader.ReadInteger();
}

void TETDLInterface::readFromStream(QIODevice* stream, TReader& reader) {
    // A record that breaks off leaves the driver as it was.
    ReadDriverRecordOrRestore(*this, stream, reader, [this](QIODevice* s, TReader& r) { ReadRecord(s, r); });
    // The analog type and channel are no part of the record.
    if (TETDL_AINPort* analog = AnalogPort()) {
        analog->Type = 0;
        analog->Channel = 0;
    }
}

void TETDLInterface::SimStart() {
    TETDLPort& port = Port();
    if (!Connected && LoadDriver()) {
        // Connect is called only when the low word of Status is 0; otherwise a connection is open
        // already and this device uses it.
        Connected = (etdl::Status() & 0xFFFF) != 0 || Succeeded(etdl::Connect(port.Ip));
        // The pause holds the whole program: a stored delay beyond the dialog's range is cut to it.
        if (port.RequestDelay > 0) platform::GetClock().SleepMs(std::min(port.RequestDelay, kMaxRequestDelayMs));
        port.Connected = Connected;
    }
    if (Connected) EtdlUsers().Join(this);
    StartTime = Ticks();
    // The first exchange therefore comes no sooner than one full request delay after the start.
    port.LastAccess = StartTime;
    TIOInterface::SimStart();
}

// Takes a device deleted during a run off the static list, which would otherwise go on counting it
// as a user.
TETDLInterface::~TETDLInterface() { EtdlUsers().Leave(this); }

void TETDLInterface::SimStop() {
    TIOInterface::SimStop();
    // Stopped to be started again inside the run while other devices still use the connection:
    // the device finds it open again at its start and leaves it to them.
    const bool othersUse = EtdlUsers().Leave(this);
    if (!ETDLLibraryLoaded() || !Connected) return;
    // Cleared even when the connection stays open below: SimStart enters its connecting branch
    // only with Connected false, and there it finds the open connection through Status.
    Connected = false;
    Port().Connected = false;
    // Both conditions are needed. When the run is really ending, the connection is closed even if
    // other devices are still on the list.
    if (othersUse && RunRestarting()) return;
    platform::GetClock().SleepMs(100);
    etdl::Disconnect();
}

std::vector<std::string> TETDLInterface::PackageLibraries() const { return {ETDLLibrary().WindowsName()}; }

TETDL_ReadDI::TETDL_ReadDI()
    : TETDLInterface("ETDL - Read Digital Inputs", "ETDL\rRead DI", std::make_unique<TETDL_DINPort>()) {}

TETDL_WriteDO::TETDL_WriteDO()
    : TETDLInterface("ETDL - Write Digital Outputs", "ETDL\rWrite DO", std::make_unique<TETDL_DOUTPort>()) {}

TETDL_ReadAI::TETDL_ReadAI()
    : TETDLInterface("ETDL - Read Analog Inputs", "ETDL\rRead AIN", std::make_unique<TETDL_AINPort>()) {}

void RegisterETDLDrivers() {
    RegisterClass<TETDL_ReadDI>();
    RegisterClass<TETDL_WriteDO>();
    RegisterClass<TETDL_ReadAI>();
}

}  // namespace nemrix
