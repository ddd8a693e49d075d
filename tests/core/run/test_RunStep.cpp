// The board step, the drivers' wait callback, the DDE conversations of a run and stopping.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "components/digital/Bt_And.h"
#include "core/stream/IniFile.h"
#include "core/board/JumpDdeLinks.h"
#include "core/run/Netze.h"
#include "core/run/RunServices.h"
#include "platform/DdeClient.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestProbe;
using test::TTestSource;

// Shared by the components of a test, so a test that compares it clears it right before the phase
// it checks; otherwise the entries of an earlier start or step would stand in front.
std::vector<std::string> g_log;

// Output := input + 1; logs its label when it calculates.
class TIncrement : public TGrundBT {
    NEMRIX_CLASS(TIncrement, TGrundBT)

public:
    TIncrement() {
        TypeTag = "INC";
        SetInputCount(1);
        SetOutputCount(1);
    }
    void Calculate() override {
        // Labels are numbered per board, so an INC1 exists on several boards at once; the board
        // name in front tells them apart. SimStart and SimStop log the bare label.
        g_log.push_back(Board != nullptr ? Board->BoardName + "." + Label() : Label());
        // The input is read before the output is written. With its output wired to its own input
        // the component therefore counts its steps: 1, 2, 3 and so on.
        SetOutputValue(0, GetInputValue(0) + 1.0L);
    }
    void SimStart() override { g_log.push_back("start " + Label()); }
    void SimStop() override { g_log.push_back("stop " + Label()); }
};

TEST(RunStep, LaterComponentSeesEarlierValueInTheSameStep) {
    CircuitHarness h;
    // The order of the Add calls is the order of calculation. In one step the source writes 10, a
    // makes 11 of it and b reads that 11 and gives 12.
    auto& src = h.Add<TTestSource>();
    auto& a = h.Add<TIncrement>();
    auto& b = h.Add<TIncrement>();
    h.Connect(src, 0, a, 0);
    h.Connect(a, 0, b, 0);
    src.Set(0, 10.0L);
    h.Start();
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(a, 0), 11.0L);
    EXPECT_EQ(CircuitHarness::Out(b, 0), 12.0L) << "B after A in the list sees A's new output";
}

TEST(RunStep, EarlierComponentSeesLaterValueOneStepLate) {
    CircuitHarness h;
    // Step 1: b reads 0 and gives 1, a reads 0 and gives 1, then the source writes 10. Step 2: b
    // reads a's 1 and gives 2, a reads 10 and gives 11. Step 3: b reads 11 and gives 12. Each wire
    // against the list order costs one step.
    auto& b = h.Add<TIncrement>();  // reads A, but comes first
    auto& a = h.Add<TIncrement>();
    auto& src = h.Add<TTestSource>();
    h.Connect(src, 0, a, 0);
    h.Connect(a, 0, b, 0);
    src.Set(0, 10.0L);
    h.Start();
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(a, 0), 1.0L) << "the source writes after A";
    EXPECT_EQ(CircuitHarness::Out(b, 0), 1.0L);
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(a, 0), 11.0L);
    EXPECT_EQ(CircuitHarness::Out(b, 0), 2.0L);
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(b, 0), 12.0L);
}

TEST(RunStep, InnerBoardsStepAfterTheirHolderAndStartStopRecursively) {
    CircuitHarness h;
    h.Add<TIncrement>();
    TMakro& m1 = h.AddMacro();
    h.AddOn<TIncrement>(*m1.InnerBoard());
    TMakro& deep = h.AddMacro(*m1.InnerBoard());
    h.AddOn<TIncrement>(*deep.InnerBoard());
    h.AddOn<TIncrement>(*m1.InnerBoard());
    TMakro& m2 = h.AddMacro();
    h.AddOn<TIncrement>(*m2.InnerBoard());
    // Added after both macros but still calculated before their contents, because a board finishes
    // its own list before it goes down into the inner boards.
    h.Add<TIncrement>();

    g_log.clear();
    h.Start();
    const std::vector<std::string> starts{"start INC1", "start INC2", "start INC1", "start INC2", "start INC1", "start INC1"};
    EXPECT_EQ(g_log, starts) << "main board, then the macros' boards in list order";

    g_log.clear();
    h.Step();
    // The walk is depth first: the board inside MAIN_MCR1 comes before MAIN_MCR2, and
    // MAIN_MCR1.INC2 comes before that deeper board although it was added later.
    const std::vector<std::string> order{"MAIN.INC1",           "MAIN.INC2",      "MAIN_MCR1.INC1",
                                         "MAIN_MCR1.INC2",      "MAIN_MCR1_MCR1.INC1", "MAIN_MCR2.INC1"};
    EXPECT_EQ(g_log, order);
    EXPECT_EQ(h.Main().StepCounter, 1);
    EXPECT_EQ(m1.InnerBoard()->StepCounter, 0) << "only the main board counts steps";

    g_log.clear();
    h.Stop();
    const std::vector<std::string> stops{"stop INC1", "stop INC2", "stop INC1", "stop INC2", "stop INC1", "stop INC1"};
    EXPECT_EQ(g_log, stops);
}

// ---- the drivers of hardware components

std::vector<std::string> g_hw;

// A driver double whose step can call back into the running circuit. The wait callback comes from
// the hooks that the HardwareHooks fixture installs, and the log shows the order of the
// preparation calls.
class TFakeHardware : public TGrundBT {
    NEMRIX_CLASS(TFakeHardware, TGrundBT)

public:
    TFakeHardware() {
        TypeTag = "HW";
        SetInputCount(1);
        SetOutputCount(1);
    }
    void PrepareRun() override { g_hw.push_back("PrepareRun " + Label()); }
    void SimStart() override { g_hw.push_back("SimStart " + Label()); }
    void SimStop() override {}
    // The driver waits inside its step: the circuit keeps stepping, its own step is skipped.
    void Calculate() override {
        // Wait steps the whole circuit, this component included. Without this return the nested
        // call would wait again and recurse without end.
        if (Busy) return;
        ++OwnSteps;
        // An empty std::function throws when called, so a driver without a callback just does its
        // step and does not wait.
        if (WaitSteps > 0 && Wait) {
            Busy = true;
            for (int i = 0; i < WaitSteps; ++i) Wait();
            Busy = false;
        }
    }
    std::function<void()> Wait;
    bool Busy = false;
    int WaitSteps = 0;
    int OwnSteps = 0;
};

class HardwareHooks : public ::testing::Test {
protected:
    void SetUp() override {
        g_hw.clear();
        THardwareRunHooks hooks;
        // The filter for the other two hooks: their static_cast is valid only for an object that
        // really is a TFakeHardware.
        hooks.IsHardwareComponent = [](const TBauteil& o) { return dynamic_cast<const TFakeHardware*>(&o) != nullptr; };
        hooks.SetWaitCallback = [](TBauteil& c, const std::function<void()>& cb) {
            auto& hw = static_cast<TFakeHardware&>(c);
            // An empty callback is stored as well. That is how a stop takes the callback away,
            // logged as "clear", so that no driver can step a circuit that has stopped.
            hw.Wait = cb;
            g_hw.push_back(std::string(cb ? "callback " : "clear ") + hw.Label());
        };
        hooks.SimPrepare = [](TBauteil& c) { g_hw.push_back("SimPrepare " + static_cast<TFakeHardware&>(c).Label()); };
        SetHardwareRunHooks(hooks);
    }
    // The hooks are set for the whole program and not for one board, so they would otherwise stay
    // in force for the tests that follow.
    void TearDown() override { SetHardwareRunHooks({}); }
};

TEST_F(HardwareHooks, WaitCallbackStepsTheWholeCircuitWithoutReenteringTheDriver) {
    CircuitHarness h;
    auto& hw = h.Add<TFakeHardware>();
    auto& counter = h.Add<TIncrement>();
    TMakro& m = h.AddMacro();
    auto& inner = h.AddOn<TFakeHardware>(*m.InnerBoard());
    h.Connect(counter, 0, counter, 0);  // counts its steps on its own output
    h.Start();
    // Both drivers are called HW1, one on the main board and one on the macro's board. The first
    // three entries belong to one driver and the next three to the other, and the two SimStart
    // calls come after both are prepared.
    const std::vector<std::string> prep{"callback HW1", "PrepareRun HW1", "SimPrepare HW1", "callback HW1",
                                        "PrepareRun HW1", "SimPrepare HW1", "SimStart HW1", "SimStart HW1"};
    EXPECT_EQ(g_hw, prep) << "callbacks and SimPrepare before any SimStart";
    ASSERT_TRUE(hw.Wait);
    ASSERT_TRUE(inner.Wait);

    hw.WaitSteps = 3;
    g_log.clear();
    h.Step();
    // The outer step reaches hw first, which runs three complete steps from inside its wait. The
    // counter gives 1, 2 and 3 in those and 4 when the outer step goes on. The inner driver takes
    // part in all four, as its own WaitSteps is 0.
    EXPECT_EQ(h.Main().StepCounter, 4) << "the outer step and three from the wait";
    EXPECT_EQ(CircuitHarness::Out(counter, 0), 4.0L);
    EXPECT_EQ(hw.OwnSteps, 1) << "the waiting driver skips its own step";
    EXPECT_EQ(inner.OwnSteps, 4) << "the inner board steps with every step of the root";

    g_hw.clear();
    h.Stop();
    EXPECT_EQ(g_hw, (std::vector<std::string>{"clear HW1", "clear HW1"}));
    EXPECT_FALSE(hw.Wait);
}

// ---- DDE clients

int g_conversationsAlive = 0;

// Counts its living objects, so a test can tell when the conversations are really freed and not
// just forgotten.
class TFakeConv : public platform::TDdeClientConv {
public:
    TFakeConv() { ++g_conversationsAlive; }
    ~TFakeConv() override { --g_conversationsAlive; }
    bool SetLink(const std::string& service, const std::string& topic) override {
        service_ = service;
        topic_ = topic;
        ++Links;
        // The service name "nobody" plays a server that does not answer: the conversation object
        // exists, but its link fails.
        linked_ = service != "nobody";
        return linked_;
    }
    void Close() { ServerClosed(); }
    int Links = 0;
};

class TFakeTransport : public platform::TDdeTransport {
public:
    // Ownership goes to the caller with the unique_ptr; the fake keeps no list of what it handed
    // out.
    std::unique_ptr<platform::TDdeClientConv> CreateConversation() override { return std::make_unique<TFakeConv>(); }
};

class TFakeDdeClient : public TGrundBT, public TDdeClientLink {
    NEMRIX_CLASS(TFakeDdeClient, TGrundBT)

public:
    TFakeDdeClient() { TypeTag = "DDE"; }
    std::string DdeService() const override { return Service; }
    std::string DdeTopic() const override { return Topic; }
    void SetConversation(platform::TDdeClientConv* conversation, bool connected) override {
        Conv = conversation;
        Connected = connected;
    }
    platform::TDdeClientConv* Conversation() const override { return Conv; }
    void MarkDisconnected() override { Connected = false; }
    // The pointer itself is not followed, since it would dangle if the conversations were freed
    // too early. The count of living conversations answers the question instead, and the flag
    // keeps the answer after Conv is cleared.
    void SimStop() override {
        // Detaches from its conversation, which must still exist.
        ConversationAliveAtStop = Conv != nullptr && g_conversationsAlive > 0;
        Conv = nullptr;
        Connected = false;
    }
    std::string Service = "EXCEL";
    std::string Topic = "Sheet1";
    platform::TDdeClientConv* Conv = nullptr;
    bool Connected = false;
    bool ConversationAliveAtStop = false;
};

TEST(RunDde, ClientsShareConversationsByServiceAndTopic) {
    TFakeTransport transport;
    // The transport is set for the whole program. The inner block destroys the harness and its
    // clients before the transport is taken back and goes out of scope.
    platform::SetDdeTransport(&transport);
    {
        CircuitHarness h;
        auto& a = h.Add<TFakeDdeClient>();
        auto& b = h.Add<TFakeDdeClient>();
        auto& c = h.Add<TFakeDdeClient>();
        // Service and topic have to be set before Start, which assigns the conversations.
        c.Topic = "Sheet2";
        TMakro& m = h.AddMacro();
        auto& inner = h.AddOn<TFakeDdeClient>(*m.InnerBoard());
        auto& failing = h.Add<TFakeDdeClient>();
        failing.Service = "nobody";
        TMakro& m2 = h.AddMacro();
        auto& later = h.AddOn<TFakeDdeClient>(*m2.InnerBoard());

        h.Start();
        // EXCEL with Sheet1 is shared by a, b, inner and later, EXCEL with Sheet2 belongs to c,
        // and the failed link to nobody counts too: three conversations for six clients.
        EXPECT_EQ(DdeConversationCount(), 3u);
        EXPECT_EQ(a.Conv, b.Conv);
        EXPECT_EQ(a.Conv, inner.Conv);
        EXPECT_EQ(a.Conv, later.Conv);
        EXPECT_NE(a.Conv, c.Conv);
        EXPECT_TRUE(a.Connected && b.Connected && c.Connected && inner.Connected);
        EXPECT_FALSE(failing.Connected);

        // The server closes the shared conversation: every client on it, on every board, is told.
        static_cast<TFakeConv*>(a.Conv)->Close();
        EXPECT_FALSE(a.Connected);
        EXPECT_FALSE(inner.Connected);
        EXPECT_FALSE(later.Connected);
        EXPECT_TRUE(c.Connected);

        h.Stop();
        EXPECT_TRUE(later.ConversationAliveAtStop) << "conversations are freed after every board stopped";
        EXPECT_TRUE(inner.ConversationAliveAtStop);
        EXPECT_EQ(DdeConversationCount(), 0u);
        EXPECT_EQ(g_conversationsAlive, 0);
    }
    platform::SetDdeTransport(nullptr);
}

TEST(RunDde, WithoutTransportNoClientConnects) {
    CircuitHarness h;
    auto& a = h.Add<TFakeDdeClient>();
    h.Start();
    // A conversation is assigned even when nothing can be reached, so a non-null pointer does not
    // mean that the client is connected.
    EXPECT_NE(a.Conv, nullptr);
    EXPECT_FALSE(a.Connected);
    h.Stop();
    EXPECT_EQ(DdeConversationCount(), 0u);
}

// ---- stopping

class TFailingStop : public TIncrement {
public:
    void SimStop() override {
        // Logs first, so the entry shows that this component was reached before it threw.
        TIncrement::SimStop();
        throw std::runtime_error("stop failed");
    }
};

TEST(RunStop, EveryComponentStopsEvenWhenOneThrows) {
    CircuitHarness h;
    // The type tag comes from the base constructor, so the label is still INC1. Being first in the
    // list, it throws before INC2 has had its turn.
    h.Place(h.Main(), NewObject<TFailingStop>());
    h.Add<TIncrement>();
    h.Start();
    g_log.clear();
    // The exception still reaches the caller, but only after the rest of the list has stopped.
    EXPECT_THROW(h.Stop(), std::runtime_error);
    EXPECT_EQ(g_log, (std::vector<std::string>{"stop INC1", "stop INC2"}));
}

// A component removed during a run takes its outputs with it: the inputs that read them read as
// open inputs from the next step on (a value input 0, a gate's input high), never the freed pin.
TEST(RunStepRemoval, AnInputWhoseSourceIsRemovedDuringARunReadsAsAnOpenInput) {
    test::CircuitHarness h;
    auto& source = h.Add<test::TTestSource>();
    auto& high = h.Add<test::TTestSource>();
    auto& gate = h.Add<TBTAnd>();
    auto& probe = h.Add<test::TTestProbe>(2);
    h.Connect(source, 0, probe, 0);
    h.Connect(source, 0, gate, 0);
    h.Connect(high, 0, gate, 1);
    h.Connect(gate, 0, probe, 1);
    h.Start();
    // A level of 1.0 counts as low for the gate, so it gives 0 although its other input is at 5.
    source.Set(0, 1.0L);
    high.Set(0, 5.0L);
    h.Step(3);
    ASSERT_EQ(probe.Values, (std::vector<long double>{1.0L, 0.0L}));
    h.Main().RemoveObject(&source);
    h.Step(3);
    // The probe's own input falls to 0, while the gate's open input now counts as high; together
    // with the 5 on the other input the gate gives 5.
    EXPECT_EQ(probe.Values, (std::vector<long double>{0.0L, 5.0L}));
    h.Stop();
}

}  // namespace
}  // namespace nemrix
