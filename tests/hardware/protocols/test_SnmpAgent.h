#pragma once
// A test agent for the SNMP drivers: a UDP socket of the test on 127.0.0.1 (free port) that
// decodes every request, logs it and answers a GetResponse from its table of objects. It can stay
// silent, answer with an error status, hold its answers back, or answer from another port.
#include <QHostAddress>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/protocols/IO_Teracom.h"
#include "hardware/protocols/SnmpCodec.h"
#include "hardware/protocols/TcpLink.h"
#include "hardware/protocols/test_TcpPeers.h"

namespace nemrix::hwtest {

class TSnmpAgent {
public:
    TSnmpAgent() { EXPECT_TRUE(socket_.bind(QHostAddress::LocalHost, 0)); }
    uint16_t Port() const { return socket_.localPort(); }

    struct TObject {
        std::string value;
        uint8_t type = snmp::kInteger;
    };
    std::map<std::string, TObject> objects;  // full OID → value
    bool silent = false;
    bool hold = false;                       // answers wait for Release
    std::optional<int32_t> errorStatus;      // answer every request with this status
    std::vector<TSnmpMessage> log;           // every request, in order
    std::vector<QByteArray> raw;             // the bytes of each request

    // Takes what arrived (waiting up to 1 ms for the first datagram) and answers it.
    void Poll() {
        if (!socket_.hasPendingDatagrams()) socket_.waitForReadyRead(1);
        while (socket_.hasPendingDatagrams()) {
            QByteArray data(static_cast<qsizetype>(socket_.pendingDatagramSize()), '\0');
            QHostAddress from;
            quint16 port = 0;
            socket_.readDatagram(data.data(), data.size(), &from, &port);
            const std::optional<TSnmpMessage> request = DecodeSnmpMessage(data);
            if (!request) {
                ADD_FAILURE() << "undecodable request of " << data.size() << " bytes";
                continue;
            }
            log.push_back(*request);
            raw.push_back(data);
            peer_ = from;
            peerPort_ = port;
            if (silent) continue;
            const QByteArray answer = Answer(*request);
            if (hold) {
                held_.push_back(answer);
            } else {
                Send(answer);
            }
        }
    }
    // Sends the held answers.
    void Release() {
        for (const QByteArray& answer : held_) Send(answer);
        held_.clear();
    }
    std::size_t Held() const { return held_.size(); }

    // The answer to a request as this agent would give it.
    TSnmpMessage Response(const TSnmpMessage& request) {
        TSnmpMessage reply = request;
        reply.PduType = snmp::kGetResponse;
        for (std::size_t i = 0; i < reply.Bindings.size(); ++i) {
            TSnmpBinding& binding = reply.Bindings[i];
            auto found = objects.find(binding.Oid);
            if (found == objects.end()) {
                reply.ErrorStatus = snmp::kNoSuchName;
                reply.ErrorIndex = static_cast<int32_t>(i + 1);
                reply.Bindings = request.Bindings;
                break;
            }
            if (request.PduType == snmp::kSetRequest) found->second = {binding.Value, binding.Type};
            binding.Value = found->second.value;
            binding.Type = found->second.type;
        }
        if (errorStatus) {
            reply.ErrorStatus = *errorStatus;
            reply.ErrorIndex = 1;
            reply.Bindings = request.Bindings;
        }
        return reply;
    }
    // Sends a message to the driver's socket from this agent's port, or from another socket.
    void SendToPeer(const TSnmpMessage& message, bool fromOtherPort = false) {
        const std::optional<QByteArray> data = EncodeSnmpMessage(message);
        ASSERT_TRUE(data.has_value());
        if (fromOtherPort) {
            QUdpSocket other;
            ASSERT_TRUE(other.bind(QHostAddress::LocalHost, 0));
            other.writeDatagram(*data, peer_, peerPort_);
            return;
        }
        Send(*data);
    }
    uint16_t PeerPort() const { return peerPort_; }

    // Requests logged from index `from` on: the PDU type and the bindings as "OID=value".
    std::vector<std::string> Requests(std::size_t from = 0) const {
        std::vector<std::string> lines;
        for (std::size_t i = from; i < log.size(); ++i) {
            std::string line = log[i].PduType == snmp::kSetRequest ? "Set" : "Get";
            for (const TSnmpBinding& b : log[i].Bindings) {
                line += " " + b.Oid;
                if (log[i].PduType == snmp::kSetRequest) line += "=" + b.Value;
            }
            lines.push_back(line);
        }
        return lines;
    }

private:
    QByteArray Answer(const TSnmpMessage& request) {
        const std::optional<QByteArray> data = EncodeSnmpMessage(Response(request));
        EXPECT_TRUE(data.has_value());
        return data.value_or(QByteArray());
    }
    void Send(const QByteArray& data) { socket_.writeDatagram(data, peer_, peerPort_); }

    QUdpSocket socket_;
    QHostAddress peer_;
    quint16 peerPort_ = 0;
    std::deque<QByteArray> held_;
};

// A box driver in a running circuit against the test agent, stepped by hand on the fake clock.
template <class Driver>
struct TSnmpRig {
    Bench<Driver> bench;
    Driver& driver() { return bench.driver(); }
    TPin& Status(int i) { return *driver().StatusRead().Pins.at(static_cast<std::size_t>(i)); }
};

class SnmpTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterTeracomDrivers();
        SetSnmpSettings({});
        clock.AdvanceMs(100000);
    }
    // The drivers' sockets are gone with their rigs: the network thread ends here, not in the
    // exit handlers after the application object (where its loop would never see the stop).
    void TearDown() override {
        StopNetworkThread();
        SetSnmpSettings({});
        HardwareTest::TearDown();
    }

    template <class Driver>
    std::unique_ptr<TSnmpRig<Driver>> Place(int requestDelay = TSNMPC::kDefaultRequestDelay) {
        auto rig = std::make_unique<TSnmpRig<Driver>>();
        rig->driver().Client->Host = "127.0.0.1";
        rig->driver().Client->Port = agent.Port();
        rig->driver().RequestDelay = requestDelay;
        return rig;
    }
    // Steps (the agent answering between the steps) until the condition holds.
    template <class Rig>
    bool StepUntil(Rig& rig, const std::function<bool()>& condition) {
        return WaitUntil([&] {
            agent.Poll();
            rig.bench.h.Step();
            return condition();
        });
    }
    // Steps until the request under way has ended (no step when none is awaited).
    template <class Rig>
    bool FinishExchange(Rig& rig) {
        if (!rig.driver().AwaitingReply) return true;
        return StepUntil(rig, [&] { return !rig.driver().AwaitingReply; });
    }
    // The box's objects under a prefix: every OID of the model with the given value.
    void Fill(const TTeracomModel& model, const std::string& prefix, const std::string& value = "0") {
        for (const TTeracomPin& pin : model.Reads) agent.objects[prefix + pin.Oid] = {value, snmp::kInteger};
        for (const TTeracomPin& pin : model.Writes) agent.objects[prefix + pin.Oid] = {value, snmp::kInteger};
        for (const TTeracomControl& control : model.Controls) {
            if (!control.Oid.empty()) agent.objects[prefix + control.Oid] = {"0", snmp::kInteger};
        }
    }

    TSnmpAgent agent;
};

inline const std::string kPrefixNew = "1.3.6.1.4.1.38783";
inline const std::string kPrefixOld = "1.3.6.1.4.1.17095";

}  // namespace nemrix::hwtest
