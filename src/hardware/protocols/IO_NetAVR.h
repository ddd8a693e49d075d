#pragma once
// The Pollin AVR-NET-IO board: eight digital outputs, four digital inputs and four 10-bit analog
// inputs behind short text commands on one TCP connection ("SETPORT n.v", "GETPORT n",
// "GETADC n", written with no terminator; each answered by one line).
//
// The driver is a plain TCP client. In each step in which a service is due it serves one of its
// three ports in turn (analog inputs, outputs, inputs). The step never waits on the socket: a
// service writes one command, and a later step takes the reply line from what the connection's
// thread has received (raw bytes, cut at the line feed here). A reply that has not come within
// the client's read time-out, measured on the clock service, counts as an empty line. Lines that
// wait when a command is written are late replies of an earlier command and are dropped. While
// the connection is down a new connection is tried in the seconds 0 and 30 of each minute. A host
// or port confirmed in the dialog during a run (or in the packaged program) holds at once: the
// driver connects to the new address and goes on there. Drivers on one host and port share the
// connection and serve in turn: one service at a time is under way on it (TPureClient::Asking),
// so each reply reaches the driver that asked.
#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>

#include "hardware/protocols/IO_TCP_Pure.h"

namespace nemrix {

// The whole text as a decimal integer (an optional sign, then digits) within 32 bits.
std::optional<int32_t> NetAvrInteger(const std::string& text);
// Cuts the first reply line from the front of pending: the bytes before the line feed, a carriage
// return before it removed. A line that reaches the frame limit without a line feed is those bytes.
bool TakeNetAvrLine(QByteArray& pending, std::string& line);

// The base of the three ports: the connection handed over by the driver and the steps of a
// service (one command, its reply, the next command).
class TNetAVRPort : public TIOPort {
    NEMRIX_CLASS(TNetAVRPort, TIOPort)

public:
    TPureClient* Connection = nullptr;

    // A service begins.
    virtual void BeginService() {}
    // The next command of the service; false when the service is complete.
    virtual bool NextCommand(std::string& command);
    // The command went out on the connection.
    virtual void CommandWritten() {}
    // The reply line of the last command (empty after a time-out); false ends the service.
    virtual bool TakeReply(const std::string& line);
    // A failed service closes the connection (and the port is served first after the reconnect).
    virtual bool FailureCloses() const { return false; }
    // The driver runs the services.
    void MachEsJetzt() override {}

protected:
    int cursor_ = 0;  // the channel (1-based) of the last command
};

class TNetAVRAINPort : public TNetAVRPort {
    NEMRIX_CLASS(TNetAVRAINPort, TNetAVRPort)

public:
    static constexpr int32_t kDefaultReference = 5000;
    static constexpr int32_t kMaxReference = 6000;

    TNetAVRAINPort();
    int32_t ReferenceVoltage = kDefaultReference;  // mV

    void BeginService() override { cursor_ = -1; }
    bool NextCommand(std::string& command) override;
    bool TakeReply(const std::string& line) override;
    bool FailureCloses() const override { return true; }
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

class TNetAVRDOUTPort : public TNetAVRPort {
    NEMRIX_CLASS(TNetAVRDOUTPort, TNetAVRPort)

public:
    TNetAVRDOUTPort();
    void BeginService() override { cursor_ = 0; }
    bool NextCommand(std::string& command) override;
    void CommandWritten() override;

private:
    uint8_t pendingLevel_ = 0;
};

class TNetAVRDINPort : public TNetAVRPort {
    NEMRIX_CLASS(TNetAVRDINPort, TNetAVRPort)

public:
    TNetAVRDINPort();
    void BeginService() override { cursor_ = 0; }
    bool NextCommand(std::string& command) override;
    bool TakeReply(const std::string& line) override;
};

class TNetAVRTCP : public TPureTCP {
    NEMRIX_CLASS(TNetAVRTCP, TPureTCP)

public:
    static constexpr int kHelpContext = 35500;
    static constexpr uint16_t kDefaultPort = 50290;
    static constexpr int kRetryConnectTimeoutMs = 3000;
    static constexpr int32_t kMaxRequestDelay = 1000;
    enum : int { kAnalogPort = 0, kOutputPort = 1, kInputPort = 2 };

    TNetAVRTCP();

    int32_t RoundRobin = kAnalogPort;  // the port served next
    int32_t RequestDelay = 0;          // ms
    uint32_t TimeStamp = 0;            // tick count of the last service start

    TNetAVRAINPort& AnalogPort() const { return static_cast<TNetAVRAINPort&>(*SubPorts[kAnalogPort]); }
    TNetAVRDOUTPort& OutputPort() const { return static_cast<TNetAVRDOUTPort&>(*SubPorts[kOutputPort]); }
    TNetAVRDINPort& InputPort() const { return static_cast<TNetAVRDINPort&>(*SubPorts[kInputPort]); }
    // A service is under way (a reply awaited).
    bool Serving() const { return serving_; }

    void MachEsJetzt() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void SimStart() override;
    void SimStop() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

private:
    TNetAVRPort& ServedPort() const;
    void UseRawReplies();
    void StartService();
    // Writes the served port's next command, or ends the service when there is none.
    void WriteNext();
    // Takes the reply line when it is there or its time is up.
    void Serve();
    void EndService();
    void FailService();
    // The connection's turn given back, when this driver has it.
    void LetTurnGo();
    void TryReconnect();
    // Connects to the host and port now set (during a run).
    void Readdress();

    bool serving_ = false;
    uint32_t sentAt_ = 0;
    QByteArray pending_;
};

// Registers the AVR-NET-IO driver and its ports for streaming and the palette.
void RegisterNetAvrInterface();

}  // namespace nemrix
