// The Teracom boxes: identities, pins and OIDs, Set and Get requests from the control edges, BSY,
// reply values, pulses that go out once, records and the property page, against the loopback
// test agent and against Debian's snmpd as the box.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include "common/ChildProcess.h"
#include "core/model/ValueScope.h"
#include "core/run/RunServices.h"
#include "hardware/protocols/test_SnmpAgent.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

template <class Driver>
Lines InputLabels(Driver& d) {
    Lines labels;
    for (int i = 0; i < d.InputCount; ++i) labels.push_back(d.InputPinLabel(i));
    return labels;
}
template <class Driver>
Lines OutputLabels(Driver& d) {
    Lines labels;
    for (int i = 0; i < static_cast<int>(d.Pins.size()) - d.InputCount; ++i) labels.push_back(d.OutputPinLabel(i));
    return labels;
}

class TeracomTest : public SnmpTest {};

TEST_F(TeracomTest, IdentitiesPinsAndObjects) {
    const struct {
        std::unique_ptr<TTeracomBox> box;
        const char* name;
        const char* praefix;
        const char* caption;
        const char* host;
        Lines inputs;
        Lines outputs;
        Lines reads;  // suffixes
        Lines writes;
    } cases[] = {
        {std::make_unique<TCW100>(), "Teracom TCW120", "TCW2B-", "TCW120", "192.168.32.182",
         {"RL1", "RL2", "|SET", "|PR1", "|PR2"},
         {"RL1", "RL2", "DI1", "DI2", "A1", "A2", "T", "BSY"},
         {".3.1.1.0", ".3.1.2.0", ".3.3.1.0", ".3.3.2.0", ".3.2.1.0", ".3.2.3.0", ".3.4.0"},
         {".3.1.1.0", ".3.1.2.0"}},
        {std::make_unique<TCW110>(), "Teracom TCW110", "TCW110-", "TCW110", "192.168.1.2",
         {"RL1", "|SET", "|PR1"},
         {"RL", "DI", "AI", "T", "BSY"},
         {".3.1.1.0", ".3.3.1.0", ".3.2.1.0", ".3.4.0"},
         {".3.1.1.0"}},
        {std::make_unique<TCW180>(), "Teracom TCW180", "TCW180-", "TCW180", "192.168.1.2",
         {"RL1", "RL2", "RL3", "RL4", "RL5", "RL6", "RL7", "RL8", "|SR1", "|PR1", "|SR2", "|PR2", "|SR3", "|PR3",
          "|SR4", "|PR4", "|SR5", "|PR5", "|SR6", "|PR6", "|SR7", "|PR7", "|SR8", "|PR8", "A1", "A0", "AP"},
         {"RL1", "RL2", "RL3", "RL4", "RL5", "RL6", "RL7", "RL8", "DI", "BSY"},
         {".3.2.0", ".3.3.0", ".3.4.0", ".3.5.0", ".3.6.0", ".3.7.0", ".3.8.0", ".3.9.0", ".3.1.0"},
         {".3.2.0", ".3.3.0", ".3.4.0", ".3.5.0", ".3.6.0", ".3.7.0", ".3.8.0", ".3.9.0"}},
        {std::make_unique<TCW121>(), "Teracom TCW121", "TCW121-", "TCW121", "192.168.1.2",
         {"RL1", "RL2", "|SR1", "|PR1", "|SR2", "|PR2"},
         {"RL1", "RL2", "DI1", "DI2", "V1", "V2", "T1", "T2", "H1", "H2", "BSY"},
         {".3.3.0", ".3.5.0", ".3.1.0", ".3.2.0", ".3.7.0", ".3.8.0", ".3.9.0", ".3.10.0", ".3.11.0", ".3.12.0"},
         {".3.3.0", ".3.5.0"}},
    };
    for (const auto& c : cases) {
        TTeracomBox& d = *c.box;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d.Name, c.name);
        EXPECT_EQ(d.BiboName(), c.name);
        EXPECT_EQ(d.Praefix(), c.praefix);
        EXPECT_EQ(d.Beschriftung(), c.caption);
        EXPECT_EQ(d.Client->Host, c.host);
        EXPECT_EQ(d.Client->Port, 161);
        EXPECT_EQ(d.RequestDelay, 10);
        EXPECT_EQ(d.BaseAddress, 1);
        EXPECT_EQ(d.EnterpiseID(), kPrefixNew + ".");
        EXPECT_EQ(d.MapID(".3.1.1.0"), kPrefixNew + ".3.1.1.0");
        ASSERT_EQ(d.SubPorts.size(), 3u);
        EXPECT_EQ(d.SubPorts[0]->Name, "Status (Write)");
        EXPECT_EQ(d.SubPorts[1]->Name, "Status (Read)");
        EXPECT_EQ(d.SubPorts[2]->Name, "Control");
        EXPECT_EQ(InputLabels(d), c.inputs);
        EXPECT_EQ(OutputLabels(d), c.outputs);
        Lines reads, writes;
        for (const std::string& suffix : c.reads) reads.push_back(kPrefixNew + suffix);
        for (const std::string& suffix : c.writes) writes.push_back(kPrefixNew + suffix);
        EXPECT_EQ(d.ReadOids, reads);
        EXPECT_EQ(d.WriteOids, writes);
        for (const auto& pin : d.Pins) {
            EXPECT_EQ(pin->RangeMin, 0.0L);
            EXPECT_EQ(pin->RangeMax, 5.0L);
        }
        d.BaseAddress = 0;
        d.BuildOIDLists();
        EXPECT_EQ(d.EnterpiseID(), kPrefixOld + ".");
        EXPECT_EQ(d.ReadOids.front(), kPrefixOld + c.reads.front());
    }
    TCW100 box;
    EXPECT_EQ(box.StatusRead().Pins[6]->Description, "TEMP [\xB0" "C]");
    EXPECT_EQ(box.Control().Pins[0]->Description, "Set REL");
    TCW180 big;
    EXPECT_EQ(big.Control().Pins[2]->Description, "Set REL2");
    EXPECT_EQ(big.Control().Pins[3]->Description, "Pulse REL2");
    EXPECT_EQ(big.Control().Pins[17]->Description, "ALL OFF");
}

// Raises and drops a control input across steps, each with nothing under way, so the cycle sees
// the fall.
template <class Rig>
void Fall(Rig& rig, const std::string& label) {
    rig.bench.Set(label, 5.0L);
    rig.bench.h.Step();
    rig.bench.Set(label, 0.0L);
}

TEST_F(TeracomTest, SetRelWritesBothRelaysThenReadsBack) {
    auto rig = Place<TCW100>();
    Fill(rig->driver().Model(), kPrefixNew);
    rig->bench.Set("RL1", 5.0L);
    rig->bench.Set("RL2", 0.0L);
    rig->bench.h.Start();
    rig->bench.h.Step();
    ASSERT_TRUE(FinishExchange(*rig));
    EXPECT_EQ(rig->bench.Read("RL1"), 0.0L);
    Fall(*rig, "|SET");
    rig->bench.h.Step();  // the fall: a Set at once, without waiting for the delay
    EXPECT_TRUE(rig->driver().AwaitingReply);
    EXPECT_EQ(rig->bench.Read("BSY"), 5.0L);
    ASSERT_TRUE(FinishExchange(*rig));
    EXPECT_EQ(rig->bench.Read("BSY"), 0.0L);
    EXPECT_EQ(rig->bench.Read("RL1"), 5.0L);  // the Set's answer shows the relay at once
    rig->bench.h.Step();                       // and at once the Get that reads back
    ASSERT_TRUE(FinishExchange(*rig));
    EXPECT_EQ(agent.Requests(1), (Lines{"Set " + kPrefixNew + ".3.1.1.0=1 " + kPrefixNew + ".3.1.2.0=0",
                                        agent.Requests(0).front()}));
    EXPECT_EQ(agent.log[1].Community, "corvane");
    EXPECT_EQ(agent.log[2].Community, "vestor");
    rig->bench.h.Stop();
}

TEST_F(TeracomTest, AllOffSendsOnlyItsObjectAndPulsesTheirOwn) {
    auto rig = Place<TCW180>();
    Fill(rig->driver().Model(), kPrefixNew);
    rig->bench.h.Start();
    rig->bench.h.Step();
    ASSERT_TRUE(FinishExchange(*rig));
    const struct {
        const char* label;
        std::string set;
    } cases[] = {{"A0", "Set " + kPrefixNew + ".3.19.0=1"},
                 {"A1", "Set " + kPrefixNew + ".3.18.0=1"},
                 {"AP", "Set " + kPrefixNew + ".3.20.0=1"},
                 {"|PR3", "Set " + kPrefixNew + ".3.12.0=1"},
                 {"|SR8", "Set " + kPrefixNew + ".3.9.0=0"}};
    for (const auto& c : cases) {
        const std::size_t before = agent.log.size();
        Fall(*rig, c.label);
        rig->bench.h.Step();
        ASSERT_TRUE(FinishExchange(*rig));
        rig->bench.h.Step();
        ASSERT_TRUE(FinishExchange(*rig));
        const Lines requests = agent.Requests(before);
        ASSERT_EQ(requests.size(), 2u) << c.label;
        EXPECT_EQ(requests[0], c.set);
        EXPECT_EQ(requests[1].substr(0, 3), "Get");
    }
    rig->bench.h.Stop();
}

TEST_F(TeracomTest, BusyFallsOnNoReplyOnlyForTheTcw180AndTcw121) {
    agent.silent = true;
    auto check = [&](auto rig, bool falls) {
        rig->bench.h.Start();
        rig->bench.h.Step();
        EXPECT_EQ(rig->bench.Read("BSY"), 5.0L);
        clock.AdvanceMs(10000);
        rig->bench.h.Step();
        EXPECT_FALSE(rig->driver().AwaitingReply);
        EXPECT_EQ(rig->bench.Read("BSY"), falls ? 0.0L : 5.0L);
        rig->bench.h.Stop();
    };
    check(Place<TCW100>(), false);
    check(Place<TCW110>(), false);
    check(Place<TCW180>(), true);
    check(Place<TCW121>(), true);
}

// A box that does not answer is named in the status line and in its component's hint within the
// reply time-out: a loopback peer that takes every request and never answers is named at the
// time-out, a port nobody listens on (the system reports it unreachable) at once. Named once
// while it stays silent; its next answer says so and clears the hint; a box silent to the end of
// the run stays named in the hint after it.
TEST_F(TeracomTest, ASilentBoxIsNamedWithinItsTimeOutAndAgainWhenItAnswers) {
    uint16_t closed = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
        closed = probe.localPort();
    }
    const struct {
        const char* peer;
        bool listens;
        uint32_t namedAfterMs;
    } cases[] = {{"a peer that never answers", true, TSNMPC::kReplyTimeoutMs}, {"no peer at the port", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peer);
        agent.silent = true;
        agent.log.clear();
        auto rig = Place<TCW110>();
        TCW110& d = rig->driver();
        if (!c.listens) d.Client->Port = closed;
        const std::string named = NoAnswerNotice(d.Name, "127.0.0.1");
        const auto hinted = [&] { return rig->bench.hardware->GetHintText().find(named) != std::string::npos; };
        rig->bench.h.Start();
        TakeRunNotice();
        rig->bench.h.Step();
        ASSERT_TRUE(d.AwaitingReply);
        if (c.listens) {
            ASSERT_TRUE(WaitUntil([&] {
                agent.Poll();
                return agent.log.size() == 1;
            }));
            clock.AdvanceMs(c.namedAfterMs - 1);
            rig->bench.h.Step();
            EXPECT_EQ(TakeRunNotice(), "");
            EXPECT_FALSE(hinted());
            clock.AdvanceMs(1);
            rig->bench.h.Step();
        } else {
            ASSERT_TRUE(FinishExchange(*rig));
        }
        EXPECT_FALSE(d.AwaitingReply);
        EXPECT_EQ(TakeRunNotice(), named);
        EXPECT_TRUE(hinted());
        // Still silent over a 30 s run: the hint keeps it, the status line heard it once.
        for (int second = 0; second < 30; ++second) {
            clock.AdvanceMs(1000);
            agent.Poll();
            rig->bench.h.Step();
            EXPECT_TRUE(hinted()) << second;
        }
        EXPECT_EQ(TakeRunNotice(), "");
        if (c.listens) {
            // It answers (under either prefix): said once, and the hint is clear.
            agent.silent = false;
            Fill(d.Model(), kPrefixNew);
            Fill(d.Model(), kPrefixOld);
            clock.AdvanceMs(TSNMPC::kReplyTimeoutMs);  // the request under way was never heard
            std::string notice;
            ASSERT_TRUE(StepUntil(*rig, [&] {
                notice = TakeRunNotice();
                return !notice.empty();
            }));
            EXPECT_EQ(notice, AnswersAgainNotice(d.Name, "127.0.0.1"));
            EXPECT_FALSE(hinted());
            EXPECT_NE(rig->Status(0).TextValue, TTeracomBox::kNoReplyText);
        }
        rig->bench.h.Stop();
        // The hint is read after the run (the board takes no mouse during one): it still says
        // what the run ended with.
        EXPECT_EQ(hinted(), !c.listens);
    }
}

TEST_F(TeracomTest, ReplyValuesReachTheStatusPins) {
    auto rig = Place<TCW121>();
    TCW121& d = rig->driver();
    Fill(d.Model(), kPrefixNew);
    agent.objects[kPrefixNew + ".3.9.0"] = {"253", snmp::kInteger};
    agent.objects[kPrefixNew + ".3.10.0"] = {"-45", snmp::kInteger};
    agent.objects[kPrefixNew + ".3.11.0"] = {"55.5", snmp::kOctetString};
    agent.objects[kPrefixNew + ".3.1.0"] = {"7", snmp::kInteger};
    agent.objects[kPrefixNew + ".3.2.0"] = {"OFF", snmp::kOctetString};
    rig->bench.h.Start();
    rig->bench.h.Step();
    ASSERT_TRUE(FinishExchange(*rig));
    EXPECT_NEAR(static_cast<double>(rig->bench.Read("T1")), 25.3, 1e-12);
    EXPECT_NEAR(static_cast<double>(rig->bench.Read("T2")), -4.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(rig->bench.Read("H1")), 5.55, 1e-12);
    EXPECT_EQ(rig->bench.Read("DI1"), 5.0L);  // digital: non-zero is high
    EXPECT_EQ(rig->bench.Read("DI2"), 0.0L);
    EXPECT_EQ(rig->Status(4).TextValue, "0");
    EXPECT_EQ(rig->Status(6).TextValue, "253");
    EXPECT_EQ(d.getStringInput(6), "253");  // the component's output 6
    rig->bench.h.Stop();
}

TEST_F(TeracomTest, ControlInputsThatNeverFallOrAreNotAskedWriteNothing) {
    // An unconnected input reads high: no fall, no write.
    TCW100 box;
    for (int i = 0; i < 3; ++i) box.Control().Pins[static_cast<std::size_t>(i)]->SetValue(5.0L);
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(box.OutputsChanged());
    EXPECT_EQ(box.PendingFlags, 0u);

    // With delay 0 a request is always due by time: the edges are never looked at.
    auto rig = Place<TCW100>(0);
    Fill(rig->driver().Model(), kPrefixNew);
    rig->bench.h.Start();
    for (int k = 0; k < 4; ++k) {
        Fall(*rig, k % 2 == 0 ? "|SET" : "|PR1");
        ASSERT_TRUE(FinishExchange(*rig));
        rig->bench.h.Step();
        ASSERT_TRUE(FinishExchange(*rig));
    }
    for (const std::string& line : agent.Requests()) EXPECT_EQ(line.substr(0, 3), "Get");
    rig->bench.h.Stop();
}

TEST_F(TeracomTest, PulseGoesOutOnceRelayWriteMayGoAgain) {
    auto rig = Place<TCW100>();
    TCW100& d = rig->driver();
    Fill(d.Model(), kPrefixNew);
    rig->bench.h.Start();
    rig->bench.h.Step();
    ASSERT_TRUE(FinishExchange(*rig));
    const std::string pulse = "Set " + kPrefixNew + ".3.1.3.0=1";

    // Answered only after the request delay: the request due by time is a Get.
    agent.hold = true;
    Fall(*rig, "|PR1");
    rig->bench.h.Step();
    ASSERT_TRUE(StepUntil(*rig, [&] { return agent.Held() == 1; }));
    clock.AdvanceMs(1500);
    agent.Release();
    ASSERT_TRUE(FinishExchange(*rig));
    agent.hold = false;
    rig->bench.h.Step();
    ASSERT_TRUE(FinishExchange(*rig));
    EXPECT_EQ(agent.Requests(1), (Lines{pulse, agent.Requests(0).front()}));

    // Never answered: no reply after 10 s, the next request under the other prefix is a Get.
    agent.silent = true;
    Fall(*rig, "|PR1");
    rig->bench.h.Step();
    clock.AdvanceMs(10000);
    rig->bench.h.Step();
    EXPECT_FALSE(d.AwaitingReply);
    rig->bench.h.Step();
    ASSERT_TRUE(StepUntil(*rig, [&] { return agent.log.size() == 5; }));
    EXPECT_EQ(agent.Requests(3)[0], pulse);
    EXPECT_EQ(agent.Requests(4)[0].substr(0, 3), "Get");

    // A relay write that goes unanswered is written again with the next request.
    agent.silent = false;
    Fill(d.Model(), kPrefixOld);
    clock.AdvanceMs(10000);
    rig->bench.h.Step();  // no reply to the Get: back to the first prefix
    rig->bench.h.Step();  // at once the next Get, answered
    ASSERT_TRUE(FinishExchange(*rig));
    agent.silent = true;
    Fall(*rig, "|SET");
    rig->bench.h.Step();
    EXPECT_TRUE(d.AwaitingReply);
    ASSERT_TRUE(StepUntil(*rig, [&] { return agent.log.size() == 7; }));
    agent.silent = false;
    clock.AdvanceMs(10000);
    rig->bench.h.Step();  // no reply
    rig->bench.h.Step();  // the write again, under the other prefix
    ASSERT_TRUE(FinishExchange(*rig));
    rig->bench.h.Step();
    ASSERT_TRUE(FinishExchange(*rig));
    const Lines tail = agent.Requests(6);
    ASSERT_EQ(tail.size(), 3u);
    EXPECT_EQ(tail[0], "Set " + kPrefixNew + ".3.1.1.0=0 " + kPrefixNew + ".3.1.2.0=0");
    EXPECT_EQ(tail[1], "Set " + kPrefixOld + ".3.1.1.0=0 " + kPrefixOld + ".3.1.2.0=0");
    EXPECT_EQ(tail[2].substr(0, 3), "Get");
    rig->bench.h.Stop();
}

// The prefix a box that did not answer switches to is what the run found: the record of settings
// (what a window of the run compares) is the same with either, the stored record keeps the one found,
// and writing the settings leaves the driver and its ports with it.
TEST_F(TeracomTest, TheRecordOfSettingsLeavesOutThePrefixTheRunFound) {
    const std::vector<std::function<std::unique_ptr<TTeracomBox>()>> makers = {
        [] { return std::make_unique<TCW100>(); }, [] { return std::make_unique<TCW110>(); },
        [] { return std::make_unique<TCW180>(); }, [] { return std::make_unique<TCW121>(); }};
    for (const auto& make : makers) {
        auto box = make();
        SCOPED_TRACE(box->Name);
        const auto record = [&](bool settingsOnly) {
            const TValueScope<bool> scope(RecordingSettingsOnly, SetRecordingSettingsOnly, settingsOnly);
            return WriteRecord([&](QIODevice* s, TWriter& w) { box->writeToStream(s, w); });
        };
        const QByteArray settings = record(true);
        const QByteArray stored = record(false);
        for (int noReply = 1; noReply <= 2; ++noReply) {
            box->OnNoReply();
            const uint16_t found = box->BaseAddress;
            EXPECT_EQ(record(true), settings);
            EXPECT_EQ(record(false) == stored, noReply == 2);
            EXPECT_EQ(box->BaseAddress, found);
            for (const auto& port : box->SubPorts) EXPECT_EQ(port->BaseAddress, found);
            EXPECT_EQ(box->EnterpiseID(), (found == 0 ? kPrefixOld : kPrefixNew) + ".");
        }
    }
}

TEST_F(TeracomTest, RecordsRoundTripAndRebuildTheObjectsFromTheStoredPrefix) {
    const std::vector<std::function<std::unique_ptr<TTeracomBox>()>> makers = {
        [] { return std::make_unique<TCW100>(); }, [] { return std::make_unique<TCW110>(); },
        [] { return std::make_unique<TCW180>(); }, [] { return std::make_unique<TCW121>(); }};
    for (const auto& make : makers) {
        auto box = make();
        SCOPED_TRACE(box->Name);
        box->Client->Host = "10.1.2.3";
        box->Client->Port = 1161;
        box->RequestDelay = 25;
        box->ReadCommunity = "r-site";
        box->WriteCommunity = "w-site";
        box->BaseAddress = 0;
        box->UpdatePorts();
        const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { box->writeToStream(s, w); });
        auto copy = make();
        ReadRecord(data, [&](QIODevice* s, TReader& r) { copy->readFromStream(s, r); });
        EXPECT_EQ(copy->Client->Host, "10.1.2.3");
        EXPECT_EQ(copy->Client->Port, 1161);
        EXPECT_EQ(copy->RequestDelay, 25);
        EXPECT_EQ(copy->ReadCommunity, "r-site");
        EXPECT_EQ(copy->WriteCommunity, "w-site");
        EXPECT_EQ(copy->BaseAddress, 0);
        EXPECT_EQ(copy->ReadOids.front().rfind(kPrefixOld, 0), 0u);
        EXPECT_EQ(copy->WriteOids.front().rfind(kPrefixOld, 0), 0u);
        EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy->writeToStream(s, w); }), data);
    }

    // A port or delay outside its range is refused; another model's record too.
    TCW100 box;
    box.RequestDelay = 65536;
    const QByteArray badDelay = WriteRecord([&](QIODevice* s, TWriter& w) { box.writeToStream(s, w); });
    TCW100 target;
    EXPECT_THROW(ReadRecord(badDelay, [&](QIODevice* s, TReader& r) { target.readFromStream(s, r); }), EReadError);
    EXPECT_EQ(target.RequestDelay, 10);
    TCW110 other;
    const QByteArray otherModel = WriteRecord([&](QIODevice* s, TWriter& w) { other.writeToStream(s, w); });
    EXPECT_THROW(ReadRecord(otherModel, [&](QIODevice* s, TReader& r) { target.readFromStream(s, r); }), std::exception);
}

TEST_F(TeracomTest, PropertyPageCancelKeepsAndOkTakesAtOnce) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TCW110> bench;
    TCW110& d = bench.driver();
    Lines captions;
    auto edit = [&](int result) {
        presenter.script = [&, result](TPropDialog& dialog) {
            captions.clear();
            for (TProp* row : dialog.Page().Rows()) captions.push_back(row->Caption());
            auto* ip = dynamic_cast<TEditProp*>(FindRow(dialog.Page(), "IP"));
            auto* port = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "SNMP Port"));
            auto* delay = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "Request Delay [x 100ms]"));
            auto* write = dynamic_cast<TEditProp*>(FindRow(dialog.Page(), "Write Community"));
            EXPECT_TRUE(ip != nullptr && port != nullptr && delay != nullptr && write != nullptr);
            if (ip == nullptr || port == nullptr || delay == nullptr || write == nullptr) return 2;
            EXPECT_EQ(ip->EditEditor().Text().toStdString(), "192.168.1.2");
            EXPECT_EQ(port->SpinEditor().MaxValue(), 65535);
            ip->EditEditor().SetText(QStringLiteral("10.9.8.7"));
            port->SpinEditor().SetValue(16100);
            delay->SpinEditor().SetValue(3);
            write->EditEditor().SetText(QStringLiteral("w2"));
            return result;
        };
        return bench.hardware->EditProperties();
    };
    EXPECT_EQ(edit(2), 2);
    EXPECT_EQ(captions, (Lines{"Host", "IP", "SNMP Port", "Request Delay [x 100ms]", "SNMP", "Read Community",
                               "Write Community", "Zur Laufzeit einstellbar"}));
    EXPECT_EQ(d.Client->Host, "192.168.1.2");
    EXPECT_EQ(d.Client->Port, 161);
    EXPECT_EQ(d.RequestDelay, 10);
    EXPECT_EQ(d.WriteCommunity, "corvane");
    EXPECT_EQ(edit(1), 1);
    EXPECT_EQ(d.Client->Host, "10.9.8.7");
    EXPECT_EQ(d.Client->Port, 16100);
    EXPECT_EQ(d.RequestDelay, 3);
    EXPECT_EQ(d.WriteCommunity, "w2");
    EXPECT_EQ(d.BaseAddress, 1);
}

// During a run, OK in the dialog moves the box to the address entered: the reply awaited from the
// old address is forgotten and the next request goes to the new one at once. Cancel, and OK with
// the address as it was, keep the endpoint (its local port) and the request under way.
TEST_F(TeracomTest, AddressConfirmedDuringARunIsAskedFromTheNextRequestOn) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TSnmpAgent other;
    auto rig = Place<TCW100>();
    TCW100& d = rig->driver();
    Fill(d.Model(), kPrefixNew, "1");
    for (const TTeracomPin& pin : d.Model().Reads) other.objects[kPrefixNew + pin.Oid] = {"0", snmp::kInteger};
    const auto edit = [&](const std::string& host, uint16_t port, int result) {
        presenter.script = [&, host, port, result](TPropDialog& dialog) {
            auto* ip = dynamic_cast<TEditProp*>(FindRow(dialog.Page(), "IP"));
            auto* spin = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "SNMP Port"));
            EXPECT_TRUE(ip != nullptr && spin != nullptr);
            if (ip == nullptr || spin == nullptr) return 2;
            ip->EditEditor().SetText(QString::fromStdString(host));
            spin->SpinEditor().SetValue(port);
            return result;
        };
        SetRunningFlag(true);
        const int answer = rig->bench.hardware->EditProperties();
        SetRunningFlag(false);
        return answer;
    };
    rig->bench.h.Start();
    rig->bench.h.Step();
    ASSERT_TRUE(FinishExchange(*rig));
    EXPECT_EQ(rig->bench.Read("DI1"), 5.0L);
    const uint16_t endpoint = d.Client->Link().LocalPort();
    ASSERT_NE(endpoint, 0);

    // A request under way; Cancel with the other address entered, then OK with the address as it was.
    agent.hold = true;
    clock.AdvanceMs(1000);
    rig->bench.h.Step();
    ASSERT_TRUE(d.AwaitingReply);
    EXPECT_EQ(edit("127.0.0.1", other.Port(), 2), 2);
    EXPECT_EQ(edit("127.0.0.1", agent.Port(), 1), 1);
    EXPECT_EQ(d.Client->Port, agent.Port());
    EXPECT_EQ(d.Client->Link().LocalPort(), endpoint);
    EXPECT_TRUE(d.AwaitingReply);
    ASSERT_TRUE(WaitUntil([&] {
        agent.Poll();
        return agent.Held() == 1;
    }));
    agent.hold = false;
    agent.Release();
    ASSERT_TRUE(FinishExchange(*rig));
    const std::size_t asked = agent.log.size();

    // OK with the other box's port while a request waits for its reply: the next step asks the
    // other box, whose answer shows; the first box is asked no more.
    agent.hold = true;
    clock.AdvanceMs(1000);
    rig->bench.h.Step();
    ASSERT_TRUE(d.AwaitingReply);
    EXPECT_EQ(edit(" 127.0.0.1 ", other.Port(), 1), 1);
    EXPECT_EQ(d.Client->Host, "127.0.0.1");
    EXPECT_EQ(d.Client->Port, other.Port());
    EXPECT_FALSE(d.AwaitingReply);
    rig->bench.h.Step();
    EXPECT_TRUE(d.AwaitingReply);
    ASSERT_TRUE(WaitUntil([&] {
        other.Poll();
        agent.Poll();
        agent.Release();
        rig->bench.h.Step();
        return !d.AwaitingReply;
    }));
    EXPECT_EQ(other.log.size(), 1u);
    EXPECT_EQ(rig->bench.Read("DI1"), 0.0L);
    clock.AdvanceMs(1000);
    rig->bench.h.Step();
    ASSERT_TRUE(WaitUntil([&] {
        other.Poll();
        rig->bench.h.Step();
        return !d.AwaitingReply;
    }));
    agent.Poll();
    EXPECT_EQ(other.log.size(), 2u);
    EXPECT_EQ(agent.log.size(), asked + 1);  // the request that was under way
    rig->bench.h.Stop();
}

// ------------------------------------------------------------------------------- snmpd as the box

// Debian's snmpd on a free loopback port with the box's objects in a file of its own, run as the
// test's own user; skipped where the package is missing. The boxes of tests that run side by side
// in other processes take turns (a lock file in the temporary folder): concurrent snmpd instances
// of one user were seen to stop answering one of them.
class SnmpdBox {
public:
    explicit SnmpdBox(const Lines& objects)
        : turn_(QDir::temp().filePath(QStringLiteral("nemrix-snmpd-test.lock"))) {
        if (!QFileInfo::exists(QString::fromLatin1(kProgram))) return;
        turn_.setStaleLockTime(120000);
        turn_.tryLock(60000);
        port_ = FreeUdpPort();
        const QString conf = dir_.filePath(QStringLiteral("snmpd.conf"));
        QFile file(conf);
        if (!file.open(QIODevice::WriteOnly)) return;
        std::string text = "rocommunity vestor 127.0.0.1\nrwcommunity corvane 127.0.0.1\n";
        for (const std::string& line : objects) text += line + "\n";
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();
        const std::string folder = dir_.path().toStdString();
        started_ = child_.Start(kProgram,
                                {"-f", "-Lo", "-C", "-c", conf.toStdString(), "-p", folder + "/snmpd.pid",
                                 "udp:127.0.0.1:" + std::to_string(port_)},
                                {"MIBS=", "SNMP_PERSISTENT_DIR=" + folder, "HOME=" + folder});
        if (!started_) return;
        // Ready once it answers a Get.
        ready_ = WaitUntil([&] { return Ask(kGetProbe(), 100).has_value() || !child_.Running(); }, 10000) &&
                 child_.Running();
    }
    bool Ready() const { return ready_; }
    uint16_t Port() const { return port_; }
    std::string Errors() { return child_.Errors(); }

    // One request, its answer (nullopt after limitMs).
    std::optional<TSnmpMessage> Ask(const TSnmpMessage& request, int limitMs = 2000) {
        QUdpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port_);
        if (!socket.waitForConnected(1000)) return std::nullopt;
        socket.write(EncodeSnmpMessage(request).value());
        if (!socket.waitForReadyRead(limitMs)) return std::nullopt;
        return DecodeSnmpMessage(socket.receiveDatagram().data());
    }
    static TSnmpMessage Request(uint8_t pdu, const std::string& community, const std::string& oid,
                                const std::string& value = "") {
        TSnmpMessage m;
        m.Community = community;
        m.PduType = pdu;
        m.RequestId = 77;
        m.Bindings = {{oid, value, pdu == snmp::kSetRequest ? snmp::kInteger : snmp::kNull}};
        return m;
    }

private:
    static constexpr const char* kProgram = "/usr/sbin/snmpd";
    static TSnmpMessage kGetProbe() { return Request(snmp::kGetRequest, "vestor", "1.3.6.1.2.1.1.1.0"); }
    static uint16_t FreeUdpPort() {
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        return probe.localPort();
    }

    QLockFile turn_;  // released last, after the child has ended
    QTemporaryDir dir_;
    test::ChildProcess child_;
    uint16_t port_ = 0;
    bool started_ = false;
    bool ready_ = false;
};

Lines BoxObjects(const std::string& prefix) {
    const std::string p = "override -rw ." + prefix;
    return {p + ".3.1.1.0 integer 1",  p + ".3.1.2.0 integer 0", p + ".3.3.1.0 integer 1",
            p + ".3.3.2.0 integer 0",  p + ".3.2.1.0 integer 3", p + ".3.2.3.0 integer 4",
            "override ." + prefix + ".3.4.0 integer 23", p + ".3.1.3.0 integer 0", p + ".3.1.4.0 integer 0"};
}

#define SKIP_WITHOUT_SNMPD(box)                                                     \
    if (!QFileInfo::exists(QStringLiteral("/usr/sbin/snmpd"))) GTEST_SKIP() << "no snmpd"; \
    ASSERT_TRUE((box).Ready()) << (box).Errors()

TEST_F(TeracomTest, SnmpdAnswersAsTheBoxWithItsCommunities) {
    SnmpdBox box(BoxObjects(kPrefixNew));
    SKIP_WITHOUT_SNMPD(box);
    const std::string relay = kPrefixNew + ".3.1.2.0";
    std::optional<TSnmpMessage> answer = box.Ask(SnmpdBox::Request(snmp::kSetRequest, "corvane", relay, "1"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->ErrorStatus, 0);
    answer = box.Ask(SnmpdBox::Request(snmp::kGetRequest, "vestor", relay));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->Bindings.at(0).Value, "1");
    const struct {
        const char* what;
        TSnmpMessage request;
    } refused[] = {
        {"Set from the read community", SnmpdBox::Request(snmp::kSetRequest, "vestor", relay, "0")},
        {"Set of a read-only object", SnmpdBox::Request(snmp::kSetRequest, "corvane", kPrefixNew + ".3.4.0", "5")},
        {"Get of an object not configured", SnmpdBox::Request(snmp::kGetRequest, "vestor", kPrefixNew + ".3.9.9.0")},
    };
    for (const auto& c : refused) {
        answer = box.Ask(c.request);
        ASSERT_TRUE(answer.has_value()) << c.what;
        EXPECT_EQ(answer->ErrorStatus, snmp::kNoSuchName) << c.what;
    }
}

TEST_F(TeracomTest, Tcw120AgainstSnmpd) {
    SnmpdBox box(BoxObjects(kPrefixNew));
    SKIP_WITHOUT_SNMPD(box);
    auto rig = Place<TCW100>();
    rig->driver().Client->Port = box.Port();
    rig->bench.h.Start();
    rig->bench.h.Step();
    ASSERT_TRUE(FinishExchange(*rig));
    EXPECT_EQ(rig->bench.Read("RL1"), 5.0L);
    EXPECT_EQ(rig->bench.Read("RL2"), 0.0L);
    EXPECT_EQ(rig->bench.Read("DI1"), 5.0L);
    EXPECT_EQ(rig->bench.Read("A1"), 3.0L);
    EXPECT_EQ(rig->bench.Read("A2"), 4.0L);
    EXPECT_EQ(rig->bench.Read("T"), 23.0L);
    EXPECT_EQ(rig->bench.Read("BSY"), 0.0L);

    rig->bench.Set("RL1", 0.0L);
    rig->bench.Set("RL2", 5.0L);
    Fall(*rig, "|SET");
    rig->bench.h.Step();
    ASSERT_TRUE(FinishExchange(*rig));
    rig->bench.h.Step();
    ASSERT_TRUE(FinishExchange(*rig));
    EXPECT_EQ(rig->Status(0).TextValue, "0");
    EXPECT_EQ(rig->Status(1).TextValue, "1");
    EXPECT_EQ(rig->bench.Read("RL1"), 0.0L);
    EXPECT_EQ(rig->bench.Read("RL2"), 5.0L);
    rig->bench.h.Stop();
    const std::optional<TSnmpMessage> check =
        box.Ask(SnmpdBox::Request(snmp::kGetRequest, "vestor", kPrefixNew + ".3.1.2.0"));
    ASSERT_TRUE(check.has_value());
    EXPECT_EQ(check->Bindings.at(0).Value, "1");
}

TEST_F(TeracomTest, BoxOfTheOtherGenerationIsFoundAndItsPrefixSaved) {
    SnmpdBox box(BoxObjects(kPrefixOld));
    SKIP_WITHOUT_SNMPD(box);
    auto rig = Place<TCW100>();
    TCW100& d = rig->driver();
    d.Client->Port = box.Port();
    rig->bench.h.Start();
    rig->bench.h.Step();
    ASSERT_TRUE(FinishExchange(*rig));  // error status 2: no such name under 38783
    EXPECT_EQ(d.Client->Reply.ErrorStatus, snmp::kNoSuchName);
    EXPECT_EQ(rig->Status(6).TextValue, "no reply");
    EXPECT_EQ(d.BaseAddress, 0);
    clock.AdvanceMs(1000);
    rig->bench.h.Step();
    ASSERT_TRUE(FinishExchange(*rig));
    EXPECT_EQ(d.Client->Reply.ErrorStatus, 0);
    EXPECT_EQ(rig->bench.Read("T"), 23.0L);
    rig->bench.h.Stop();

    const QByteArray saved = WriteRecord([&](QIODevice* s, TWriter& w) { d.writeToStream(s, w); });
    auto reopened = Place<TCW100>();
    ReadRecord(saved, [&](QIODevice* s, TReader& r) { reopened->driver().readFromStream(s, r); });
    EXPECT_EQ(reopened->driver().BaseAddress, 0);
    reopened->bench.h.Start();
    reopened->bench.h.Step();
    ASSERT_TRUE(FinishExchange(*reopened));
    EXPECT_EQ(reopened->driver().Client->Reply.ErrorStatus, 0);
    EXPECT_EQ(reopened->Status(6).TextValue, "23");
    reopened->bench.h.Stop();
}

}  // namespace
}  // namespace nemrix::hwtest
