#pragma once
// The TCP value channel: the "TCP" hardware component exchanges one analog value or 16 digital
// lines per channel (0..255) over TCP, as a server or as a client, within one program or between
// programs.
//
// Packet (16 bytes, one after the other on the connection):
//   0..9   value, 80-bit extended in x87 layout, little-endian
//   10     kind: 0 value, 1 request (value bytes 0)
//   11     channel
//   12..15 reserved: sent as 0, ignored on receipt
// A digital value is the mask of TX0..TX15 plus 0.1; the receiver takes the low 16 bits of the
// nearest integer. Channel values are stored as 64-bit floating point: a value packet whose value
// is not a finite number that fits (NaN, infinity, an invalid encoding, beyond the double range)
// is dropped and the channel keeps its value.
//
// Registries (program-wide, made at start-up): TServers holds one listening server per port,
// shared by all server components; TClients one connection per host and port, shared by all
// client components that use it (TTcpClientList): it is closed when the last of them stops or
// moves to another host or port, never by the stop of one while others still use it. Their
// records are made on demand at run start; the servers listen after the run has started; at run
// stop the servers stop listening and both registries are emptied, every connection closed in the
// network thread before its record is freed.
//
// Requests are pending per channel: a request is answered by the server component of that
// channel with its present value, and blocks no other channel.
#include <QByteArray>
#include <array>
#include <bitset>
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

// ===================================================================================== packet

constexpr int kTcpPacketSize = 16;
constexpr uint8_t kTcpKindValue = 0;
constexpr uint8_t kTcpKindRequest = 1;

using TTcpPacketBytes = std::array<uint8_t, kTcpPacketSize>;

TTcpPacketBytes EncodeTcpPacket(long double value, uint8_t kind, uint8_t channel);
TTcpPacketBytes EncodeTcpRequest(uint8_t channel);

struct TTcpPacket {
    uint8_t Kind = 0;
    uint8_t Channel = 0;
    bool ValueValid = false;  // a finite value within the 64-bit range
    double Value = 0.0;       // the value nearest the received one
};
TTcpPacket DecodeTcpPacket(const uint8_t* bytes);

// The 16 lines of a received digital value: the low 16 bits of the nearest integer (halves to
// even), exact at any magnitude; negative values in two's complement (-1: all lines high).
uint16_t DigitalWordOf(double value);

// ===================================================================================== registries

// One listening server and its 256 channel values, pending requests and peers.
class TPLServer {
public:
    static constexpr int kChannels = 256;

    explicit TPLServer(uint16_t port);

    uint16_t Port() const { return listener_.Port(); }
    double Value(int channel) const;
    // True (and the request is cleared) when a request for the channel is pending.
    bool TakeRequest(int channel);
    bool HasPeers() const { return listener_.PeerCount() > 0; }
    int PeerCount() const { return listener_.PeerCount(); }
    // One packet to every connected peer.
    void Send(const TTcpPacketBytes& packet);
    bool SetActive(bool on) { return listener_.SetActive(on); }

private:
    void Receive(QByteArray& pending);  // network thread

    mutable std::mutex mutex_;
    std::array<double, kChannels> values_{};
    std::bitset<kChannels> requests_;
    TTcpListener listener_;  // last: closed before the values go
};

class TServers : public TTcpServerList<TPLServer> {
public:
    // The server of the port, made when there is none (listening at once while active).
    TPLServer& ServerForPort(uint16_t port) { return ForPort(port); }
};

// One connection to a host and port with the 256 channel values it received.
class TPLClient {
public:
    static constexpr int kChannels = 256;
    static constexpr int kReadTimeoutMs = 1000;

    TPLClient(const std::string& host, uint16_t port);

    const std::string& Host() const { return connection_.Host(); }
    uint16_t Port() const { return connection_.Port(); }
    double Value(int channel) const;
    TTcpConnection& Connection() { return connection_; }

private:
    void Receive(QByteArray& pending);  // network thread

    mutable std::mutex mutex_;
    std::array<double, kChannels> values_{};
    TTcpConnection connection_;  // last: closed before the values go
};

class TClients : public TTcpClientList<TPLClient> {
public:
    // The client of host and port, which the component now uses (TTcpClientList::Join).
    TPLClient& ClientFor(const void* user, uint16_t port, const std::string& host) { return Join(user, port, host); }
};

// The program-wide registries (nullptr before CreateTcpRegistries and after FreeTcpRegistries).
TServers* TcpServers();
TClients* TcpClients();
// Start-up: makes the registries and installs the run's TCP hooks. Repeated calls keep them.
void CreateTcpRegistries();
// Shut-down: empties and frees the registries, removes the hooks, ends the network thread.
void FreeTcpRegistries();

// ===================================================================================== component

class TTCPOutPort : public TIOPort {
    NEMRIX_CLASS(TTCPOutPort, TIOPort)

public:
    TTCPOutPort();
    // TX (analog) or TX0..TX15 (digital), then EN.
    void BuildPins(uint8_t signal);
    long double LastSent = 0.0L;  // survives from run to run
};

class TTCPInPort : public TIOPort {
    NEMRIX_CLASS(TTCPInPort, TIOPort)

public:
    TTCPInPort();
    // RX (analog) or RX0..RX15 (digital), then CN.
    void BuildPins(uint8_t signal);
};

class TTCP : public TIOInterface {
    NEMRIX_CLASS(TTCP, TIOInterface)

public:
    static constexpr uint16_t kDefaultPort = 30000;
    static constexpr int kHelpContext = 35990;
    static constexpr int kConnectTimeoutMs = 2000;
    static constexpr int kRequestPauseMs = 100;

    TTCP();

    // Fields in declared order.
    uint8_t Signal = 0;  // 0 analog, 1 digital
    uint8_t Type = 0;    // 0 client, 1 server
    std::string Host = "127.0.0.1";
    uint16_t Port = kDefaultPort;
    uint8_t Channel = 0;
    TPLServer* Server = nullptr;
    TPLClient* Client = nullptr;
    bool FirstSend = false;
    int LastReconnectSecond = -1;

    // Dialog values.
    std::string PortText;
    // The host the dialog showed: a host confirmed during a run that does not resolve is refused
    // (HostNames.h) and the box keeps this one.
    std::string ShownHost;
    int TypeChoice = 0;
    int SignalChoice = 0;
    int ChannelValue = 0;
    std::vector<std::string> TypeList;
    std::vector<std::string> SignalList;
    TComboPropEditor* TypeRow = nullptr;
    TComboPropEditor* SignalRow = nullptr;
    TEditProp* HostRow = nullptr;

    TTCPOutPort& OutPort() const { return static_cast<TTCPOutPort&>(*SubPorts[0]); }
    TTCPInPort& InPort() const { return static_cast<TTCPInPort&>(*SubPorts[1]); }

    // Nothing when unchanged; else both ports' pins for the signal and the pin table.
    void SetSignal(uint8_t signal);

    void MachEsJetzt() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void RestoreConfig() override;
    void SimStart() override;
    void SimStop() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

private:
    bool InEditor() const { return !EditedInRuntimeMode && !EditedWhileRunning; }
    void LiveUpdate();
    void MoveLastSentAway();
    // The value to send: TX, or the mask of TX0..TX15 plus 0.1.
    long double TransmitValue() const;
    bool TransmitEnabled() const;
    void ShowReceived(double value);
    void SetConnected(bool connected);
    // Sets the sending flag for a 0.1 ms wait.
    void SendingPause();
    void ServerStep();
    void ClientStep();
    void ConnectClient(bool wait);
};

// Registers the TCP component for streaming and the palette.
void RegisterTcpInterface();

}  // namespace nemrix
