#pragma once
// The plain TCP text component "$TCP": sends free text framed by prefix and suffix bytes on a
// falling SND edge and, after a falling REC edge, receives the next frame into $RX while BSY is
// high. A frame ends at the separator bytes (framing 0; an empty separator: one byte) or is a
// fixed number of bytes (framing 1); framing 2 (used by derived protocol components) takes the
// raw bytes as they come.
//
// Registries (program-wide, made at start-up next to those of the value channel): TPureServers
// holds one listening server per port, shared by all server components; TPureClients one
// connection per host and port, shared by all client components that use it (TTcpClientList): it
// is closed when the last of them stops or moves to another host or port, never by the stop of
// one while others still use it. Records are made at run start;
// the servers listen after the run has started; at run stop the servers stop listening and both
// registries are emptied, every connection closed in the network thread before its record goes.
//
// Receiving: bytes wait in the connection until an arming takes them; the network thread cuts
// the first complete frame (of any peer) while armed, hands it over whole under a lock and
// disarms. A frame holds at most kMaxFrame bytes: a separator frame that reaches that size
// without its separator is delivered as those bytes, and the rest is read as the next frame.
#include <QByteArray>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"
#include "hardware/protocols/TcpLink.h"

namespace nemrix {

class TComboPropEditor;
class TEditProp;
class TSyncProp;
class TSpinPropEditor;

// ===================================================================================== framing

constexpr int kPureFrameSeparator = 0;
constexpr int kPureFrameFixed = 1;
constexpr int kPureFrameRaw = 2;

struct TPureFraming {
    static constexpr int kMaxFrame = 64 * 1024;
    int32_t Mode = kPureFrameSeparator;
    QByteArray Separator = QByteArray(1, '\r');
    int32_t FixedLength = 1;
};

// Cuts the first complete frame from the front of pending (framing 0 or 1). False while the
// frame is incomplete; pending is then unchanged.
bool TakePureFrame(QByteArray& pending, const TPureFraming& framing, std::string& frame);

// The receiving side shared by the server and the client records: framing, armed flag, the last
// frame received and, for framing 2, the raw bytes received (at most kMaxRaw; more are dropped).
class TPureReceiver {
public:
    static constexpr int kMaxRaw = 64 * 1024;

    void SetFraming(const TPureFraming& framing);
    TPureFraming Framing() const;
    void Arm();
    bool Armed() const;
    std::string Received() const;
    // Framing 2: every byte received so far, removed from the record.
    QByteArray TakeRaw();
    // Framing 2: the bytes received and not yet taken.
    qsizetype RawSize() const;
    void ClearRaw();

    // Network thread: takes a frame when armed (or the raw bytes in framing 2) from pending.
    void Take(QByteArray& pending);

private:
    mutable std::mutex mutex_;
    TPureFraming framing_;
    bool armed_ = false;
    std::string received_;
    QByteArray raw_;
};

// ===================================================================================== registries

class TPureServer : public TPureReceiver {
public:
    explicit TPureServer(uint16_t port);

    uint16_t Port() const { return listener_.Port(); }
    bool HasPeers() const { return listener_.PeerCount() > 0; }
    int PeerCount() const { return listener_.PeerCount(); }
    // The bytes to every peer, one write each.
    void Send(const QByteArray& data) { listener_.Broadcast(data); }
    bool SetActive(bool on) { return listener_.SetActive(on); }
    // Arms the server and offers the bytes waiting in the peers' buffers to it.
    void ArmAndScan();

private:
    TTcpListener listener_;  // last: closed before the received text goes
};

class TPureServers : public TTcpServerList<TPureServer> {
public:
    // The server of the port, made when there is none (listening at once while active).
    TPureServer& ServerFor(uint16_t port) { return ForPort(port); }
};

class TPureClient : public TPureReceiver {
public:
    static constexpr int kReadTimeoutMs = 1000;

    TPureClient(const std::string& host, uint16_t port);

    const std::string& Host() const { return connection_.Host(); }
    uint16_t Port() const { return connection_.Port(); }
    TTcpConnection& Connection() { return connection_; }
    void ArmAndScan();
    int ReadTimeoutMs = kReadTimeoutMs;
    // The component whose command awaits its reply on the connection, nullptr when none: a
    // component that asks and reads its reply in later steps takes its turn, so that each reply
    // reaches the component that asked.
    const void* Asking = nullptr;

private:
    TTcpConnection connection_;  // last: closed before the received text goes
};

class TPureClients : public TTcpClientList<TPureClient> {
public:
    // The client of host and port, which the component now uses (TTcpClientList::Join).
    TPureClient& ClientFor(const void* user, uint16_t port, const std::string& host) { return Join(user, port, host); }
};

// The program-wide registries (nullptr before CreatePureTcpRegistries and after
// FreePureTcpRegistries).
TPureServers* PureServers();
TPureClients* PureClients();
// Start-up: makes the registries and installs their run hooks. Repeated calls keep them.
void CreatePureTcpRegistries();
// Shut-down: empties and frees the registries and removes their hooks (before the network thread
// ends).
void FreePureTcpRegistries();

// ===================================================================================== component

class TPureTCPPort : public TIOPort {
    NEMRIX_CLASS(TPureTCPPort, TIOPort)
};

// $TX, |SND, |REC (component inputs); keeps the last levels of SND and REC.
class TPureTCPOutPort : public TPureTCPPort {
    NEMRIX_CLASS(TPureTCPOutPort, TPureTCPPort)

public:
    TPureTCPOutPort();
    bool LastSend = false;
    bool LastReceive = false;
};

// $RX, CN, BSY (component outputs).
class TPureTCPInPort : public TPureTCPPort {
    NEMRIX_CLASS(TPureTCPInPort, TPureTCPPort)

public:
    TPureTCPInPort();
};

class TPureTCP : public TIOInterface {
    NEMRIX_CLASS(TPureTCP, TIOInterface)

public:
    static constexpr uint16_t kDefaultPort = 31000;
    static constexpr int kHelpContext = 35990;
    static constexpr int kStartConnectTimeoutMs = 20000;
    static constexpr int kRetryConnectTimeoutMs = 10000;
    static constexpr int kRetrySeconds = 30;

    TPureTCP();

    int32_t FramingMode = kPureFrameSeparator;
    std::string PrefixText;
    std::string SuffixText;
    std::string SeparatorText = "13";
    std::vector<uint8_t> PrefixBytes;
    std::vector<uint8_t> SuffixBytes;
    std::vector<uint8_t> SeparatorBytes;
    int32_t FixedLength = 1;
    TPureServer* Server = nullptr;
    TPureClient* Client = nullptr;
    uint8_t Type = 0;  // 0 client, 1 server
    std::string Host = "127.0.0.1";
    uint16_t Port = kDefaultPort;
    int32_t TimeOut = 1000;  // ms
    bool FirstConnect = false;

    // Dialog values.
    std::string PortText;
    // The host the dialog showed: a host confirmed during a run that does not resolve is refused
    // (HostNames.h) and the box keeps this one.
    std::string ShownHost;
    int TypeChoice = 0;
    int FramingChoice = 0;
    std::vector<std::string> TypeList;
    std::vector<std::string> FramingList;
    TComboPropEditor* TypeRow = nullptr;
    TComboPropEditor* FramingRow = nullptr;
    TEditProp* HostRow = nullptr;
    TSyncProp* SeparatorRow = nullptr;
    TSpinPropEditor* LengthRow = nullptr;

    TIOPort& TransmitPort() const { return *SubPorts[0]; }
    TIOPort& ReceivePort() const { return *SubPorts[1]; }

    void MachEsJetzt() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void RestoreConfig() override;
    void SimStart() override;
    void SimStop() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

protected:
    bool InEditor() const { return !EditedInRuntimeMode && !EditedWhileRunning; }
    TPureFraming Framing() const;
    // The client of host and port from the registry, now used by this component (the one it used
    // before, when another, is left); unless it is connected: the read time-out,
    // a connection attempt (waiting up to the time-out when wait is set, else started only) and
    // the framing settings.
    void ConnectClient(bool wait, int timeoutMs);
    // The port text as the port; EConvertError (and the old port) when it is no port.
    void TakePortText();
    void ForgetRows();

private:
    void LiveUpdate();
    QByteArray FramedText() const;
    void ServerStep();
    void ClientStep();
    // A falling edge of SND or REC since the level last remembered (the level is remembered).
    bool FallingEdge(int pin);
    void ShowReceived(TPureReceiver& receiver);
};

// Registers the plain TCP component for streaming and the palette.
void RegisterPureTcpInterface();

}  // namespace nemrix
