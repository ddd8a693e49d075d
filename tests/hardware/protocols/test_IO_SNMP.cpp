// The SNMP request cycle against a loopback test agent, stepped by hand on the fake clock: the
// request delay, delay 0, silence and error replies, the wrap of the tick count, replies that
// must not be taken (another sender, an earlier request's id), a closed port, the host at run
// start, the client's community and the settings of new drivers.
#include <gtest/gtest.h>

#include <QUdpSocket>

#include "core/run/RunServices.h"
#include "core/stream/IniFile.h"
#include "hardware/protocols/test_SnmpAgent.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

class SnmpCycleTest : public SnmpTest {
protected:
    void SetUp() override {
        SnmpTest::SetUp();
        Fill(Model(), kPrefixNew, "1");
        agent.objects[kPrefixNew + ".3.4.0"] = {"21", snmp::kInteger};
    }
    static const TTeracomModel& Model() {
        static TCW100 box;
        return box.Model();
    }
    // Steps with the clock moving by `stepMs` while no reply is awaited, and notes the tick of
    // every request sent, until n were sent.
    template <class Rig>
    std::vector<uint32_t> RequestTimes(Rig& rig, std::size_t n, int stepMs) {
        std::vector<uint32_t> times;
        bool awaiting = rig.driver().AwaitingReply;
        EXPECT_TRUE(WaitUntil([&] {
            agent.Poll();
            if (!rig.driver().AwaitingReply) clock.AdvanceMs(stepMs);
            rig.bench.h.Step();
            if (rig.driver().AwaitingReply && !awaiting) times.push_back(rig.driver().TimeStamp);
            awaiting = rig.driver().AwaitingReply;
            return times.size() >= n;
        }, 20000));
        return times;
    }
};

TEST_F(SnmpCycleTest, OneGetPerRequestDelayWithItsIdFromTheTick) {
    auto rig = Place<TCW100>();
    TCW100& d = rig->driver();
    rig->bench.h.Start();
    rig->bench.h.Step();  // the first request goes out in the first step
    EXPECT_TRUE(d.AwaitingReply);
    ASSERT_TRUE(FinishExchange(*rig));
    const std::vector<uint32_t> times = RequestTimes(*rig, 4, 50);
    ASSERT_EQ(times.size(), 4u);
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 1000u) << i;
    ASSERT_TRUE(FinishExchange(*rig));
    ASSERT_EQ(agent.log.size(), 5u);
    EXPECT_EQ(agent.log.back().RequestId, static_cast<int32_t>(times.back() & 0xFFFF));
    EXPECT_EQ(agent.log.back().Community, "vestor");
    for (const std::string& line : agent.Requests()) {
        EXPECT_EQ(line, "Get " + kPrefixNew + ".3.1.1.0 " + kPrefixNew + ".3.1.2.0 " + kPrefixNew + ".3.3.1.0 " +
                            kPrefixNew + ".3.3.2.0 " + kPrefixNew + ".3.2.1.0 " + kPrefixNew + ".3.2.3.0 " + kPrefixNew +
                            ".3.4.0");
    }
    EXPECT_EQ(rig->bench.Read("T"), 21.0L);
    EXPECT_EQ(rig->bench.Read("RL1"), 5.0L);
    EXPECT_EQ(rig->Status(6).TextValue, "21");
    rig->bench.h.Stop();
}

TEST_F(SnmpCycleTest, DelayZeroAsksAgainInTheFirstStepAfterEachReply) {
    auto rig = Place<TCW100>(0);
    TCW100& d = rig->driver();
    rig->bench.h.Start();
    for (int k = 0; k < 4; ++k) {
        rig->bench.h.Step();
        EXPECT_TRUE(d.AwaitingReply) << k;
        ASSERT_TRUE(FinishExchange(*rig));
    }
    EXPECT_EQ(agent.log.size(), 4u);
    rig->bench.h.Stop();
}

TEST_F(SnmpCycleTest, SilenceEndsInNoReplyEveryTenSecondsUnderTheOtherPrefix) {
    agent.silent = true;
    auto rig = Place<TCW100>();
    TCW100& d = rig->driver();
    rig->bench.h.Start();
    rig->bench.h.Step();
    ASSERT_TRUE(WaitUntil([&] {
        agent.Poll();
        return agent.log.size() == 1;
    }));
    TakeRunNotice();
    for (int round = 0; round < 3; ++round) {
        const uint16_t prefix = d.BaseAddress;
        clock.AdvanceMs(9999);
        rig->bench.h.Step();
        EXPECT_TRUE(d.AwaitingReply);
        EXPECT_EQ(rig->Status(0).TextValue, round == 0 ? "" : "no reply");
        EXPECT_EQ(TakeRunNotice(), "");
        clock.AdvanceMs(1);
        rig->bench.h.Step();
        EXPECT_FALSE(d.AwaitingReply);
        // The first silence of the run is named in the status line, once.
        EXPECT_EQ(TakeRunNotice(), round == 0 ? d.Name + ": keine Antwort von " + d.Client->Host : "");
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(rig->Status(i).TextValue, "no reply") << i;
            EXPECT_EQ(rig->Status(i).Value, 0.0L) << i;
        }
        EXPECT_EQ(rig->bench.Read("BSY"), 5.0L);  // the TCW120 keeps BSY high
        EXPECT_EQ(d.BaseAddress, prefix == 1 ? 0 : 1);
        // At once the next request, under the other prefix.
        rig->bench.h.Step();
        EXPECT_TRUE(d.AwaitingReply);
        ASSERT_TRUE(WaitUntil([&] {
            agent.Poll();
            return agent.log.size() == static_cast<std::size_t>(round) + 2;
        }));
        EXPECT_EQ(agent.log.back().Bindings.at(0).Oid, (d.BaseAddress == 0 ? kPrefixOld : kPrefixNew) + ".3.1.1.0");
    }
    rig->bench.h.Stop();
}

// The box that did not answer is named in its component's hint, and still after the run ends
// (the board takes no mouse during a run); the next run starts without the word.
TEST_F(SnmpCycleTest, TheSilentBoxStaysNamedInTheHintAfterTheRun) {
    agent.silent = true;
    auto rig = Place<TCW100>();
    TCW100& d = rig->driver();
    const std::string word = d.Name + ": keine Antwort von " + d.Client->Host;
    const auto hinted = [&] { return rig->bench.hardware->GetHintText().find(word) != std::string::npos; };
    rig->bench.h.Start();
    rig->bench.h.Step();
    EXPECT_FALSE(hinted());
    clock.AdvanceMs(10000);
    rig->bench.h.Step();
    EXPECT_FALSE(d.AwaitingReply);
    EXPECT_TRUE(hinted());
    rig->bench.h.Stop();
    EXPECT_TRUE(hinted());
    rig->bench.h.Start();
    EXPECT_FALSE(hinted());
    rig->bench.h.Stop();
}

TEST_F(SnmpCycleTest, ErrorStatusEndsTheExchangeInTheStepOfArrival) {
    agent.errorStatus = snmp::kNoSuchName;
    auto rig = Place<TCW100>();
    TCW100& d = rig->driver();
    rig->bench.h.Start();
    rig->bench.h.Step();
    const uint32_t sent = d.TimeStamp;
    ASSERT_TRUE(FinishExchange(*rig));  // no fake time passes
    EXPECT_EQ(clock.TickCount(), sent);
    EXPECT_EQ(rig->Status(3).TextValue, "no reply");
    EXPECT_EQ(d.BaseAddress, 0);
    // The next request follows the delay from the sending of this one.
    clock.AdvanceMs(999);
    rig->bench.h.Step();
    EXPECT_FALSE(d.AwaitingReply);
    clock.AdvanceMs(1);
    rig->bench.h.Step();
    EXPECT_TRUE(d.AwaitingReply);
    rig->bench.h.Stop();
}

TEST_F(SnmpCycleTest, TickCountWrapStartsTheStampAgain) {
    clock.SetTickBase(0xFFFFFFFFull - 300 - 100000);  // the fixture's clock stands at 100 s
    auto rig = Place<TCW100>();
    rig->bench.h.Start();
    rig->bench.h.Step();
    EXPECT_TRUE(rig->driver().AwaitingReply);
    ASSERT_TRUE(FinishExchange(*rig));
    const std::vector<uint32_t> times = RequestTimes(*rig, 3, 100);
    ASSERT_EQ(times.size(), 3u);
    // The first step after the wrap (a tick below 100) starts the stamp again: the next request
    // waits the whole delay from there, not the delay counted across the wrap (tick 699).
    EXPECT_GE(times[0], 1000u);
    EXPECT_LT(times[0], 1100u);
    EXPECT_EQ(times[1] - times[0], 1000u);
    EXPECT_EQ(times[2] - times[1], 1000u);
    rig->bench.h.Stop();
}

TEST_F(SnmpCycleTest, ARunStartingWithinTheFirstDelayOfTheTickCountSendsAtOnce) {
    clock.SetTickBase(0xFFFFFFFFull + 1 - 100000 + 500);  // the tick count stands at 500
    auto rig = Place<TCW100>();
    rig->bench.h.Start();
    rig->bench.h.Step();
    EXPECT_TRUE(rig->driver().AwaitingReply);
    EXPECT_GE(rig->driver().TimeStamp, 500u);
    EXPECT_LT(rig->driver().TimeStamp, 1000u);
    rig->bench.h.Stop();
}

TEST_F(SnmpCycleTest, OnlyTheReplyToTheRequestJustSentIsTaken) {
    Fill(Model(), kPrefixOld, "1");
    agent.objects[kPrefixOld + ".3.4.0"] = {"22", snmp::kInteger};
    agent.hold = true;
    auto rig = Place<TCW100>();
    TCW100& d = rig->driver();
    rig->bench.h.Start();
    rig->bench.h.Step();
    ASSERT_TRUE(WaitUntil([&] {
        agent.Poll();
        return agent.Held() == 1;
    }));
    clock.AdvanceMs(10000);  // the first request goes unanswered
    rig->bench.h.Step();
    ASSERT_FALSE(d.AwaitingReply);
    rig->bench.h.Step();
    ASSERT_TRUE(WaitUntil([&] {
        agent.Poll();
        return agent.Held() == 2;
    }));
    const int32_t id = agent.log[1].RequestId;
    ASSERT_NE(agent.log[0].RequestId, id);

    // The right id from another port, then the late answer to the first request, then the answer.
    TSnmpMessage forged = agent.Response(agent.log[1]);
    for (TSnmpBinding& binding : forged.Bindings) binding.Value = "7";
    agent.SendToPeer(forged, true);
    agent.Release();
    ASSERT_TRUE(FinishExchange(*rig));
    EXPECT_EQ(d.Client->Reply.RequestId, id);
    EXPECT_EQ(rig->Status(6).TextValue, "22");
    EXPECT_EQ(rig->bench.Read("T"), 22.0L);
    rig->bench.h.Stop();
}

TEST_F(SnmpCycleTest, ClosedPortEndsTheExchangeWithoutWaiting) {
    uint16_t closed = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
        closed = probe.localPort();
    }
    auto rig = Place<TCW100>();
    rig->driver().Client->Port = closed;
    rig->bench.h.Start();
    rig->bench.h.Step();
    ASSERT_TRUE(rig->driver().AwaitingReply);
    ASSERT_TRUE(FinishExchange(*rig));
    EXPECT_EQ(rig->Status(0).TextValue, "no reply");
    rig->bench.h.Stop();
}

TEST_F(SnmpCycleTest, HostIsResolvedAtRunStart) {
    // A name is looked up at run start ("localhost" from the hosts file).
    auto rig = Place<TCW100>();
    rig->driver().Client->Host = "localhost";
    rig->bench.h.Start();
    rig->bench.h.Step();
    ASSERT_TRUE(FinishExchange(*rig));
    EXPECT_EQ(rig->Status(6).TextValue, "21");
    rig->bench.h.Stop();

    // A name that cannot be resolved fails the start with an error naming the box and the host; no
    // step sends.
    auto bad = std::make_unique<TCW100>();
    bad->Client->Host = "no box here!";
    bad->Client->Port = agent.Port();
    try {
        bad->SimStart();
        ADD_FAILURE() << "started";
    } catch (const EHostNotFound& error) {
        const std::string text = error.what();
        EXPECT_EQ(text.rfind(bad->Name + ": ", 0), 0u) << text;
        EXPECT_NE(text.find("no box here!"), std::string::npos) << text;
        EXPECT_EQ(error.Host(), "no box here!");
    }
    EXPECT_FALSE(bad->Client->Active());
}

TEST_F(SnmpCycleTest, ClientCommunityAndTheSettingsOfNewDrivers) {
    TSnmpClient client;
    EXPECT_EQ(client.Community(), "vestor");
    client.AddBinding("1.3.6.1", "", snmp::kNull);
    client.Query.RequestId = 5;
    client.Reply.RequestId = 6;
    client.SetCommunity("vestor");  // the same: nothing cleared
    EXPECT_EQ(client.Query.Bindings.size(), 1u);
    client.SetCommunity("other");
    EXPECT_EQ(client.Query, (TSnmpMessage{0, "other", 0, 0, 0, 0, {}}));
    EXPECT_EQ(client.Reply, (TSnmpMessage{0, "other", 0, 0, 0, 0, {}}));

    QTemporaryDir dir;
    const std::string path = (dir.path() + "/NEMRIX.INI").toStdString();
    {
        TIniFile ini(path);
        LoadSnmpSettings(ini);  // no section: the defaults
    }
    auto plain = std::make_unique<TCW180>();
    EXPECT_EQ(plain->ReadCommunity, "vestor");
    EXPECT_EQ(plain->WriteCommunity, "corvane");
    {
        TIniFile ini(path);
        ini.WriteString("SNMP", "ReadCommunity", "site-read");
        ini.WriteString("SNMP", "WriteCommunity", "site-write");
    }
    {
        TIniFile ini(path);
        LoadSnmpSettings(ini);
    }
    auto configured = std::make_unique<TCW121>();
    EXPECT_EQ(configured->ReadCommunity, "site-read");
    EXPECT_EQ(configured->WriteCommunity, "site-write");
    EXPECT_EQ(configured->Client->Community(), "site-read");
    EXPECT_EQ(plain->ReadCommunity, "vestor");  // a driver keeps its own
}

}  // namespace
}  // namespace nemrix::hwtest
