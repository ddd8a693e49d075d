#include "app/Examples.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

#include "components/analog/BT_Festwert.h"
#include "components/analog/BT_PID_Regler.h"
#include "components/analog/BT_PI_Regler.h"
#include "components/analog/BT_PT1_Glied.h"
#include "components/analog/BT_Subtraktion.h"
#include "components/analog/BT_VCC.h"
#include "components/digital/BT_Seg7Decoder.h"
#include "components/digital/BT_Zaehler_4Bit.h"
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
#include "core/board/BoardHooks.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/BT_7Segment.h"
#include "frontpanel/elements/BT_LED.h"
#include "frontpanel/elements/BT_Poti_analog.h"
#include "frontpanel/elements/BT_Schalter.h"
#include "frontpanel/elements/BT_Zeigerinstrument.h"
#include "frontpanel/elements/Bt_slide.h"
#include "frontpanel/elements/ui/FP_Label.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "frontpanel/elements/ui/FP_Schalter.h"
#include "frontpanel/elements/ui/FP_Slider.h"
#include "frontpanel/elements/ui/FP_Zeigerinstrument.h"
#include "frontpanel/instruments/Bt_graf.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"
#include "platform/FileName.h"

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

    // A component as the palette brings it: read onto the board, where the front-panel coupling
    // gives it its element on the board's page; the element then goes to (ex, ey) of that page.
    template <class T>
    T& PlaceWithElement(int x, int y, int ex, int ey) {
        TPlatine source;
        auto component = NewObject<T>();
        component->MoveBy(x - component->X, y - component->Y);
        source.AppendObject(std::move(component));
        ReadBlock(source);
        T* placed = nullptr;
        for (const auto& o : board_.Objects) {
            if (auto* t = dynamic_cast<T*>(o.get())) placed = t;
        }
        if (placed == nullptr) throw std::runtime_error("example: a component was not placed");
        if (placed->FrontElement != nullptr) placed->FrontElement->move(ex, ey);
        return *placed;
    }

    // A macro with a front-panel page of its own (read as the palette would bring it), named.
    TMakro& PlaceMacroWithPage(int x, int y, const std::string& name) {
        TPlatine source;
        TExampleBoard scratch(source);
        TMakro& built = scratch.PlaceMacro(x, y);
        built.MacroName = name;
        ReadBlock(source);
        TMakro* placed = nullptr;
        for (const auto& o : board_.Objects) {
            if (auto* m = dynamic_cast<TMakro*>(o.get())) placed = m;
        }
        if (placed == nullptr || placed->InnerBoard() == nullptr) throw std::runtime_error("example: no macro");
        return *placed;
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

    // A wire whose vertical leg runs in its own lane left of the target pin: lane k lies
    // 60 + 20 k units left of it, so wires into one column of components never share a leg.
    void Lane(const TBauteilPin& from, const TBauteilPin& to, int lane) {
        const QPoint a(from.StubX, from.StubY);
        const QPoint b(to.StubX, to.StubY);
        const int mx = (b.x() - 60 - 20 * lane) / 20 * 20;
        Leg(a, {mx, a.y()});
        Leg({mx, a.y()}, {mx, b.y()});
        Leg({mx, b.y()}, b);
    }

    void Text(int x, int y, const std::string& text) {
        auto label = NewObject<TText>();
        label->X = x;
        label->Y = y;
        label->LabelText = text;
        board_.AppendObject(std::move(label));
    }

    TPlatine& Board() { return board_; }

    void Finish() {
        board_.CleanUpAll();
        board_.SelectAll(false);
    }

private:
    void ReadBlock(TPlatine& source) {
        QByteArray bytes;
        {
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            TWriter writer(&out);
            source.WriteObjects(&out, writer, false);
            writer.FlushBuffer();
        }
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        TReader reader(&in);
        board_.ReadObjects(&in, reader, TPlatine::kCurrentVersion);
    }
    void Leg(QPoint p, QPoint q) {
        if (p != q) board_.CreateSegment(p, q);
    }
    TPlatine& board_;
};

const TBauteilPin& In(TIOBauteil& c, int i) { return *c.Inputs.at(static_cast<std::size_t>(i)); }
const TBauteilPin& Out(TIOBauteil& c, int i) { return *c.Outputs.at(static_cast<std::size_t>(i)); }

// A pin by its label.
const TBauteilPin& Pin(const TIOBauteil::TPinList& pins, const std::string& label) {
    for (const auto& p : pins) {
        if (p->PinLabel == label) return *p;
    }
    throw std::runtime_error("example: no pin " + label);
}
const TBauteilPin& In(TIOBauteil& c, const std::string& label) { return Pin(c.Inputs, label); }
const TBauteilPin& Out(TIOBauteil& c, const std::string& label) { return Pin(c.Outputs, label); }

// A text on the front panel.
void PanelText(TPlatine& board, int x, int y, const std::string& text) {
    auto* page = dynamic_cast<TDesign*>(board.Page);
    if (page == nullptr) return;
    auto label = NewObject<TBeschriftung>();
    TBeschriftung* l = label.get();
    page->AddElement(std::move(label));
    l->SetText(text);
    l->setGeometry(x, y, QFontMetrics(l->font()).horizontalAdvance(FromCp1252(text)) + 12, 20);
}

// A Y(t) recorder set up for the curve an example draws: the time base shows a rise of a few
// seconds across the chart, the y range holds every value of the curve.
void ScaleRecorder(TBTGraf& recorder, int timebaseIndex, long double low, long double high, const std::string& unit) {
    auto* chart = dynamic_cast<TFPGraf*>(recorder.FrontElement);
    if (chart == nullptr) throw std::runtime_error("example: the recorder has no element");
    chart->TimebaseIndex = static_cast<int16_t>(timebaseIndex);
    chart->SetTimebaseIndex();
    chart->YRangeLow = ThroughReal48(low);
    chart->YRangeHigh = ThroughReal48(high);
    chart->YUnit = unit;
}

// "20 ms" a sample: about six seconds across the chart.
constexpr int kExampleTimebase = 4;

// A fixed value on the board.
TBTFest& Fixed(TExampleBoard& b, int x, int y, long double value) {
    auto& fixed = b.Place<TBTFest>(x, y);
    fixed.Value = value;
    return fixed;
}

// An inverter whose output drives its own input: its level changes in every step.
TIOBauteil& Oscillator(TExampleBoard& b, int x, int y) {
    auto& inverter = b.Place<TBTInverter>(x, y);
    b.Wire(Out(inverter, 0), In(inverter, 0), 120);
    return inverter;
}

void Gates(TExampleBoard& b) {
    b.Text(200, 100, "Gatter: F9 startet, H/L zeigt die Pegel");
    // The gates in a band across the top: the front-panel window opens below them.
    TIOBauteil& clock = Oscillator(b, 400, 400);
    auto& inverter = b.Place<TBTInverter>(1000, 700);
    auto& gateAnd = b.Place<TBTAnd>(1600, 400);
    auto& gateOr = b.Place<TBTOr>(2200, 400);
    b.Wire(Out(clock, 0), In(inverter, 0));
    b.Lane(Out(clock, 0), In(gateAnd, 0), 2);
    b.Lane(Out(inverter, 0), In(gateAnd, 1), 1);
    // The inverter's wire into the lower input, outside the gate's: the two do not cross.
    b.Lane(Out(gateAnd, 0), In(gateOr, 0), 2);
    b.Lane(Out(inverter, 0), In(gateOr, 1), 1);
}

// A PI controller holds a PT1 plant at the set point 5: the pointer instrument on the front panel
// shows the actual value running up to it and settling.
void PiLoop(TExampleBoard& b) {
    b.Text(200, 100, "PI-Regelkreis: der Istwert (Zeiger) l\xE4uft auf den");
    b.Text(200, 160, "Sollwert 5 und bleibt dort");
    TIOBauteil& setPoint = Fixed(b, 400, 400, 5.0L);
    auto& controller = b.Place<TBT_PI_Regler>(1200, 400);
    auto& plant = b.Place<TBTPT1>(2000, 400);
    TIOBauteil& kp = Fixed(b, 400, 900, 1.0L);
    TIOBauteil& ki = Fixed(b, 400, 1200, 4.0L);
    TIOBauteil& high = b.Place<TBTVcc>(400, 1500);
    TIOBauteil& one = Fixed(b, 1200, 1000, 1.0L);
    TIOBauteil& rate = Fixed(b, 1200, 1300, 2.0L);
    TIOBauteil& plantHigh = b.Place<TBTVcc>(1200, 1600);
    auto& meter = b.PlaceWithElement<TBTZeiger>(2800, 400, 20, 40);
    if (auto* pointer = dynamic_cast<TMeter*>(meter.FrontElement)) {
        pointer->SetMLinks(0);
        pointer->SetMRechts(10);
        pointer->SetMEinheit("V");
    }
    b.Lane(Out(setPoint, 0), In(controller, "X+"), 1);
    b.Lane(Out(kp, 0), In(controller, "KP"), 2);
    b.Lane(Out(ki, 0), In(controller, "KI"), 3);
    b.Lane(Out(high, 0), In(controller, "/RST"), 4);
    b.Wire(Out(plant, 0), In(controller, "X-"), 1500);
    b.Lane(Out(controller, 0), In(plant, "X"), 1);
    b.Lane(Out(one, 0), In(plant, "P"), 2);
    b.Lane(Out(rate, 0), In(plant, "1/T1"), 3);
    b.Lane(Out(plantHigh, 0), In(plant, "/RST"), 4);
    b.Lane(Out(plant, 0), In(meter, 0), 1);
    PanelText(b.Board(), 20, 16, "PI-Regler -> PT1 -> Zeiger (Sollwert 5)");
}

void Macro(TExampleBoard& b) {
    b.Text(200, 100, "Makro: Doppelklick \xF6" "ffnet seine Eigenschaften,");
    b.Text(200, 160, "\"Makro bearbeiten\" (Kontextmen\xFC) zeigt das Innere");
    TIOBauteil& clock = Oscillator(b, 400, 400);
    TMakro& macro = b.PlaceMacro(1000, 400);
    macro.MacroName = "INVERTER";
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

// Two switches on an AND gate light a LED; the first switch starts switched on.
void SwitchesAndLed(TExampleBoard& b) {
    b.Text(200, 100, "S1 ist ein: schalten Sie auf der Frontplatte");
    b.Text(200, 160, "auch S2 ein, dann leuchtet die LED");
    auto& s1 = b.PlaceWithElement<TBTSchalter>(400, 400, 40, 50);
    auto& s2 = b.PlaceWithElement<TBTSchalter>(400, 700, 110, 50);
    auto& gate = b.PlaceWithElement<TBTAnd>(1000, 400, 0, 0);
    auto& led = b.PlaceWithElement<TBTLed>(1600, 400, 200, 60);
    if (auto* first = dynamic_cast<TSchalter*>(s1.FrontElement)) first->DefaultState = true;
    b.Wire(Out(s1, 0), In(gate, 0));
    b.Wire(Out(s2, 0), In(gate, 1));
    b.Wire(Out(gate, 0), In(led, 0));
    PanelText(b.Board(), 40, 16, "S1 UND S2 schalten die LED");
}

// The high level for inputs that must not be open (resets that act on a low level).
TIOBauteil& High(TExampleBoard& b, int x, int y) { return b.Place<TBTVcc>(x, y); }

// A knob into a PT1 element: the pointer instrument and the Y(t) recorder show how its output
// follows the knob's value 5.
void KnobIntoPt1(TExampleBoard& b) {
    b.Text(200, 100, "PT1: der Zeiger folgt dem Drehknopf (5) verz\xF6gert;");
    b.Text(200, 160, "der Schreiber zeichnet den Ausgang des PT1");
    auto& knob = b.PlaceWithElement<TBTPoti>(400, 400, 20, 40);
    auto& pt1 = b.Place<TBTPT1>(1000, 400);
    TIOBauteil& gain = Fixed(b, 400, 800, 1.0L);
    TIOBauteil& rate = Fixed(b, 400, 1100, 2.0L);
    TIOBauteil& high = High(b, 400, 1400);
    auto& meter = b.PlaceWithElement<TBTZeiger>(1600, 400, 180, 40);
    // Right of the texts, as high as they are.
    auto& recorder = b.PlaceWithElement<TBTGraf>(2200, 150, 20, 150);
    TIOBauteil& clock = Oscillator(b, 400, 1700);
    ScaleRecorder(recorder, kExampleTimebase, 0, 10, "V");
    if (auto* pointer = dynamic_cast<TMeter*>(meter.FrontElement)) {
        pointer->SetMLinks(0);
        pointer->SetMRechts(10);
        pointer->SetMEinheit("V");
    }
    if (auto* poti = dynamic_cast<TPoti*>(knob.FrontElement)) {
        poti->SetMin(0);
        poti->SetMax(10);
        poti->DefaultValue = 5;
        poti->SetValue(5);
    }
    b.Lane(Out(knob, 0), In(pt1, "X"), 1);
    b.Lane(Out(gain, 0), In(pt1, "P"), 2);
    b.Lane(Out(rate, 0), In(pt1, "1/T1"), 3);
    b.Lane(Out(high, 0), In(pt1, "/RST"), 4);
    b.Lane(Out(pt1, 0), In(meter, 0), 1);
    // Below the pointer instrument.
    b.Wire(Out(pt1, 0), In(recorder, "E1"), 260);
    // The recorder starts at the first falling edge on REC.
    b.Lane(Out(clock, 0), In(recorder, "|REC"), 3);
    PanelText(b.Board(), 20, 16, "Drehknopf -> PT1 -> Zeiger und Schreiber");
}

// A counter on a seven-segment display: the digit counts 0 to 9 and on through the hexadecimal
// patterns the decoder knows.
void CounterOnSevenSegments(TExampleBoard& b) {
    b.Text(200, 100, "Z\xE4hler: die Siebensegmentanzeige z\xE4hlt");
    b.Text(200, 160, "bei jedem zweiten Schritt weiter");
    TIOBauteil& clock = Oscillator(b, 400, 400);
    TIOBauteil& high = High(b, 400, 900);
    auto& counter = b.Place<TBTCNT4>(1000, 400);
    auto& decoder = b.Place<TBTSeg7Decoder>(1700, 400);
    auto& display = b.PlaceWithElement<TBT7Segment>(2400, 400, 60, 50);
    b.Lane(Out(clock, 0), In(counter, "|CK"), 1);
    b.Lane(Out(high, 0), In(counter, "/RST"), 2);
    for (int bit = 0; bit < 4; ++bit) {
        b.Lane(Out(counter, "Q" + std::to_string(bit)), In(decoder, "S" + std::to_string(bit)), 1 + bit);
    }
    for (int segment = 0; segment < 7; ++segment) {
        const std::string name(1, static_cast<char>('a' + segment));
        b.Lane(Out(decoder, name), In(display, name), 1 + segment);
    }
    PanelText(b.Board(), 40, 16, "Z\xE4hler mit Siebensegmentanzeige");
}

// A PID loop: the slider sets the set point, the plant is a PT1 element, the recorder draws the
// actual value (E1) and the set point (E2); the actual value settles at the set point 50.
void PidLoop(TExampleBoard& b) {
    b.Text(200, 100, "PID-Regelkreis: der Istwert folgt dem Sollwert");
    b.Text(200, 160, "des Schiebers (50); der Schreiber zeigt beide");
    auto& slider = b.PlaceWithElement<TBTSlider>(400, 400, 20, 40);
    auto& controller = b.Place<TBT_PID_Regler>(1200, 400);
    auto& plant = b.Place<TBTPT1>(2000, 400);
    TIOBauteil& kp = Fixed(b, 400, 900, 2.0L);
    TIOBauteil& ki = Fixed(b, 400, 1200, 8.0L);
    TIOBauteil& high = High(b, 400, 1500);
    TIOBauteil& one = Fixed(b, 1200, 1000, 1.0L);
    TIOBauteil& rate = Fixed(b, 1200, 1300, 4.0L);
    TIOBauteil& plantHigh = High(b, 1200, 1600);
    auto& recorder = b.PlaceWithElement<TBTGraf>(2800, 400, 64, 40);
    TIOBauteil& clock = Oscillator(b, 2400, 1000);
    ScaleRecorder(recorder, kExampleTimebase, 0, 100, "%");
    if (auto* s = dynamic_cast<TSlider*>(slider.FrontElement)) {
        s->SetMinWert(0);
        s->SetMaxWert(100);
        s->DefaultValue = 50;
        s->SetWert(50);
    }
    b.Lane(Out(slider, 0), In(controller, "X+"), 1);
    b.Lane(Out(kp, 0), In(controller, "KP"), 2);
    b.Lane(Out(ki, 0), In(controller, "KI"), 3);
    b.Lane(Out(high, 0), In(controller, "/RST"), 4);
    b.Wire(Out(plant, 0), In(controller, "X-"), 1500);
    b.Lane(Out(controller, 0), In(plant, "X"), 1);
    b.Lane(Out(one, 0), In(plant, "P"), 2);
    b.Lane(Out(rate, 0), In(plant, "1/T1"), 3);
    b.Lane(Out(plantHigh, 0), In(plant, "/RST"), 4);
    b.Lane(Out(plant, 0), In(recorder, "E1"), 1);
    b.Lane(Out(clock, 0), In(recorder, "|REC"), 2);
    // Below every component, into the recorder's second channel.
    b.Wire(Out(slider, 0), In(recorder, "E2"), 1700);
    PanelText(b.Board(), 20, 16, "Sollwert (Schieber, blau) und Istwert (rot) im Schreiber");
}

// A macro with its own front panel: its switch and LED sit on the macro's page; the LED is lit
// while the switch is off.
void MacroWithPanel(TExampleBoard& b) {
    b.Text(200, 100, "Makro mit eigener Frontplatte: die LED im Makro");
    b.Text(200, 160, "leuchtet, solange sein Schalter aus ist.");
    b.Text(200, 220, "\"Makro bearbeiten\" (Kontextmen\xFC) zeigt das Innere,");
    b.Text(200, 280, "ein Doppelklick \xF6" "ffnet die Eigenschaften");
    // The macro beside its texts, at the top of the board.
    TMakro& macro = b.PlaceMacroWithPage(1100, 150, "PANEL");
    TPlatine& innerBoard = *macro.InnerBoard();
    TExampleBoard inner(innerBoard);
    auto& sw = inner.PlaceWithElement<TBTSchalter>(400, 400, 20, 30);
    auto& inverter = inner.Place<TBTInverter>(1000, 400);
    auto& led = inner.PlaceWithElement<TBTLed>(1600, 400, 120, 40);
    inner.Wire(Out(sw, 0), In(inverter, 0));
    inner.Wire(Out(inverter, 0), In(led, 0));
    inner.Text(200, 100, "Das Innere des Makros PANEL");
    inner.Finish();
    if (auto* page = dynamic_cast<TDesign*>(macro.MacroPage)) page->setGeometry(40, 60, 220, 120);
    PanelText(b.Board(), 40, 16, "Die Seite des Makros PANEL:");
}

struct TExample {
    const char* fileName;
    void (*build)(TExampleBoard&);
};

const TExample kExamples[] = {
    {"Gatter.prj", Gates},
    {"PI-Regelkreis.prj", PiLoop},
    {"Makro.prj", Macro},
    {"Schalter und LED.prj", SwitchesAndLed},
    {"Drehknopf PT1.prj", KnobIntoPt1},
    {"Zaehler Siebensegment.prj", CounterOnSevenSegments},
    {"PID-Regelkreis.prj", PidLoop},
    {"Makro mit Frontplatte.prj", MacroWithPanel},
};

// Projects whose main board couples its components to front-panel elements on a root page, as
// the program's own projects do.
class TExampleProjectHooks : public TProjectHooks {
public:
    std::unique_ptr<TProject> CreateProject() override {
        std::unique_ptr<TProject> project = TProjectHooks::CreateProject();
        if (std::unique_ptr<TDesignLink> page = CreateRootPage()) {
            project->RootPage = std::move(page);
            project->MainBoard->Page = project->RootPage.get();
        }
        project->MainBoard->SetHooks(&boardHooks_);
        return project;
    }

private:
    TPanelBoardHooks boardHooks_;
};

}  // namespace

std::vector<std::string> ExampleProjectNames() {
    std::vector<std::string> names;
    for (const TExample& e : kExamples) names.emplace_back(e.fileName);
    return names;
}

bool WriteExampleProjects(const std::string& folder, QString* errorText) {
    if (!QDir().mkpath(PathToQ(folder))) {
        if (errorText != nullptr) *errorText = PathToQ(folder) + QStringLiteral(": cannot be made");
        return false;
    }
    for (const TExample& e : kExamples) {
        TExampleProjectHooks hooks;
        TProjectFiles files(&hooks);
        // Every run starts from the elements' start values; the window is as wide as its editing
        // tools and no taller than its elements need, so that it leaves the board's components
        // in view on a small screen.
        files.Project().Window.AutoSave = false;
        files.Project().Window.Left = 250;
        files.Project().Window.Top = 100;
        files.Project().Window.Width = 520;
        files.Project().Window.Height = 200;
        TExampleBoard board(files.MainBoard());
        try {
            e.build(board);
        } catch (const std::exception& error) {
            if (errorText != nullptr) *errorText = PathToQ(e.fileName) + QStringLiteral(": ") + FromCp1252(error.what());
            return false;
        }
        board.Finish();
        // The window shows every element whole, with the tool bar above and the editing tools
        // below the page.
        if (auto* page = dynamic_cast<TDesign*>(files.Project().RootPage.get())) {
            constexpr int kMargin = 16, kToolBars = 25 + 24;
            const QRect used = page->GetElementsBounds();
            if (!used.isEmpty()) {
                TFrontplWindowBlock& window = files.Project().Window;
                window.Width = std::max(window.Width, used.right() + 1 + kMargin);
                window.Height = std::max(window.Height, used.bottom() + 1 + kMargin + kToolBars);
            }
        }
        const TFileResult result = files.SaveProject(folder + "/" + e.fileName);
        if (!result.Ok) {
            if (errorText != nullptr) *errorText = result.Message;
            return false;
        }
    }
    return true;
}

}  // namespace nemrix
