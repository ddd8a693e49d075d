// The MOTECH LPS-300 supply in a running circuit against a pseudo-terminal supply: the commands
// of the control port and their order, the turns of the two ports, nothing said during a wait,
// the status polls and the replies they read, and the parameter text of numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "hardware/meters/Io_Motech.h"
#include "hardware/meters/test_InstrumentFixture.h"

namespace nemrix::hwtest {
namespace {

// A component that runs the test's hook in every step (also the steps inside a wait).
class TStepHook : public TGrundBT {
    NEMRIX_CLASS(TStepHook, TGrundBT)
public:
    TStepHook() {
        TypeTag = "HOOK";
        SetInputCount(0);
        SetOutputCount(0);
    }
    void Calculate() override {
        if (hook) hook();
    }
    std::string GetTypeName() const override { return "Step hook"; }
    std::function<void()> hook;
};

bool IsPoll(const std::string& command) {
    return command == "VOUT1\r" || command == "VOUT2\r" || command == "STATUS\r";
}

class SupplyTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        RegisterClass<TStepHook>();
        bench = std::make_unique<Bench<TMotech_LPS305>>();
    }
    void TearDown() override {
        bench.reset();
        InstrumentTest::TearDown();
    }

    // Sets a control input in the circuit and, before the run, in the driver too (what the run
    // start sends).
    void Set(const std::string& label, long double value) {
        bench->Set(label, value);
        if (!running) {
            for (int i = 0; i < bench->driver().InputCount; ++i) {
                if (bench->driver().InputPinLabel(i) == label) bench->driver().SetPinValue(i, value);
            }
        }
    }
    void Start() {
        bench->driver().SetComPort(kCom);
        bench->driver().UpdatePorts();
        bench->h.Start();
        running = true;
    }
    // The control commands sent since the last call (status polls left out).
    std::vector<std::string> ControlCommands() {
        std::vector<std::string> out;
        for (const std::string& c : Commands(peer.ReceiveAll(20))) {
            if (!IsPoll(c)) out.push_back(c);
        }
        return out;
    }
    // Steps until the control port has had its turn (at most two steps).
    void ControlTurn() {
        const bool statusNext = turnIsStatus;
        bench->h.Step();
        turnIsStatus = !turnIsStatus;
        if (statusNext) {
            bench->h.Step();
            turnIsStatus = !turnIsStatus;
        }
    }
    // The status turn with the reply queued before it; returns the poll it sent.
    std::string StatusTurn(const std::string& reply) {
        if (!turnIsStatus) {
            bench->h.Step();
            turnIsStatus = true;
        }
        (void)peer.ReceiveAll(5);
        if (!reply.empty()) Reply(bench->driver(), reply);
        bench->h.Step();
        turnIsStatus = false;
        const std::vector<std::string> sent = Commands(peer.ReceiveAll(20));
        return sent.size() == 1 ? sent[0] : "?" + std::to_string(sent.size());
    }

    std::unique_ptr<Bench<TMotech_LPS305>> bench;
    bool running = false;
    bool turnIsStatus = false;  // the control port has the first turn after the run start
};

TEST_F(SupplyTest, RunStartSendsEverySettingInOrder) {
    Set("V1+", 5.0L);
    Set("V2-", 3.0L);
    Set("I1+", 1.0L);
    Set("I2-", 0.5L);
    Start();
    EXPECT_EQ(Commands(peer.ReceiveAll(20)),
              (std::vector<std::string>{"VSET1 5\r", "VSET2 3\r", "OUT0\r", "ISET1 1\r", "ISET2 0.5\r", "TRACK0\r",
                                        "VDD0\r", "BEEP0\r", "LOWA0\r"}));
    EXPECT_EQ(clock.TickCount(), 100u + 100 + 80 + 100 + 100 + 80 + 80 + 80 + 80) << "each command's wait";
    ControlTurn();
    EXPECT_EQ(ControlCommands(), std::vector<std::string>{}) << "nothing changed";
    bench->h.Stop();

    // The next run sends everything again, CC compensation included.
    peer.ReceiveAll(20);
    turnIsStatus = false;
    bench->h.Start();
    EXPECT_EQ(Commands(peer.ReceiveAll(20)).size(), 9u);
}

TEST_F(SupplyTest, ChangesGoOutOnceInTheirOwnCommands) {
    Set("V1+", 5.0L);
    Start();
    (void)peer.ReceiveAll(20);
    const struct {
        std::vector<std::pair<const char*, long double>> inputs;
        std::vector<std::string> sent;
    } cases[] = {
        {{{"V1+", 12.5L}}, {"VSET1 12.5\r"}},
        {{{"V1+", 12.5L}}, {}},
        {{{"TR1", 5.0L}, {"TR2", 5.0L}}, {"TRACK0\r"}},
        {{{"TR1", 0.0L}}, {"TRACK2\r"}},
        {{{"TR2", 0.0L}, {"TR1", 5.0L}}, {"TRACK1\r"}},
        {{{"VD3", 5.0L}}, {"VDD3\r"}},
        {{{"OE", 5.0L}}, {"OUT1\r", "VDD3\r"}},  // switched on: the digital output again
        {{{"OE", 2.5L}}, {"OUT0\r"}},             // 2.5 is off
        {{{"VD5", 5.0L}, {"VD3", 0.0L}, {"BPE", 5.0L}, {"LOW", 5.0L}}, {"VDD5\r", "BEEP1\r", "LOWA1\r"}},
        {{{"I1+", 1.25L}, {"I2-", 0.125L}, {"V2-", 31.0L}}, {"VSET2 31\r", "ISET1 1.25\r", "ISET2 0.125\r"}},
        {{{"V1+", 1e20L}}, {"VSET1 \r"}},
        {{{"V1+", 3e-6L}}, {"VSET1 0.000003\r"}},
        {{{"V1+", -0.75L}}, {"VSET1 -0.75\r"}},
    };
    for (const auto& c : cases) {
        for (const auto& [label, value] : c.inputs) Set(label, value);
        ControlTurn();
        EXPECT_EQ(ControlCommands(), c.sent) << c.inputs.front().first << " " << static_cast<double>(c.inputs.front().second);
    }
    bench->h.Stop();
}

TEST_F(SupplyTest, NothingLeavesDuringAWaitAndALateChangeGoesOutNextTurn) {
    auto& hook = bench->h.Add<TStepHook>();
    Set("V1+", 5.0L);
    Start();
    (void)peer.ReceiveAll(20);
    int nested = 0;
    hook.hook = [&] {
        if (!bench->driver().Control().Busy) return;
        if (++nested == 10) bench->Set("V1+", 7.0L);  // inside the wait of "VSET1 12.5"
    };
    Set("V1+", 12.5L);
    ControlTurn();
    EXPECT_GT(nested, 50) << "the circuit kept stepping during the wait";
    EXPECT_EQ(Commands(peer.ReceiveAll(20)), std::vector<std::string>{"VSET1 12.5\r"})
        << "the nested steps said nothing, neither the control nor the status port";
    hook.hook = nullptr;
    ControlTurn();
    EXPECT_EQ(ControlCommands(), std::vector<std::string>{"VSET1 7\r"});
    bench->h.Stop();
}

TEST_F(SupplyTest, StatusPollsReadVoltagesAndIgnoreOkAndError) {
    Start();
    const struct {
        std::string reply;
        std::string poll;
        std::vector<std::pair<const char*, long double>> pins;
    } cases[] = {
        {"12.50\r\n", "VOUT1\r", {{"V1+", 12.5L}}},
        {"OK\r\n", "VOUT2\r", {{"V1+", 12.5L}, {"V2-", 0.0L}}},
        {"ERROR\r\n", "VOUT2\r", {{"V2-", 0.0L}}},
        {"3.", "VOUT2\r", {{"V2-", 0.0L}}},  // an incomplete line waits
        {"25\r\n", "VOUT2\r", {{"V2-", 3.25L}}},
        {"x1\r\n", "STATUS\r", {{"TR1", 0.0L}}},  // no integer: asked again
        {"585\r\n", "STATUS\r", {{"CC1", 5.0L}, {"CC2", 0.0L}, {"TR1", 5.0L}, {"TR2", 0.0L}, {"OE", 5.0L}, {"BPE", 5.0L},
                                 {"VDE", 0.0L}, {"FAN", 0.0L}, {"CCC", 0.0L}, {"V1+", 12.5L}}},
        {"", "VOUT1\r", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusTurn(c.reply), c.poll) << c.reply;
        for (const auto& [label, value] : c.pins) {
            EXPECT_NEAR(static_cast<double>(bench->Read(label)), static_cast<double>(value), 1e-12) << c.reply << " " << label;
        }
    }
    bench->h.Stop();
}

TEST_F(SupplyTest, StatusWordBits) {
    Start();
    const struct {
        std::string word;
        std::vector<std::string> high;
    } cases[] = {
        {"585", {"CC1", "TR1", "OE", "BPE"}},
        {"12", {"TR2"}},
        {"4", {}},
        {" 1136 ", {"VDE", "VD3", "OE", "CCC"}},
        {"2", {"CC2"}},
        {"1920", {"DOL", "FAN", "BPE", "CCC"}},
    };
    const char* labels[] = {"CC1", "CC2", "TR1", "TR2", "VDE", "VD3", "OE", "DOL", "FAN", "BPE", "CCC"};
    for (const auto& c : cases) {
        ASSERT_EQ(StatusTurn("1\r\n"), "VOUT1\r");
        ASSERT_EQ(StatusTurn("2\r\n"), "VOUT2\r");
        ASSERT_EQ(StatusTurn(c.word + "\r\n"), "STATUS\r");
        for (const char* label : labels) {
            const bool high = std::find(c.high.begin(), c.high.end(), label) != c.high.end();
            EXPECT_EQ(bench->Read(label), high ? 5.0L : 0.0L) << c.word << " " << label;
        }
    }
    bench->h.Stop();
}

TEST_F(SupplyTest, AnOverlongReplyIsDroppedAndTheNextLineParses) {
    Start();
    // 5000 bytes without a line end, in the reads of five turns, then the end and a good line.
    for (int turn = 0; turn < 5; ++turn) EXPECT_EQ(StatusTurn(std::string(1000, 'x')), "VOUT1\r");
    EXPECT_EQ(StatusTurn("\r\n7.5\r\n"), "VOUT1\r");
    EXPECT_EQ(bench->Read("V1+"), 7.5L);
    EXPECT_EQ(bench->Read("V2-"), 0.0L);
    EXPECT_EQ(bench->driver().Status().PollIndex(), 1);
    bench->h.Stop();
}

TEST_F(SupplyTest, WithoutAComPortNothingIsSent) {
    Set("V1+", 5.0L);
    bench->h.Start();
    bench->h.Step(4);
    EXPECT_EQ(peer.ReceiveAll(20), "");
    EXPECT_EQ(clock.TickCount(), 0u) << "no waits either";
    bench->h.Stop();
}

TEST(MotechNumberTextTest, GeneralFormatWithFifteenDigits) {
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {5.0L, "5"},          {12.5L, "12.5"},        {0.0L, "0"},
        {-0.75L, "-0.75"},    {1.0L / 3, "0.333333333333333"}, {123456789012345.0L, "123456789012345"},
        {1e15L, ""},          {1e20L, ""},            {3e-6L, "0.000003"},
        {-1.5e-7L, "-0.00000015"}, {0.00001L, "0.00001"}, {INFINITY, ""}, {NAN, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MotechNumberText(c.value), c.text) << static_cast<double>(c.value);
}

}  // namespace
}  // namespace nemrix::hwtest
