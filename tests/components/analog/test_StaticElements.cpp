/*
 * Checks analog board components against worked values: switching with hysteresis, play, dead
 * zone, converters, maths functions, polynomial, counting, delay and constants. A component is
 * typically made alone, Drive connects a source to its inputs, Calculate runs one step and Out
 * reads the result, while CircuitHarness covers the cases that need a board with start, step and
 * stop. Where a component derives values at the start of a run, SimStart has to come after the
 * settings and before Calculate. Saved data goes through RecordOf and ReadRecord or through an ini
 * file, and dialogs are answered by a TScriptedPresenter, whose Result is 1 for OK and 2 for
 * Cancel. The interface language and the running flag are shared state, so tests set them before
 * checking texts or dialog rows.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/analog/BT_2_Punkt_Regler.h"
#include "components/analog/BT_AD_Wandler.h"
#include "components/analog/BT_Analog_Delay.h"
#include "components/analog/BT_DA_Wandler.h"
#include "components/analog/BT_Festwert.h"
#include "components/analog/BT_Inkretment.h"
#include "components/analog/BT_Math.h"
#include "components/analog/BT_Polynom.h"
#include "components/analog/BT_Spiel.h"
#include "components/analog/BT_Totzone.h"
#include "components/analog/RegisterAnalog.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/text/PinValueText.h"
#include "core/model/Props.h"
#include "core/stream/RealCodecs.h"

using namespace nemrix;
using namespace nemrix::test;

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

// The logic outputs of an ADC as a code (the first output the most significant bit).
unsigned Code(const TIOBauteil& adc) {
    // Each pin doubles the code so far and adds its own bit, with 2.5 already counting as high.
    // Outputs at 5, 0, 5 give 1, then 2, then 5.
    unsigned code = 0;
    for (const auto& pin : adc.Outputs) code = code * 2 + (pin->Value >= 2.5L ? 1u : 0u);
    return code;
}

std::vector<std::string> Labels(const TIOBauteil::TPinList& pins) {
    // The labels keep the pin order, so comparing the lists also checks which index belongs to
    // which pin.
    std::vector<std::string> labels;
    for (const auto& pin : pins) labels.push_back(pin->PinLabel);
    return labels;
}

}  // namespace

TEST(StaticElements, Identity) {
    ScopedLanguage guard(1);
    // Registration comes first because the objects below are created from their class names.
    RegisterAnalogComponents();
    struct Info {
        const char* cls;
        const char* tag;
        const char* name;
        int help;
        bool dialog;
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;
    };
    // The two converters list their pins in opposite order: the ADC starts with D7 and the DAC
    // with D0. Index 0 is therefore the highest bit of an ADC output but the lowest bit of a DAC
    // input, which the converter tests rely on.
    const Info infos[] = {
        {"TBT_2_Punkt_Regler", "2HYS-", "Two-position\rcontroller", 18856, false, {"X+", "X-", "HYS"}, {"ON"}},
        {"TBT_Spiel", "HYS-", "Play", 18428, false, {"X", "HYS"}, {"Y"}},
        {"TBT_Totzone", "DZN-", "Dead zone", 18429, false, {"X", "XL", "XH"}, {"Y"}},
        {"TBTADC", "ADC", "ADC", 18395, true, {"E"}, {"D7", "D6", "D5", "D4", "D3", "D2", "D1", "D0"}},
        {"TBTDAC", "DAC", "DAC", 18400, true, {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"}, {"A"}},
        {"TBTMath", "MATH", "Math", 18495, true, {"x"}, {"y"}},
        {"TBTPolynom", "Poly", "Polynomial", 18496, true, {"X", "C0", "C1"}, {"Y"}},
        {"TBT_Inkretment", "INC", "Incrementation", 18426, false, {"INC", "U/D", "|CLK", "/RST", "RES"}, {"Z"}},
        {"TBT_AnalogDelay", "ADL", "Analogue delay", 18427, true, {"IN", "|CLK"}, {"OUT"}},
        {"TBTFest", "FV", "Fixed value", 18440, true, {}, {""}},
    };
    for (const Info& info : infos) {
        SCOPED_TRACE(info.cls);
        std::unique_ptr<TBauteil> object = CreateBoardObject(info.cls);
        auto* c = dynamic_cast<TGrundBT*>(object.get());
        // A fatal check, since the lines after it dereference the pointer.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->TypeTag, info.tag);
        EXPECT_EQ(c->GetTypeName(), info.name);
        EXPECT_EQ(c->HelpContext, info.help);
        EXPECT_EQ(c->HasDialog, info.dialog);
        EXPECT_EQ(Labels(c->Inputs), info.inputs);
        EXPECT_EQ(Labels(c->Outputs), info.outputs);
    }
    // The guards nest, so the latest one decides: 0 gives the German texts and 2 the French ones.
    // Names and tags are taken from objects created after the switch.
    ScopedLanguage german(0);
    EXPECT_EQ(NewObject<TBTADC>()->GetTypeName(), "A/D-Wandler");
    EXPECT_EQ(NewObject<TBTFest>()->TypeTag, "FW");
    ScopedLanguage french(2);
    EXPECT_EQ(NewObject<TBTDAC>()->GetTypeName(), "Convertisseur\rN/A");
    EXPECT_EQ(NewObject<TBTFest>()->TypeTag, "VF");
}

// The controller switches on below x+ - h/2 and off above x+ + h/2, and holds its state on the
// limits and between them. With x+ = 20 and h = 2 the limits are 19 and 21: 18.9 switches on, 21
// still holds, 21.01 switches off, 19 holds off and 18.99 switches on again. With h = 0 both
// limits meet at 20, where the state is kept.
TEST(StaticElements, TwoPointController) {
    struct Row {
        long double h;
        long double actual;
        bool on;
    };
    // x+ = 20, h = 2, from off.
    const Row sequence[] = {{2, 18.9L, true}, {2, 20, true},   {2, 21, true},    {2, 21.01L, false},
                            {2, 19, false},   {2, 18.99L, true}, {0, 19.99L, true}, {0, 20, true},
                            {0, 20.01L, false}, {0, 20, false}, {0, 19.99L, true}};
    auto c = NewObject<TBT_2_Punkt_Regler>();
    auto source = Drive(*c, {20, 0, 2});
    for (const Row& r : sequence) {
        source->Set(1, r.actual);
        source->Set(2, r.h);
        c->Calculate();
        EXPECT_EQ(c->On, r.on) << r.h << " " << r.actual;
        EXPECT_EQ(Out(*c), r.on ? 5.0L : 0.0L);
    }
    // h = -2: toggles in every step while x- lies between 19 and 21.
    source->Set(2, -2);
    // The negative width swaps the limits: on applies below 21 and off above 19. At 20 both
    // conditions hold, so whichever state is present meets the condition for leaving it.
    source->Set(1, 20);
    bool previous = c->On;
    for (int i = 0; i < 4; ++i) {
        c->Calculate();
        EXPECT_NE(c->On, previous);
        previous = c->On;
    }
    // Written only on changes: an output set apart stays while the state holds.
    source->Set(2, 2);
    source->Set(1, 18);
    c->Calculate();
    // The value 18 has already put the controller on, so the next step finds no change of state
    // and must leave this hand-set level alone.
    c->Outputs[0]->Value = 1.25L;
    c->Calculate();
    EXPECT_EQ(Out(*c), 1.25L);

    // The retained state is loaded and drives the output.
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("T_Default.set"));
    // The number is part of the section name, here prefix, tag and number as "MAIN.2HYS-1". Writer
    // and reader need the same number to meet in one section.
    c->SetNumber(1);
    c->SaveState(ini, "MAIN");
    EXPECT_EQ(ini.ReadString("MAIN.2HYS-1", "Status", ""), "1");
    auto d = NewObject<TBT_2_Punkt_Regler>();
    d->SetNumber(1);
    // No Calculate follows, so the 5 V checked below can come only from the load itself.
    d->LoadState(ini, "MAIN", false);
    EXPECT_TRUE(d->On);
    EXPECT_EQ(Out(*d), 5.0L);
}

// Play of width 2 lets the input move 1 either way before the output follows. From 0, x = 5 pulls
// the output to 5 - 1 = 4, x = 4 lies inside the window and changes nothing, and x = 2 pushes it
// to 2 + 1 = 3.
TEST(StaticElements, BacklashAndDeadZone) {
    auto b = NewObject<TBT_Spiel>();
    auto s = Drive(*b, {0, 2});
    for (const auto& [x, y] : std::vector<std::pair<long double, long double>>{{5, 4}, {4, 4}, {2, 3}}) {
        s->Set(0, x);
        b->Calculate();
        EXPECT_EQ(Out(*b), y) << x;
    }
    // The window is the output plus and minus half the width: 3 - 1 and 3 + 1.
    EXPECT_EQ(b->Lower, 2.0L);
    EXPECT_EQ(b->Upper, 4.0L);
    // Without play the window shrinks to a point and the output equals the input. That is why
    // output and both limits are all 7 when the state is saved further down.
    s->Set(1, 0);
    for (long double x : {1.5L, -3.0L, 7.0L}) {
        s->Set(0, x);
        b->Calculate();
        EXPECT_EQ(Out(*b), x);
    }
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("T_Default.set"));
    b->SetNumber(2);
    b->SaveState(ini, "MAIN");
    auto copy = NewObject<TBT_Spiel>();
    copy->SetNumber(2);
    copy->LoadState(ini, "MAIN", false);
    EXPECT_EQ(copy->Output, 7.0L);
    EXPECT_EQ(copy->Upper, 7.0L);
    EXPECT_EQ(copy->Lower, 7.0L);
    EXPECT_EQ(Out(*copy), 7.0L);

    struct Row {
        long double xl, xh, x, y;
    };
    // Below XL the result is x - XL, above XH it is x - XH, and between them 0: -3 - (-1) = -2 and
    // 3 - 1 = 2. The last three rows have XL = 2 above XH = 1, and there x - XL is expected
    // throughout: -5 - 2 = -7, 0 - 2 = -2 and 7 - 2 = 5.
    const Row rows[] = {{-1, 1, -3, -2}, {-1, 1, -1, 0}, {-1, 1, 0, 0}, {-1, 1, 0.99L, 0}, {-1, 1, 1, 0},
                        {-1, 1, 3, 2},   {2, 1, -5, -7}, {2, 1, 0, -2}, {2, 1, 7, 5}};
    auto z = NewObject<TBT_Totzone>();
    auto zs = Drive(*z, {0, 0, 0});
    for (const Row& r : rows) {
        zs->Set(0, r.x);
        zs->Set(1, r.xl);
        zs->Set(2, r.xh);
        z->Calculate();
        EXPECT_EQ(Out(*z), r.y) << r.xl << " " << r.xh << " " << r.x;
    }
}

TEST(StaticElements, AnalogToDigital) {
    struct Row {
        int bits;
        long double min, max, x;
        unsigned code;
    };
    // The code is (x - min) / step, rounded, with step = (max - min) / (2^bits - 1). Halves go to
    // the even code: 2.5 of 5 V gives 127.5 and thus 128, and with 2 bits and step 1 both 1.5 and
    // 2.5 give 2. Inputs beyond the range stop at 0 or full scale. A reversed range gives full
    // scale in both rows, and an empty range gives 0 instead of a division by zero.
    const Row rows[] = {
        {8, 0, 5, 2.5L, 128}, {8, 0, 5, 5, 255},   {8, 0, 5, 7, 255},   {8, 0, 5, -1, 0},
        {2, 0, 3, 0.4L, 0},   {2, 0, 3, 0.6L, 1},  {2, 0, 3, 1.5L, 2},  {2, 0, 3, 2.5L, 2},
        {8, 5, 0, 2, 255},    {8, 5, 0, -3, 255},  {8, 3, 3, 3, 0},     {8, 3, 3, 7, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.bits) + " bits, x " + std::to_string(static_cast<double>(r.x)));
        auto adc = NewObject<TBTADC>();
        adc->SetResolution(r.bits);
        adc->Minimum = r.min;
        adc->Maximum = r.max;
        auto s = Drive(*adc, {r.x});
        adc->SimStart();
        adc->Calculate();
        EXPECT_EQ(Code(*adc), r.code);
    }
    // A range changed during a run keeps the start's step until the next start.
    auto adc = NewObject<TBTADC>();
    auto s = Drive(*adc, {10});
    adc->SimStart();
    // The new upper limit applies at once, so 10 is no longer cut to 5, but the step is still
    // 5/255. That makes 10 / (5/255) = 510, one bit more than the eight outputs can show.
    adc->Maximum = 10;
    adc->Calculate();
    EXPECT_EQ(Code(*adc), 254u);  // code 510, its low 8 bits
    // This start derives the step 10/255 from the new range, so 10 is full scale again.
    adc->SimStart();
    adc->Calculate();
    EXPECT_EQ(Code(*adc), 255u);
}

TEST(StaticElements, DigitalToAnalog) {
    auto dac = NewObject<TBTDAC>();
    dac->SimStart();
    dac->Calculate();
    EXPECT_EQ(Out(*dac), 5.0L);  // all unconnected read high
    // D0 is the first input, so only the lowest bit is set and the output is a single step of
    // 5/255.
    auto s = Drive(*dac, {5, 0, 0, 0, 0, 0, 0, 0});
    dac->Calculate();
    EXPECT_EQ(Out(*dac), 5.0L / 255.0L);

    auto four = NewObject<TBTDAC>();
    // The resolution sets the number of input pins and so comes before Drive, which is given four
    // levels here. The range -8 to 7 over 15 steps makes a step of 1: code 0 gives -8 and code 15
    // gives -8 + 15 = 7.
    four->SetResolution(4);
    four->Minimum = -8;
    four->Maximum = 7;
    auto low = Drive(*four, {0, 0, 0, 0});
    four->SimStart();
    four->Calculate();
    EXPECT_EQ(Out(*four), -8.0L);
    for (int i = 0; i < 4; ++i) low->Set(i, 5);
    four->Calculate();
    EXPECT_EQ(Out(*four), 7.0L);

    // Hints and range texts.
    auto fresh = NewObject<TBTADC>();
    const std::string hint = fresh->GetHintText();
    // The hint ends with the range and then the code span as four hex digits, whose upper end is
    // 2^bits - 1: 00FFh for 8 bits and 0FFFh for 12.
    const std::string tail = "\r" + ValueToText(0) + " ... " + ValueToText(5) + "\r0000h ... 00FFh";
    ASSERT_GT(hint.size(), tail.size());
    EXPECT_EQ(hint.substr(hint.size() - tail.size()), tail);
    fresh->SetResolution(12);
    EXPECT_EQ(fresh->GetHintText().substr(fresh->GetHintText().size() - 16), "\r0000h ... 0FFFh");
}

TEST(StaticElements, ConverterRecordsAndDialog) {
    RegisterAnalogComponents();
    ScopedLanguage guard(0);
    SetRunningFlag(false);
    auto adc = NewObject<TBTADC>();
    adc->SetResolution(10);
    adc->Minimum = -1.5L;
    adc->Maximum = 0.1L;
    // With true the record stops before the component's own fields. Cutting that length off the
    // full record leaves just the range, minimum first, as two raw 10-byte values. The resolution
    // is not among them; it comes back through the stored pin count.
    const QByteArray base = RecordOf(*adc, true);
    const QByteArray record = RecordOf(*adc);
    QByteArray want;
    for (long double v : {-1.5L, 0.1L}) {
        const ExtendedBytes b = EncodeExtended(v);
        want.append(reinterpret_cast<const char*>(b.data()), 10);
    }
    EXPECT_EQ(record.mid(base.size()), want);
    auto copy = NewObject<TBTADC>();
    ReadRecord(*copy, record);
    EXPECT_EQ(copy->Resolution(), 10);
    EXPECT_EQ(copy->Minimum, -1.5L);
    EXPECT_EQ(copy->Maximum, 0.1L);
    // Ten bits run from D9 down to D0, so the labels were rebuilt for the loaded resolution as
    // well.
    EXPECT_EQ(Labels(copy->Outputs).front(), "D9");

    // A pin count outside 2..16 fails the load.
    auto wide = NewObject<TBTDAC>();
    wide->SetInputCount(17);
    auto victim = NewObject<TBTDAC>();
    EXPECT_THROW(ReadRecord(*victim, RecordOf(*wide)), EReadError);
    EXPECT_EQ(victim->Maximum, 5.0L);

    TScriptedPresenter presenter;
    presenter.Result = 2;
    // The range fields take texts as values: "abc" holds no number and reads as 0, while "True"
    // reads as the high level 5. The checks after OK expect exactly these limits.
    presenter.Edit = [](TPropDialog& d) {
        TScriptedPresenter::Row<TSpinProp>(d, "Aufl\xF6sung [bit]")->SpinEditor().SetValue(4);
        auto* range = TScriptedPresenter::Row<TRangeProp>(d, "Bereich [min/max]");
        range->RangeEditor().SetLow("abc");
        range->RangeEditor().SetHigh("True");
    };
    auto dac = NewObject<TBTDAC>();
    dac->Maximum = 1.234567891L;
    EXPECT_EQ(dac->EditProperties(), 2);  // Cancel: nothing changes, not even by re-reading the texts
    EXPECT_EQ(dac->Maximum, 1.234567891L);
    EXPECT_EQ(dac->Resolution(), 8);
    presenter.Result = 1;
    EXPECT_EQ(dac->EditProperties(), 1);
    EXPECT_EQ(dac->Minimum, 0.0L);
    EXPECT_EQ(dac->Maximum, 5.0L);
    EXPECT_EQ(dac->Resolution(), 4);
    // During a run: the range row only.
    SetRunningFlag(true);
    // The script above reaches for the resolution row, which is not offered during a run, so it is
    // removed first.
    presenter.Edit = nullptr;
    dac->EditProperties();
    EXPECT_EQ(presenter.RowCaptions, std::vector<std::string>{"Bereich [min/max]"});
    // The flag outlives the test, so it is put back for the tests that follow.
    SetRunningFlag(false);
}

TEST(StaticElements, MathTable) {
    struct Row {
        const char* name;
        long double x, y;
        long double out0, out1;
        double tolerance;
    };
    // Some rows fix a convention. "int" goes to the next lower integer while "frac" cuts towards
    // zero, so for -2.5 they give -3 and -0.5. "pol" returns the angle first, in the range from 0
    // up to 2 pi, then the radius: (1, -1) lies at -pi/4, which becomes 7 pi/4, and the origin
    // gives angle 0. "cart" returns y before x, so radius 2 at pi/2 gives 2 and 0. Zero to the
    // power of zero is 1, and a negative base works with a whole exponent.
    const Row rows[] = {
        {"deg", kPi, 0, 180, 0, 1e-15},
        {"rad", 180, 0, kPi, 0, 1e-18},
        {"int", -2.5L, 0, -3, 0, 0},
        {"frac", -2.5L, 0, -0.5L, 0, 0},
        {"pol", 1, 1, kPi / 4, std::sqrt(2.0L), 1e-18},
        {"pol", -1, 0, kPi, 1, 1e-18},
        {"pol", 1, -1, 7 * kPi / 4, std::sqrt(2.0L), 1e-18},
        {"pol", 0, -2, 3 * kPi / 2, 2, 1e-18},
        {"pol", 0, 0, 0, 0, 0},
        {"cart", 2, kPi / 2, 2, 0, 1e-15},
        {"comp", 3, 1, 1, 3, 0},
        {"signum", 0, 0, 0, 0, 0},
        {"signum", -0.1L, 0, -1, 0, 0},
        {"x^y", 0, 0, 1, 0, 0},
        {"x^y", 2, 0.5L, std::sqrt(2.0L), 0, 1e-18},
        {"x^y", -2, 3, -8, 0, 0},
        {"rt", 27, 3, 3, 0, 1e-15},
        {"lg10", 1000, 0, 3, 0, 1e-18},
        {"exp2", 10, 0, 1024, 0, 0},
        {"sinh", 0, 0, 0, 0, 0},
        {"cosh", 0, 0, 1, 0, 0},
        {"e", 0, 0, std::exp(1.0L), 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + std::to_string(static_cast<double>(r.x)));
        // The index is looked up by name, so the table does not depend on the function order. A
        // row must spell its name exactly as FunctionName does, because the search ends only at a
        // match.
        int index = 0;
        while (TBTMath::FunctionName(index) != r.name) ++index;
        auto m = NewObject<TBTMath>();
        m->SetFunction(index);
        // The number of inputs depends on the function, so the source always has two pins and the
        // loop connects as many as the component has.
        auto s = std::make_unique<TPinSource>(2);
        s->Set(0, r.x);
        s->Set(1, r.y);
        for (std::size_t i = 0; i < m->Inputs.size(); ++i) Connect(*m, static_cast<int>(i), s->Pin(static_cast<int>(i)));
        m->Calculate();
        // EXPECT_NEAR works on doubles, so both sides are narrowed first. Doubles near pi lie
        // about 4e-16 apart, so a tolerance of 1e-18 there demands the same double.
        EXPECT_NEAR(static_cast<double>(Out(*m, 0)), static_cast<double>(r.out0), r.tolerance);
        if (m->Outputs.size() > 1) {
            EXPECT_NEAR(static_cast<double>(Out(*m, 1)), static_cast<double>(r.out1), r.tolerance);
        }
    }
    auto m = NewObject<TBTMath>();
    m->SetFunction(17);  // arctanh
    auto s = Drive(*m, {1});
    // At its pole this function returns positive infinity and raises no fault, unlike "ln" and
    // "1/x" at 0 in the next test.
    m->Calculate();
    EXPECT_TRUE(std::isinf(Out(*m)) && Out(*m) > 0);
}

TEST(StaticElements, MathFaultsEndTheStepWithOneReport) {
    struct Row {
        const char* name;
        long double x;
        EMathFault::TKind kind;
        const char* text;
    };
    // The kind is independent of the language, the text is not. For "exp", e^20000 is about
    // 10^8686, beyond the largest 80-bit extended value of about 10^4932.
    const Row rows[] = {{"ln", 0, EMathFault::TKind::DivisionByZero, "Division by zero"},
                        {"1/x", 0, EMathFault::TKind::DivisionByZero, "Division by zero"},
                        {"rt2", -1, EMathFault::TKind::InvalidOperation, "Invalid floating point operation"},
                        {"exp", 20000, EMathFault::TKind::Overflow, "Floating point overflow"},
                        {"arcsin", 2, EMathFault::TKind::InvalidOperation, "Invalid floating point operation"}};
    ScopedLanguage english(1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        int index = 0;
        while (TBTMath::FunctionName(index) != r.name) ++index;
        auto m = NewObject<TBTMath>();
        m->SetFunction(index);
        auto s = Drive(*m, {r.x});
        try {
            m->Calculate();
            // Reached only if Calculate returns normally. The catch block would then be skipped
            // and the row would pass without checking anything.
            ADD_FAILURE() << "no fault";
        } catch (const EMathFault& fault) {
            EXPECT_EQ(fault.Kind(), r.kind);
            EXPECT_STREQ(fault.what(), r.text);
        }
    }

    // On a board the fault leaves the step, for the run control to end the stepping and report it.
    CircuitHarness h;
    auto& src = h.Add<TTestSource>();
    auto& m = h.Add<TBTMath>();
    m.SetFunction(26);  // "1/x"
    h.Connect(src, 0, m, 0);
    h.Start();
    // A valid step comes first, 1/4 = 0.25, to show that the wiring works before the zero input
    // raises the fault.
    src.Set(0, 4);
    h.Step();
    EXPECT_EQ(h.Out(m, 0), 0.25L);
    src.Set(0, 0);
    EXPECT_THROW(h.Step(), EMathFault);
}

TEST(StaticElements, MathPinsAndRecords) {
    RegisterAnalogComponents();
    auto m = NewObject<TBTMath>();
    m->SetFunction(4);  // "pi": no input
    EXPECT_TRUE(m->Inputs.empty());
    // The pin order crosses between the two conversions: "pol" gives angle then radius, while
    // "cart" takes radius then angle. Output 0 of one therefore belongs to input 1 of the other.
    m->SetFunction(32);  // "pol"
    EXPECT_EQ(Labels(m->Inputs), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(Labels(m->Outputs), (std::vector<std::string>{"w", "r"}));
    m->SetFunction(33);  // "cart"
    EXPECT_EQ(Labels(m->Inputs), (std::vector<std::string>{"r", "w"}));
    EXPECT_EQ(Labels(m->Outputs), (std::vector<std::string>{"y", "x"}));
    m->SetFunction(4);
    const QByteArray record = RecordOf(*m);
    auto copy = NewObject<TBTMath>();
    ReadRecord(*copy, record);
    EXPECT_EQ(copy->Function, 4);
    EXPECT_TRUE(copy->Inputs.empty());
    EXPECT_EQ(Labels(copy->Outputs), std::vector<std::string>{"y"});
    // The valid indices are 0 to 35. An index past the end gives an empty name, and the same limit
    // is used by the load check below.
    EXPECT_EQ(TBTMath::FunctionName(35), "signum");
    EXPECT_EQ(TBTMath::FunctionName(36), "");

    QByteArray bad = record;
    // The function index is the last field of the record, so changing the final byte turns the
    // valid 4 into 36, the first index out of range.
    bad[bad.size() - 1] = 36;  // the Integer's value byte
    auto victim = NewObject<TBTMath>();
    EXPECT_THROW(ReadRecord(*victim, bad), EReadError);
    // The failed load must leave the function at its initial value.
    EXPECT_EQ(victim->Function, 0);
    EXPECT_EQ(m->GetHintText().substr(m->GetHintText().size() - 3), "\rpi");

    // The dialog: 36 functions, no options block; Cancel keeps the function.
    ScopedLanguage german(0);
    TScriptedPresenter presenter;
    presenter.Result = 2;
    presenter.Edit = [](TPropDialog& d) {
        auto* row = TScriptedPresenter::Row<TComboProp>(d, "Funktion");
        // Fatal checks return from the enclosing function, which works here because the lambda
        // returns nothing.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->ComboEditor().Items().size(), 36u);
        row->ComboEditor().UserSelect(21);
    };
    EXPECT_EQ(m->EditProperties(), 2);
    EXPECT_EQ(m->Function, 4);
    EXPECT_EQ(presenter.RowCaptions, std::vector<std::string>{"Funktion"});
    presenter.Result = 1;
    m->EditProperties();
    EXPECT_EQ(m->Function, 21);
    // "pi" had no input and function 21 has one, so OK has also rebuilt the pins.
    EXPECT_EQ(m->Inputs.size(), 1u);
}

TEST(StaticElements, Polynomial) {
    auto p = NewObject<TBTPolynom>();
    // One pin is x and the others are coefficients from C0 upwards, so four inputs give 1 + 2*2 +
    // 3*4 = 17 for x = 2. At x = 0 only C0 is left.
    p->SetInputCount(4);  // degree 2
    auto s = Drive(*p, {2, 1, 2, 3});
    p->Calculate();
    EXPECT_EQ(Out(*p), 17.0L);
    s->Set(0, 0);
    p->Calculate();
    EXPECT_EQ(Out(*p), 1.0L);
    // The square would be 1e6000, too large even for an extended value. The polynomial is expected
    // to limit its result to 1e99 and not to raise a fault.
    s->Set(0, 1e3000L);
    s->Set(1, 0);
    s->Set(2, 0);
    s->Set(3, 1);
    p->Calculate();
    EXPECT_EQ(Out(*p), 1e99L);

    ScopedLanguage german(0);
    TScriptedPresenter presenter;
    presenter.Result = 1;
    presenter.Edit = [](TPropDialog& d) {
        TScriptedPresenter::Row<TSpinProp>(d, "n-Polynom")->SpinEditor().SetValue(15);
    };
    p->EditProperties();
    // Degree 15 needs C0 to C15 and x, so 17 inputs, with C15 at index 16.
    EXPECT_EQ(p->Inputs.size(), 17u);
    EXPECT_EQ(p->Inputs[16]->PinLabel, "C15");
    // With a base of zero the exponent decides: 0 gives 1, a positive one gives 0, and a negative
    // one would divide by zero and raises the fault.
    EXPECT_EQ(MathPower(0, 0), 1.0L);
    EXPECT_EQ(MathPower(0, 0.5L), 0.0L);
    EXPECT_THROW(MathPower(0, -1), EMathFault);
}

TEST(StaticElements, Increment) {
    struct Row {
        const char* what;
        long double up;   // U/D level
        int edges;
        long double z;
    };
    const Row rows[] = {{"up", 5, 3, 1.5L}, {"down", 0, 3, -1.5L}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        auto inc = NewObject<TBT_Inkretment>();
        // The inputs are step size, direction, clock, reset and reset value. Reset is active low,
        // so 5 releases it. Three falling edges of 0.5 give 1.5 with the direction high and -1.5
        // with it low.
        auto s = Drive(*inc, {0.5L, r.up, 0, 5, 0});
        inc->SimStart();
        for (int i = 0; i < r.edges; ++i) {
            s->Set(2, 5);
            inc->Calculate();  // rising: nothing
            s->Set(2, 0);
            inc->Calculate();  // falling
        }
        EXPECT_EQ(Out(*inc), r.z);
    }
    // "/RST" low follows RES and ignores edges.
    auto inc = NewObject<TBT_Inkretment>();
    auto s = Drive(*inc, {0.5L, 5, 5, 0, 2.25L});
    inc->Calculate();
    // This is a falling edge that would add 0.5, yet the output has to stay at the reset value
    // 2.25.
    s->Set(2, 0);
    inc->Calculate();
    EXPECT_EQ(Out(*inc), 2.25L);
    // All unconnected: no edge, 0.
    auto idle = NewObject<TBT_Inkretment>();
    for (int i = 0; i < 3; ++i) idle->Calculate();
    EXPECT_EQ(Out(*idle), 0.0L);

    // Retained "Z" 4 shows from the second step (the first writes it); an edge across stop and
    // start is seen.
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("T_Default.set"));
    ini.WriteFloat("MAIN.INC1", "Z", 4.0);
    auto r = NewObject<TBT_Inkretment>();
    r->SetNumber(1);
    auto rs = Drive(*r, {1, 5, 5, 5, 0});
    // This step records the clock as high, and SimStart must not forget it. The low level after
    // the restart then counts as an edge and adds 1 to the loaded 4, giving 5.
    r->Calculate();  // clock high
    r->SimStart();
    r->LoadState(ini, "MAIN", false);
    EXPECT_EQ(r->Z, 4.0L);
    // Unlike the two-position controller, loading restores only Z. The output stays at 0 until a
    // Calculate writes it.
    EXPECT_EQ(Out(*r), 0.0L);
    rs->Set(2, 0);  // the falling edge spans the restart
    r->Calculate();
    EXPECT_EQ(Out(*r), 5.0L);
    auto q = NewObject<TBT_Inkretment>();
    q->SetNumber(1);
    q->SimStart();
    q->LoadState(ini, "MAIN", false);
    EXPECT_EQ(Out(*q), 0.0L);
    q->Calculate();
    EXPECT_EQ(Out(*q), 4.0L);
}

TEST(StaticElements, AnalogDelay) {
    struct Row {
        int n;
        std::vector<long double> outputs;
    };
    // At clock k the output is the input of clock k - n, and 0 while the line is still filling.
    // With n = 3 the fourth clock shows the 1 of the first, and even n = 1 lags by one clock.
    const Row rows[] = {{3, {0, 0, 0, 1, 2}}, {1, {0, 1, 2, 3, 4}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        auto d = NewObject<TBT_AnalogDelay>();
        d->SetLength(row.n);
        auto s = Drive(*d, {0, 5});
        d->SimStart();
        for (int k = 1; k <= 5; ++k) {
            s->Set(0, k);
            s->Set(1, 5);
            d->Calculate();
            s->Set(1, 0);
            d->Calculate();
            EXPECT_EQ(Out(*d), row.outputs[static_cast<std::size_t>(k - 1)]) << k;
        }
    }

    ScopedLanguage german(0);
    SetRunningFlag(true);
    TScriptedPresenter presenter;
    auto d = NewObject<TBT_AnalogDelay>();
    d->SetLength(2);
    auto s = Drive(*d, {7, 5});
    d->Calculate();
    s->Set(1, 0);
    d->Calculate();
    // One full clock cycle has stored the 7. The line must hold something other than 0, or Cancel
    // and OK could not be told apart below.
    ASSERT_EQ(d->Slots()[0], 7.0L);
    presenter.Result = 2;
    d->EditProperties();
    EXPECT_EQ(d->Slots()[0], 7.0L);  // Cancel keeps the line
    EXPECT_EQ(presenter.RowCaptions, std::vector<std::string>{"Verz\xF6gerung [x CLK]"});
    presenter.Result = 1;
    // No script edits the row, so the length stays the same and OK alone empties the line.
    d->EditProperties();
    EXPECT_EQ(d->Slots()[0], 0.0L);  // OK empties it, during a run too
    SetRunningFlag(false);

    // Records: the length as one Integer; outside 1..1000 fails the load.
    d->SetLength(250);
    const QByteArray record = RecordOf(*d);
    auto copy = NewObject<TBT_AnalogDelay>();
    ReadRecord(*copy, record);
    EXPECT_EQ(copy->Length(), 250);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        writer.WriteInteger(int32_t{1001});
    }
    // The bad record is put together by hand: the part before the component's own field, then a
    // length of 1001, one above the limit.
    QByteArray bad = RecordOf(*d, true) + buffer.data();
    auto victim = NewObject<TBT_AnalogDelay>();
    EXPECT_THROW(ReadRecord(*victim, bad), EReadError);
    // The rejected load leaves the initial length of 100.
    EXPECT_EQ(victim->Length(), 100);
}

TEST(StaticElements, FixedValue) {
    ScopedLanguage german(0);
    RegisterAnalogComponents();
    CircuitHarness h;
    auto& f = h.Add<TBTFest>();
    f.Value = 3.14159L;
    // The body shows three significant digits. Comparing through TextToValue keeps the check
    // independent of the decimal sign used in the text.
    EXPECT_EQ(TextToValue(f.BodyText()), TextToValue("3.14"));
    EXPECT_EQ(f.BodyText().size(), 4u);
    const std::string hint = f.GetHintText();
    // Unlike the body, the hint carries the value as ValueToText writes it; the 2 is the length of
    // "= ".
    EXPECT_EQ(hint.substr(hint.size() - (2 + ValueToText(3.14159L).size())), "= " + ValueToText(3.14159L));
    h.Start();
    EXPECT_EQ(h.Out(f, 0), 3.14159L);
    h.Step();
    EXPECT_EQ(h.Out(f, 0), 3.14159L);

    // A value set in the dialog during a run reaches the output at the stop.
    SetRunningFlag(true);
    TScriptedPresenter presenter;
    presenter.Result = 1;
    // The comma is read as a decimal sign, so this text means 2.5.
    presenter.Edit = [](TPropDialog& d) { TScriptedPresenter::Row<TEditProp>(d, "Wert")->EditEditor().SetText("2,5"); };
    f.EditProperties();
    EXPECT_EQ(presenter.RowCaptions, std::vector<std::string>{"Wert"});
    SetRunningFlag(false);
    // The dialog has already changed Value, but a step keeps the output at the old constant; only
    // Stop passes the new one on.
    h.Step();
    EXPECT_EQ(h.Out(f, 0), 3.14159L);
    h.Stop();
    EXPECT_EQ(h.Out(f, 0), 2.5L);
    // A text without a number gives 0; Cancel keeps the value.
    presenter.Edit = [](TPropDialog& d) { TScriptedPresenter::Row<TEditProp>(d, "Wert")->EditEditor().SetText("x"); };
    presenter.Result = 2;
    f.EditProperties();
    EXPECT_EQ(f.Value, 2.5L);
    presenter.Result = 1;
    f.EditProperties();
    EXPECT_EQ(f.Value, 0.0L);

    // The record holds 10 raw bytes; the tag follows the language at load.
    f.Value = -0.125L;
    const QByteArray record = RecordOf(f);
    const ExtendedBytes bytes = EncodeExtended(-0.125L);
    EXPECT_EQ(record.right(10), QByteArray(reinterpret_cast<const char*>(bytes.data()), 10));
    ScopedLanguage english(1);
    auto copy = NewObject<TBTFest>();
    // The German tag is planted under the English setting, so the load has to replace it to give
    // "FV".
    copy->TypeTag = "FW";
    ReadRecord(*copy, record);
    EXPECT_EQ(copy->Value, -0.125L);
    EXPECT_EQ(copy->TypeTag, "FV");
}
