/*
 * Polls an AVR-NET-IO board over a shared TCP client: analog readings and input levels go to pins,
 * changed output levels go out as commands. MachEsJetzt drives it all: when a service is due,
 * StartService claims the client through its Asking pointer and WriteNext sends the first command.
 * In later steps Serve hands each reply to the served port and writes the next command, until the
 * port has no more or ends the service. The cursor a port keeps links a reply to its pin, so
 * NextCommand and TakeReply must alternate. Whatever ends a service must also give the turn back,
 * or other drivers on the client stay blocked.
 */
#include "hardware/protocols/IO_NetAVR.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/protocols/HostNames.h"
#include "platform/Clock.h"

namespace nemrix {

// ===================================================================================== replies

std::optional<int32_t> NetAvrInteger(const std::string& text) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // Catches both an empty text and a lone sign, so a timed-out (empty) reply never reads as 0.
    if (at == text.size()) return std::nullopt;
    int64_t value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // One above the 32-bit maximum is let through for "-2147483648"; the same digits without a
        // minus are refused below.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

bool TakeNetAvrLine(QByteArray& pending, std::string& line) {
    TPureFraming framing;
    framing.Separator = QByteArray(1, '\n');
    const qsizetype before = pending.size();
    if (!TakePureFrame(pending, framing, line)) return false;
    // A carriage return before the line feed goes too (not at the end of a line cut at the limit).
    const bool ended = before - pending.size() > static_cast<qsizetype>(line.size());
    // More bytes taken than returned means a line feed was consumed. For "512\r\n" five bytes
    // leave pending and line holds four, so the carriage return goes and "512" remains.
    if (ended && !line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// ===================================================================================== ports

bool TNetAVRPort::NextCommand(std::string& /*command*/) { return false; }
bool TNetAVRPort::TakeReply(const std::string& /*line*/) { return true; }

namespace {

constexpr int kAnalogInputs = 4;
constexpr int kDigitalOutputs = 8;
constexpr int kDigitalInputs = 4;

}  // namespace

TNetAVRAINPort::TNetAVRAINPort() {
    const std::string analog = Translate("Analog");
    Name = analog + " IN";
    for (int n = 0; n < kAnalogInputs; ++n) {
        AddPin(analog + " In " + std::to_string(n), "AI" + std::to_string(n), 0.0L, 5.0L, false);
    }
    SetIsInput(true);
}

// Channel 1 is asked twice: the first reply (the converter's previous reading) is dropped.
bool TNetAVRAINPort::NextCommand(std::string& command) {
    // BeginService sets the cursor to -1, so the channels asked are 1, 1, 2, 3, 4, with the cursor
    // at 0 to 4.
    if (cursor_ >= kAnalogInputs) return false;
    ++cursor_;
    command = "GETADC " + std::to_string(std::max(cursor_, 1));
    return true;
}

bool TNetAVRAINPort::TakeReply(const std::string& line) {
    // Cursor 0 is the first, discarded reading of channel 1. Returning true keeps the service
    // going.
    if (cursor_ < 1 || !IsPinIndex(cursor_ - 1)) return true;
    // An empty or non-numeric reply leaves the pin at its last value and the service moves on to
    // the next channel. With a reference of 5000 mV, a count of 1023 gives 5.0 V and 512 gives
    // about 2.502 V.
    if (const std::optional<int32_t> count = NetAvrInteger(line)) {
        Pins[static_cast<std::size_t>(cursor_ - 1)]->SetValue(static_cast<long double>(*count) *
                                                              (ReferenceVoltage / 1000.0L) / 1023.0L);
    }
    return true;
}

void TNetAVRAINPort::writeToStream(QIODevice* stream, TWriter& writer) {
    TNetAVRPort::writeToStream(stream, writer);
    writer.WriteInteger(ReferenceVoltage);
}

void TNetAVRAINPort::readFromStream(QIODevice* stream, TReader& reader) {
    TNetAVRPort::readFromStream(stream, reader);
    const int32_t reference = reader.ReadInteger();
    // Reads in the order writeToStream writes, base record first. A value outside the range the
    // dialog allows rejects the record instead of being clamped.
    if (reference < 0 || reference > kMaxReference) throw InvalidPropertyValue();
    ReferenceVoltage = reference;
}

TNetAVRDOUTPort::TNetAVRDOUTPort() {
    Name = "Digital OUT";
    for (int n = 0; n < kDigitalOutputs; ++n) {
        AddPin("Digital Out " + std::to_string(n), "DO" + std::to_string(n), 0.0L, 5.0L, false);
    }
    SetIsInput(false);
}

// Only outputs whose level differs from the level last sent (the pin's scratch byte) go out.
bool TNetAVRDOUTPort::NextCommand(std::string& command) {
    while (cursor_ < kDigitalOutputs && cursor_ < PinCount()) {
        const TPin& pin = *Pins[static_cast<std::size_t>(cursor_)];
        // Advanced before the comparison, so the cursor is already the board's 1-based number: the
        // pin at index 2 going high yields "SETPORT 3.1". When no level has changed, the loop runs
        // out and the service ends without a command.
        ++cursor_;
        const uint8_t level = pin.IsHigh() ? 1 : 0;
        if (level == pin.ScratchState) continue;
        pendingLevel_ = level;
        command = "SETPORT " + std::to_string(cursor_) + "." + (level != 0 ? "1" : "0");
        return true;
    }
    return false;
}

void TNetAVRDOUTPort::CommandWritten() {
    // The level counts as sent only once the write succeeded. After a failed write the scratch
    // byte still differs, so a later service sends the output again.
    if (IsPinIndex(cursor_ - 1)) Pins[static_cast<std::size_t>(cursor_ - 1)]->ScratchState = pendingLevel_;
}

TNetAVRDINPort::TNetAVRDINPort() {
    Name = "Digital IN";
    for (int n = 0; n < kDigitalInputs; ++n) {
        AddPin("Digital In " + std::to_string(n), "DI" + std::to_string(n), 0.0L, 5.0L, false);
    }
    SetIsInput(true);
}

bool TNetAVRDINPort::NextCommand(std::string& command) {
    if (cursor_ >= kDigitalInputs) return false;
    ++cursor_;
    command = "GETPORT " + std::to_string(cursor_);
    return true;
}

bool TNetAVRDINPort::TakeReply(const std::string& line) {
    // An empty line, as after a time-out, ends the service here, so the remaining inputs wait for
    // the next round. The analog port carries on in the same case.
    if (line.empty()) return false;
    if (!IsPinIndex(cursor_ - 1)) return true;
    TPin& pin = *Pins[static_cast<std::size_t>(cursor_ - 1)];
    // Only the first character counts; anything other than 0 or 1 leaves the pin unchanged.
    if (line[0] == '0') pin.SetValue(TPin::kLow);
    if (line[0] == '1') pin.SetValue(5.0L);
    return true;
}

// ===================================================================================== driver

TNetAVRTCP::TNetAVRTCP() {
    Name = "AVR-NET-IO";
    HelpContext = kHelpContext;
    Host = "192.168.0.90";
    Port = kDefaultPort;
    FreePorts();
    // The order must match kAnalogPort, kOutputPort and kInputPort, because the accessors and
    // ServedPort cast by index without a check.
    SubPorts.push_back(std::make_unique<TNetAVRAINPort>());
    SubPorts.push_back(std::make_unique<TNetAVRDOUTPort>());
    SubPorts.push_back(std::make_unique<TNetAVRDINPort>());
    FramingMode = kPureFrameSeparator;
    InputCount = 8;
    BuildPinTable();
    UpdatePorts();
}

std::string TNetAVRTCP::Praefix() const { return "AVRNETIO-"; }
std::string TNetAVRTCP::BiboName() const { return "Pollin\rAVR-NET-IO"; }
std::string TNetAVRTCP::Beschriftung() const { return "AVR-NET-IO"; }

// ---- page

void TNetAVRTCP::getKonfigData() {
    // Calls the grandparent directly, skipping the TPureTCP page, so the texts and choices that
    // ApplyConfig works with are filled in here.
    TIOInterface::getKonfigData();
    ShowPortsInPinEditor();
    PortText = std::to_string(Port);
    ShownHost = Host;
    TypeChoice = 0;
    FramingChoice = kPureFrameSeparator;
    ForgetRows();
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow("TCP");
    page.AddEditRow("Host [IP]", Host, 0, 120);
    page.AddEditRow("Port [TCP]", PortText, 6, 60);
    page.AddCaptionRow(Translate("Optionen"));
    page.AddSpinRow("Request Delay [ms]", RequestDelay, 0, kMaxRequestDelay, 60);
    page.AddSpinRow("Vref [mV]", AnalogPort().ReferenceVoltage, 0, TNetAVRAINPort::kMaxReference, 60);
}

void TNetAVRTCP::ApplyConfig() {
    TypeChoice = 0;
    FramingChoice = kPureFrameSeparator;
    RequestDelay = std::clamp(RequestDelay, 0, kMaxRequestDelay);
    AnalogPort().ReferenceVoltage = std::clamp(AnalogPort().ReferenceVoltage, 0, TNetAVRAINPort::kMaxReference);
    // An exception from the base is held back so that the pin table is rebuilt and a changed
    // address takes effect before the caller sees it.
    std::exception_ptr error;
    try {
        TPureTCP::ApplyConfig();
        // The page shows the port during a run and in the packaged program as well (the base
        // takes it in the editor only): it is taken there too.
        if (!InEditor()) TakePortText();
    } catch (...) {
        error = std::current_exception();
    }
    BuildPinTable();
    if (Running && Client != nullptr && (Client->Host() != Host || Client->Port() != Port)) Readdress();
    if (error) std::rethrow_exception(error);
}

// Another host or port during a run: the command cycle leaves the connection in use and connects
// to the new address (without waiting); the port whose service was under way is served first
// there. The connection left stays for the other drivers on it and is closed when none is left.
void TNetAVRTCP::Readdress() {
    // Must come before ConnectClient, while Client is still the connection whose turn this driver
    // may hold. RoundRobin is left alone, so the interrupted port starts over at the new address.
    LetTurnGo();
    serving_ = false;
    pending_.clear();
    FirstConnect = true;
    ConnectClient(false, kRetryConnectTimeoutMs);
    UseRawReplies();
}

// ---- record

void TNetAVRTCP::writeToStream(QIODevice* stream, TWriter& writer) {
    TPureTCP::writeToStream(stream, writer);
    writer.WriteInteger(RequestDelay);
}

void TNetAVRTCP::readFromStream(QIODevice* stream, TReader& reader) {
    TPureTCP::readFromStream(stream, reader);
    const int32_t delay = reader.ReadInteger();
    // Exactly three ports are required, since the code indexes and casts SubPorts 0 to 2 without
    // further checks.
    if (delay < 0 || delay > kMaxRequestDelay || SubPorts.size() != 3) throw InvalidPropertyValue();
    RequestDelay = delay;
}

// ---- run

void TNetAVRTCP::UseRawReplies() {
    if (Client == nullptr) return;
    // Only the client's copy of the framing becomes raw; the driver's own FramingMode stays on
    // separator. This is repeated after every connect, because Serve expects uncut bytes from
    // TakeRaw.
    TPureFraming framing = Framing();
    framing.Mode = kPureFrameRaw;
    Client->SetFraming(framing);
}

void TNetAVRTCP::SimStart() {
    FramingMode = kPureFrameSeparator;
    Type = 0;
    serving_ = false;
    pending_.clear();
    TPureTCP::SimStart();
    UseRawReplies();
}

void TNetAVRTCP::SimStop() {
    // The turn is given back and the ports' connection pointers are cleared before the base stops,
    // while Client can still be reached. A turn left behind would make other drivers on the client
    // wait in MachEsJetzt.
    LetTurnGo();
    serving_ = false;
    pending_.clear();
    for (auto& port : SubPorts) static_cast<TNetAVRPort&>(*port).Connection = nullptr;
    TPureTCP::SimStop();
}

void TNetAVRTCP::LetTurnGo() {
    // Clears the turn only if it is this driver's, so a service of another driver is not
    // disturbed.
    if (Client != nullptr && Client->Asking == this) Client->Asking = nullptr;
}

TNetAVRPort& TNetAVRTCP::ServedPort() const {
    return static_cast<TNetAVRPort&>(*SubPorts[static_cast<std::size_t>(std::clamp(RoundRobin, 0, 2))]);
}

void TNetAVRTCP::StartService() {
    if (RoundRobin < kAnalogPort || RoundRobin > kInputPort) RoundRobin = kAnalogPort;
    TNetAVRPort& port = ServedPort();
    port.Connection = Client;
    port.BeginService();
    serving_ = true;
    Client->Asking = this;
    // The service can already be over on return, for example when no output has changed; the next
    // port then waits until it is due.
    WriteNext();
}

void TNetAVRTCP::WriteNext() {
    TNetAVRPort& port = ServedPort();
    std::string command;
    if (!port.NextCommand(command)) {
        EndService();
        return;
    }
    // What waits now answered an earlier command.
    Client->TakeRaw();
    pending_.clear();
    TTcpConnection& connection = Client->Connection();
    if (!connection.Connected() ||
        !connection.Write(QByteArray(command.data(), static_cast<qsizetype>(command.size())))) {
        FailService();
        return;
    }
    port.CommandWritten();
    // Starts the reply time-out afresh for each command, not for the service as a whole.
    sentAt_ = platform::GetClock().TickCount();
}

void TNetAVRTCP::Serve() {
    pending_ += Client->TakeRaw();
    std::string line;
    // Once the read time-out has passed the reply is an empty line; what comes later is dropped
    // when the next command is written.
    const uint32_t waited = platform::GetClock().TickCount() - sentAt_;
    // The unsigned difference stays right when the tick count wraps: sent at 0xFFFFFFF0 and now
    // 0x10 gives 32 ms. A time-out of 0 or less makes every reply count as empty.
    if (waited < static_cast<uint32_t>(std::max(Client->ReadTimeoutMs, 0))) {
        if (!TakeNetAvrLine(pending_, line)) return;
    }
    if (ServedPort().TakeReply(line)) {
        WriteNext();
    } else {
        EndService();
    }
}

void TNetAVRTCP::EndService() {
    LetTurnGo();
    serving_ = false;
    // Moves on 0, 1, 2 and back to 0.
    RoundRobin = RoundRobin >= kInputPort ? kAnalogPort : RoundRobin + 1;
}

void TNetAVRTCP::FailService() {
    LetTurnGo();
    serving_ = false;
    pending_.clear();
    // The analog port disconnects and keeps RoundRobin; the other two leave the connection open
    // and pass the turn to the next port.
    if (ServedPort().FailureCloses()) {
        // The same port is served first once the connection is back.
        if (Client != nullptr) Client->Connection().Disconnect();
        return;
    }
    EndService();
}

void TNetAVRTCP::TryReconnect() {
    // Steps run many times within a matching second; this keeps them from starting another attempt
    // while one is under way.
    if (Client != nullptr && Client->Connection().Connecting()) return;
    if (platform::GetClock().Now().time().second() % kRetrySeconds != 0) return;
    FirstConnect = true;
    ConnectClient(false, kRetryConnectTimeoutMs);
    UseRawReplies();
}

void TNetAVRTCP::MachEsJetzt() {
    if (!Running || Busy) return;
    if (Client == nullptr || !Client->Connection().Connected()) {
        // Gives up the turn and the half-read reply before reconnecting, so that the new
        // connection begins with a fresh service.
        if (serving_) FailService();
        TryReconnect();
        return;
    }
    if (serving_) {
        Serve();
        return;
    }
    // Another driver on the connection awaits its reply: its service ends first.
    if (Client->Asking != nullptr && Client->Asking != this) return;
    const uint32_t now = platform::GetClock().TickCount();
    // After a tick count wrap the stored stamp lies ahead of now; restarting the wait costs at
    // most one extra interval.
    if (now < TimeStamp) TimeStamp = now;
    // The delay covers a round of three ports, so each start waits a third: 100 ms gives 33 ms
    // between starts, and 0 to 2 ms gives no wait. It is measured from start to start, so a long
    // service uses up its own pause.
    if (now - TimeStamp >= static_cast<uint32_t>(std::max(RequestDelay, 0) / 3)) {
        TimeStamp = now;
        StartService();
    }
}

void RegisterNetAvrInterface() {
    RegisterClass<TNetAVRTCP>();
}

}  // namespace nemrix
