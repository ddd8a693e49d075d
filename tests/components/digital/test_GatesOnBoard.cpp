// The gates in a circuit on a board: wired through nets, run preparation, the board's step, and
// what a component later in the list reads of them in the same step.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"

#include "components/digital/BT_Inverter.h"
#include "components/digital/Bt_And.h"
#include "components/digital/Bt_exor.h"
#include "components/digital/Bt_nand.h"
#include "components/digital/Bt_nor.h"
#include "components/digital/Bt_or.h"
#include "components/LogicLevels.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;
using test::TTestProbe;


using TMake = std::function<std::unique_ptr<TIOBauteil>()>;

// Returns a maker, not a gate, so the case table can name a gate type and its input count while
// each call builds a fresh one. An argument of 0 leaves the input count the class starts with.
template <class T>
TMake Make(int inputs = 0) {
    return [inputs] {
        std::unique_ptr<TIOBauteil> gate = NewObject<T>();
        if (inputs > 0) gate->SetInputCount(inputs);
        return gate;
    };
}

// ---- all six gates on two shared nets

TEST(GatesOnBoard, TruthTablesOnSharedNets) {
    // The order of the Add calls matters: sources first, then gates, then probes. A component
    // reads what those before it in the list put out in the same step, so one step carries a level
    // from source to probe.
    CircuitHarness h;
    auto& a = h.Add<TTestSource>();
    auto& b = h.Add<TTestSource>();
    std::vector<TIOBauteil*> gates = {&h.Add<TBTAnd>(), &h.Add<TBTNand>(), &h.Add<TBTOr>(),
                                      &h.Add<TBTNor>(), &h.Add<TBTExor>(), &h.Add<TBTInverter>()};
    std::vector<TTestProbe*> probes;
    for (TIOBauteil* gate : gates) {
        h.Connect(a, 0, *gate, 0);
        // The inverter has a single input, so the second source is left off it; its expected
        // column depends on a alone.
        if (gate->Inputs.size() > 1) h.Connect(b, 0, *gate, 1);
        probes.push_back(&h.Add<TTestProbe>(1));
        h.Connect(*gate, 0, *probes.back(), 0);
    }
    h.Start();

    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    struct Row {
        long double a, b;
        // Indexed by the same g as the gates vector, so a gate added or moved there needs its
        // column moved here.
        long double out[6];  // AND NAND OR NOR EXOR INV(a)
    };
    // The fifth row brackets the threshold: 2.5 reads high and 2.4999999 reads low, so AND gives
    // L, OR and EXOR give H, and the inverter gives L. The last row repeats the first to show that
    // nothing is kept from the odd values in between.
    const Row rows[] = {
        {L, L, {L, H, L, H, L, H}},
        {L, H, {L, H, H, L, H, H}},
        {H, L, {L, H, H, L, H, L}},
        {H, H, {H, L, H, L, L, L}},
        {2.5L, 2.4999999L, {L, H, H, L, H, L}},  // high from the threshold on
        {-3.0L, 7.0L, {L, H, H, L, H, H}},
        {nan, H, {L, H, H, L, H, H}},            // not a number reads low
        {L, L, {L, H, L, H, L, H}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("a=" + std::to_string(static_cast<double>(row.a)) + " b=" + std::to_string(static_cast<double>(row.b)));
        a.Set(0, row.a);
        b.Set(0, row.b);
        h.Step();  // one step: the gates see this step's inputs, the probes this step's outputs
        for (std::size_t g = 0; g < gates.size(); ++g) {
            // The first check reads the gate's own output pin, the second what a component later
            // in the list received over the net. Comparing exactly works because the gates put out
            // the plain levels H and L, not the input voltage.
            EXPECT_EQ(CircuitHarness::Out(*gates[g], 0), row.out[g]) << gates[g]->ClassName();
            EXPECT_EQ(probes[g]->Values.at(0), row.out[g]) << gates[g]->ClassName();
        }
    }
}

// ---- open and inverted pins

enum class Pin { High, Low, Open, InvHigh, InvLow, InvOpen };

struct PinCase {
    const char* name;
    TMake make;
    std::vector<Pin> inputs;
    bool invertOutput;
    long double expected;  // on the output's net
};

// An open pin reads high and an inverted open pin reads low, so the cases can be worked out by
// hand. "OR inverted-high low, output inverted" is L or L, which is L, and the inverted output
// puts H on the net. EXOR with more than two inputs tests for an odd number of highs: high, high,
// open, low counts three and gives H.
TEST(GatesOnBoard, OpenAndInvertedPins) {
    using P = Pin;
    const PinCase cases[] = {
        {"AND open open", Make<TBTAnd>(), {P::Open, P::Open}, false, H},
        {"AND high open", Make<TBTAnd>(), {P::High, P::Open}, false, H},
        {"AND inverted-open high", Make<TBTAnd>(), {P::InvOpen, P::High}, false, L},
        {"AND inverted-high high", Make<TBTAnd>(), {P::InvHigh, P::High}, false, L},
        {"AND inverted-low high", Make<TBTAnd>(), {P::InvLow, P::High}, false, H},
        {"AND3 high high low", Make<TBTAnd>(3), {P::High, P::High, P::Low}, false, L},
        {"AND3 high high open", Make<TBTAnd>(3), {P::High, P::High, P::Open}, false, H},
        {"AND high high, output inverted", Make<TBTAnd>(), {P::High, P::High}, true, L},
        {"NAND open open", Make<TBTNand>(), {P::Open, P::Open}, false, L},
        {"NAND inverted-open open", Make<TBTNand>(), {P::InvOpen, P::Open}, false, H},
        {"OR inverted-open inverted-open", Make<TBTOr>(), {P::InvOpen, P::InvOpen}, false, L},
        {"OR open low", Make<TBTOr>(), {P::Open, P::Low}, false, H},
        {"OR inverted-high low, output inverted", Make<TBTOr>(), {P::InvHigh, P::Low}, true, H},
        {"NOR inverted-open low", Make<TBTNor>(), {P::InvOpen, P::Low}, false, H},
        {"NOR low low, output inverted", Make<TBTNor>(), {P::Low, P::Low}, true, L},
        {"EXOR open high", Make<TBTExor>(), {P::Open, P::High}, false, L},
        {"EXOR inverted-open high", Make<TBTExor>(), {P::InvOpen, P::High}, false, H},
        {"EXOR inverted-low low", Make<TBTExor>(), {P::InvLow, P::Low}, false, H},
        {"EXOR3 high high high", Make<TBTExor>(3), {P::High, P::High, P::High}, false, H},
        {"EXOR4 high high open low", Make<TBTExor>(4), {P::High, P::High, P::Open, P::Low}, false, H},
        {"INV open", Make<TBTInverter>(), {P::Open}, false, L},
        {"INV inverted-open", Make<TBTInverter>(), {P::InvOpen}, false, H},
        {"INV inverted-low", Make<TBTInverter>(), {P::InvLow}, false, L},
        {"INV low, output inverted", Make<TBTInverter>(), {P::Low}, true, L},
    };
    for (const PinCase& c : cases) {
        SCOPED_TRACE(c.name);
        CircuitHarness h;
        auto& high = h.Add<TTestSource>();
        auto& low = h.Add<TTestSource>();
        high.Set(0, H);
        low.Set(0, L);
        TIOBauteil& gate = h.Place(h.Main(), c.make());
        // Stops the case before the loop indexes the pins, and also checks the gate's own input
        // count and the one passed to Make.
        ASSERT_EQ(gate.Inputs.size(), c.inputs.size());
        for (std::size_t i = 0; i < c.inputs.size(); ++i) {
            const Pin pin = c.inputs[i];
            // The three inverted kinds set the flag here, but the open kinds match neither Connect
            // below, so InvOpen stays an unwired pin with inversion on.
            gate.Inputs[i]->Inverted = pin == P::InvHigh || pin == P::InvLow || pin == P::InvOpen;
            if (pin == P::High || pin == P::InvHigh) h.Connect(high, 0, gate, static_cast<int>(i));
            if (pin == P::Low || pin == P::InvLow) h.Connect(low, 0, gate, static_cast<int>(i));
        }
        gate.Outputs[0]->Inverted = c.invertOutput;
        auto& probe = h.Add<TTestProbe>(1);
        h.Connect(gate, 0, probe, 0);
        h.Start();
        h.Step();
        EXPECT_EQ(probe.Values.at(0), c.expected);
        // The same inputs a second time must give the same level; an inversion applied again to
        // the stored output would flip it here.
        h.Step();
        EXPECT_EQ(probe.Values.at(0), c.expected);
        h.Stop();
    }
}

// ---- outputs sharing a net

TEST(GatesOnBoard, GateOutputsOnOneNetFormAWiredOr) {
    // With input 1 open and therefore high, each AND passes its input 0 on, so the two source
    // outputs directly set what each gate wants to drive.
    CircuitHarness h;
    auto& in = h.Add<TTestSource>(2);
    auto& first = h.Add<TBTAnd>();   // input 1 open: follows input 0
    auto& second = h.Add<TBTAnd>();
    auto& probe = h.Add<TTestProbe>(1);
    h.Connect(in, 0, first, 0);
    h.Connect(in, 1, second, 0);
    h.Connect(first, 0, probe, 0);
    h.Connect(second, 0, probe, 0);  // both outputs on the probe's net
    h.Start();

    // The rows go back to L after H, which shows that the net lets go once no output drives it
    // high and does not feed its own level back. In {L, H} the first gate computes L, yet its
    // output pin must read H because the second gate holds the net high.
    const struct {
        long double a, b, net;
    } rows[] = {{L, L, L}, {H, L, H}, {L, H, H}, {H, H, H}, {L, L, L}, {H, L, H}};
    for (const auto& row : rows) {
        in.Set(0, row.a);
        in.Set(1, row.b);
        h.Step();
        EXPECT_EQ(probe.Values.at(0), row.net) << static_cast<double>(row.a) << " " << static_cast<double>(row.b);
        // Every output of the net carries the net's value.
        EXPECT_EQ(CircuitHarness::Out(first, 0), row.net);
        EXPECT_EQ(CircuitHarness::Out(second, 0), row.net);
    }
}

// ---- the order of the step

// Three inverters in a row, S -> I1 -> I2 -> I3. Placed in signal order a change passes all of
// them in one step; placed the other way round it moves one stage per step.
TEST(GatesOnBoard, AChangeTravelsThroughTheListInOneStep) {
    for (const bool signalOrder : {true, false}) {
        SCOPED_TRACE(signalOrder ? "signal order" : "reverse order");
        CircuitHarness h;
        TTestSource* s = nullptr;
        TBTInverter* inv[3] = {};
        if (signalOrder) {
            s = &h.Add<TTestSource>();
            for (auto*& g : inv) g = &h.Add<TBTInverter>();
        } else {
            // Filling from index 2 down puts I3 first in the list and the source last, while
            // inv[i] still names the same stage, so the wiring below serves both orders.
            for (int i = 2; i >= 0; --i) inv[i] = &h.Add<TBTInverter>();
            s = &h.Add<TTestSource>();
        }
        h.Connect(*s, 0, *inv[0], 0);
        h.Connect(*inv[0], 0, *inv[1], 0);
        h.Connect(*inv[1], 0, *inv[2], 0);
        h.Start();
        s->Set(0, L);
        // Four steps are what the reverse order needs: one for the source and one for each
        // inverter. With S low the stages then rest at H, L, H.
        h.Step(4);  // settled
        ASSERT_EQ(CircuitHarness::Out(*inv[2], 0), H);

        s->Set(0, H);
        // In reverse order, step 1 only changes the source, which runs last. I1 goes low in step
        // 2, I2 high in step 3 and I3 low in step 4, so the first three values are still the old
        // H.
        const std::vector<long double> expected =
            signalOrder ? std::vector<long double>{L, L, L, L} : std::vector<long double>{H, H, H, L};
        for (std::size_t step = 0; step < expected.size(); ++step) {
            h.Step();
            EXPECT_EQ(CircuitHarness::Out(*inv[2], 0), expected[step]) << "step " << step + 1;
        }
    }
}

}  // namespace
}  // namespace nemrix
