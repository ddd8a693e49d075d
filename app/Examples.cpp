#include "app/Examples.h"

#include <QDir>
#include <QPoint>
#include <functional>
#include <memory>

#include "components/analog/BT_Subtraktion.h"
#include "components/analog/BT_PI_Regler.h"
#include "components/digital/Bt_And.h"
#include "components/digital/BT_Inverter.h"
#include "components/digital/Bt_or.h"
#include "core/board/BT_Makro.h"
#include "core/board/BT_Textlabel.h"
#include "core/board/Bt_pin.h"
#include "core/stream/Codepage.h"
#include "core/model/Iobt.h"
#include "core/files/ProjectFile.h"
#include "core/board/Schaltung.h"
#include "core/board/Segment.h"

namespace nemrix {

namespace {

// Places components and draws wires on one board.
class TExampleBoard {
public:
    explicit TExampleBoard(TPlatine& board) : board_(board) {}

    template <class T>
    T& Place(int x, int y) {
        auto component = NewObject<T>();
        T& c = *component;
        c.X = 0;
        c.Y = 0;
        c.MoveBy(x, y);
        board_.AppendObject(std::move(component));
        board_.AddPinStubs(c);
        board_.RenumberClass(c.ClassType());
        return c;
    }

    TMakro& PlaceMacro(int x, int y) {
        auto macro = NewObject<TMakro>();
        auto inner = std::make_unique<TPlatine>(&board_.Hooks());
        inner->ParentBoard = &board_;
        inner->OwnerMacro = macro.get();
        inner->RootBoard = board_.RootBoard;
        macro->SetInnerBoard(std::move(inner));
        macro->SetPinTotal(0);
        TMakro& m = *macro;
        m.X = 0;
        m.Y = 0;
        m.MoveBy(x, y);
        board_.AppendObject(std::move(macro));
        board_.AddPinStubs(m);
        board_.RenumberClass(m.ClassType());
        board_.SetBoardName(board_.BoardName);
        return m;
    }

    // A wire from the first pin's stub end to the second's, in horizontal and vertical legs; with
    // `below`, or when it runs back to the left, it runs that far below both pins.
    void Wire(const TBauteilPin& from, const TBauteilPin& to, int below = 0) {
        const QPoint a(from.StubX, from.StubY);
        const QPoint b(to.StubX, to.StubY);
        if (below == 0 && a.y() == b.y()) {
            Leg(a, b);
        } else if (below == 0 && b.x() > a.x() + 40) {
            const int mx = (a.x() + b.x()) / 2 / 20 * 20;
            Leg(a, {mx, a.y()});
            Leg({mx, a.y()}, {mx, b.y()});
            Leg({mx, b.y()}, b);
        } else {
            const int low = (std::max(a.y(), b.y()) + (below != 0 ? below : 160)) / 20 * 20;
            const QPoint p1(a.x() + 40, a.y()), p2(a.x() + 40, low), p3(b.x() - 40, low), p4(b.x() - 40, b.y());
            Leg(a, p1);
            Leg(p1, p2);
            Leg(p2, p3);
            Leg(p3, p4);
            Leg(p4, b);
        }
    }

    void Text(int x, int y, const std::string& text) {
        auto label = NewObject<TText>();
        label->X = x;
        label->Y = y;
        label->LabelText = text;
        board_.AppendObject(std::move(label));
    }

    void Finish() {
        board_.CleanUpAll();
        board_.SelectAll(false);
    }

private:
    void Leg(QPoint p, QPoint q) {
        if (p != q) board_.CreateSegment(p, q);
    }
    TPlatine& board_;
};

const TBauteilPin& In(TIOBauteil& c, int i) { return *c.Inputs.at(static_cast<std::size_t>(i)); }
const TBauteilPin& Out(TIOBauteil& c, int i) { return *c.Outputs.at(static_cast<std::size_t>(i)); }

// An inverter whose output drives its own input: its level changes in every step.
TIOBauteil& Oscillator(TExampleBoard& b, int x, int y) {
    auto& inverter = b.Place<TBTInverter>(x, y);
    b.Wire(Out(inverter, 0), In(inverter, 0), 120);
    return inverter;
}

void Gates(TExampleBoard& b) {
    b.Text(200, 100, "Gatter: F9 startet, H/L zeigt die Pegel");
    TIOBauteil& clock = Oscillator(b, 400, 400);
    auto& inverter = b.Place<TBTInverter>(1000, 800);
    auto& gateAnd = b.Place<TBTAnd>(1600, 400);
    auto& gateOr = b.Place<TBTOr>(1600, 1000);
    b.Wire(Out(clock, 0), In(inverter, 0));
    b.Wire(Out(clock, 0), In(gateAnd, 0));
    b.Wire(Out(inverter, 0), In(gateAnd, 1));
    b.Wire(Out(inverter, 0), In(gateOr, 0));
    b.Wire(Out(gateAnd, 0), In(gateOr, 1), 300);
}

void PiLoop(TExampleBoard& b) {
    b.Text(200, 100, "PI-Regler an einer Strecke aus Rechenbausteinen");
    // The set point: an inverter with an open input gives the high level.
    auto& setPoint = b.Place<TBTInverter>(400, 400);
    auto& error = b.Place<TBTSub>(1000, 400);
    auto& controller = b.Place<TBT_PI_Regler>(1600, 400);
    // The plant: the controller's output less a disturbance that changes every step.
    TIOBauteil& disturbance = Oscillator(b, 1600, 1100);
    auto& plant = b.Place<TBTSub>(2400, 400);
    b.Wire(Out(setPoint, 0), In(error, 0));
    b.Wire(Out(controller, 0), In(plant, 0));
    b.Wire(Out(disturbance, 0), In(plant, 1));
    b.Wire(Out(plant, 0), In(error, 1), 900);
    b.Wire(Out(error, 0), In(controller, 0));
}

void Macro(TExampleBoard& b) {
    b.Text(200, 100, "Makro: Doppelklick zeigt sein Inneres");
    TIOBauteil& clock = Oscillator(b, 400, 400);
    TMakro& macro = b.PlaceMacro(1000, 400);
    TPlatine& innerBoard = *macro.InnerBoard();
    TExampleBoard inner(innerBoard);
    auto& pinIn = inner.Place<TBTPin>(400, 400);
    macro.SetPinTotal(innerBoard.CountMacroPins());
    auto& pinOut = inner.Place<TBTPin>(1400, 400);
    macro.SetPinTotal(innerBoard.CountMacroPins());
    auto& inverter = inner.Place<TBTInverter>(900, 400);
    inner.Wire(In(pinIn, 0), In(inverter, 0));
    inner.Wire(Out(inverter, 0), In(pinOut, 0));
    inner.Finish();
    auto& gate = b.Place<TBTAnd>(1700, 400);
    b.Wire(Out(clock, 0), In(macro, 0));
    b.Wire(Out(macro, 0), In(gate, 0));
    b.Wire(Out(clock, 0), In(gate, 1), 300);
}

struct TExample {
    const char* fileName;
    void (*build)(TExampleBoard&);
};

const TExample kExamples[] = {
    {"Gatter.prj", Gates},
    {"PI-Regelkreis.prj", PiLoop},
    {"Makro.prj", Macro},
};

}  // namespace

std::vector<std::string> ExampleProjectNames() {
    std::vector<std::string> names;
    for (const TExample& e : kExamples) names.emplace_back(e.fileName);
    return names;
}

bool WriteExampleProjects(const std::string& folder, std::string* errorText) {
    if (!QDir().mkpath(FromCp1252(folder))) {
        if (errorText != nullptr) *errorText = folder + ": cannot be made";
        return false;
    }
    for (const TExample& e : kExamples) {
        TProjectFiles files;
        TExampleBoard board(files.MainBoard());
        e.build(board);
        board.Finish();
        const TFileResult result = files.SaveProject(folder + "/" + e.fileName);
        if (!result.Ok) {
            if (errorText != nullptr) *errorText = result.Error;
            return false;
        }
    }
    return true;
}

}  // namespace nemrix
