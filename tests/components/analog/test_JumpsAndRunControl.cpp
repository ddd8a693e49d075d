// Named jumps and targets on harness boards, the simulation stop's close request, the test point's
// live display and the range check.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/analog/BT_Jump.h"
#include "components/analog/BT_Jump_Target.h"
#include "components/analog/BT_RangeCheck.h"
#include "components/analog/BT_SimStop.h"
#include "components/analog/BT_TestPunkt.h"
#include "core/board/BoardHooks.h"
#include "core/model/Props.h"
#include "platform/Locale.h"
#include "components/LogicLevels.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;


// Notes the calls in order so that tests can count them. The objects are kept as plain pointers
// for comparison, and the hooks must outlive the harness they are handed to.
class RecordingHooks : public TBoardHooks {
public:
    void CloseRequest(TPlatine&, TCloseTarget target) override { Closes.push_back(target); }
    void RepaintObject(TPlatine&, TBauteil& object) override { Repaints.push_back(&object); }
    std::vector<TCloseTarget> Closes;
    std::vector<TBauteil*> Repaints;
};

// Links are made at the start of a run by exact name within one board. With two jumps called "A"
// the later one wins, "a" finds nothing, and the jump "M" inside the macro stays out of reach of
// the target "M" outside.
TEST(Jumps, TargetsFollowTheLastJumpOfTheirNameOnTheirBoard) {
    test::ScopedLanguage language(1);
    platform::ScopedLocale locale(platform::LocaleSettings::EnglishUS());
    CircuitHarness h;
    // Components are worked through in list order. This target comes before the jump and reads
    // what the jump held after the previous step, so it lags one step behind the target placed
    // after it.
    auto& early = h.Add<TBTJumpTarget>();  // before its jump in the list
    auto& source = h.Add<TTestSource>(3);
    auto& first = h.Add<TBTJump>();
    auto& second = h.Add<TBTJump>();
    auto& target = h.Add<TBTJumpTarget>();
    auto& lower = h.Add<TBTJumpTarget>();
    auto& unnamed = h.Add<TBTJumpTarget>();
    auto& other = h.Add<TBTJump>();
    auto& otherTarget = h.Add<TBTJumpTarget>();
    TMakro& macro = h.AddMacro();
    auto& inner = h.AddOn<TBTJump>(*macro.InnerBoard());
    auto& innerSource = h.AddOn<TTestSource>(*macro.InnerBoard());
    // The macro's inner board has wiring of its own, so source and jump are joined there. The
    // target outside stays empty although the inner jump does receive a value.
    h.Wire(innerSource, *innerSource.Outputs[0], *inner.Inputs[0]);
    auto& outside = h.Add<TBTJumpTarget>();
    h.Connect(source, 0, first, 0);
    h.Connect(source, 1, second, 0);
    h.Connect(source, 2, other, 0);
    first.SetCaption("A");
    second.SetCaption("A");
    early.SetCaption("A");
    target.SetCaption("A");
    lower.SetCaption("a");
    other.SetCaption("N");
    otherTarget.SetCaption("N");
    inner.SetCaption("M");
    outside.SetCaption("M");
    EXPECT_EQ(unnamed.GetCaption(), "?");
    innerSource.Set(0, 1);
    source.Set(0, 1);
    // More digits than the jump passes on: the text arrives rounded to eight significant digits,
    // 3.1415927.
    source.Set(1, 3.14159265358979L);
    // Text travels along with the pin value. "true" arrives unchanged as text and reads as 5 when
    // taken as a number.
    source.SetText(2, "true");
    h.Start();
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(target, 0), "3.1415927");
    EXPECT_EQ(CircuitHarness::OutText(early, 0), "");  // the previous step's text
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(early, 0), "3.1415927");
    EXPECT_EQ(target.LinkedJump, &second);
    EXPECT_EQ(lower.LinkedJump, nullptr);
    EXPECT_EQ(unnamed.LinkedJump, nullptr);
    EXPECT_EQ(outside.LinkedJump, nullptr);
    EXPECT_EQ(CircuitHarness::OutText(outside, 0), "");
    EXPECT_EQ(otherTarget.Outputs[0]->NetValue(), 5.0L);  // "true" as a pin value
    EXPECT_EQ(CircuitHarness::OutText(otherTarget, 0), "true");

    // A digital high arrives as "5" with value 5.
    source.Set(1, H);
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(target, 0), "5");
    EXPECT_EQ(target.Outputs[0]->NetValue(), 5.0L);

    // Renaming during the run changes nothing until the next run.
    second.SetCaption("B");
    source.Set(1, 2.0L);
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(target, 0), "2");
    h.Stop();
    h.Start();
    EXPECT_EQ(target.LinkedJump, &first);
}

// The jump's dialog edits a name, while the target's dialog offers the names of the jumps on the
// board. The callback is replaced between the calls, so each dialog gets its own script.
TEST(Jumps, DialogsNameRowsAndOuterRectangle) {
    test::ScopedLanguage language(1);
    test::TScriptedPresenter presenter;
    CircuitHarness h;
    auto& jump = h.Add<TBTJump>();
    auto& another = h.Add<TBTJump>();
    auto& target = h.Add<TBTJumpTarget>();
    jump.SetCaption("Pump");
    another.SetCaption("Valve");

    int maxLength = 0;
    presenter.Edit = [&](TPropDialog& dialog) {
        auto* row = test::TScriptedPresenter::Row<TEditProp>(dialog, "Name");
        ASSERT_NE(row, nullptr);
        maxLength = row->EditEditor().MaxLength();
        EXPECT_EQ(row->EditEditor().EditWidth(), 80);
        // One character over the limit of six, so "Heater1" must be stored as "Heater".
        row->EditEditor().SetText(QStringLiteral("Heater1"));
    };
    EXPECT_EQ(jump.EditProperties(), 1);
    EXPECT_EQ(maxLength, 6);
    EXPECT_EQ(jump.GetCaption(), "Heater");
    EXPECT_EQ(presenter.Caption, QString("Jump"));
    EXPECT_EQ(presenter.HelpContext, 18532);

    std::vector<std::string> items;
    int preset = 0;
    presenter.Edit = [&](TPropDialog& dialog) {
        auto* row = test::TScriptedPresenter::Row<TComboProp>(dialog, "Jump");
        ASSERT_NE(row, nullptr);
        items = row->ComboEditor().Items();
        preset = row->ComboEditor().ItemIndex();
        row->ComboEditor().UserSelect(1);
    };
    EXPECT_EQ(target.EditProperties(), 1);
    EXPECT_EQ(items, (std::vector<std::string>{"Heater", "Valve"}));
    // The target has no name yet, so nothing in the list matches and no entry is preselected.
    // After "Valve" is chosen, the next opening must preselect index 1.
    EXPECT_EQ(preset, -1);
    EXPECT_EQ(target.GetCaption(), "Valve");
    presenter.Edit = [&](TPropDialog& dialog) {
        auto* row = test::TScriptedPresenter::Row<TComboProp>(dialog, "Jump");
        preset = row->ComboEditor().ItemIndex();
        // Clearing the selection takes the name away again, and the target falls back to "?".
        row->ComboEditor().SetItemIndex(-1);
    };
    target.EditProperties();
    EXPECT_EQ(preset, 1);
    EXPECT_EQ(target.GetCaption(), "?");

    EXPECT_EQ(target.Outputs[0]->PinLabel, "$");
    EXPECT_TRUE(target.Outputs[0]->IsTextPin());
    for (TIOBauteil* c : std::initializer_list<TIOBauteil*>{&jump, &target}) {
        TRect plain;
        // The qualified call bypasses the override and gives the base rectangle to compare with.
        // The component's own is 20 lower at the top and 20 higher at the bottom, with the left
        // edge unchanged.
        c->TIOBauteil::GetOuterRect(plain);
        TRect outer;
        c->GetOuterRect(outer);
        EXPECT_EQ(outer.Top, plain.Top + 20);
        EXPECT_EQ(outer.Bottom, plain.Bottom - 20);
        EXPECT_EQ(outer.Left, plain.Left);
    }
}

// A request needs a high followed by a low. Staying low sends nothing, neither from the start nor
// after the edge, and each further high and low sends one more. Runtime mode decides whether the
// main window or the panel window is addressed.
TEST(SimulationStop, OneCloseRequestPerFallingEdgeToTheRightWindow) {
    struct Row {
        const char* what;
        bool connected;
        std::vector<long double> levels;
        bool runtime;
        std::vector<TCloseTarget> closes;
    };
    const Row rows[] = {
        {"editor: high then low", true, {H, L, L}, false, {TCloseTarget::PanelWindow}},
        {"runtime: high then low", true, {H, L}, true, {TCloseTarget::MainWindow}},
        {"low from the start", true, {L, L, L}, false, {}},
        {"unconnected", false, {L, L}, false, {}},
        {"two falling edges", true, {H, L, H, L}, false, {TCloseTarget::PanelWindow, TCloseTarget::PanelWindow}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RecordingHooks hooks;
        // This setting is shared by the whole program, so it is cleared after each row; otherwise
        // later tests would run with the mode of the last one. The row's flag is copied into the
        // function.
        PropServices().RuntimeMode = [runtime = row.runtime] { return runtime; };
        {
            // The harness lives in an inner block and is gone before the requests are compared, so
            // a request sent while it shuts down would be counted too. The hooks stand outside
            // because they have to last longer.
            CircuitHarness h(&hooks);
            auto& source = h.Add<TTestSource>();
            auto& stop = h.Add<TBTStop>();
            if (row.connected) h.Connect(source, 0, stop, 0);
            h.Start();
            for (long double level : row.levels) {
                source.Set(0, level);
                h.Step();
            }
            EXPECT_EQ(stop.Inputs[0]->PinLabel, "|Stp");
        }
        PropServices().RuntimeMode = nullptr;
        EXPECT_EQ(hooks.Closes, row.closes);
    }
}

// A live draw asks for a repaint when the value differs from the one last shown, and only with the
// state display on. The test counts these requests while switching the display, repeating a draw
// and changing the value.
TEST(TestPoint, LiveValueRedrawsOnlyOnChangesWhileTheStateDisplayIsOn) {
    platform::ScopedLocale locale(platform::LocaleSettings::EnglishUS());
    RecordingHooks hooks;
    CircuitHarness h(&hooks);
    auto& source = h.Add<TTestSource>();
    auto& point = h.Add<TBTTestpunkt>();
    h.Connect(source, 0, point, 0);
    QImage image(400, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    auto live = [&] { point.DrawLiveState(&painter); };
    // Counts the requests for the test point alone, as the board may ask for other objects as
    // well.
    auto repaints = [&] { return std::count(hooks.Repaints.begin(), hooks.Repaints.end(), &point); };

    // Display off: "TEST" in grey, no repaints.
    h.Start();
    hooks.Repaints.clear();  // the board's own repaints of placing and starting
    // The running flag is shared too. It is set by hand here and cleared near the end, where the
    // text must return to "TEST" even though the state display is still on.
    SetRunningFlag(true);
    source.Set(0, 3.14159L);
    h.Step();
    live();
    EXPECT_EQ(point.BodyText(), "TEST");
    EXPECT_EQ(point.BodyTextColor(), 0x808080u);
    EXPECT_EQ(repaints(), 0);

    point.ShowStates = true;
    live();
    EXPECT_EQ(point.BodyText(), "3.14");
    EXPECT_EQ(point.BodyTextColor(), 0x0000FFu);
    EXPECT_EQ(repaints(), 1);
    // A second draw with no step between must not ask again, or each repaint would cause the next.
    live();
    EXPECT_EQ(repaints(), 1);
    // The comparison uses the value and not the text: 3.14159 and 3.14162 both read "3.14", yet
    // the count goes up to 2.
    source.Set(0, 3.14162L);  // the same three digits, yet a change
    h.Step();
    live();
    EXPECT_EQ(point.BodyText(), "3.14");
    EXPECT_EQ(repaints(), 2);
    source.Set(0, 123456.0L);
    h.Step();
    // The text is taken from the pin when asked for, so it is current without a live draw. Three
    // significant digits turn 123456 into 1.23E+5.
    EXPECT_EQ(point.BodyText(), "1.23E+5");
    SetRunningFlag(false);
    EXPECT_EQ(point.BodyText(), "TEST");
    painter.end();

    TRect plain;
    point.TIOBauteil::GetOuterRect(plain);
    TRect outer;
    point.GetOuterRect(outer);
    EXPECT_EQ(outer.Top, plain.Top + 20);
    EXPECT_EQ(outer.Bottom, plain.Bottom - 20);
}

// OH is high for X >= XH, OL for X < XL, and OK when neither holds. With the limits swapped, XL =
// 5 and XH = 0, a value of 2 meets both outer conditions, so OH and OL are high together and OK
// stays low.
TEST(RangeCheck, BandClosedBelowAndOpenAbove) {
    struct Row {
        long double xl, xh, x;
        bool oh, ok, ol;
    };
    const Row rows[] = {
        {0, 5, 0, false, true, false},      {0, 5, 5, true, false, false},
        {0, 5, -0.001L, false, false, true}, {0, 5, 4.999L, false, true, false},
        {5, 0, 2, true, false, true},       {5, 0, 7, true, false, false},
    };
    CircuitHarness h;
    auto& source = h.Add<TTestSource>(3);
    auto& check = h.Add<TBTRangeCheck>();
    for (int i = 0; i < 3; ++i) h.Connect(source, i, check, i);
    h.Start();
    EXPECT_EQ(check.Inputs[0]->PinLabel, "XH");
    EXPECT_EQ(check.Inputs[2]->PinLabel, "XL");
    EXPECT_EQ(check.Outputs[TBTRangeCheck::kOH]->PinLabel, "OH");
    EXPECT_EQ(check.Outputs[TBTRangeCheck::kOL]->PinLabel, "OL");
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<double>(row.x));
        // The inputs are ordered XH, X, XL, unlike the fields of a row, so each value is set by
        // name.
        source.Set(0, row.xh);
        source.Set(1, row.x);
        source.Set(2, row.xl);
        h.Step();
        EXPECT_EQ(CircuitHarness::Out(check, TBTRangeCheck::kOH) >= 2.5L, row.oh);
        EXPECT_EQ(CircuitHarness::Out(check, TBTRangeCheck::kOK) >= 2.5L, row.ok);
        EXPECT_EQ(CircuitHarness::Out(check, TBTRangeCheck::kOL) >= 2.5L, row.ol);
    }
}

// The labels read from the top as the symbol has it (upper limit and high output on top), and the
// top output is the one that goes high above the band.
TEST(RangeCheck, LabelsReadFromTheTop) {
    CircuitHarness h;
    auto& source = h.Add<TTestSource>(3);
    auto& check = h.Add<TBTRangeCheck>();
    for (int i = 0; i < 3; ++i) h.Connect(source, i, check, i);
    // Sorts the pins by their height on the body, so the labels are checked as a user sees them,
    // whatever their index.
    const auto fromTop = [](const TIOBauteil::TPinList& pins) {
        std::vector<const TBauteilPin*> order;
        for (const auto& pin : pins) order.push_back(pin.get());
        std::sort(order.begin(), order.end(), [](const TBauteilPin* a, const TBauteilPin* b) { return a->StubY < b->StubY; });
        std::vector<std::string> labels;
        for (const TBauteilPin* pin : order) labels.push_back(pin->PinLabel);
        return labels;
    };
    EXPECT_EQ(fromTop(check.Inputs), (std::vector<std::string>{"XH", "X", "XL"}));
    EXPECT_EQ(fromTop(check.Outputs), (std::vector<std::string>{"OH", "OK", "OL"}));
    // X above the band: the top output is high, the others low.
    h.Start();
    // XH = 5, X = 7 and XL = 0 put the value above the band.
    source.Set(0, 5);
    source.Set(1, 7);
    source.Set(2, 0);
    h.Step();
    // Looks for the top output by position, so the check does not lean on the output indices or on
    // the label it is about to verify.
    const TBauteilPin* top = check.Outputs[0].get();
    for (const auto& pin : check.Outputs) {
        if (pin->StubY < top->StubY) top = pin.get();
    }
    EXPECT_EQ(top->PinLabel, "OH");
    EXPECT_GE(top->Value, 2.5L);
    for (const auto& pin : check.Outputs) {
        if (pin.get() != top) {
            EXPECT_LT(pin->Value, 2.5L) << pin->PinLabel;
        }
    }
}

// Pins down the identity of the components: type tag, help topic and the name in each of the three
// languages. Jump and target share one help topic but need different tags.
TEST(RunControlComponents, TagsNamesAndHelp) {
    struct Row {
        std::unique_ptr<TIOBauteil> component;
        const char* tag;
        const char* names[3];
        int help;
    };
    // The components are created right in the table, as a unique_ptr can be moved but not copied.
    Row rows[] = {
        {NewObject<TBTStop>(), "Stp", {"Simulation\rStop", "Simulation\rStop", "Simulation\rStop"}, 18570},
        {NewObject<TBTTestpunkt>(), "TP", {"Test", "Test", "Test"}, 18531},
        {NewObject<TBTRangeCheck>(), "RGC", {"Bereichspr\xFC" "fung", "Range check", "Testeur de limites"}, 18416},
        {NewObject<TBTJump>(), "JMP", {"Sprung", "Jump", "Report"}, 18532},
        {NewObject<TBTJumpTarget>(), "JMPT", {"Sprung (Ziel)", "Jump (Destination)", "Report (Destination)"}, 18532},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.tag);
        EXPECT_EQ(row.component->TypeTag, row.tag);
        EXPECT_EQ(row.component->HelpContext, row.help);
        for (int lang = 0; lang < 3; ++lang) {
            // The language is set around each query and put back at the end of the pass. One
            // object must answer in all three languages, so its name cannot be fixed when it is
            // created.
            test::ScopedLanguage in(lang);
            EXPECT_EQ(row.component->GetTypeName(), row.names[lang]);
        }
        EXPECT_EQ(test::RecordOf(*row.component), test::RecordOf(*row.component, true));
    }
}

}  // namespace
}  // namespace nemrix
