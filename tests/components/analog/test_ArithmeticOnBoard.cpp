// Arithmetic components and the PI controller in circuits on a board: wired through nets, run
// preparation, the board's step (virtual time for the controller) and the end of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"

#include "components/analog/BT_Addition.h"
#include "components/analog/BT_Division.h"
#include "components/analog/BT_Multiplikation.h"
#include "components/analog/BT_PI_Regler.h"
#include "components/analog/BT_Subtraktion.h"
#include "components/digital/BT_Inverter.h"
#include "platform/Clock.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;
using test::TTestProbe;

// ---- the four operations, with open and inverted inputs

// An input: a value driven by a source (inverted or not), or open (inverted or not).
struct In {
    long double value = 0.0L;
    bool wired = true;
    bool inverted = false;
};
In V(long double v) { return {v, true, false}; }
In Inv(long double v) { return {v, true, true}; }
const In kOpen{0.0L, false, false};
const In kInvOpen{0.0L, false, true};

struct ArithmeticCase {
    const char* name;
    std::function<std::unique_ptr<TIOBauteil>()> make;
    std::vector<In> inputs;
    long double expected;
};

template <class T>
std::function<std::unique_ptr<TIOBauteil>()> Make() {
    return [] { return std::unique_ptr<TIOBauteil>(NewObject<T>()); };
}

TEST(ArithmeticOnBoard, OperationsWithOpenAndInvertedInputs) {
    const std::function<std::unique_ptr<TIOBauteil>()> add = Make<TBTAdd>(), sub = Make<TBTSub>(),
                                                       mul = Make<TBTMul>(), div = Make<TBTDiv>();
    const ArithmeticCase cases[] = {
        {"ADD 2 3 open", add, {V(2), V(3), kOpen}, 5.0L},
        {"ADD 2 -3(inverted)", add, {V(2), Inv(3)}, -1.0L},
        {"ADD inverted-open 0.1 0.2", add, {kInvOpen, V(0.1L), V(0.2L)}, 0.1L + 0.2L},
        {"SUB 1 2 3", sub, {V(1), V(2), V(3)}, -4.0L},
        {"SUB open 2", sub, {kOpen, V(2)}, -2.0L},
        {"MUL 1.5 -4", mul, {V(1.5L), V(-4)}, -6.0L},
        {"MUL 2 open", mul, {V(2), kOpen}, 0.0L},
        {"MUL -2(inverted) -3(inverted)", mul, {Inv(-2), Inv(-3)}, 6.0L},
        {"DIV 6 3", div, {V(6), V(3)}, 2.0L},
        {"DIV 1 3 (80 bit)", div, {V(1), V(3)}, 1.0L / 3.0L},
        {"DIV 8 2 2", div, {V(8), V(2), V(2)}, 2.0L},
        {"DIV 6(inverted) 3", div, {Inv(6), V(3)}, -2.0L},
        {"DIV 6 0", div, {V(6), V(0)}, 1e12L},
        {"DIV -6 0", div, {V(-6), V(0)}, 1e12L},
        {"DIV 6 open", div, {V(6), kOpen}, 1e12L},
        {"DIV 6 -0(inverted 0)", div, {V(6), Inv(0)}, 1e12L},
        {"DIV 6 3 0 5", div, {V(6), V(3), V(0), V(5)}, 1e12L},
    };
    for (const ArithmeticCase& c : cases) {
        SCOPED_TRACE(c.name);
        CircuitHarness h;
        auto& sources = h.Add<TTestSource>(static_cast<int>(c.inputs.size()));
        std::unique_ptr<TIOBauteil> made = c.make();
        made->SetInputCount(static_cast<int>(c.inputs.size()));
        TIOBauteil& component = h.Place(h.Main(), std::move(made));
        auto& probe = h.Add<TTestProbe>(1);
        for (std::size_t i = 0; i < c.inputs.size(); ++i) {
            const In& in = c.inputs[i];
            component.Inputs[i]->Inverted = in.inverted;
            sources.Set(static_cast<int>(i), in.value);
            if (in.wired) h.Connect(sources, static_cast<int>(i), component, static_cast<int>(i));
        }
        h.Connect(component, 0, probe, 0);
        h.Start();
        EXPECT_EQ(CircuitHarness::Out(component, 0), 0.0L);  // driven 0 from the start
        h.Step();
        EXPECT_EQ(CircuitHarness::Out(component, 0), c.expected);
        EXPECT_EQ(probe.Values.at(0), c.expected);
        h.Stop();
        EXPECT_EQ(CircuitHarness::Out(component, 0), 0.0L);  // and back to 0 at the end of the run
    }
}

// ---- a chain passes a change in one step

// x -> MUL(x, 2) -> ADD(., 1) -> DIV(., 4) -> INV, placed in signal order: every component reads
// what the previous one wrote in the same step.
TEST(ArithmeticOnBoard, AChainComputesInOneStep) {
    CircuitHarness h;
    auto& x = h.Add<TTestSource>();
    auto& constants = h.Add<TTestSource>(3);
    constants.Set(0, 2.0L);
    constants.Set(1, 1.0L);
    constants.Set(2, 4.0L);
    auto& mul = h.Add<TBTMul>();
    auto& add = h.Add<TBTAdd>();
    auto& div = h.Add<TBTDiv>();
    auto& inv = h.Add<TBTInverter>();
    h.Connect(x, 0, mul, 0);
    h.Connect(constants, 0, mul, 1);
    h.Connect(mul, 0, add, 0);
    h.Connect(constants, 1, add, 1);
    h.Connect(add, 0, div, 0);
    h.Connect(constants, 2, div, 1);
    h.Connect(div, 0, inv, 0);
    h.Start();

    const struct {
        long double x, quarter, inverted;
    } rows[] = {
        {5.0L, 2.75L, 0.0L},
        {1.0L, 0.75L, 5.0L},
        {4.5L, 2.5L, 0.0L},  // exactly the threshold: high
        {-3.0L, -1.25L, 5.0L},
        {5.0L, 2.75L, 0.0L},
    };
    for (const auto& row : rows) {
        x.Set(0, row.x);
        h.Step();
        EXPECT_EQ(CircuitHarness::Out(div, 0), row.quarter) << static_cast<double>(row.x);
        EXPECT_EQ(CircuitHarness::Out(inv, 0), row.inverted) << static_cast<double>(row.x);
    }
}

// ---- a PI controller closing a loop on the board

class ControllerOnBoard : public ::testing::Test {
protected:
    ControllerOnBoard() : scope_(clock) {}
    platform::FakeClock clock;

private:
    platform::ScopedClock scope_;
};

// The controller drives a first-order plant made of SUB, MUL and ADD: y := y + (u - y) * a, with
// ADD's output fed back into ADD, SUB and the controller's X- input. Steps of 10 ms virtual time;
// from step 300 to 319 "/RST" is low. Compared with the same recursion computed here.
TEST_F(ControllerOnBoard, PIControlsAPlantBuiltFromArithmetic) {
    constexpr long double kSetPoint = 1.0L, kKp = 2.0L, kKi = 5.0L, kA = 0.02L, kInit = 0.25L;
    constexpr long double kUpper = 1.8L, kLower = -1.0L;
    CircuitHarness h;
    auto& settings = h.Add<TTestSource>(5);  // set point, KP, KI, a, /RST
    settings.Set(0, kSetPoint);
    settings.Set(1, kKp);
    settings.Set(2, kKi);
    settings.Set(3, kA);
    settings.Set(4, 5.0L);
    auto& pi = h.Add<TBT_PI_Regler>();
    pi.UpperLimit = kUpper;
    pi.LowerLimit = kLower;
    pi.InitValue = kInit;
    auto& sub = h.Add<TBTSub>();
    auto& mul = h.Add<TBTMul>();
    auto& add = h.Add<TBTAdd>();
    h.Connect(settings, 0, pi, 0);  // X+
    h.Connect(add, 0, pi, 1);       // X-: the plant's output
    h.Connect(settings, 1, pi, 2);  // KP
    h.Connect(settings, 2, pi, 3);  // KI
    h.Connect(settings, 4, pi, 4);  // /RST
    h.Connect(pi, 0, sub, 0);
    h.Connect(add, 0, sub, 1);
    h.Connect(sub, 0, mul, 0);
    h.Connect(settings, 3, mul, 1);
    h.Connect(add, 0, add, 0);
    h.Connect(mul, 0, add, 1);
    clock.AdvanceMs(1000);  // the run does not start at counter 0
    h.Start();

    const long double dt = 0.01L;
    long double integral = kInit, u = 0.0L, y = 0.0L;
    for (int k = 1; k <= 1000; ++k) {
        const bool reset = k >= 300 && k < 320;
        settings.Set(4, reset ? 0.0L : 5.0L);
        clock.AdvanceMs(10);
        h.Step();

        // The controller reads y of the previous step (ADD comes later in the list); the plant
        // reads this step's u.
        const long double e = kSetPoint - y;
        integral = reset ? kInit : std::clamp(integral + e * kKi * dt, kLower, kUpper);
        u = std::clamp(e * kKp + integral, kLower, kUpper);
        y = y + (u - y) * kA;
        ASSERT_NEAR(static_cast<double>(CircuitHarness::Out(pi, 0)), static_cast<double>(u), 1e-12) << k;
        ASSERT_NEAR(static_cast<double>(CircuitHarness::Out(add, 0)), static_cast<double>(y), 1e-12) << k;
        if (reset) {
            ASSERT_EQ(pi.Integral, kInit) << k;
        }
    }
    EXPECT_NEAR(static_cast<double>(y), 1.0, 1e-3);  // settled on the set point
    h.Stop();
}

}  // namespace
}  // namespace nemrix
