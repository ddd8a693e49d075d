#pragma once
// A headless circuit for component tests: place components on a main board (and inside macros),
// join pins with wires, prepare the run, step, stop, and read the pins.
//
//     nemrix::test::CircuitHarness h;
//     auto& src = h.Add<nemrix::test::TTestSource>();   // one output, value set by the test
//     auto& gate = h.Add<TBTAnd>();
//     h.Connect(src, 0, gate, 0);
//     h.Start();                 // run preparation: nets, Sources, SimStart of everything
//     src.Set(0, 5.0L);
//     h.Step(3);
//     EXPECT_EQ(h.Out(gate, 0), 5.0L);
//     h.Stop();                  // SimStop of everything
//
// Components are placed on a grid of their own (40 columns 400 units apart, rows 1000 apart), so
// their pin stubs never touch by accident. A wire is one straight segment from one pin's stub end
// to the other's; only end points join nets, so wires that cross do not connect.
#include <QPoint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/board/BT_Makro.h"
#include "core/model/BauteilPin.h"
#include "core/board/Bt_pin.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "core/model/Iobt.h"
#include "core/run/Netze.h"
#include "core/board/Schaltung.h"
#include "core/board/Segment.h"

namespace nemrix::test {

// A component with outputs whose values the test sets; it drives them in every step.
class TTestSource : public TGrundBT {
    NEMRIX_CLASS(TTestSource, TGrundBT)

public:
    explicit TTestSource(int outputs) {
        TypeTag = "SRC";
        SetInputCount(0);
        SetOutputCount(outputs);
    }
    TTestSource() : TTestSource(1) {}

    // The values follow the output count, also when a stored record sets it (a reopened source is
    // made with one output and then gets the stored number).
    void SetOutputCount(int n) override {
        TGrundBT::SetOutputCount(n);
        values_.resize(Outputs.size(), 0.0L);
        texts_.resize(Outputs.size());
    }

    // The value output i drives from the next step on (SetOutputValue, so inverted outputs and
    // shared nets behave as for every component).
    void Set(int i, long double value) { values_.at(static_cast<std::size_t>(i)) = value; }
    // Output i becomes a text pin ("$" label) that drives the text.
    void SetText(int i, const std::string& text) {
        Outputs.at(static_cast<std::size_t>(i))->PinLabel = "$A" + std::to_string(i);
        texts_.at(static_cast<std::size_t>(i)) = text;
    }

    void Calculate() override {
        for (int i = 0; i < static_cast<int>(Outputs.size()); ++i) {
            if (Outputs[static_cast<std::size_t>(i)]->IsTextPin()) {
                SetOutputText(i, texts_[static_cast<std::size_t>(i)]);
            } else {
                SetOutputValue(i, values_[static_cast<std::size_t>(i)]);
            }
        }
    }
    std::string GetTypeName() const override { return "Test source"; }

private:
    std::vector<long double> values_;
    std::vector<std::string> texts_;
};

// A component with inputs that records what it reads in every step.
class TTestProbe : public TGrundBT {
    NEMRIX_CLASS(TTestProbe, TGrundBT)

public:
    explicit TTestProbe(int inputs) {
        TypeTag = "PRB";
        SetInputCount(inputs);
        SetOutputCount(0);
    }
    TTestProbe() : TTestProbe(1) {}

    void Calculate() override {
        Values.assign(Inputs.size(), 0.0L);
        for (int i = 0; i < static_cast<int>(Inputs.size()); ++i) Values[static_cast<std::size_t>(i)] = GetInputValue(i);
        ++Steps;
    }
    std::string GetTypeName() const override { return "Test probe"; }

    std::vector<long double> Values;  // GetInputValue of every input in the last step
    int Steps = 0;
};

class CircuitHarness {
public:
    // hooks: the boards' hooks (nullptr: the base behaviour without a window).
    explicit CircuitHarness(TBoardHooks* hooks = nullptr) : main_(std::make_unique<TPlatine>(hooks)) {
        main_->RootBoard = main_.get();
    }
    ~CircuitHarness() {
        if (started_) Stop();
    }
    CircuitHarness(const CircuitHarness&) = delete;
    CircuitHarness& operator=(const CircuitHarness&) = delete;

    TPlatine& Main() { return *main_; }

    // Places a new component on the board (the main board by default) at the next grid slot.
    template <class T, class... Args>
    T& Add(Args&&... args) {
        return AddOn<T>(Main(), std::forward<Args>(args)...);
    }
    template <class T, class... Args>
    T& AddOn(TPlatine& board, Args&&... args) {
        return Place(board, NewObject<T>(std::forward<Args>(args)...));
    }
    // Places a component made by the test (at the next grid slot unless it is already placed
    // somewhere apart: pass keepPosition = true).
    template <class T>
    T& Place(TPlatine& board, std::unique_ptr<T> component, bool keepPosition = false) {
        T& c = *component;
        if (!keepPosition) {
            const int n = slot_++;
            c.X = 0;
            c.Y = 0;
            c.MoveBy(200 + (n % 40) * 400, 200 + (n / 40) * 1000);
        }
        board.AppendObject(std::move(component));
        board.AddPinStubs(c);
        for (const TIOBauteil::TPinList* pins : {&c.Inputs, &c.Outputs}) {
            for (const auto& pin : *pins) pin->StubSelected = false;
        }
        board.RenumberClass(c.ClassType());
        boardOf_[&c] = &board;
        return c;
    }

    // A macro with an empty inner board (named after the holding board).
    TMakro& AddMacro(TPlatine& board) {
        auto macro = NewObject<TMakro>();
        auto inner = std::make_unique<TPlatine>(&board.Hooks());
        inner->ParentBoard = &board;
        inner->OwnerMacro = macro.get();
        inner->RootBoard = board.RootBoard;
        macro->SetInnerBoard(std::move(inner));
        macro->SetPinTotal(0);
        TMakro& m = Place(board, std::move(macro));
        board.SetBoardName(board.BoardName);
        return m;
    }
    TMakro& AddMacro() { return AddMacro(Main()); }

    // A macro pin component on the macro's inner board; the macro's pins follow (numbered in list
    // order: the k-th macro pin stands for input k - 1 while k <= half the pin total).
    TBTPin& AddMacroPin(TMakro& macro) {
        TPlatine& inner = *macro.InnerBoard();
        TBTPin& pin = AddOn<TBTPin>(inner);
        macro.SetPinTotal(inner.CountMacroPins());
        return pin;
    }

    // A wire between two pins' stub ends on the board that holds the first pin's component.
    TSegment& Wire(TIOBauteil& a, TBauteilPin& pa, TBauteilPin& pb) {
        TPlatine& board = *boardOf_.at(&a);
        return *board.CreateSegment(QPoint(pa.StubX, pa.StubY), QPoint(pb.StubX, pb.StubY));
    }
    // A wire from output `out` of `from` to input `in` of `to`.
    TSegment& Connect(TIOBauteil& from, int out, TIOBauteil& to, int in) {
        return Wire(from, *from.Outputs.at(static_cast<std::size_t>(out)), *to.Inputs.at(static_cast<std::size_t>(in)));
    }

    // The board a component was placed on.
    TPlatine& BoardOf(TIOBauteil& component) { return *boardOf_.at(&component); }

    // Run preparation of the whole circuit (nets, Sources, joined outputs, SimStart of everything).
    void Start() {
        PrepareSimulation(Main());
        started_ = true;
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) nemrix::Step(Main());
    }
    void Stop() {
        started_ = false;
        SimStopAll(Main());
    }

    static long double Out(const TIOBauteil& component, int i) {
        return component.Outputs.at(static_cast<std::size_t>(i))->Value;
    }
    static const std::string& OutText(const TIOBauteil& component, int i) {
        return component.Outputs.at(static_cast<std::size_t>(i))->Text;
    }

private:
    std::unique_ptr<TPlatine> main_;
    std::unordered_map<const TIOBauteil*, TPlatine*> boardOf_;
    int slot_ = 0;
    bool started_ = false;
};

}  // namespace nemrix::test
