// The run's compact step against a plain evaluation written here from the test's own net list.
//
// A random circuit of a few thousand components (gates of every kind with up to five inputs,
// adders, subtractors, multipliers and dividers with up to four inputs, multiplexers of 2, 4 and
// 8 channels, counters, flip-flops, test sources with numbers, NaN and texts, macros with inner
// boards) is wired with forks through junction points, joined outputs, inverted pins and open
// inputs. Beside it stands a twin of every component, off any board: its inputs' Sources and its
// outputs' joined lists are set from the net list the generator kept, the gates, the arithmetic
// and the multiplexers are evaluated by the reference below, every other component by its own
// Calculate, in the order a step runs the boards. Two steps of three run as the run control runs
// them (the pins that only compact gates read left behind), the third brings the pins up to date;
// then every output of the circuit must hold the twin's value, to the bit.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/CircuitHarness.h"
#include "components/analog/BT_Addition.h"
#include "components/analog/BT_Division.h"
#include "components/analog/BT_Multiplikation.h"
#include "components/analog/BT_Subtraktion.h"
#include "components/digital/BT_Inverter.h"
#include "components/digital/BT_Zaehler_4Bit.h"
#include "components/digital/Bt_And.h"
#include "components/digital/Bt_dfff.h"
#include "components/digital/Bt_exor.h"
#include "components/digital/Bt_mux2.h"
#include "components/digital/Bt_mux4.h"
#include "components/digital/Bt_mux8.h"
#include "components/digital/Bt_nand.h"
#include "components/digital/Bt_nor.h"
#include "components/digital/Bt_or.h"
#include "core/board/Schaltung.h"
#include "core/editor/BoardRender.h"
#include "core/run/CompactRun.h"
#include "core/run/Netze.h"
#include "core/run/RetainedStates.h"
#include "core/stream/IniFile.h"
#include "frontpanel/elements/BT_LED.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestProbe;
using test::TTestSource;

enum class TKind { And, Or, Nand, Nor, Xor, Not, Add, Sub, Mul, Div, Mux2, Mux4, Mux8, Counter, FlipFlop, Source };
constexpr TKind kKinds[] = {TKind::And,  TKind::Or,   TKind::Nand,    TKind::Nor,      TKind::Xor,
                            TKind::Not,  TKind::Add,  TKind::Sub,     TKind::Mul,      TKind::Div,
                            TKind::Mux2, TKind::Mux4, TKind::Mux8,    TKind::Counter,  TKind::FlipFlop,
                            TKind::Source, TKind::Source};

bool IsGate(TKind kind) { return kind <= TKind::Not; }
bool IsArithmetic(TKind kind) { return kind >= TKind::Add && kind <= TKind::Div; }
bool IsMux(TKind kind) { return kind >= TKind::Mux2 && kind <= TKind::Mux8; }
int MuxSelects(TKind kind) { return kind == TKind::Mux2 ? 1 : kind == TKind::Mux4 ? 2 : 3; }

// The truth tables, written out apart from the gates' own.
bool GateLevel(TKind kind, int high, int inputs) {
    switch (kind) {
        case TKind::And: return high == inputs;
        case TKind::Or: return high > 0;
        case TKind::Nand: return high < inputs;
        case TKind::Nor: return high == 0;
        case TKind::Xor: return high % 2 == 1;
        case TKind::Not: return high == 0;
        default: return false;
    }
}

std::unique_ptr<TIOBauteil> Make(TKind kind) {
    switch (kind) {
        case TKind::And: return NewObject<TBTAnd>();
        case TKind::Or: return NewObject<TBTOr>();
        case TKind::Nand: return NewObject<TBTNand>();
        case TKind::Nor: return NewObject<TBTNor>();
        case TKind::Xor: return NewObject<TBTExor>();
        case TKind::Not: return NewObject<TBTInverter>();
        case TKind::Add: return NewObject<TBTAdd>();
        case TKind::Sub: return NewObject<TBTSub>();
        case TKind::Mul: return NewObject<TBTMul>();
        case TKind::Div: return NewObject<TBTDiv>();
        case TKind::Mux2: return NewObject<TBTMUX2>();
        case TKind::Mux4: return NewObject<TBTMUX4>();
        case TKind::Mux8: return NewObject<TBTMUX8>();
        case TKind::Counter: return NewObject<TBTCNT4>();
        case TKind::FlipFlop: return NewObject<TBTDFFF>();
        case TKind::Source: return NewObject<TTestSource>(2);
    }
    return nullptr;
}

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// What an input reads, written out apart from the components' own reads: as a level (open: high)
// and as a value (open: 0), each turned by the input's inversion (a value's sign changed as the
// arithmetic changes it, so that NaN results carry the same sign).
bool ReferenceLevel(const TBauteilPin& pin) {
    const bool level = pin.Source == nullptr || pin.Source->NetValue() >= 2.5L;
    return level != pin.Inverted;
}
long double ReferenceValue(const TBauteilPin& pin) {
    const long double v = pin.Source != nullptr ? pin.Source->NetValue() : 0.0L;
    return pin.Inverted ? NegatedValue(v) : v;
}

// The arithmetic: E0 + E1 + ... from 0, E0 - E1 - ..., E0 * E1 * ..., E0 / E1 / ... where a divisor
// of exactly 0 gives 1e12 at once.
long double ArithmeticResult(TKind kind, const TIOBauteil::TPinList& inputs) {
    long double x = kind == TKind::Add ? 0.0L + ReferenceValue(*inputs[0]) : ReferenceValue(*inputs[0]);
    for (std::size_t i = 1; i < inputs.size(); ++i) {
        const long double v = ReferenceValue(*inputs[i]);
        switch (kind) {
            case TKind::Add: x += v; break;
            case TKind::Sub: x -= v; break;
            case TKind::Mul: x *= v; break;
            default:
                if (v == 0.0L) return 1e12L;
                x /= v;
        }
    }
    return SettledValue(x);  // an inverted output's sign change stays apart, as in the components
}

// The multiplexer: "Q" is the data input the selects pick while "EN" reads high.
bool MuxLevel(TKind kind, const TIOBauteil::TPinList& inputs) {
    const int selects = MuxSelects(kind);
    int selection = 0;
    for (int s = 0; s < selects; ++s) selection |= ReferenceLevel(*inputs[static_cast<std::size_t>(1 + s)]) ? 1 << s : 0;
    return ReferenceLevel(*inputs[0]) && ReferenceLevel(*inputs[static_cast<std::size_t>(1 + selects + selection)]);
}

// What drives a net: the twin outputs on it (empty: nothing drives it).
struct TLogicNet {
    std::vector<TBauteilPin*> TwinOutputs;
};

// A net as drawn on one board: the points a new wire may start from, and what drives it.
struct TBoardNet {
    TLogicNet* Logic = nullptr;
    std::vector<QPoint> Points;
};

struct TNode {
    TKind Kind = TKind::Source;
    TIOBauteil* Real = nullptr;
    TPlatine* Board = nullptr;
    std::unique_ptr<TIOBauteil> Twin;
    std::vector<TLogicNet*> InputNets;  // per input; nullptr: open
};

class TRandomCircuit {
public:
    TRandomCircuit(unsigned seed, int mainComponents, int macros, int innerComponents) : random_(seed) {
        TPlatine& main = h_.Main();
        const int macroEvery = macros > 0 ? mainComponents / (macros + 1) : mainComponents + 1;
        std::vector<std::pair<TMakro*, std::vector<TBTPin*>>> macroList;
        for (int i = 0; i < mainComponents; ++i) {
            AddNode(main);
            if ((i + 1) % macroEvery == 0 && static_cast<int>(macroList.size()) < macros) {
                TMakro& m = h_.AddMacro(main);
                std::vector<TBTPin*> pins;
                for (int p = 0; p < 4; ++p) pins.push_back(&h_.AddMacroPin(m));  // two inputs, two outputs
                for (int k = 0; k < innerComponents; ++k) AddNode(*m.InnerBoard());
                macroList.emplace_back(&m, pins);
            }
        }
        // The outputs' nets; now and then an output joins a net of its board (wired OR / sum).
        for (auto& node : nodes_) {
            TPlatine& board = h_.BoardOf(*node->Real);
            for (std::size_t j = 0; j < node->Real->Outputs.size(); ++j) {
                TBauteilPin& out = *node->Real->Outputs[j];
                auto& nets = netsOf_[&board];
                if (!out.IsTextPin() && !nets.empty() && Chance(0.04)) {
                    TBoardNet& net = nets[Pick(nets.size())];
                    WireTo(board, net, out);
                    net.Logic->TwinOutputs.push_back(node->Twin->Outputs[j].get());
                    continue;
                }
                logic_.push_back(std::make_unique<TLogicNet>());
                logic_.back()->TwinOutputs.push_back(node->Twin->Outputs[j].get());
                nets.push_back(TBoardNet{logic_.back().get(), {QPoint(out.StubX, out.StubY)}});
            }
        }
        // The macros: an outer net (or none) into each input, an inner net out of each output.
        for (auto& [macro, pins] : macroList) {
            TPlatine& inner = *macro->InnerBoard();
            for (int k = 0; k < 2; ++k) {
                TLogicNet* logic = nullptr;
                auto& outer = netsOf_[&main];
                if (!Chance(0.1)) {
                    TBoardNet& net = outer[Pick(outer.size())];
                    WireTo(main, net, *macro->Inputs[static_cast<std::size_t>(k)]);
                    logic = net.Logic;
                } else {
                    logic_.push_back(std::make_unique<TLogicNet>());
                    logic = logic_.back().get();
                }
                const TBauteilPin& in = *pins[static_cast<std::size_t>(k)]->Inputs[0];
                netsOf_[&inner].push_back(TBoardNet{logic, {QPoint(in.StubX, in.StubY)}});
            }
            for (int k = 0; k < 2; ++k) {
                auto& innerNets = netsOf_[&inner];
                TBoardNet& net = innerNets[Pick(innerNets.size())];
                WireTo(inner, net, *pins[static_cast<std::size_t>(2 + k)]->Inputs[0]);
                const TBauteilPin& out = *macro->Outputs[static_cast<std::size_t>(k)];
                netsOf_[&main].push_back(TBoardNet{net.Logic, {QPoint(out.StubX, out.StubY)}});
            }
        }
        // Every input: open now and then, otherwise on a net of its board.
        for (auto& node : nodes_) {
            TPlatine& board = h_.BoardOf(*node->Real);
            auto& nets = netsOf_[&board];
            node->InputNets.assign(node->Real->Inputs.size(), nullptr);
            for (std::size_t i = 0; i < node->Real->Inputs.size(); ++i) {
                if (Chance(0.08)) continue;
                TBoardNet& net = nets[Pick(nets.size())];
                WireTo(board, net, *node->Real->Inputs[i]);
                node->InputNets[i] = net.Logic;
            }
        }
        LinkTwins();
    }

    CircuitHarness& Harness() { return h_; }
    const std::vector<std::unique_ptr<TNode>>& Nodes() const { return nodes_; }

    // The sources' values for the next step, the same on both sides.
    void NextInputs() {
        static const long double kPicks[] = {0.0L, 5.0L, 2.5L, 2.4999L, -3.0L, 7.25L, 1e300L,
                                             std::numeric_limits<long double>::quiet_NaN()};
        for (auto& node : nodes_) {
            if (node->Kind != TKind::Source) continue;
            auto& real = static_cast<TTestSource&>(*node->Real);
            auto& twin = static_cast<TTestSource&>(*node->Twin);
            for (int j = 0; j < 2; ++j) {
                if (real.Outputs[static_cast<std::size_t>(j)]->IsTextPin()) {
                    const std::string text = Chance(0.5) ? "4,5" : std::to_string(Pick(9));
                    real.SetText(j, text);
                    twin.SetText(j, text);
                    continue;
                }
                const long double v = Chance(0.2) ? static_cast<long double>(random_() % 1000) / 100.0L
                                                  : kPicks[Pick(std::size(kPicks))];
                real.Set(j, v);
                twin.Set(j, v);
            }
        }
    }

    // One step of the twins: the main board's components, then every macro's inner board.
    void StepTwins() {
        for (TNode* node : stepOrder_) {
            TIOBauteil& twin = *node->Twin;
            if (IsGate(node->Kind)) {
                int high = 0;
                for (const auto& pin : twin.Inputs) high += ReferenceLevel(*pin) ? 1 : 0;
                twin.SetOutputBool(0, GateLevel(node->Kind, high, static_cast<int>(twin.Inputs.size())));
            } else if (IsArithmetic(node->Kind)) {
                twin.SetOutputValue(0, ArithmeticResult(node->Kind, twin.Inputs));
            } else if (IsMux(node->Kind)) {
                const bool q = MuxLevel(node->Kind, twin.Inputs);
                twin.SetOutputBool(1, q);
                twin.SetOutputBool(0, !q);
            } else {
                twin.Calculate();
            }
        }
    }

    // The first output of the circuit that differs from its twin, or "".
    std::string FirstDifference() const {
        for (const auto& node : nodes_) {
            for (std::size_t j = 0; j < node->Real->Outputs.size(); ++j) {
                const TBauteilPin& real = *node->Real->Outputs[j];
                const TBauteilPin& twin = *node->Twin->Outputs[j];
                if (!SameBits(real.Value, twin.Value) || real.Text != twin.Text) {
                    std::ostringstream out;
                    out << node->Board->BoardName << "." << node->Real->Label() << " output " << j << ": "
                        << real.Value << " where the reference has " << twin.Value;
                    return out.str();
                }
            }
        }
        return {};
    }

    void StartTwins() {
        for (TNode* node : stepOrder_) node->Twin->PrepareRun();
        for (TNode* node : stepOrder_) node->Twin->SimStart();
    }

private:
    bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p; }
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    void AddNode(TPlatine& board) {
        auto node = std::make_unique<TNode>();
        node->Kind = kKinds[Pick(std::size(kKinds))];
        auto real = Make(node->Kind);
        node->Twin = Make(node->Kind);
        if ((IsGate(node->Kind) && node->Kind != TKind::Not) || IsArithmetic(node->Kind)) {
            const int inputs = 2 + static_cast<int>(Pick(IsArithmetic(node->Kind) ? 3 : 4));
            real->SetInputCount(inputs);
            node->Twin->SetInputCount(inputs);
        }
        for (auto pins : {&TIOBauteil::Inputs, &TIOBauteil::Outputs}) {
            for (std::size_t i = 0; i < (real.get()->*pins).size(); ++i) {
                const bool inverted = Chance(0.15);
                (real.get()->*pins)[i]->Inverted = inverted;
                (node->Twin.get()->*pins)[i]->Inverted = inverted;
            }
        }
        if (node->Kind == TKind::Source && Chance(0.2)) {
            static_cast<TTestSource&>(*real).SetText(1, "0");
            static_cast<TTestSource&>(*node->Twin).SetText(1, "0");
        }
        node->Real = &h_.Place(board, std::move(real));
        node->Board = &board;
        nodes_.push_back(std::move(node));
    }

    // A wire from a point of the net to the pin's stub end, now and then through a new junction
    // point of the net (a fork); junctions lie apart from every stub end and from each other.
    void WireTo(TPlatine& board, TBoardNet& net, const TBauteilPin& pin) {
        const QPoint to(pin.StubX, pin.StubY);
        QPoint from = net.Points[Pick(net.Points.size())];
        if (Chance(0.3)) {
            ++junctions_;
            const QPoint junction(-1001 - 2 * junctions_, -3 - 2 * junctions_);
            board.CreateSegment(from, junction);
            net.Points.push_back(junction);
            from = junction;
        }
        board.CreateSegment(from, to);
        net.Points.push_back(to);
    }

    void CollectOrder(TPlatine& board, std::vector<TNode*>& collected, std::vector<TNode*>& stepped,
                      std::vector<TPlatine*>& innerBoards) {
        for (const auto& object : board.Objects) {
            if (auto* macro = dynamic_cast<TMakro*>(object.get())) {
                std::vector<TPlatine*> deeper;
                CollectOrder(*macro->InnerBoard(), collected, stepped, deeper);  // collected in its place
                innerBoards.push_back(macro->InnerBoard());
                continue;
            }
            auto it = nodeOf_.find(object.get());
            if (it == nodeOf_.end()) continue;
            collected.push_back(it->second);
            if (&board == &h_.Main()) stepped.push_back(it->second);
        }
    }

    void LinkTwins() {
        for (auto& node : nodes_) nodeOf_[node->Real] = node.get();
        // Collection order (a macro's inner components in its place) decides the driver of a net
        // and the order of a joined net's sum; a step runs the main board, then the inner boards.
        std::vector<TNode*> collected;
        std::vector<TPlatine*> innerBoards;
        CollectOrder(h_.Main(), collected, stepOrder_, innerBoards);
        for (TPlatine* inner : innerBoards) {
            for (const auto& object : inner->Objects) {
                auto it = nodeOf_.find(object.get());
                if (it != nodeOf_.end()) stepOrder_.push_back(it->second);
            }
        }
        std::unordered_map<const TBauteilPin*, std::size_t> rank;
        for (TNode* node : collected) {
            for (const auto& out : node->Twin->Outputs) rank.emplace(out.get(), rank.size());
        }
        for (auto& logic : logic_) {
            auto& outputs = logic->TwinOutputs;
            std::sort(outputs.begin(), outputs.end(), [&](auto* a, auto* b) { return rank.at(a) < rank.at(b); });
            if (outputs.size() > 1) {
                for (TBauteilPin* out : outputs) out->JoinedOutputs = outputs;
            }
        }
        for (auto& node : nodes_) {
            for (std::size_t i = 0; i < node->InputNets.size(); ++i) {
                const TLogicNet* net = node->InputNets[i];
                node->Twin->Inputs[i]->Source = net != nullptr && !net->TwinOutputs.empty() ? net->TwinOutputs[0] : nullptr;
            }
        }
    }

    std::mt19937 random_;
    CircuitHarness h_;
    std::vector<std::unique_ptr<TNode>> nodes_;
    std::vector<std::unique_ptr<TLogicNet>> logic_;
    std::unordered_map<const TPlatine*, std::vector<TBoardNet>> netsOf_;
    std::unordered_map<const TBauteil*, TNode*> nodeOf_;
    std::vector<TNode*> stepOrder_;
    int junctions_ = 0;
};

TEST(CompactRun, RandomCircuitsStepLikeThePlainReferenceToTheBit) {
    const struct {
        unsigned seed;
        int mainComponents, macros, innerComponents, steps;
    } cases[] = {
        {1, 2400, 8, 60, 60},   // a few thousand, feedback everywhere
        {2, 300, 4, 25, 120},   // small, long run
        {3, 40, 2, 6, 200},     // nets with few drivers: many open and joined inputs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        TRandomCircuit circuit(c.seed, c.mainComponents, c.macros, c.innerComponents);
        circuit.Harness().Start();
        circuit.StartTwins();
        const TCompactStep* program = circuit.Harness().Main().CompactProgram.get();
        ASSERT_NE(program, nullptr) << "the gates step compactly";
        if (c.seed == 1) {
            using TFormKind = TCompactForm::TKind;
            for (const TFormKind kind : {TFormKind::HighCount, TFormKind::Sum, TFormKind::Difference,
                                         TFormKind::Product, TFormKind::Quotient, TFormKind::Select}) {
                EXPECT_TRUE(std::any_of(program->Records.begin(), program->Records.end(),
                                        [&](const TCompactRecord& r) { return r.Kind == kind; }))
                    << "a compact record of form " << static_cast<int>(kind);
            }
        }
        ASSERT_EQ(circuit.FirstDifference(), "") << "after the start";
        for (int step = 1; step <= c.steps; ++step) {
            circuit.NextInputs();
            if (step % 3 == 0) {
                circuit.Harness().Step();  // brings the pins up to date at its end
            } else {
                // As the run control steps: the pins only compact gates read stay behind, and every
                // other component reads what the compact step computed all the same.
                const TPinsLeftToReaders run;
                circuit.Harness().Step();
            }
            circuit.StepTwins();
            if (step % 3 == 0) ASSERT_EQ(circuit.FirstDifference(), "") << "step " << step;
        }
    }
}

// The live wire levels are drawn from the pins the compact step keeps up to date.
TEST(CompactRun, LiveWireLevelsShowTheLevelsTheGatesComputed) {
    CircuitHarness h;
    auto& src = h.Add<TTestSource>();
    auto& nand = h.Add<TBTNand>();
    auto& inverter = h.Add<TBTInverter>();
    auto& mux = h.Add<TBTMUX2>();  // "EN" and "S0" open: passes "D1"
    auto& sink = h.Add<TBTInverter>();
    h.Connect(src, 0, nand, 0);
    h.Connect(src, 0, nand, 1);
    TSegment& nandWire = h.Connect(nand, 0, inverter, 0);
    h.Connect(inverter, 0, mux, 3);
    TSegment& qWire = h.Connect(mux, 1, sink, 0);
    h.Start();
    ASSERT_NE(h.Main().CompactProgram, nullptr);
    for (const long double level : {5.0L, 0.0L, 5.0L}) {
        src.Set(0, level);
        h.Step();
        DrawWireStates(h.Main(), nullptr);
        const bool nandHigh = level < 2.5L;
        EXPECT_EQ(nandWire.LiveHigh, nandHigh) << "source " << level;
        EXPECT_EQ(CircuitHarness::Out(nand, 0), nandHigh ? 5.0L : 0.0L);
        EXPECT_EQ(CircuitHarness::Out(inverter, 0), nandHigh ? 0.0L : 5.0L);
        EXPECT_EQ(qWire.LiveHigh, !nandHigh) << "source " << level;
        EXPECT_EQ(CircuitHarness::Out(mux, 0), nandHigh ? 5.0L : 0.0L) << "/Q";
    }
}

// A component that counts the rising edges of its input and keeps the count between runs.
class TEdgeCounter : public TGrundBT {
    NEMRIX_CLASS(TEdgeCounter, TGrundBT)

public:
    TEdgeCounter() {
        TypeTag = "EC";
        SetInputCount(1);
        SetOutputCount(1);
    }
    void Calculate() override {
        const bool high = GetInputBool(0);
        if (high && !last_) ++Count;
        last_ = high;
        SetOutputValue(0, static_cast<long double>(Count));
    }
    void SaveState(TIniFile& ini, const std::string& board) override {
        ini.WriteInteger(board + "." + Label(), "Z", Count);
    }
    bool LoadState(TIniFile& ini, const std::string& board, bool) override {
        Count = ini.ReadInteger(board + "." + Label(), "Z", -1);
        SetOutputValue(0, static_cast<long double>(Count));
        return true;
    }
    int Count = 0;

private:
    bool last_ = true;
};

// Retained states hold what the run computed through the gates, and a state read back at the
// start reaches the gates in the first step.
TEST(CompactRun, RetainedStatesCarryTheLevelsTheGatesComputed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string project = dir.path().toStdString() + "/Plant.prj";
    {
        CircuitHarness h;
        auto& src = h.Add<TTestSource>();
        auto& inverter = h.Add<TBTInverter>();
        auto& counter = h.Add<TEdgeCounter>();
        h.Connect(src, 0, inverter, 0);
        h.Connect(inverter, 0, counter, 0);
        h.Start();
        ASSERT_NE(h.Main().CompactProgram, nullptr);
        for (int i = 0; i < 7; ++i) {
            src.Set(0, i % 2 == 0 ? 5.0L : 0.0L);  // the inverter rises in steps 2, 4 and 6
            h.Step();
        }
        h.Stop();
        ASSERT_TRUE(SaveComponentStates(h.Main(), project));
        EXPECT_EQ(counter.Count, 3);
    }
    TIniFile ini(dir.path().toStdString() + "/PLANT_Default.set");
    EXPECT_EQ(ini.ReadInteger("MAIN.EC1", "Z", 0), 3);

    CircuitHarness h;
    auto& gate = h.Add<TBTAnd>();  // steps before the counter writes again
    auto& counter = h.Add<TEdgeCounter>();
    h.Connect(counter, 0, gate, 0);
    h.Connect(counter, 0, gate, 1);
    h.Start();
    ASSERT_NE(h.Main().CompactProgram, nullptr);
    EXPECT_EQ(CircuitHarness::Out(gate, 0), 0.0L);
    LoadComponentStates(h.Main(), project);
    ASSERT_EQ(CircuitHarness::Out(counter, 0), 3.0L);
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(gate, 0), 5.0L) << "the restored 3 reads high";
}

// A component that looks at a pin it does not read through an input, outside the step: at the
// display refresh (TimerTick) and when it writes its retained state.
class TPinWatch : public TGrundBT {
    NEMRIX_CLASS(TPinWatch, TGrundBT)

public:
    TPinWatch() {
        TypeTag = "PW";
        SetInputCount(0);
        SetOutputCount(0);
        NeedsTick = true;
    }
    void Calculate() override {}
    void TimerTick() override { Seen = Watched->Value; }
    void SaveState(TIniFile& ini, const std::string& board) override {
        ini.WriteInteger(board + "." + Label(), "V", static_cast<int>(Watched->Value));
    }
    const TBauteilPin* Watched = nullptr;
    long double Seen = -1.0L;
};

// Every reader outside the step sees the value of the last step, whether the step wrote the
// output's pin (a component outside the compact path reads it) or left it to be brought up to
// date (only compact gates read it): each reader is the first to look after a step of its own.
TEST(CompactRun, EveryReaderOutsideTheStepSeesTheLastStep) {
    RegisterFrontPanelBase();
    RegisterElementComponents();
    RegisterElementClasses();
    CircuitHarness h;
    auto& src = h.Add<TTestSource>();
    auto& a = h.Add<TBTInverter>();  // read by compact gates only
    auto& b = h.Add<TBTInverter>();  // read by the LED too
    auto& c = h.Add<TBTInverter>();  // read by the probe too
    auto& led = h.Add<TBTLed>();
    auto& probe = h.Add<TTestProbe>();
    auto& watch = h.Add<TPinWatch>();
    h.Connect(src, 0, a, 0);
    TSegment& wireAB = h.Connect(a, 0, b, 0);
    h.Connect(b, 0, led, 0);
    h.Connect(b, 0, c, 0);
    h.Connect(c, 0, probe, 0);
    watch.Watched = a.Outputs[0].get();
    std::unique_ptr<TPersistent> object = FindClass(led.ElementClassName).Create();
    std::unique_ptr<TPLED> element(dynamic_cast<TPLED*>(object.release()));
    ASSERT_NE(element, nullptr);
    element->LinkedComponent = &led;
    led.SetFrontElement(element.get());
    TFP_Element::SetAutomaticRefresh(false);
    h.Start();
    ASSERT_NE(h.Main().CompactProgram, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini(dir.path().toStdString() + "/states.set", false);

    // What each reader says of its output after the step (a's level unless it reads another).
    const std::vector<std::pair<const char*, std::function<long double()>>> readers = {
        {"caller stepping the board itself", [&] { return a.Outputs[0]->Value; }},
        {"wire hint", [&] { return WireDriver(wireAB)->Value; }},
        {"live wire level", [&] {
             DrawWireStates(h.Main(), nullptr);
             return wireAB.LiveHigh ? 5.0L : 0.0L;
         }},
        {"pin stub level", [&] {
             DrawWireStates(h.Main(), nullptr);
             return a.Outputs[0]->StubLiveHigh ? 5.0L : 0.0L;
         }},
        {"display refresh", [&] {
             RefreshDisplays(h.Main());
             return watch.Seen;
         }},
        {"retained state", [&] {
             SaveStates(h.Main(), ini);
             return static_cast<long double>(ini.ReadInteger("MAIN." + watch.Label(), "V", -1));
         }},
        {"panel element (b)", [&] {
             TFP_Element::RefreshChangedElements();
             return element->GetEingeschaltet() ? 5.0L : 0.0L;
         }},
        {"component outside the compact path (c)", [&] { return probe.Values.at(0); }},
    };
    long double level = 5.0L;
    for (const auto& [name, read] : readers) {
        for (int round = 0; round < 2; ++round) {
            level = 5.0L - level;
            src.Set(0, level);
            const std::string what = name;
            if (what.find("caller") != std::string::npos) {
                Step(h.Main());
            } else {
                const TPinsLeftToReaders run;  // as the run control steps: the pins are left to the readers
                Step(h.Main());
            }
            const long double aLevel = 5.0L - level;
            const long double expected = what.find("(b)") != std::string::npos ? level : aLevel;
            EXPECT_EQ(read(), expected) << name << ", source " << level;
        }
    }
    TFP_Element::SetAutomaticRefresh(true);
    h.Stop();
    led.SetFrontElement(nullptr);
}

// Components that leave the run's lists while it steps: the gates step through their Calculate
// from then on and read what the compact steps computed before.
TEST(CompactRun, ComponentsRemovedDuringTheRunLeaveTheGatesTheirLevels) {
    CircuitHarness h;
    auto& ring = h.Add<TBTInverter>();  // reads itself: toggles in every step
    auto& spare = h.Add<TTestSource>();
    h.Connect(ring, 0, ring, 0);
    h.Start();
    ASSERT_NE(h.Main().CompactProgram, nullptr);
    const long double start = CircuitHarness::Out(ring, 0);
    const TPinsLeftToReaders run;
    for (int i = 0; i < 3; ++i) Step(h.Main());
    h.Main().RemoveObject(&spare);
    Step(h.Main());  // through Calculate: reads the level of the third step
    BringPinsUpToDate(h.Main());
    EXPECT_EQ(CircuitHarness::Out(ring, 0), start) << "four toggles";
    Step(h.Main());
    BringPinsUpToDate(h.Main());
    EXPECT_EQ(CircuitHarness::Out(ring, 0), 5.0L - start);
}

}  // namespace
}  // namespace nemrix
