// Net building and run preparation: net numbers, every input's Source, joined outputs, wire
// drivers, the macro crossings and what the components see while they prepare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "core/board/Bt_pin.h"
#include "core/board/Segment.h"
#include "core/editor/BoardEditor.h"
#include "core/editor/BoardRender.h"
#include "core/run/Netze.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestProbe;
using test::TTestSource;

// Records what its input looks like while the board prepares the run.
class TPrepareSpy : public TGrundBT {
    NEMRIX_CLASS(TPrepareSpy, TGrundBT)

public:
    TPrepareSpy() {
        TypeTag = "SPY";
        SetInputCount(1);
        SetOutputCount(1);
    }
    void PrepareRun() override {
        ++Prepared;
        NetDuringPrepare = Inputs[0]->HasStub ? Inputs[0]->StubNet : -1;
        SourceDuringPrepare = Inputs[0]->Source;
        JoinedDuringPrepare = Outputs[0]->JoinedOutputs.size();
        StartedBeforePrepare = Started;
    }
    void SimStart() override { ++Started; }
    void SimStop() override {}
    void Calculate() override { SetOutputValue(0, GetInputValue(0)); }

    int Prepared = 0;
    int Started = 0;
    int StartedBeforePrepare = -1;
    int NetDuringPrepare = -1;
    TBauteilPin* SourceDuringPrepare = reinterpret_cast<TBauteilPin*>(1);
    std::size_t JoinedDuringPrepare = 99;
};

TBauteilPin* Out(TIOBauteil& c, int i) { return c.Outputs[static_cast<std::size_t>(i)].get(); }
TBauteilPin* In(TIOBauteil& c, int i) { return c.Inputs[static_cast<std::size_t>(i)].get(); }
int NetOf(const TBauteilPin* pin) { return pin->StubNet; }

// One small circuit per row: how it is built and what preparation must give.
struct NetCase {
    const char* name;
    std::function<void(CircuitHarness&)> check;
};

void PrintTo(const NetCase& c, std::ostream* os) { *os << c.name; }

class RunNets : public ::testing::TestWithParam<NetCase> {};

TEST_P(RunNets, Resolves) {
    CircuitHarness h;
    GetParam().check(h);
}

const NetCase kNetCases[] = {
    {"TwoOutputsOnOneNet",
     [](CircuitHarness& h) {
         auto& a = h.Add<TTestSource>();
         auto& b = h.Add<TTestSource>();
         auto& p = h.Add<TTestProbe>(2);
         h.Connect(a, 0, p, 0);
         h.Connect(b, 0, p, 0);  // the second wire ends on the same stub
         h.Connect(b, 0, p, 1);
         h.Start();
         EXPECT_EQ(In(p, 0)->Source, Out(a, 0));
         EXPECT_EQ(In(p, 1)->Source, Out(a, 0)) << "first output in collection order drives every input";
         const std::vector<TBauteilPin*> both{Out(a, 0), Out(b, 0)};
         EXPECT_EQ(Out(a, 0)->JoinedOutputs, both);
         EXPECT_EQ(Out(b, 0)->JoinedOutputs, both);
         // Their values combine (sum of value writes).
         a.Set(0, 1.5L);
         b.Set(0, 2.0L);
         h.Step();
         EXPECT_EQ(p.Values[0], 3.5L);
         EXPECT_EQ(p.Values[1], 3.5L);
     }},
    {"OutputAloneListsItself",
     [](CircuitHarness& h) {
         auto& a = h.Add<TTestSource>();
         auto& p = h.Add<TTestProbe>();
         h.Connect(a, 0, p, 0);
         h.Start();
         EXPECT_EQ(Out(a, 0)->JoinedOutputs, std::vector<TBauteilPin*>{Out(a, 0)});
         EXPECT_EQ(In(p, 0)->Source, Out(a, 0));
     }},
    {"NetWithoutDriver",
     [](CircuitHarness& h) {
         auto& p = h.Add<TTestProbe>();
         auto& q = h.Add<TTestProbe>();
         auto& lonely = h.Add<TTestProbe>();
         TSegment& wire = h.Wire(p, *In(p, 0), *In(q, 0));
         h.Start();
         EXPECT_EQ(In(p, 0)->Source, nullptr);
         EXPECT_EQ(In(q, 0)->Source, nullptr);
         EXPECT_EQ(In(lonely, 0)->Source, nullptr);
         EXPECT_EQ(WireDriver(wire), nullptr);
         EXPECT_EQ(NetOf(In(p, 0)), NetOf(In(q, 0)));
         EXPECT_NE(NetOf(In(p, 0)), NetOf(In(lonely, 0))) << "every pin has a net of its own stub";
         EXPECT_TRUE(p.GetInputBool(0)) << "unconnected input reads high";
     }},
    {"InputOnNetWithTwoDriversSeesWiredOr",
     [](CircuitHarness& h) {
         struct TBoolSource : TTestSource {
             bool High = false;
             void Calculate() override { SetOutputBool(0, High); }
         };
         auto& a = h.Place(h.Main(), NewObject<TBoolSource>());
         auto& b = h.Place(h.Main(), NewObject<TBoolSource>());
         auto& p = h.Add<TTestProbe>();
         TSegment& w1 = h.Connect(b, 0, p, 0);
         TSegment& w2 = h.Connect(a, 0, p, 0);
         h.Start();
         EXPECT_EQ(In(p, 0)->Source, Out(a, 0));
         EXPECT_EQ(WireDriver(w1), Out(a, 0));
         EXPECT_EQ(WireDriver(w2), Out(a, 0));
         b.High = true;
         h.Step();
         EXPECT_EQ(p.Values[0], 5.0L) << "B high drives the net through A's Source";
     }},
    {"CrossingWiresStaySeparate",
     [](CircuitHarness& h) {
         auto& a = h.Add<TTestSource>();
         auto& p = h.Add<TTestProbe>();
         h.Connect(a, 0, p, 0);
         auto& b = h.Add<TTestSource>();
         auto& q = h.Add<TTestProbe>();
         // A vertical wire through the middle of the first (horizontal) one, ending off it.
         const TBauteilPin& ao = *Out(a, 0);
         const TBauteilPin& pi = *In(p, 0);
         const int mx = (ao.StubX + pi.StubX) / 2;
         TSegment* v = h.Main().CreateSegment(QPoint(mx, ao.StubY - 100), QPoint(mx, ao.StubY + 100));
         h.Wire(b, *Out(b, 0), *In(q, 0));
         h.Main().CreateSegment(QPoint(Out(b, 0)->StubX, Out(b, 0)->StubY), QPoint(mx, ao.StubY - 100));
         h.Start();
         EXPECT_EQ(In(p, 0)->Source, Out(a, 0));
         EXPECT_EQ(In(q, 0)->Source, Out(b, 0));
         EXPECT_EQ(WireDriver(*v), Out(b, 0));
     }},
    {"MacroPinBothWays",
     [](CircuitHarness& h) {
         auto& src = h.Add<TTestSource>();
         auto& outside = h.Add<TTestProbe>();
         TMakro& m = h.AddMacro();
         TBTPin& pin1 = h.AddMacroPin(m);  // input 0
         TBTPin& pin2 = h.AddMacroPin(m);  // output 0
         ASSERT_EQ(m.Inputs.size(), 1u);
         ASSERT_EQ(m.Outputs.size(), 1u);
         TPlatine& inner = *m.InnerBoard();
         auto& inside = h.AddOn<TTestProbe>(inner);
         auto& innerSrc = h.AddOn<TTestSource>(inner);
         h.Connect(src, 0, m, 0);
         h.Wire(pin1, *In(pin1, 0), *In(inside, 0));
         h.Wire(innerSrc, *Out(innerSrc, 0), *In(pin2, 0));
         h.Wire(m, *Out(m, 0), *In(outside, 0));
         h.Start();
         EXPECT_EQ(In(inside, 0)->Source, Out(src, 0)) << "into the macro";
         EXPECT_EQ(In(outside, 0)->Source, Out(innerSrc, 0)) << "out of the macro";
         EXPECT_EQ(m.InputDrivers, std::vector<TBauteilPin*>{Out(src, 0)});
         EXPECT_EQ(m.OutputDrivers, std::vector<TBauteilPin*>{Out(innerSrc, 0)});
         EXPECT_EQ(In(pin1, 0)->Source, nullptr) << "macro pins get no Source";
         EXPECT_EQ(inner.BoardName, "MAIN_MCR1");
         src.Set(0, 4.0L);
         innerSrc.Set(0, 7.0L);
         h.Step();
         EXPECT_EQ(inside.Values[0], 4.0L);
         EXPECT_EQ(outside.Values[0], 0.0L) << "the inner board steps after the main board";
         h.Step();
         EXPECT_EQ(outside.Values[0], 7.0L);
     }},
    {"MacroOutputWithoutPinComponentStaysSeparate",
     [](CircuitHarness& h) {
         TMakro& m = h.AddMacro();
         h.AddMacroPin(m);
         h.AddMacroPin(m);
         TBTPin& pin3 = h.AddMacroPin(m);  // output 0; output 1 has no pin inside
         ASSERT_EQ(m.PinTotal, 4);
         ASSERT_EQ(m.Outputs.size(), 2u);
         auto& innerSrc = h.AddOn<TTestSource>(*m.InnerBoard());
         h.Wire(innerSrc, *Out(innerSrc, 0), *In(pin3, 0));
         auto& p0 = h.Add<TTestProbe>();
         auto& p1 = h.Add<TTestProbe>();
         h.Wire(m, *Out(m, 0), *In(p0, 0));
         h.Wire(m, *Out(m, 1), *In(p1, 0));
         h.Start();
         EXPECT_EQ(In(p0, 0)->Source, Out(innerSrc, 0));
         EXPECT_EQ(In(p1, 0)->Source, nullptr);
         EXPECT_EQ(m.OutputDrivers[1], nullptr);
     }},
    {"NestedMacrosAndJoinedOutputsInCollectionOrder",
     [](CircuitHarness& h) {
         // Outer source B comes after the macro in the list; the macro's inner source A is collected
         // in the macro's place, so A drives the shared net.
         TMakro& m = h.AddMacro();
         TBTPin& pinOut = *[&] {
             h.AddMacroPin(m);  // input 0 (unused)
             return &h.AddMacroPin(m);  // output 0
         }();
         TMakro& deep = h.AddMacro(*m.InnerBoard());
         TBTPin& deepOut = *[&] {
             h.AddMacroPin(deep);
             return &h.AddMacroPin(deep);
         }();
         auto& a = h.AddOn<TTestSource>(*deep.InnerBoard());
         TSegment& deepest = h.Wire(a, *Out(a, 0), *In(deepOut, 0));
         TSegment& middle = h.Wire(deep, *Out(deep, 0), *In(pinOut, 0));
         auto& b = h.Add<TTestSource>();
         auto& p = h.Add<TTestProbe>();
         TSegment& fromMacro = h.Wire(m, *Out(m, 0), *In(p, 0));
         TSegment& fromB = h.Wire(b, *Out(b, 0), *In(p, 0));
         h.Start();
         for (const TSegment* wire : {&deepest, &middle, &fromMacro, &fromB}) {
             EXPECT_EQ(WireDriver(*wire), Out(a, 0)) << "every wire of the net, on every board";
         }
         EXPECT_EQ(deep.InnerBoard()->BoardName, "MAIN_MCR1_MCR1");
         EXPECT_EQ(In(p, 0)->Source, Out(a, 0));
         const std::vector<TBauteilPin*> joined{Out(a, 0), Out(b, 0)};
         EXPECT_EQ(Out(a, 0)->JoinedOutputs, joined);
         EXPECT_EQ(Out(b, 0)->JoinedOutputs, joined);
         EXPECT_TRUE(Out(m, 0)->JoinedOutputs.empty()) << "a macro's own outputs drive nothing";
         a.Set(0, 1.0L);
         b.Set(0, 2.0L);
         h.Step(2);  // A, inside the macros, writes after P has read
         EXPECT_EQ(p.Values[0], 3.0L);
     }},
};

INSTANTIATE_TEST_SUITE_P(Circuits, RunNets, ::testing::ValuesIn(kNetCases),
                         [](const ::testing::TestParamInfo<NetCase>& info) { return std::string(info.param.name); });

TEST(RunNetsChain, HundredThousandSegments) {
    CircuitHarness h;
    auto& src = h.Add<TTestSource>();
    auto& p = h.Add<TTestProbe>();
    const TBauteilPin& from = *Out(src, 0);
    const TBauteilPin& to = *In(p, 0);
    // A zig-zag of 100,000 unit pieces from the output stub down, then one piece to the input.
    constexpr int kPieces = 100000;
    QPoint at(from.StubX, from.StubY);
    for (int i = 0; i < kPieces - 1; ++i) {
        const QPoint next = (i % 2 == 0) ? at + QPoint(0, 1) : at + QPoint(1, 0);
        h.Main().CreateSegment(at, next);
        at = next;
    }
    TSegment* last = h.Main().CreateSegment(at, QPoint(to.StubX, to.StubY));
    h.Start();
    EXPECT_EQ(In(p, 0)->Source, Out(src, 0));
    EXPECT_EQ(WireDriver(*last), Out(src, 0));
    src.Set(0, 2.5L);
    h.Step();
    EXPECT_EQ(p.Values[0], 2.5L);
}

// A segment keeps its net number in a few bits beside its flags: the highest number that fits is
// kept exactly, flags untouched, and a circuit that would need one more is refused rather than
// wrapped into a small or negative number.
TEST(RunNetsNumbers, TheHighestNetNumberFitsAndOneMoreIsRefused) {
    CircuitHarness h;
    auto& a = h.Add<TTestSource>();
    auto& p = h.Add<TTestProbe>(2);
    TSegment& wire = h.Connect(a, 0, p, 0);
    int nets = 0;
    NumberNets(h.Main(), nets);
    ASSERT_GE(nets, 2);  // the wired net and p's open input

    struct Row {
        bool startDot, endDot, liveHigh;
    };
    for (const Row& row : {Row{false, false, false}, Row{true, false, true}, Row{false, true, false},
                           Row{true, true, true}}) {
        wire.StartDot = row.startDot;
        wire.EndDot = row.endDot;
        wire.LiveHigh = row.liveHigh;
        int counter = TSegment::kMaxNetNumber - nets;
        NumberNets(h.Main(), counter);
        EXPECT_EQ(counter, TSegment::kMaxNetNumber);
        EXPECT_GT(wire.NetNumber, TSegment::kMaxNetNumber - nets);
        EXPECT_EQ(wire.NetNumber, NetOf(Out(a, 0)));
        EXPECT_EQ(wire.NetNumber, NetOf(In(p, 0)));
        EXPECT_EQ(std::max(NetOf(Out(a, 0)), NetOf(In(p, 1))), TSegment::kMaxNetNumber);
        EXPECT_EQ(wire.StartDot, row.startDot);
        EXPECT_EQ(wire.EndDot, row.endDot);
        EXPECT_EQ(wire.LiveHigh, row.liveHigh);

        counter = TSegment::kMaxNetNumber - nets + 1;
        EXPECT_THROW(NumberNets(h.Main(), counter), std::length_error);
    }
}

// The numbering against a direct reference: random boards of components and wires whose ends meet
// (wire on wire, wire on stub end, stub end on stub end without a wire, wires that only cross),
// drawn within a few hundred units and spread over two thousand million. Every two members that
// share an end point are on one net, and the nets take their numbers in the order of their first
// members (segments and stub ends in list order, a component's stub ends after it).
TEST(RunNetsNumbers, RandomBoardsJoinEveryMemberThatSharesAnEndPoint) {
    const int kPlaces[] = {0, 1, 2, 19, 20};
    for (const int spacing : {10, 100000000}) {
        for (uint32_t seed = 1; seed <= 25; ++seed) {
            SCOPED_TRACE(testing::Message() << "spacing " << spacing << ", seed " << seed);
            CircuitHarness h;
            TPlatine& board = h.Main();
            std::mt19937 random(seed);
            const auto place = [&] { return -1000000000 + kPlaces[random() % 5] * spacing; };
            std::vector<QPoint> points;
            for (int c = 0; c < 8; ++c) {
                std::unique_ptr<TIOBauteil> component;
                if (random() % 2 == 0) component = NewObject<TTestProbe>(1 + static_cast<int>(random() % 3));
                else component = NewObject<TTestSource>(1 + static_cast<int>(random() % 2));
                component->X = 0;
                component->Y = 0;
                const int x = place();
                component->MoveBy(x, place());
                TIOBauteil& placed = h.Place(board, std::move(component), true);
                ForEachPinStub(placed, [&](const TPinStub& stub) { points.push_back(stub.End()); });
            }
            for (int k = 0; k < 6; ++k) {
                const int x = place();
                points.emplace_back(x, place());
            }
            for (int w = 0; w < 14; ++w) {
                const QPoint a = points[random() % points.size()];
                const QPoint b = points[random() % points.size()];
                if (a != b) board.CreateSegment(a, b);
            }

            int counter = 3;
            NumberNets(board, counter);

            // The reference: the members' end points, joined pairwise until nothing changes.
            struct Member {
                std::vector<QPoint> ends;
                int net;  // as numbered
            };
            std::vector<Member> members;
            for (const auto& object : board.Objects) {
                if (const auto* s = dynamic_cast<const TSegment*>(object.get())) {
                    members.push_back({{QPoint(s->X, s->Y), QPoint(s->X2, s->Y2)}, s->NetNumber});
                } else if (auto* c = dynamic_cast<TIOBauteil*>(object.get())) {
                    ForEachPinStub(*c, [&](const TPinStub& stub) { members.push_back({{stub.End()}, stub.Pin->StubNet}); });
                }
            }
            std::vector<std::size_t> group(members.size());
            for (std::size_t i = 0; i < group.size(); ++i) group[i] = i;
            for (bool changed = true; changed;) {
                changed = false;
                for (std::size_t i = 0; i < members.size(); ++i) {
                    for (std::size_t j = 0; j < members.size(); ++j) {
                        bool meet = false;
                        for (const QPoint& p : members[i].ends) {
                            meet = meet || std::find(members[j].ends.begin(), members[j].ends.end(), p) !=
                                               members[j].ends.end();
                        }
                        if (meet && group[j] < group[i]) {
                            group[i] = group[j];
                            changed = true;
                        }
                    }
                }
            }
            std::vector<int> netOfGroup(members.size(), 0);
            int expectedCounter = 3;
            for (std::size_t i = 0; i < members.size(); ++i) {
                int& net = netOfGroup[group[i]];
                if (net == 0) net = ++expectedCounter;
                EXPECT_EQ(members[i].net, net) << "member " << i;
            }
            EXPECT_EQ(counter, expectedCounter);
        }
    }
}

// Nets through the pins' stub ends: three wires forking on an output's stub end, a wire that
// only passes a stub end, a macro's pin joining the macro pin component inside, and a component
// moved until its stub end meets a loose wire end. The members of the nets are numbered board by
// board in list order, a component's stub ends right after it; every stub end and wire gets the
// number of its net, and the live display and the wire hint read each stub end's driver.
TEST(RunNetsStubEnds, NumbersWiresAndStubEndsAndTheirDrivers) {
    CircuitHarness h;
    TPlatine& main = h.Main();
    auto& a = h.Add<TTestSource>();
    auto& p = h.Add<TTestProbe>(2);
    auto& q = h.Add<TTestProbe>();
    TMakro& m = h.AddMacro();
    TBTPin& pin1 = h.AddMacroPin(m);  // the macro's input 0 (its output 0 has no pin inside)
    auto& r = h.Add<TTestProbe>();
    auto& b = h.Add<TTestSource>();  // alone
    auto& inside = h.AddOn<TTestProbe>(*m.InnerBoard());
    auto& lonely = h.AddOn<TTestProbe>(*m.InnerBoard());

    TSegment& toP = h.Connect(a, 0, p, 0);
    TSegment& toQ = h.Connect(a, 0, q, 0);
    TSegment& toM = h.Connect(a, 0, m, 0);  // the third wire on A's stub end
    const TBauteilPin& p1 = *In(p, 1);
    TSegment* passing = main.CreateSegment(QPoint(p1.StubX, p1.StubY - 100), QPoint(p1.StubX, p1.StubY + 100));
    const QPoint looseEnd(In(r, 0)->StubX + 200, In(r, 0)->StubY + 400);
    TSegment* loose = main.CreateSegment(QPoint(In(q, 0)->StubX, looseEnd.y()), looseEnd);
    TSegment* down = main.CreateSegment(QPoint(In(q, 0)->StubX, In(q, 0)->StubY), QPoint(In(q, 0)->StubX, looseEnd.y()));
    TSegment& inner = h.Wire(pin1, *In(pin1, 0), *In(inside, 0));

    // The moved component's stub end follows it onto the loose wire end and attaches there.
    TBoardEditor editor(&main);
    main.SelectAll(false);
    main.SelectObject(&r, true);
    editor.MoveSelectedBy(QPoint(200, 400));
    main.SelectAll(false);
    ASSERT_EQ(QPoint(In(r, 0)->StubX, In(r, 0)->StubY), looseEnd);
    EXPECT_TRUE(In(r, 0)->WireAttached);

    h.Start();
    // Main board: A, A's output, P, its inputs, Q, its input, M, its input and output, R, its
    // input, B, its output, then the wires; the inner board after it.
    const std::vector<std::pair<const char*, int>> nets{
        {"A out", NetOf(Out(a, 0))},   {"P in 0", NetOf(In(p, 0))},     {"P in 1", NetOf(In(p, 1))},
        {"Q in", NetOf(In(q, 0))},     {"M in", NetOf(In(m, 0))},       {"M out", NetOf(Out(m, 0))},
        {"R in", NetOf(In(r, 0))},
        {"B out", NetOf(Out(b, 0))},   {"to P", toP.NetNumber},         {"to Q", toQ.NetNumber},
        {"to M", toM.NetNumber},       {"passing", passing->NetNumber}, {"loose", loose->NetNumber},
        {"down", down->NetNumber},     {"pin in", NetOf(In(pin1, 0))},  {"inside in", NetOf(In(inside, 0))},
        {"lonely in", NetOf(In(lonely, 0))}, {"inner", inner.NetNumber}};
    const std::vector<int> expected{1, 1, 2, 1, 1, 3, 1, 4, 1, 1, 1, 5, 1, 1, 1, 1, 6, 1};
    ASSERT_EQ(nets.size(), expected.size());
    for (std::size_t i = 0; i < nets.size(); ++i) EXPECT_EQ(nets[i].second, expected[i]) << nets[i].first;

    for (TIOBauteil* reader : std::initializer_list<TIOBauteil*>{&p, &q, &r, &inside}) {
        EXPECT_EQ(In(*reader, 0)->Source, Out(a, 0)) << reader->Label();
    }
    EXPECT_EQ(In(p, 1)->Source, nullptr) << "a wire passing a stub end does not join it";
    EXPECT_EQ(WireDriver(*passing), nullptr);
    EXPECT_EQ(WireDriver(*loose), Out(a, 0));

    const std::vector<std::pair<TPinStub, TBauteilPin*>> drivers{
        {{&a, Out(a, 0), false, 0}, Out(a, 0)},        {{&p, In(p, 1), true, 1}, nullptr},
        {{&r, In(r, 0), true, 0}, Out(a, 0)},          {{&m, In(m, 0), true, 0}, Out(a, 0)},
        {{&pin1, In(pin1, 0), true, 0}, Out(a, 0)},    {{&m, Out(m, 0), false, 0}, nullptr},
        {{&b, Out(b, 0), false, 0}, Out(b, 0)},
        {{&lonely, In(lonely, 0), true, 0}, nullptr}};
    for (const auto& [stub, driver] : drivers) {
        EXPECT_EQ(StubDriver(stub), driver) << stub.Component->Label() << (stub.Input ? " in " : " out ") << stub.Index;
    }
    const TBauteilPin& bOut = *Out(b, 0);
    EXPECT_EQ(editor.WireDriverAt(main.BoardToDevice(QPoint(bOut.StubX, bOut.StubY))), &bOut)
        << "the wire hint on an unconnected output's stub end";
}

// The wires' drivers and the live levels drawn from them stay those of the run's preparation
// while the board is edited during the run: objects brought to the front change the list order
// but not which output drives a net, a wire drawn since has no driver and keeps its level, and an
// output removed is never read again (the next in the preparation's order drives what is left).
struct TRunEdit {
    const char* name;
    std::function<TSegment*(CircuitHarness&, TTestSource& a, TTestSource& b)> edit;  // a wire drawn, or none
    bool driverRemoved;  // A is gone: B drives the net
};

void PrintTo(const TRunEdit& e, std::ostream* os) { *os << e.name; }

class RunNetsEdits : public ::testing::TestWithParam<TRunEdit> {};

TEST_P(RunNetsEdits, WireDriversAndLiveLevelsFollowTheRun) {
    CircuitHarness h;
    TPlatine& main = h.Main();
    auto& a = h.Add<TTestSource>();
    auto& b = h.Add<TTestSource>();
    auto& p = h.Add<TTestProbe>();
    TSegment& fromB = h.Connect(b, 0, p, 0);
    TSegment& fromA = h.Connect(a, 0, p, 0);
    auto& q = h.Add<TTestProbe>();
    TSegment& other = h.Connect(b, 0, q, 0);  // B's output stub: the same net
    h.Start();
    ASSERT_EQ(WireDriver(fromA), Out(a, 0));
    main.DropNetDriverTable();  // made again when first asked for, after the edit unless it asks

    TSegment* drawn = GetParam().edit(h, a, b);
    if (drawn != nullptr) EXPECT_EQ(WireDriver(*drawn), nullptr) << "a wire drawn during the run";
    TBauteilPin* expected = GetParam().driverRemoved ? Out(b, 0) : Out(a, 0);
    for (const TSegment* wire : {&fromA, &fromB, &other}) EXPECT_EQ(WireDriver(*wire), expected);

    // The live display reads the level of the net's driver (B's output at the other level while
    // A drives): low, then high.
    for (const long double level : {0.0L, 5.0L}) {
        if (!GetParam().driverRemoved) Out(b, 0)->Value = 5.0L - level;
        expected->Value = level;
        const bool drawnBefore = drawn != nullptr && drawn->LiveHigh;
        DrawWireStates(main, nullptr);
        for (const TSegment* wire : {&fromA, &fromB, &other}) {
            EXPECT_EQ(wire->LiveHigh, level >= 2.5L) << "level " << level;
        }
        if (drawn != nullptr) EXPECT_EQ(drawn->LiveHigh, drawnBefore) << "a wire drawn since keeps its level";
    }
    h.Stop();
}

const TRunEdit kRunEdits[] = {
    {"NoEdit", [](CircuitHarness&, TTestSource&, TTestSource&) -> TSegment* { return nullptr; }, false},
    {"DriverBroughtToFront",
     [](CircuitHarness& h, TTestSource& a, TTestSource& b) -> TSegment* {
         // A goes behind B in the list: collecting the board's objects anew would make B the driver.
         TBoardEditor editor(&h.Main());
         h.Main().SelectAll(false);
         h.Main().SelectObject(&a, true);
         editor.BringSelectionToFront();
         EXPECT_GT(h.Main().IndexOf(&a), h.Main().IndexOf(&b));
         return nullptr;
     },
     false},
    {"TableMadeBeforeTheDriverComesToFront",
     [](CircuitHarness& h, TTestSource& a, TTestSource&) -> TSegment* {
         DrawWireStates(h.Main(), nullptr);
         TBoardEditor editor(&h.Main());
         h.Main().SelectAll(false);
         h.Main().SelectObject(&a, true);
         editor.BringSelectionToFront();
         return nullptr;
     },
     false},
    {"WireDrawn",
     [](CircuitHarness& h, TTestSource& a, TTestSource&) -> TSegment* {
         const TBauteilPin& out = *Out(a, 0);
         return h.Main().CreateSegment(QPoint(out.StubX, out.StubY), QPoint(out.StubX, out.StubY + 400));
     },
     false},
    {"DriverRemovedAfterTheTableWasMade",
     [](CircuitHarness& h, TTestSource& a, TTestSource&) -> TSegment* {
         DrawWireStates(h.Main(), nullptr);
         h.Main().RemoveObject(&a);
         return nullptr;
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(DuringTheRun, RunNetsEdits, ::testing::ValuesIn(kRunEdits),
                         [](const ::testing::TestParamInfo<TRunEdit>& info) { return std::string(info.param.name); });

TEST(RunPrepare, PrepareRunSeesNoResolvedNets) {
    CircuitHarness h;
    auto& src = h.Add<TTestSource>();
    auto& spy = h.Add<TPrepareSpy>();
    auto& spy2 = h.Add<TPrepareSpy>();
    h.Connect(src, 0, spy, 0);
    h.Connect(spy, 0, spy2, 0);
    for (int run = 0; run < 2; ++run) {
        h.Start();
        for (TPrepareSpy* s : {&spy, &spy2}) {
            EXPECT_EQ(s->NetDuringPrepare, 0) << "run " << run;
            EXPECT_EQ(s->SourceDuringPrepare, nullptr) << "run " << run;
            EXPECT_EQ(s->StartedBeforePrepare, run) << "SimStart comes after every PrepareRun";
        }
        EXPECT_EQ(In(spy, 0)->Source, Out(src, 0));
        EXPECT_EQ(In(spy2, 0)->Source, Out(spy, 0));
        h.Step();
        h.Stop();
    }
    EXPECT_EQ(spy.Prepared, 2);
}

TEST(RunPrepare, OutputsKeepPreviousRunValues) {
    CircuitHarness h;
    auto& src = h.Add<TTestSource>();
    auto& p = h.Add<TTestProbe>();
    h.Connect(src, 0, p, 0);
    h.Start();
    src.Set(0, 3.0L);
    h.Step();
    h.Stop();
    h.Start();
    EXPECT_EQ(CircuitHarness::Out(src, 0), 3.0L) << "preparation sets no output value";
}

// Outputs sharing a net keep their own values: what was assigned before the run, what each step
// drove, through every rebuild of their lists at run preparation; the net carries the sum of the
// own values in list order, to the bit.
TEST(RunPrepare, JoinedOutputsKeepTheirOwnValuesThroughEveryPreparation) {
    const long double drives[] = {0.1L, -1e-30L, 3.0L / 7.0L, 1e20L, -0.0L};
    const auto same = [](long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; };
    for (std::size_t k : {2u, 3u, 5u}) {
        SCOPED_TRACE(k);
        CircuitHarness h;
        std::vector<TTestSource*> sources;
        for (std::size_t i = 0; i < k; ++i) sources.push_back(&h.Add<TTestSource>());
        auto& alone = h.Add<TTestSource>();
        auto& p = h.Add<TTestProbe>();  // last: reads what the sources drove in the same step
        for (TTestSource* s : sources) h.Connect(*s, 0, p, 0);
        for (std::size_t i = 0; i < k; ++i) Out(*sources[i], 0)->OwnValue = static_cast<long double>(i) + 0.5L;
        Out(alone, 0)->OwnValue = -2.5L;
        h.Start();
        for (std::size_t i = 0; i < k; ++i) {
            ASSERT_TRUE(Out(*sources[i], 0)->JoinedOutputs.Shared());
            EXPECT_EQ(Out(*sources[i], 0)->OwnValue, static_cast<long double>(i) + 0.5L) << "assigned before the run";
        }
        const auto driveOf = [&](const TBauteilPin* pin, std::size_t run) {
            for (std::size_t i = 0; i < k; ++i) {
                if (Out(*sources[i], 0) == pin) return drives[(i + run) % 5];
            }
            ADD_FAILURE() << "a pin of no source on the net";
            return 0.0L;
        };
        for (std::size_t run = 0; run < 3; ++run) {
            for (std::size_t i = 0; i < k; ++i) sources[i]->Set(0, drives[(i + run) % 5]);
            h.Step();
            long double sum = 0.0L;
            for (const TBauteilPin* pin : Out(*sources[0], 0)->JoinedOutputs) sum += driveOf(pin, run);
            EXPECT_TRUE(same(p.Values[0], sum)) << "run " << run;
            for (std::size_t i = 0; i < k; ++i) EXPECT_TRUE(same(Out(*sources[i], 0)->Value, sum)) << "run " << run;
            h.Stop();
            h.Start();  // the lists are emptied and built again
            for (std::size_t i = 0; i < k; ++i) {
                EXPECT_TRUE(same(Out(*sources[i], 0)->OwnValue, drives[(i + run) % 5])) << "run " << run << ", " << i;
            }
        }
        EXPECT_EQ(Out(alone, 0)->OwnValue, -2.5L);
    }
}

TEST(RunPrepare, RunListsAndLiveFlags) {
    CircuitHarness h;
    struct TTicker : TTestProbe {
        TTicker() { NeedsTick = true; }
        void TimerTick() override { ++Ticks; }
        int Ticks = 0;
    };
    auto& src = h.Add<TTestSource>();
    auto& t = h.Place(h.Main(), NewObject<TTicker>());
    TMakro& m = h.AddMacro();
    h.Connect(src, 0, t, 0);
    h.Main().ShowWireLevels = true;
    h.Start();
    EXPECT_EQ(h.Main().Components, (std::vector<TIOBauteil*>{&src, &t, &m}));
    EXPECT_EQ(h.Main().TickObjects, std::vector<TBauteil*>{&t});
    EXPECT_EQ(h.Main().Macros, std::vector<TMakro*>{&m});
    EXPECT_EQ(h.Main().Objects.size(), 4u) << "three components and the wire (the stub ends are no objects)";
    EXPECT_TRUE(t.ShowLevels);
    RefreshDisplays(h.Main());
    EXPECT_EQ(t.Ticks, 1);
}

}  // namespace
}  // namespace nemrix
