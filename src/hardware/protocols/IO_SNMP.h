#pragma once
// The SNMP client driver base: drivers of network I/O boxes that speak SNMP version 1 over UDP.
//
// TSnmpClient  the client component a driver owns: the box's host and port, the community in use,
//              the query and the reply, and the UDP endpoint (UdpLink.h).
// TSNMPC       the request cycle in the circuit step, which never waits: when a request is due
//              (the request delay has passed since the last one, or the descendant reports
//              changed outputs) one query goes out as one datagram; later steps take the reply.
//              A reply is taken only when it decodes as a GetResponse carrying the request id
//              just sent (the connected socket sees no other sender); anything else is dropped
//              and the wait goes on. An error status, a receive error or 10 s of silence end in
//              OnNoReply. What goes into a request and what a reply means are the descendants'.
//              A box that does not answer (a receive error, a query that cannot go out, the
//              time-out) is named at once in the status line and in the component's hint; its
//              next reply says in the status line that it answers again and clears the hint.
//              A host or port confirmed in the dialog during a run holds from the next step:
//              the endpoint is opened at the new address and the next request goes there. A
//              host confirmed during a run that does not resolve is refused (EHostNotFound,
//              naming the box and the host) and the box keeps the host it had.
//
// The communities of a new driver come from section "SNMP" of the main settings file, keys
// "ReadCommunity" and "WriteCommunity". They never go to a log, a hint or an error text.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"
#include "hardware/protocols/HostNames.h"
#include "hardware/protocols/SnmpCodec.h"
#include "hardware/protocols/UdpLink.h"

namespace nemrix {

class TIniFile;

struct TSnmpSettings {
    std::string ReadCommunity = "vestor";
    std::string WriteCommunity = "corvane";
};
TSnmpSettings SnmpSettings();
void SetSnmpSettings(TSnmpSettings settings);
// Section "SNMP": "ReadCommunity" and "WriteCommunity" (the defaults above when a key is absent).
void LoadSnmpSettings(TIniFile& ini);

class TSnmpClient {
public:
    std::string Host = "127.0.0.1";
    uint16_t Port = 161;
    TSnmpMessage Query;
    TSnmpMessage Reply;

    const std::string& Community() const { return community_; }
    // A community other than the one in use clears both messages.
    void SetCommunity(const std::string& community);
    // Version, PDU type, request id, error status and index 0, the community in use, no bindings.
    void ClearQuery() { Clear(Query); }
    void ClearReply() { Clear(Reply); }
    void AddBinding(const std::string& oid, const std::string& value, uint8_t type);

    // Resolves the host (HostNames.h) and opens the UDP endpoint. EHostNotFound naming the box
    // when the host does not resolve; false when the endpoint cannot be opened.
    bool Activate(const std::string& box);
    void Deactivate();
    bool Active() const { return link_.IsOpen(); }
    // Encodes the query and sends it; false when it cannot be encoded or the endpoint is closed.
    bool SendQuery();
    TUdpLink& Link() { return link_; }

private:
    void Clear(TSnmpMessage& message) const;

    std::string community_ = "vestor";
    TUdpLink link_;
};

class TSNMPC : public TIOInterface {
    NEMRIX_CLASS(TSNMPC, TIOInterface)

public:
    static constexpr uint32_t kReplyTimeoutMs = 10000;
    static constexpr int32_t kDefaultRequestDelay = 10;  // x 100 ms
    static constexpr int32_t kMaxRequestDelay = 65535;

    TSNMPC();
    ~TSNMPC() override;

    // Fields in declared order.
    std::string DialogHost;
    int32_t DialogPort = 161;
    std::string ReadCommunity;
    std::string WriteCommunity;
    bool AwaitingReply = false;
    uint32_t TimeStamp = 0;           // tick count of the last request (moved as the cycle says)
    int32_t RequestDelay = kDefaultRequestDelay;
    std::vector<std::string> ReadOids;
    std::vector<std::string> WriteOids;
    std::unique_ptr<TSnmpClient> Client;

    // New virtual operations in slot order, called by the cycle in MachEsJetzt.
    virtual void BuildRequest();
    virtual void ParseReply() {}
    virtual void OnNoReply() {}
    virtual bool OutputsChanged() { return false; }

    void MachEsJetzt() override;
    void SimStart() override;
    void SimStop() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override { return "SNMPC"; }
    std::string BiboName() const override { return "SNMP Client"; }
    std::string Beschriftung() const override { return "SNMP"; }

    // The request id of the request awaited.
    int32_t SentRequestId() const { return sentId_; }

private:
    // Opens the endpoint at the host and port now set (during a run).
    void Readdress();
    // The host shown when the dialog opened.
    std::string shownHost_;
    void SendRequest(uint32_t now);
    // Takes the waiting datagrams until one answers the request; true when the exchange ended.
    bool TakeReply();

    // The box does not answer: named (once until it answers again).
    void Silent();
    // A reply came: a box named silent is named again as answering.
    void Answered();

    int32_t sentId_ = 0;
    bool silenceReported_ = false;  // the box was named silent and has not answered since
    // The time stamp was set one delay back so that the next request goes out at once.
    bool dueAtOnce_ = false;
};

}  // namespace nemrix
