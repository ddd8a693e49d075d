/*
 * Sends and receives framed text over TCP as a client or a server. SimStart parses the byte texts
 * and picks the shared record for the port or host, and MachEsJetzt then runs ServerStep or
 * ClientStep. A falling REC edge arms the receiver, the network thread cuts a frame in Take and
 * disarms it, and a later step copies the text to $RX and drops BSY. A falling SND edge sends
 * prefix, text and suffix. The receiver's mutex guards the state both threads touch. Records
 * belong to two registries, so the framing one component sets holds for the others on that record.
 */
#include "hardware/protocols/IO_TCP_Pure.h"

#include <algorithm>
#include <utility>

#include "core/text/Hex_Fkt.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/run/RunServices.h"
#include "core/text/Translator.h"
#include "hardware/protocols/HostNames.h"
#include "platform/Clock.h"

namespace nemrix {

// ===================================================================================== framing

bool TakePureFrame(QByteArray& pending, const TPureFraming& framing, std::string& frame) {
    constexpr qsizetype kMax = TPureFraming::kMaxFrame;
    qsizetype length = 0;  // bytes of the frame
    qsizetype used = 0;    // bytes removed from pending
    if (framing.Mode == kPureFrameFixed) {
        // A length of zero or less becomes 1, so a frame always uses up at least one byte and a
        // caller that loops makes progress.
        length = std::clamp<qsizetype>(framing.FixedLength, 1, kMax);
        if (pending.size() < length) return false;
        used = length;
    } else if (framing.Separator.isEmpty()) {
        if (pending.isEmpty()) return false;
        length = used = 1;
    } else {
        // The separator counts only where it ends a frame of at most kMax bytes.
        const qsizetype at = pending.left(kMax + framing.Separator.size()).indexOf(framing.Separator);
        // With the separator CR LF, pending "AB\r\nC" gives at = 2: the frame is "AB", four bytes
        // are used and "C" stays for the next call. A separator at the very front gives an empty
        // frame, which still counts as received.
        if (at >= 0 && at <= kMax) {
            length = at;
            used = at + framing.Separator.size();
        } else if (pending.size() >= kMax) {
            length = used = kMax;
        } else {
            return false;
        }
    }
    // The bytes are copied before the removal below, which shifts or frees the buffer they are
    // read from.
    frame.assign(pending.constData(), static_cast<std::size_t>(length));
    pending.remove(0, used);
    return true;
}

void TPureReceiver::SetFraming(const TPureFraming& framing) {
    std::lock_guard lock(mutex_);
    framing_ = framing;
}

TPureFraming TPureReceiver::Framing() const {
    std::lock_guard lock(mutex_);
    return framing_;
}

void TPureReceiver::Arm() {
    std::lock_guard lock(mutex_);
    armed_ = true;
}

bool TPureReceiver::Armed() const {
    std::lock_guard lock(mutex_);
    return armed_;
}

std::string TPureReceiver::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

// Swapping with an empty array hands the bytes over and empties the record under one lock, so
// bytes arriving meanwhile are neither lost nor delivered twice.
QByteArray TPureReceiver::TakeRaw() {
    std::lock_guard lock(mutex_);
    QByteArray raw;
    raw.swap(raw_);
    return raw;
}

qsizetype TPureReceiver::RawSize() const {
    std::lock_guard lock(mutex_);
    return raw_.size();
}

void TPureReceiver::ClearRaw() {
    std::lock_guard lock(mutex_);
    raw_.clear();
}

void TPureReceiver::Take(QByteArray& pending) {
    std::lock_guard lock(mutex_);
    if (framing_.Mode == kPureFrameRaw) {
        // Room is what kMaxRaw leaves: with 65000 bytes held and 1000 arriving, 536 are kept and
        // 464 dropped. The raw mode ignores the armed flag, and pending is emptied in either case.
        raw_ += pending.left(std::max<qsizetype>(kMaxRaw - raw_.size(), 0));
        pending.clear();
        return;
    }
    // Unarmed, the bytes stay in pending, so a frame that came early is still there for the next
    // arming.
    if (!armed_) return;
    std::string frame;
    if (!TakePureFrame(pending, framing_, frame)) return;
    // The text and the flag change under the same lock. A reader that finds the receiver disarmed
    // therefore gets the new text and not the previous one.
    received_.swap(frame);
    armed_ = false;
}

// ===================================================================================== server

TPureServer::TPureServer(uint16_t port)
    : listener_(port, [this](int /*peer*/, QByteArray& pending) { Take(pending); }) {}

// Arming comes first because the scan offers the waiting bytes to Take, which leaves them alone
// while unarmed. In the other order a frame already waiting would stay there until more bytes
// arrive.
void TPureServer::ArmAndScan() {
    Arm();
    listener_.Rescan();
}

// ===================================================================================== client

TPureClient::TPureClient(const std::string& host, uint16_t port)
    : connection_(host, port, [this](QByteArray& pending) { Take(pending); }) {}

// Same order as in TPureServer::ArmAndScan: the flag must be set before the waiting bytes are
// offered.
void TPureClient::ArmAndScan() {
    Arm();
    connection_.Rescan();
}

// ===================================================================================== program-wide

namespace {

// Owned here and freed by FreePureTcpRegistries, or, when the program exits without that, by the
// network thread's end (before the thread ends: their links live there).
TPureServers* g_servers = nullptr;
TPureClients* g_clients = nullptr;

void DeletePureRegistries() {
    // Each pointer is null before its registry is destroyed, so a second call deletes nothing and
    // PureServers() never returns a registry that is being torn down.
    delete std::exchange(g_servers, nullptr);
    delete std::exchange(g_clients, nullptr);
}
// The last send of any server component (performance counter); GUI thread only.
bool g_sendStampValid = false;
// Has a meaning only while g_sendStampValid is set.
int64_t g_sendStamp = 0;

// Sends of all server components together: at most one per millisecond (a clock that went back
// starts afresh).
bool SendSlotFree() {
    // Without a stamp the first send of a run does not wait.
    if (!g_sendStampValid) return true;
    platform::Clock& clock = platform::GetClock();
    const int64_t now = clock.PerformanceCounter();
    const int64_t frequency = std::max<int64_t>(clock.PerformanceFrequency(), 1);
    // The comparison stays in integers: at 10000000 ticks per second the slot is free again after
    // 10000 ticks, since 10000 * 1000 reaches the frequency.
    return now < g_sendStamp || (now - g_sendStamp) * 1000 >= frequency;
}

void TakeSendSlot() {
    g_sendStamp = platform::GetClock().PerformanceCounter();
    g_sendStampValid = true;
}

}  // namespace

TPureServers* PureServers() { return g_servers; }
TPureClients* PureClients() { return g_clients; }

void CreatePureTcpRegistries() {
    if (!g_servers) g_servers = new TPureServers;
    if (!g_clients) g_clients = new TPureClients;
    // Repeated calls may register this again without harm, as DeletePureRegistries does nothing
    // once the pointers are null.
    FreeAtNetworkEnd(DeletePureRegistries);
    // Starts from the hooks now installed and replaces just the three for this component, so those
    // set by others survive.
    TTcpRegistryHooks hooks = TcpRegistryHooks();
    hooks.SetPureServersActive = [](bool on) {
        if (g_servers) g_servers->SetActive(on);
    };
    hooks.ClearPureServers = [] {
        if (g_servers) g_servers->Clear();
        // Dropping the stamp lets the next run send at once.
        g_sendStampValid = false;
    };
    hooks.ClearPureClients = [] {
        if (g_clients) g_clients->Clear();
    };
    SetTcpRegistryHooks(std::move(hooks));
}

void FreePureTcpRegistries() {
    // The hooks go before the registries do, so no run hook is left pointing at lists that are
    // gone.
    TTcpRegistryHooks hooks = TcpRegistryHooks();
    hooks.SetPureServersActive = nullptr;
    hooks.ClearPureServers = nullptr;
    hooks.ClearPureClients = nullptr;
    SetTcpRegistryHooks(std::move(hooks));
    DeletePureRegistries();
    g_sendStampValid = false;
}

// ===================================================================================== ports

TPureTCPOutPort::TPureTCPOutPort() {
    Name = "Transmit";
    AddPin("Transmit Data", "$TX", 0.0L, 5.0L, false);
    AddPin("Send clock", "|SND", 0.0L, 5.0L, false);
    AddPin("Receive clock", "|REC", 0.0L, 5.0L, false);
    // False marks the port whose pins the component reads; the receive port, which it writes, gets
    // true.
    SetIsInput(false);
}

TPureTCPInPort::TPureTCPInPort() {
    Name = "Receive";
    AddPin("Receive Data", "$RX", 0.0L, 5.0L, false);
    AddPin("Connected", "CN", 0.0L, 5.0L, false);
    AddPin("Busy", "BSY", 0.0L, 5.0L, false);
    SetIsInput(true);
}

// ===================================================================================== component

namespace {

// Positions in the order in which the port constructors add their pins. A pin inserted or moved
// there must be matched here.
enum : int { kRxPin = 0, kCnPin = 1, kBsyPin = 2 };
enum : int { kTxPin = 0, kSndPin = 1, kRecPin = 2 };

void SetPin(TIOPort& port, int index, long double value) {
    // A missing pin is skipped silently; PinHigh likewise reads a missing pin as low.
    if (port.IsPinIndex(index)) port.Pins[static_cast<std::size_t>(index)]->SetValue(value);
}

bool PinHigh(const TIOPort& port, int index) {
    return port.IsPinIndex(index) && port.Pins[static_cast<std::size_t>(index)]->IsHigh();
}

QByteArray ToData(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

TPureTCP::TPureTCP() {
    Name = "$TCP";
    // The order is fixed: TransmitPort() is SubPorts[0] and ReceivePort() is SubPorts[1], and
    // FallingEdge casts the first one to TPureTCPOutPort.
    SubPorts.push_back(std::make_unique<TPureTCPOutPort>());
    SubPorts.push_back(std::make_unique<TPureTCPInPort>());
    BaseAddress = 3389;
    UpdatePorts();
    HelpContext = kHelpContext;
    BuildPinTable();
}

std::string TPureTCP::Praefix() const { return "$TCP"; }
std::string TPureTCP::BiboName() const { return "$TCP"; }
std::string TPureTCP::Beschriftung() const { return "$TCP"; }

// Takes the separator from SeparatorBytes, not from the text. SimStart must have parsed the text
// before this is called, or the separator of an earlier parse is used.
TPureFraming TPureTCP::Framing() const {
    TPureFraming framing;
    framing.Mode = FramingMode;
    framing.Separator = ToData(SeparatorBytes);
    framing.FixedLength = FixedLength;
    return framing;
}

// ---- property page

void TPureTCP::ForgetRows() {
    // The rows are kept only while the dialog is open. LiveUpdate tests each pointer, so a null
    // row is simply left out.
    TypeRow = nullptr;
    FramingRow = nullptr;
    HostRow = nullptr;
    SeparatorRow = nullptr;
    LengthRow = nullptr;
}

void TPureTCP::getKonfigData() {
    TIOInterface::getKonfigData();
    if (TypeList.empty()) TypeList = {"Client", "Server"};
    if (FramingList.empty()) FramingList = {Translate("Trennzeichen"), Translate("Fest") + " (n Bytes)"};
    ShowPortsInPinEditor();
    // Port, type and framing are edited through copies that ApplyConfig checks and takes over.
    // ShownHost keeps the host as it was on opening, for the refusal in ApplyConfig.
    PortText = std::to_string(Port);
    ShownHost = Host;
    TypeChoice = Type;
    // The list has two entries, so framing 2 shows as entry 1.
    FramingChoice = std::clamp(FramingMode, 0, 1);
    ForgetRows();

    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow("TCP");
    // During a run type, host and port have no rows, and their pointers stay null.
    if (InEditor()) {
        TypeRow = page.AddComboRow(Translate("Typ"), TypeChoice, TypeList, 120);
        TypeRow->OnChange = [this](TComboPropEditor&) { LiveUpdate(); };
        HostRow = page.AddEditRow("Host", Host, 0, 120);
        page.AddEditRow("Port [TCP]", PortText, 6, 60);
    }
    page.AddCaptionRow("RX");
    FramingRow = page.AddComboRow("Synchronisation", FramingChoice, FramingList, 120);
    FramingRow->OnChange = [this](TComboPropEditor&) { LiveUpdate(); };
    SeparatorRow = page.AddSyncRow(Translate("Trennzeichen"), SeparatorText);
    LengthRow = page.AddSpinRow(Translate("Fest") + " (n Bytes)", FixedLength, 1, 1000, 60);
    page.AddCaptionRow("TX");
    page.AddFrameRow(Translate("Rahmen"), PrefixText, SuffixText);
    page.AddCaptionRow(Translate("Optionen"));
    // Greys the rows that do not fit the present choices before the user changes anything.
    LiveUpdate();
}

void TPureTCP::LiveUpdate() {
    if (InEditor() && TypeRow != nullptr && TypeRow->ItemIndex() >= 0) {
        Type = static_cast<uint8_t>(TypeRow->ItemIndex() == 1);
    }
    // Without a row or a selection the stored mode decides which rows are enabled.
    const int framing = FramingRow != nullptr && FramingRow->ItemIndex() >= 0 ? FramingRow->ItemIndex() : FramingMode;
    auto show = [](TPropEditor& editor, bool enabled) {
        editor.SetEnabled(enabled);
        editor.SetCaptionColor(enabled ? 0x000000 : 0x808080);
    };
    if (HostRow != nullptr) show(HostRow->Editor(), Type == 0);
    if (SeparatorRow != nullptr) show(SeparatorRow->Editor(), framing == kPureFrameSeparator);
    if (LengthRow != nullptr) show(*LengthRow, framing == kPureFrameFixed);
    ShowPortsInPinEditor();
}

void TPureTCP::TakePortText() { Port = TcpPortFromText(PortText); }

void TPureTCP::ApplyConfig() {
    TIOInterface::ApplyConfig();
    std::string portError;
    if (InEditor()) {
        Type = static_cast<uint8_t>(TypeChoice == 1);
        // A port text that is no port keeps the old port; the rest still applies, then the error shows.
        try {
            TakePortText();
        } catch (const EConvertError& error) {
            portError = error.what();
        }
    }
    // The refusal is kept as an exception pointer and thrown at the end, so that the framing below
    // is still applied.
    std::exception_ptr refusedHost;
    if ((Running || EditedWhileRunning) && Type == 0) refusedHost = RefuseUnresolvedHost(Name, Host, ShownHost);
    FramingMode = std::clamp(FramingChoice, 0, 1);
    FixedLength = std::clamp(FixedLength, 1, 1000);
    UpdatePorts();
    // Must come before the throws below, or the row pointers would outlive the dialog. If both
    // errors occurred, the port error is the one reported.
    ForgetRows();
    if (!portError.empty()) throw EConvertError(PortText);
    if (refusedHost) std::rethrow_exception(refusedHost);
}

void TPureTCP::RestoreConfig() {
    ForgetRows();
    TIOInterface::RestoreConfig();
}

// ---- record and settings

void TPureTCP::writeToStream(QIODevice* stream, TWriter& writer) {
    // The order of these fields is the record format. readFromStream reads them in the same order,
    // so a field added or moved here must change there too.
    TIOInterface::writeToStream(stream, writer);
    writer.WriteInteger(Type);
    writer.WriteString(Host);
    writer.WriteInteger(Port);
    writer.WriteInteger(FramingMode);
    writer.WriteInteger(FixedLength);
    writer.WriteString(SeparatorText);
    writer.WriteString(PrefixText);
    writer.WriteString(SuffixText);
    writer.WriteInteger(TimeOut);
}

void TPureTCP::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    // Everything is read into locals and checked first. A record with a value out of range throws
    // before any of these members has changed, though the base part is already read.
    const int32_t type = reader.ReadInteger();
    std::string host = reader.ReadString();
    const int32_t port = reader.ReadInteger();
    const int32_t framing = reader.ReadInteger();
    const int32_t length = reader.ReadInteger();
    std::string separator = reader.ReadString();
    std::string prefix = reader.ReadString();
    std::string suffix = reader.ReadString();
    const int32_t timeOut = reader.ReadInteger();
    if (type < 0 || type > 1 || port < 0 || port > 65535 || framing < 0 || framing > 2 || length < 1 ||
        length > 1000 || timeOut < 0) {
        throw InvalidPropertyValue();
    }
    Type = static_cast<uint8_t>(type);
    Host = std::move(host);
    Port = static_cast<uint16_t>(port);
    FramingMode = framing;
    FixedLength = length;
    SeparatorText = std::move(separator);
    PrefixText = std::move(prefix);
    SuffixText = std::move(suffix);
    TimeOut = timeOut;
}

void TPureTCP::WriteSettings(TIniFile& ini, const std::string& section) {
    // Only the host comes back in ReadSettings; the name is written but not read there.
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "ADDRESS", Host);
}

void TPureTCP::ReadSettings(TIniFile& ini, const std::string& section) { Host = ini.ReadString(section, "ADDRESS", "0"); }

// ---- run

void TPureTCP::ConnectClient(bool wait, int timeoutMs) {
    if (g_clients == nullptr) return;
    // Asking the registry again at each attempt makes a changed host or port take effect on the
    // next retry.
    Client = &g_clients->ClientFor(this, Port, Host);
    TTcpConnection& connection = Client->Connection();
    // Another component may have the shared connection open already; it is then used as it is,
    // with its time-out and framing.
    if (connection.Connected()) return;
    Client->ReadTimeoutMs = TimeOut;
    if (wait) {
        connection.Connect(timeoutMs);
    } else {
        connection.StartConnect(timeoutMs);
    }
    Client->SetFraming(Framing());
}

void TPureTCP::SimStart() {
    if (g_servers == nullptr || g_clients == nullptr) CreatePureTcpRegistries();
    // The texts are parsed before any record is chosen, since Framing() and FramedText() work on
    // the bytes.
    PrefixBytes = ParseByteString(PrefixText);
    SuffixBytes = ParseByteString(SuffixText);
    SeparatorBytes = ParseByteString(SeparatorText);
    Server = nullptr;
    Client = nullptr;
    if (Type == 0) {
        FirstConnect = true;
        // The start waits for the connection, up to 20 seconds; later retries from ClientStep do
        // not wait.
        ConnectClient(true, kStartConnectTimeoutMs);
    } else {
        Server = &g_servers->ServerFor(Port);
        // All server components on a port share this record, so the framing of the last one
        // started applies.
        Server->SetFraming(Framing());
    }
    TIOInterface::SimStart();
}

void TPureTCP::SimStop() {
    TIOInterface::SimStop();
    // The connection stays for the other clients on it; the last one closes it.
    if (g_clients != nullptr) g_clients->Leave(this);
    // The registries may free the records after the run, so no pointer to them is kept; the step
    // methods return on null.
    Server = nullptr;
    Client = nullptr;
}

QByteArray TPureTCP::FramedText() const {
    const TIOPort& out = TransmitPort();
    QByteArray data = ToData(PrefixBytes);
    if (out.IsPinIndex(kTxPin)) {
        const std::string& text = out.Pins[kTxPin]->TextValue;
        data.append(text.data(), static_cast<qsizetype>(text.size()));
    }
    data += ToData(SuffixBytes);
    return data;
}

// Reading an edge uses it up: levels high, high, low, low give false, false, true, false. Call it
// at most once per pin and step, because a second call in the same step finds no edge.
bool TPureTCP::FallingEdge(int pin) {
    auto& out = static_cast<TPureTCPOutPort&>(TransmitPort());
    bool& last = pin == kSndPin ? out.LastSend : out.LastReceive;
    const bool level = PinHigh(out, pin);
    const bool falling = last && !level;
    last = level;
    return falling;
}

void TPureTCP::ShowReceived(TPureReceiver& receiver) {
    // While armed, the old $RX text and the high BSY stay. Once disarmed, every step writes the
    // last frame again, which changes nothing until the next one arrives.
    if (receiver.Armed()) return;
    TIOPort& in = ReceivePort();
    if (in.IsPinIndex(kRxPin)) in.Pins[kRxPin]->TextValue = receiver.Received();
    SetPin(in, kBsyPin, TPin::kLow);
}

void TPureTCP::ServerStep() {
    if (Server == nullptr) return;
    TIOPort& in = ReceivePort();
    // Runs before the REC edge is looked at. BSY set by a new arming thus stays high at least
    // until the next step, even when a frame was already waiting.
    ShowReceived(*Server);
    SetPin(in, kCnPin, Server->HasPeers() ? TPin::kHigh : TPin::kLow);
    if (FallingEdge(kRecPin)) {
        SetPin(in, kBsyPin, TPin::kHigh);
        Server->ArmAndScan();
    }
    // SND's level is remembered only in a step that may send, so an edge in a skipped step is seen later.
    if (SendSlotFree() && FallingEdge(kSndPin)) {
        TakeSendSlot();
        Server->Send(FramedText());
    }
}

void TPureTCP::ClientStep() {
    if (Client == nullptr) return;
    TIOPort& in = ReceivePort();
    TTcpConnection& connection = Client->Connection();
    ShowReceived(*Client);
    // Both edges are read whether or not there is a connection, so a command given while
    // disconnected is dropped and not sent after the reconnect.
    const bool send = FallingEdge(kSndPin);
    const bool receive = FallingEdge(kRecPin);
    if (connection.Connected()) {
        // A failed write closes the connection; CN shows it and the retries bring it back.
        if (send) connection.Write(FramedText());
        if (receive) {
            SetPin(in, kBsyPin, TPin::kHigh);
            Client->ArmAndScan();
        }
    } else if (!connection.Connecting()) {
        const int second = platform::GetClock().Now().time().second();
        // Retries start at seconds 0 and 30 of each minute. Steps run many times within such a
        // second, and the Connecting() test keeps them from starting another attempt while one is
        // under way.
        if (second % kRetrySeconds == 0) {
            FirstConnect = true;
            ConnectClient(false, kRetryConnectTimeoutMs);
        }
    }
    // Read last, so that a connection lost in the write above already shows in this step.
    SetPin(in, kCnPin, connection.Connected() ? TPin::kHigh : TPin::kLow);
}

void TPureTCP::MachEsJetzt() {
    if (!Running || Busy) return;
    if (Type == 0) {
        ClientStep();
    } else {
        ServerStep();
    }
}

void RegisterPureTcpInterface() { RegisterClass<TPureTCP>(); }

}  // namespace nemrix
