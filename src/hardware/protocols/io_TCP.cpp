/*
 * Couples the pins of a simulated interface to a TCP peer, as client or server, by small packets
 * that each carry an 80-bit value, a kind and a channel. Received packets are decoded in the
 * network thread into one value per channel under a lock; the simulation step copies the value of
 * its own channel to the receive pins. In the other direction the step compares the transmit pins
 * with the value sent last and sends on a change, on a server's pending request or on a client's
 * first send. Servers and clients live in two program-wide registries, which must exist before a
 * run uses them and be freed before the network thread ends.
 */
#include "hardware/protocols/io_TCP.h"

#include <algorithm>
#include <utility>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/run/RunServices.h"
#include "core/text/Translator.h"
#include "hardware/protocols/HostNames.h"
#include "platform/Clock.h"

namespace nemrix {

// Encoding and decoding copy the first ten bytes of a long double as they lie in memory. Where
// long double has another layout those bytes would mean something else, so such a build stops
// here.
static_assert(std::numeric_limits<long double>::digits == 64, "the packet carries the x87 80-bit format");

// ===================================================================================== packet

TTcpPacketBytes EncodeTcpPacket(long double value, uint8_t kind, uint8_t channel) {
    TTcpPacketBytes bytes{};
    // A long double takes more than ten bytes in memory, but the rest is padding. Bytes 0 to 7
    // hold the significand, 8 and 9 the sign and exponent, then follow kind and channel.
    std::memcpy(bytes.data(), &value, 10);
    bytes[10] = kind;
    bytes[11] = channel;
    return bytes;
}

TTcpPacketBytes EncodeTcpRequest(uint8_t channel) {
    // The value bytes stay zero, which decodes as a valid 0.0; a receiver must therefore go by the
    // kind before it uses the value.
    TTcpPacketBytes bytes{};
    bytes[10] = kTcpKindRequest;
    bytes[11] = channel;
    return bytes;
}

namespace {

// The 80-bit value as the nearest double, or false when it is no finite number within the double
// range (NaN, infinity, pseudo-NaN, unnormal).
bool ChannelValueOf(const uint8_t* bytes, double& out) {
    uint64_t significand = 0;
    uint16_t signAndExponent = 0;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&signAndExponent, bytes + 8, 2);
    // The bit patterns are checked before the bytes are loaded as a long double. For 1.0 the
    // exponent field is 0x3FFF and the top significand bit is set, so it passes both tests below.
    const int exponent = signAndExponent & 0x7FFF;
    const bool integerBit = (significand >> 63) != 0;
    if (exponent == 0x7FFF) return false;
    // A nonzero exponent needs the explicit integer bit. Exponent 0 is let through, since zero and
    // the denormals have that bit clear.
    if (exponent != 0 && !integerBit) return false;
    long double value = 0.0L;
    std::memcpy(&value, bytes, 10);
    // Finite 80-bit numbers can still exceed the double range; they are refused here, because the
    // cast would have no valid result for them.
    if (!(std::fabs(value) <= static_cast<long double>(DBL_MAX))) return false;
    out = static_cast<double>(value);
    return true;
}

// Decodes every whole packet at the front of the pending bytes and removes them.
template <class F>
void TakePackets(QByteArray& pending, F&& take) {
    // Counts the used bytes and removes them once at the end, so the buffer is not shifted for
    // every packet. With two and a half packets pending, two are taken and the half stays at the
    // front until more bytes arrive. Packets carry no start mark, so only whole ones may be
    // removed.
    qsizetype used = 0;
    while (pending.size() - used >= kTcpPacketSize) {
        take(DecodeTcpPacket(reinterpret_cast<const uint8_t*>(pending.constData() + used)));
        used += kTcpPacketSize;
    }
    pending.remove(0, used);
}

QByteArray PacketData(const TTcpPacketBytes& packet) {
    return QByteArray(reinterpret_cast<const char*>(packet.data()), kTcpPacketSize);
}

}  // namespace

TTcpPacket DecodeTcpPacket(const uint8_t* bytes) {
    TTcpPacket packet;
    packet.Kind = bytes[10];
    packet.Channel = bytes[11];
    packet.ValueValid = ChannelValueOf(bytes, packet.Value);
    if (!packet.ValueValid) packet.Value = 0.0;
    return packet;
}

// Gives the low 16 bits of the rounded value, wrapping in both directions: 5.1 gives 5, 65537
// gives 1, and -1 leaves a remainder of -1, which becomes 65535. The reduction comes before the
// cast because converting a double outside the target's range is undefined.
uint16_t DigitalWordOf(double value) {
    if (std::isnan(value)) return 0;
    double low = std::fmod(std::nearbyint(value), 65536.0);  // exact for every double
    if (low < 0) low += 65536.0;
    return static_cast<uint16_t>(low);
}

// ===================================================================================== server

TPLServer::TPLServer(uint16_t port)
    : listener_(port, [this](int /*peer*/, QByteArray& pending) { Receive(pending); }) {}

double TPLServer::Value(int channel) const {
    std::lock_guard lock(mutex_);
    // The mask keeps the index within 0 to 255, so channel 256 reads channel 0.
    return values_[static_cast<std::size_t>(channel & 0xFF)];
}

// Reads and clears the mark under one lock, so a request arriving from the network thread is
// either returned now or kept for the next call.
bool TPLServer::TakeRequest(int channel) {
    std::lock_guard lock(mutex_);
    const std::size_t c = static_cast<std::size_t>(channel & 0xFF);
    const bool pending = requests_.test(c);
    requests_.reset(c);
    return pending;
}

void TPLServer::Send(const TTcpPacketBytes& packet) { listener_.Broadcast(PacketData(packet)); }

// Runs in the network thread and holds the lock for the whole batch, so a step sees the state
// before or after it. Of several values for one channel the last one stays; repeated requests
// merge into one mark. A value that is not valid leaves the old one in place, and packets of other
// kinds are removed without effect.
void TPLServer::Receive(QByteArray& pending) {
    std::lock_guard lock(mutex_);
    TakePackets(pending, [this](const TTcpPacket& packet) {
        if (packet.Kind == kTcpKindValue) {
            if (packet.ValueValid) values_[packet.Channel] = packet.Value;
        } else if (packet.Kind == kTcpKindRequest) {
            requests_.set(packet.Channel);
        }
    });
}

// ===================================================================================== client

TPLClient::TPLClient(const std::string& host, uint16_t port)
    : connection_(host, port, [this](QByteArray& pending) { Receive(pending); }) {}

double TPLClient::Value(int channel) const {
    std::lock_guard lock(mutex_);
    return values_[static_cast<std::size_t>(channel & 0xFF)];
}

// Works like the server's Receive but keeps no requests: such packets are taken from the buffer
// and dropped.
void TPLClient::Receive(QByteArray& pending) {
    std::lock_guard lock(mutex_);
    TakePackets(pending, [this](const TTcpPacket& packet) {
        if (packet.Kind == kTcpKindValue && packet.ValueValid) values_[packet.Channel] = packet.Value;
    });
}

// ===================================================================================== program-wide

namespace {

// Owned here and freed by FreeTcpRegistries, or, when the program exits without that, by the
// network thread's end (before the thread ends: their links live there).
TServers* g_servers = nullptr;
TClients* g_clients = nullptr;

// Each pointer is null before its registry is destroyed, so code that asks for it meanwhile finds
// none, and a second call deletes nothing. That matters because both FreeTcpRegistries and the
// network thread's end may call this.
void DeleteRegistries() {
    delete std::exchange(g_servers, nullptr);
    delete std::exchange(g_clients, nullptr);
}
// Set during the short wait after a send: a board step nested in that wait enters no TCP step.
bool g_sending = false;

}  // namespace

TServers* TcpServers() { return g_servers; }
TClients* TcpClients() { return g_clients; }

// May be called again: registries that exist are kept. The hooks are read, changed and written
// back, so entries set by others survive, and each hook tests its registry because it may have
// been freed since.
void CreateTcpRegistries() {
    if (!g_servers) g_servers = new TServers;
    if (!g_clients) g_clients = new TClients;
    FreeAtNetworkEnd(DeleteRegistries);
    TTcpRegistryHooks hooks = TcpRegistryHooks();
    hooks.SetServersActive = [](bool on) {
        if (g_servers) g_servers->SetActive(on);
    };
    hooks.ClearServers = [] {
        if (g_servers) g_servers->Clear();
    };
    hooks.ClearClients = [] {
        if (g_clients) g_clients->Clear();
    };
    SetTcpRegistryHooks(std::move(hooks));
}

// The order counts: first the hooks are cleared so that nobody reaches the registries through
// them, then the registries go, and only then the thread, since closing their sockets needs it
// running.
void FreeTcpRegistries() {
    TTcpRegistryHooks hooks = TcpRegistryHooks();
    hooks.SetServersActive = nullptr;
    hooks.ClearServers = nullptr;
    hooks.ClearClients = nullptr;
    SetTcpRegistryHooks(std::move(hooks));
    DeleteRegistries();
    StopNetworkThread();
}

// ===================================================================================== ports

namespace {

constexpr int kDigitalLines = 16;

// Signal 0 gives one pin, any other value sixteen, numbered from 0: label TX becomes TX0 to TX15.
// The callers add their control pin afterwards, so the signal pins start at index 0 in both cases.
void AddSignalPins(TIOPort& port, uint8_t signal, const std::string& description, const std::string& label) {
    if (signal == 0) {
        port.AddPin(description, label, 0.0L, 5.0L, false);
        return;
    }
    for (int n = 0; n < kDigitalLines; ++n) {
        port.AddPin(description + " " + std::to_string(n), label + std::to_string(n), 0.0L, 5.0L, false);
    }
}

long double PinValue(const TIOPort& port, int index) {
    return port.IsPinIndex(index) ? port.Pins[static_cast<std::size_t>(index)]->GetValue() : 0.0L;
}

}  // namespace

TTCPOutPort::TTCPOutPort() {
    Name = "Tranmit";
    BuildPins(0);
}

void TTCPOutPort::BuildPins(uint8_t signal) {
    ClearPinList();
    AddSignalPins(*this, signal, "Transmit", "TX");
    // Must stay the last pin, because TransmitEnabled looks for it there: index 1 with one signal
    // pin, index 16 with sixteen.
    AddPin("Transmit Enable", "EN", 0.0L, 5.0L, false);
    SetIsInput(false);
}

TTCPInPort::TTCPInPort() {
    Name = "Receive";
    BuildPins(0);
}

void TTCPInPort::BuildPins(uint8_t signal) {
    ClearPinList();
    AddSignalPins(*this, signal, "Receive", "RX");
    // Must stay the last pin, because SetConnected writes to the back of the list.
    AddPin("Connected", "CN", 0.0L, 5.0L, false);
    SetIsInput(true);
}

// ===================================================================================== component

TTCP::TTCP() {
    Name = "Tessoran TCP";
    SubPorts.push_back(std::make_unique<TTCPOutPort>());
    SubPorts.push_back(std::make_unique<TTCPInPort>());
    BaseAddress = 3389;
    UpdatePorts();
    HelpContext = kHelpContext;
    BuildPinTable();
}

std::string TTCP::Praefix() const { return "TCP"; }
std::string TTCP::BiboName() const { return "Tessoran TCP"; }
std::string TTCP::Beschriftung() const { return "TCP"; }

void TTCP::SetSignal(uint8_t signal) {
    // Rebuilding clears the pin lists, so an unchanged signal must leave here to keep the existing
    // pins.
    if (signal == Signal) return;
    Signal = signal;
    OutPort().BuildPins(signal);
    InPort().BuildPins(signal);
    BuildPinTable();
}

// ---- property page

void TTCP::getKonfigData() {
    TIOInterface::getKonfigData();
    if (TypeList.empty()) TypeList = {"Client", "Server"};
    if (SignalList.empty()) SignalList = {Translate("Analog"), Translate("Digital")};
    ShowPortsInPinEditor();
    // The port is edited as text and reaches Port only when ApplyConfig can parse it. ShownHost
    // keeps the host as it was when the page was built, since the edit row works on Host itself.
    PortText = std::to_string(Port);
    ShownHost = Host;
    TypeChoice = Type;
    SignalChoice = Signal;
    ChannelValue = Channel;
    // Outside the editor the two combo rows are not built; null tells LiveUpdate to leave type and
    // signal alone.
    TypeRow = nullptr;
    SignalRow = nullptr;

    TPropScrollbox& page = ConfigPage();
    if (InEditor()) {
        TypeRow = page.AddComboRow(Translate("Typ"), TypeChoice, TypeList, 120);
        TypeRow->OnChange = [this](TComboPropEditor&) { LiveUpdate(); };
    }
    page.AddEditRow("Port [TCP]", PortText, 6, 60);
    HostRow = page.AddEditRow("Host", Host, 0, 120);
    HostRow->Editor().SetEnabled(Type == 0);
    page.AddCaptionRow(Translate("\xDC" "bertragung"));
    page.AddSpinRow(Translate("Kanal"), ChannelValue, 0, 255, 60);
    if (InEditor()) {
        SignalRow = page.AddComboRow(Translate("Signal"), SignalChoice, SignalList, 120);
        SignalRow->OnChange = [this](TComboPropEditor&) { LiveUpdate(); };
    }
}

// Takes the choices over at once, before ApplyConfig, so the pin editor shows the matching pins. A
// row without a selection (index below 0) changes nothing.
void TTCP::LiveUpdate() {
    if (TypeRow != nullptr && TypeRow->ItemIndex() >= 0) Type = static_cast<uint8_t>(TypeRow->ItemIndex() == 1);
    if (SignalRow != nullptr && SignalRow->ItemIndex() >= 0) SetSignal(static_cast<uint8_t>(SignalRow->ItemIndex() == 1));
    if (HostRow != nullptr) HostRow->Editor().SetEnabled(Type == 0);
    ShowPortsInPinEditor();
}

void TTCP::ApplyConfig() {
    TIOInterface::ApplyConfig();
    if (InEditor()) Type = static_cast<uint8_t>(TypeChoice == 1);
    // Limits the channel to what fits its packet byte: 300 becomes 255 and -1 becomes 0.
    Channel = static_cast<uint8_t>(std::clamp(ChannelValue, 0, 255));
    // A port text that is no port keeps the old port; the rest still applies, then the error shows.
    std::string portError;
    try {
        Port = TcpPortFromText(PortText);
    } catch (const EConvertError& error) {
        portError = error.what();
    }
    std::exception_ptr refusedHost;
    // The refusal is kept and not thrown yet, so the signal, ports and row pointers below are
    // still brought up to date. If the port text is bad as well, only the port error is thrown.
    if ((Running || EditedWhileRunning) && Type == 0) refusedHost = RefuseUnresolvedHost(Name, Host, ShownHost);
    if (InEditor()) SetSignal(static_cast<uint8_t>(SignalChoice == 1));
    UpdatePorts();
    TypeRow = nullptr;
    SignalRow = nullptr;
    HostRow = nullptr;
    if (!portError.empty()) throw EConvertError(PortText);
    if (refusedHost) std::rethrow_exception(refusedHost);
}

void TTCP::RestoreConfig() {
    TypeRow = nullptr;
    SignalRow = nullptr;
    HostRow = nullptr;
    TIOInterface::RestoreConfig();
}

// ---- record

void TTCP::writeToStream(QIODevice* stream, TWriter& writer) {
    // readFromStream reads these fields by position, so a change of order or type here must be
    // made there too.
    TIOInterface::writeToStream(stream, writer);
    writer.WriteInteger(Type);
    writer.WriteString(Host);
    writer.WriteInteger(Port);
    writer.WriteInteger(Channel);
    writer.WriteInteger(Signal);
}

void TTCP::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    // All fields are read into locals and checked before the first is assigned, so a record
    // refused here leaves this class's own settings as they were.
    const int32_t type = reader.ReadInteger();
    std::string host = reader.ReadString();
    const int32_t port = reader.ReadInteger();
    const int32_t channel = reader.ReadInteger();
    const int32_t signal = reader.ReadInteger();
    if (type < 0 || type > 1 || signal < 0 || signal > 1 || port < 0 || port > 65535 || channel < 0 ||
        channel > 255) {
        throw InvalidPropertyValue();
    }
    Type = static_cast<uint8_t>(type);
    Host = std::move(host);
    Port = static_cast<uint16_t>(port);
    Channel = static_cast<uint8_t>(channel);
    Signal = static_cast<uint8_t>(signal);  // the pins came with the ports' records
}

// ---- run

void TTCP::MoveLastSentAway() {
    long double& last = OutPort().LastSent;
    // Shifts the remembered value by 5, so that an unchanged pin value counts as changed: 5
    // becomes 0 and 0 becomes 5.
    last = last >= 2.5L ? last - 5.0L : last + 5.0L;
}

void TTCP::ConnectClient(bool wait) {
    if (g_clients == nullptr) return;
    // Joining at every attempt follows an edited host or port: the driver moves to the matching
    // record and leaves the old one.
    Client = &g_clients->ClientFor(this, Port, Host);
    TTcpConnection& connection = Client->Connection();
    // Another driver on the same record may already have brought the connection up.
    if (connection.Connected()) return;
    if (wait) {
        connection.Connect(kConnectTimeoutMs);
    } else {
        connection.StartConnect(kConnectTimeoutMs);
    }
}

void TTCP::SimStart() {
    if (g_servers == nullptr || g_clients == nullptr) CreateTcpRegistries();
    Server = nullptr;
    Client = nullptr;
    if (Type == 0) {
        MoveLastSentAway();
        FirstSend = true;
        // Start of run may wait for the connection up to the time-out; the later attempts in
        // ClientStep do not wait, so a step is not held up.
        ConnectClient(true);
    } else {
        Server = &g_servers->ServerForPort(Port);
    }
    TIOInterface::SimStart();
}

void TTCP::SimStop() {
    TIOInterface::SimStop();
    // The connection stays for the other clients on it; the last one closes it.
    if (g_clients != nullptr) g_clients->Leave(this);
    Server = nullptr;
    Client = nullptr;
}

// In digital mode 0.1 is added to the pin word, so word 5 travels as 5.1; DigitalWordOf on the
// other side rounds it back to 5.
long double TTCP::TransmitValue() const {
    if (Signal == 0) return PinValue(OutPort(), 0);
    return static_cast<long double>(OutPort().GetPinsAsWord()) + 0.1L;
}

bool TTCP::TransmitEnabled() const {
    const TTCPOutPort& out = OutPort();
    return PinValue(out, out.PinCount() - 1) > TPin::kThreshold;
}

void TTCP::ShowReceived(double value) {
    TTCPInPort& in = InPort();
    if (Signal == 0) {
        if (in.IsPinIndex(0)) in.Pins[0]->SetValue(static_cast<long double>(value));
    } else {
        in.SetPinsFromWord(DigitalWordOf(value));
    }
}

void TTCP::SetConnected(bool connected) {
    TTCPInPort& in = InPort();
    if (in.PinCount() > 0) in.Pins.back()->SetValue(connected ? TPin::kHigh : TPin::kLow);
}

void TTCP::SendingPause() {
    // The destructor clears the flag even when Delay throws. Left set, it would keep every TCP
    // step in the program from running, since the flag is shared by all instances.
    struct TFlagScope {
        ~TFlagScope() { g_sending = false; }
    } scope;
    g_sending = true;
    Delay(0.1);
}

void TTCP::ServerStep() {
    if (Server == nullptr) return;
    ShowReceived(Server->Value(Channel));
    SetConnected(Server->HasPeers());
    // While transmission is disabled a request is not taken, so it stays marked and is answered
    // once the enable pin goes high.
    if (!TransmitEnabled()) return;
    const long double value = TransmitValue();
    long double& last = OutPort().LastSent;
    // Taken even when the value has changed, so one packet serves both reasons. Send goes to every
    // peer, not just to the one that asked.
    const bool requested = Server->TakeRequest(Channel);
    if (value != last || requested) {
        Server->Send(EncodeTcpPacket(value, kTcpKindValue, Channel));
        SendingPause();
    }
    // Stores the value read before the pause; a pin changed during the pause thus differs in the
    // next step and is sent then.
    last = value;
}

void TTCP::ClientStep() {
    if (Client == nullptr) return;
    TTcpConnection& connection = Client->Connection();
    if (connection.Connected()) {
        if (TransmitEnabled()) {
            const long double value = TransmitValue();
            long double& last = OutPort().LastSent;
            // FirstSend forces the value out on a new connection even if it happens to equal the
            // shifted last value.
            if (value != last || FirstSend) {
                connection.Write(PacketData(EncodeTcpPacket(value, kTcpKindValue, Channel)));
                SendingPause();
            }
            if (FirstSend) {
                // Asks for the server's present value. A server otherwise sends only on a change,
                // so an unchanged one would not reach a client that joined late.
                connection.Write(PacketData(EncodeTcpRequest(Channel)));
                platform::GetClock().SleepMs(kRequestPauseMs);
                FirstSend = false;
            }
            last = value;
        }
        // Receiving does not depend on the enable pin.
        ShowReceived(Client->Value(Channel));
    } else if (!connection.Connecting()) {
        const int second = platform::GetClock().Now().time().second();
        // Tries again when the clock's seconds read 0, 20 or 40. Many steps can fall into the same
        // second; the remembered second lets only the first of them start an attempt.
        if (second != LastReconnectSecond && second % 20 == 0) {
            MoveLastSentAway();
            LastReconnectSecond = second;
            FirstSend = true;
            ConnectClient(false);
        }
    }
    SetConnected(Client != nullptr && Client->Connection().Connected());
}

void TTCP::MachEsJetzt() {
    // Busy or a pause after a send means that this call may be nested in another step, so it
    // returns without touching pins or links.
    if (!Running || g_sending || Busy) return;
    if (Type == 0) {
        ClientStep();
    } else {
        ServerStep();
    }
}

void RegisterTcpInterface() { RegisterClass<TTCP>(); }

}  // namespace nemrix
