/*
 * Checks the six basic gates (inverter, AND, NAND, OR, NOR, EXOR) against one table that holds
 * each gate's identity and a reference truth function. Most tests build gates directly, feed their
 * inputs from pin sources, call Calculate once and compare the output with the exact drive level,
 * without a running circuit. The tests that go through the class registry register the components
 * first, and those that depend on texts set the language. Further tests cover inversion flags,
 * outputs joined on one net, the input-count dialog, stored records, painting, and gates left
 * without pins.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>

#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/digital/BT_Inverter.h"
#include "components/digital/Bt_And.h"
#include "components/digital/Bt_exor.h"
#include "components/digital/Bt_nand.h"
#include "components/digital/Bt_nor.h"
#include "components/digital/Bt_or.h"
#include "components/digital/RegisterDigital.h"
#include "core/model/ClassRegistry.h"
#include "core/text/Translator.h"

using namespace nemrix;
using namespace nemrix::test;

namespace {

// Compared for equality, not against a threshold: a gate drives exactly one of these two levels,
// whatever voltage its inputs carry.
constexpr long double kHigh = 5.0L;
constexpr long double kLow = 0.0L;

// One row of the reference table. The inputs field is the default pin count and also the smallest
// size the truth-table test tries; dialog tells whether the input count can be edited.
struct GateInfo {
    const char* className;
    // Builds the concrete class directly, so tests that use it do not depend on the registry.
    std::function<std::unique_ptr<TIOBauteil>()> make;
    const char* tag;
    const char* names[3];
    int help;
    int inputs;
    bool dialog;
    // Expected output from the levels of the inputs.
    std::function<bool(const std::vector<bool>&)> function;
};

// Built once on the first call and then shared, so the returned reference stays valid for every
// test.
const std::vector<GateInfo>& Gates() {
    static const std::vector<GateInfo> gates = {
        {"TBTInverter", [] { return NewObject<TBTInverter>(); }, "INV", {"Inverter", "Inverter", "Inverseur"},
         18230, 1, false, [](const std::vector<bool>& in) { return !in[0]; }},
        {"TBTAnd", [] { return NewObject<TBTAnd>(); }, "AND", {"AND", "AND", "AND"}, 18235, 2, true,
         [](const std::vector<bool>& in) {
             for (bool b : in) if (!b) return false;
             return true;
         }},
        {"TBTNand", [] { return NewObject<TBTNand>(); }, "NAND", {"NAND", "NAND", "NAND"}, 18240, 2, true,
         [](const std::vector<bool>& in) {
             for (bool b : in) if (!b) return true;
             return false;
         }},
        {"TBTOr", [] { return NewObject<TBTOr>(); }, "OR", {"OR", "OR", "OR"}, 18245, 2, true,
         [](const std::vector<bool>& in) {
             for (bool b : in) if (b) return true;
             return false;
         }},
        {"TBTNor", [] { return NewObject<TBTNor>(); }, "NOR", {"NOR", "NOR", "NOR"}, 18250, 2, true,
         [](const std::vector<bool>& in) {
             for (bool b : in) if (b) return false;
             return true;
         }},
        {"TBTExor", [] { return NewObject<TBTExor>(); }, "EXOR", {"EXOR", "EXOR", "EXOR"}, 18255, 2, true,
         [](const std::vector<bool>& in) {
             int n = 0;
             for (bool b : in) n += b ? 1 : 0;
             // Odd parity, which for more than two inputs is not the same as exactly one high
             // input.
             return (n & 1) != 0;
         }},
    };
    return gates;
}

}  // namespace

TEST(Gates, ClassesAreRegisteredWithTheirIdentity) {
    test::ScopedLanguage guard;
    RegisterDigitalComponents();
    for (const GateInfo& g : Gates()) {
        SCOPED_TRACE(g.className);
        const TClassInfo& cls = FindClass(g.className);
        EXPECT_TRUE(cls.InheritsFrom(TGrundBT::ClassInfo()));
        std::unique_ptr<TBauteil> object = CreateBoardObject(g.className);
        auto* gate = dynamic_cast<TIOBauteil*>(object.get());
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->ClassName(), g.className);
        EXPECT_EQ(gate->TypeTag, g.tag);
        EXPECT_EQ(gate->HelpContext, g.help);
        EXPECT_EQ(gate->HasDialog, g.dialog);
        EXPECT_EQ(gate->InputCount, g.inputs);
        EXPECT_EQ(gate->OutputCount, 1);
        EXPECT_TRUE(gate->ElementClassName.empty());
        for (const auto& pin : gate->Inputs) EXPECT_EQ(pin->PinLabel, "");
        EXPECT_EQ(gate->Outputs[0]->PinLabel, "");
        for (int lang = 0; lang < 3; ++lang) {
            // The same object is asked in each language, so its name has to follow the current
            // setting.
            SetLanguageIndex(lang);
            EXPECT_EQ(gate->GetTypeName(), g.names[lang]);
        }
    }
    // Stored names are found whatever their letter case.
    EXPECT_EQ(FindClass("tbtnand").Name(), "TBTNand");
}

TEST(Gates, UnconnectedInputsReadHigh) {
    // With every input unconnected (high): EXOR with two inputs sees an even count.
    const std::pair<const char*, long double> cases[] = {
        {"TBTInverter", kLow}, {"TBTAnd", kHigh}, {"TBTNand", kLow},
        {"TBTOr", kHigh},      {"TBTNor", kLow},  {"TBTExor", kLow},
    };
    for (const auto& [name, want] : cases) {
        for (const GateInfo& g : Gates()) {
            if (std::string(g.className) != name) continue;
            auto gate = g.make();
            // A value no gate drives. If Calculate left the output alone, the 99 would remain and
            // the comparison would fail.
            gate->Outputs[0]->Value = 99;
            gate->Calculate();
            EXPECT_EQ(Out(*gate), want) << name;
        }
    }
}

TEST(Gates, TruthTablesOverAllLevelsAndThresholds) {
    // Levels straddling the threshold: 2.5 counts as high, just below as low.
    const long double highValues[] = {5.0L, 2.5L, 1e9L};
    const long double lowValues[] = {0.0L, 2.4999999L, -5.0L};
    for (const GateInfo& g : Gates()) {
        // The inverter runs with its single input only; the other gates run with 2, 3 and 4
        // inputs, which makes 4, 8 and 16 level combinations.
        for (int n = g.inputs; n <= (g.inputs == 1 ? 1 : 4); ++n) {
            auto gate = g.make();
            gate->SetInputCount(n);
            TPinSource source(n);
            for (int i = 0; i < n; ++i) Connect(*gate, i, source.Pin(i));
            for (int mask = 0; mask < (1 << n); ++mask) {
                std::vector<bool> levels;
                for (int i = 0; i < n; ++i) {
                    // Bit i of mask is the level of input i: with n = 3, mask 5 sets inputs 0 and
                    // 2 high and input 1 low.
                    const bool high = (mask >> i) & 1;
                    levels.push_back(high);
                    // The index rotates through the sample voltages, so the inputs of one
                    // combination carry different ones. For mask 3 and two inputs, input 0 gets
                    // 5.0 and input 1 gets the threshold value 2.5, and both must count as high.
                    source.Set(i, high ? highValues[(mask + i) % 3] : lowValues[(mask + i) % 3]);
                }
                gate->Calculate();
                EXPECT_EQ(Out(*gate), g.function(levels) ? kHigh : kLow)
                    << g.className << " n=" << n << " mask=" << mask;
            }
        }
    }
}

TEST(Gates, InvertedInputsEnterTheFunctionInverted) {
    // An AND gate with one unconnected, inverted input drives low.
    auto gate = NewObject<TBTAnd>();
    // Inversion also applies to an unconnected pin: its high turns low, and one low input is
    // enough to pull the AND low.
    gate->Inputs[1]->Inverted = true;
    gate->Calculate();
    EXPECT_EQ(Out(*gate), kLow);
    // A connected inverted input: low source reads high.
    auto source = Drive(*gate, {5.0L, 0.0L});
    gate->Calculate();
    EXPECT_EQ(Out(*gate), kHigh);
    // An inverted inverter input: the inverter passes the level through.
    auto inv = NewObject<TBTInverter>();
    // Two inversions in a row: the unconnected high enters as low, and the inverter turns it back
    // to high.
    inv->Inputs[0]->Inverted = true;
    inv->Calculate();
    EXPECT_EQ(Out(*inv), kHigh);
    // An inverted output: SetOutputBool inverts the level.
    auto orGate = NewObject<TBTOr>();
    orGate->Outputs[0]->Inverted = true;
    orGate->Calculate();
    EXPECT_EQ(Out(*orGate), kLow);
}

TEST(Gates, ExorIsOddParity) {
    struct Case { std::vector<long double> in; long double out; };
    const Case cases[] = {
        {{5, 5, 5}, kHigh},     // 3 of 3
        {{5, 5, 0}, kLow},      // 2 of 3
        {{0, 5, 0}, kHigh},     // 1 of 3
        {{5, 5, 5, 5}, kLow},   // 4 of 4
        {{5, 0, 0, 0}, kHigh},  // 1 of 4
    };
    // Three of three high is the telling case: odd parity gives high, whereas a rule of exactly
    // one high input would give low.
    for (const Case& c : cases) {
        auto gate = NewObject<TBTExor>();
        gate->SetInputCount(static_cast<int>(c.in.size()));
        TPinSource source(static_cast<int>(c.in.size()));
        for (std::size_t i = 0; i < c.in.size(); ++i) {
            source.Set(static_cast<int>(i), c.in[i]);
            Connect(*gate, static_cast<int>(i), source.Pin(static_cast<int>(i)));
        }
        gate->Calculate();
        EXPECT_EQ(Out(*gate), c.out) << c.in.size();
    }
}

TEST(Gates, OutputIsRewrittenInEveryStepAndJoinsItsNet) {
    auto a = NewObject<TBTAnd>();
    auto b = NewObject<TBTAnd>();
    auto source = Drive(*b, {0.0L, 5.0L});  // b drives low, a (unconnected) high
    // Both outputs on one net: the net reads high when any of them drives high.
    TBauteilPin* pa = a->Outputs[0].get();
    TBauteilPin* pb = b->Outputs[0].get();
    // Each list names both pins, its own included, because the level of the net is formed from
    // every contribution in the list.
    pa->JoinedOutputs = {pa, pb};
    pb->JoinedOutputs = {pa, pb};
    b->Calculate();
    a->Calculate();
    EXPECT_EQ(pa->Value, kHigh);
    // b computed low for itself, so this high was written by a: a step of one gate updates every
    // pin on the net.
    EXPECT_EQ(pb->Value, kHigh);
    // a's own contribution turns low: the next step of b rewrites the net from both.
    auto lowA = Drive(*a, {0.0L, 0.0L});
    // a now contributes low and b stays low from its 0 V input, so the net can fall only if a's
    // earlier high contribution is replaced.
    a->Calculate();
    b->Calculate();
    EXPECT_EQ(pa->Value, kLow);
    EXPECT_EQ(pb->Value, kLow);
    // An unchanged result is written again.
    pa->JoinedOutputs.clear();
    pb->JoinedOutputs.clear();
    // With the lists cleared the pin stands alone. a's result is low as before, so the foreign 3.3
    // disappears only if Calculate writes without checking for a change.
    pa->Value = 3.3L;
    a->Calculate();
    EXPECT_EQ(pa->Value, kLow);
}

TEST(Gates, InputCountDialog) {
    test::ScopedLanguage guard;
    BuildTranslationTable();
    SetLanguageIndex(1);
    TScriptedPresenter presenter;
    auto gate = NewObject<TBTNor>();
    // A caption that differs from the type name lets the check below tell which of the two the
    // dialog uses.
    gate->SetCaption("My gate");
    gate->SetInputCount(5);
    // Serves as a marker: it survives a cancelled dialog and disappears when OK creates new pins.
    gate->Inputs[0]->Inverted = true;

    // Cancel after choosing "3": five inputs, invert flag kept.
    std::vector<std::string> items;
    int shownIndex = -1;
    presenter.Result = 2;
    // Stands in for the user while the dialog is open. It captures the locals above by reference,
    // so they have to outlive each EditProperties call that uses it.
    presenter.Edit = [&](TPropDialog& dialog) {
        auto* row = TScriptedPresenter::Row<TComboProp>(dialog, "Inputs");
        // A failed ASSERT leaves only this lambda, not the test, but it still prevents the use of
        // a null row below.
        ASSERT_NE(row, nullptr);
        items = row->ComboEditor().Items();
        shownIndex = row->ComboEditor().ItemIndex();
        EXPECT_EQ(row->ComboEditor().ComboWidth(), 64);
        row->ComboEditor().UserSelect(1);
    };
    EXPECT_EQ(gate->EditProperties(), 2);
    EXPECT_EQ(presenter.Caption, QString("NOR"));  // the type name, not the caption
    EXPECT_EQ(presenter.HelpContext, 18250);
    EXPECT_EQ(presenter.RowCaptions, std::vector<std::string>{"Inputs"});
    ASSERT_EQ(items.size(), 15u);
    EXPECT_EQ(items.front(), "2");
    EXPECT_EQ(items.back(), "16");
    // The list begins at 2, so five inputs appear as index 5 - 2 = 3.
    EXPECT_EQ(shownIndex, 3);
    EXPECT_EQ(gate->InputCount, 5);
    EXPECT_TRUE(gate->Inputs[0]->Inverted);

    // OK with "3": three new inputs with cleared invert flags.
    presenter.Result = 1;
    // The edit function from the cancelled run is still installed and picks index 1, the entry
    // "3", again; only the result differs.
    EXPECT_EQ(gate->EditProperties(), 1);
    EXPECT_EQ(gate->InputCount, 3);
    ASSERT_EQ(gate->Inputs.size(), 3u);
    EXPECT_FALSE(gate->Inputs[0]->Inverted);
    for (const auto& pin : gate->Inputs) EXPECT_EQ(pin->PinLabel, "");

    // OK with "16": the widest body.
    presenter.Edit = [](TPropDialog& dialog) {
        // Index 14 is the last of the 15 entries, 14 + 2 = 16 inputs.
        TScriptedPresenter::Row<TComboProp>(dialog, "Inputs")->ComboEditor().UserSelect(14);
    };
    gate->EditProperties();
    EXPECT_EQ(gate->InputCount, 16);
    EXPECT_EQ(gate->BodyRect.Width(), 160);

    // The inverter has no dialog.
    auto inv = NewObject<TBTInverter>();
    EXPECT_FALSE(inv->HasDialog);
    const int calls = presenter.Calls;
    EXPECT_EQ(inv->EditProperties(), 0);
    // The unchanged call count shows that the inverter returns 0 without opening a dialog at all.
    EXPECT_EQ(presenter.Calls, calls);
}

TEST(Gates, RecordIsTheComponentBaseRecord) {
    for (const GateInfo& g : Gates()) {
        auto gate = g.make();
        // The inverter keeps its single input; the other gates get a count that differs from their
        // default of 2, so the copy has to take it from the record.
        if (g.dialog) gate->SetInputCount(7);
        gate->Inputs[0]->Inverted = true;
        gate->Outputs[0]->Inverted = true;
        gate->SetMirrored(true);
        gate->SetCaption("X");
        const QByteArray record = RecordOf(*gate);
        // The gate's full record equals its base-class part, so a gate stores no fields of its
        // own. Adding one would change the stored format and fail here.
        EXPECT_EQ(record, RecordOf(*gate, true)) << g.className;

        auto copy = g.make();
        // The copy starts with default pins, so reading has to rebuild them to the stored count
        // before the inversion flags can be applied.
        ReadRecord(*copy, record);
        EXPECT_EQ(copy->InputCount, gate->InputCount);
        EXPECT_TRUE(copy->Inputs[0]->Inverted);
        EXPECT_TRUE(copy->Outputs[0]->Inverted);
        EXPECT_TRUE(copy->Mirrored);
        EXPECT_EQ(copy->GetCaption(), "X");
        for (const auto& pin : copy->Inputs) EXPECT_EQ(pin->PinLabel, "");
    }
}

TEST(Gates, SymbolsAndNegationStroke) {
    // Paints a gate on white and tells whether the pixel at (x, y), relative to the body's right
    // edge and vertical centre, is drawn.
    auto strokeAt = [](TIOBauteil& gate, int dx, int dy) {
        QImage image(800, 800, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        gate.Paint(&painter);
        // Painting has to be finished before the image is read. Each call uses a fresh image, so
        // nothing from an earlier gate remains.
        painter.end();
        const int cy = gate.BodyRect.Top + gate.BodyRect.Height() / 2;
        return image.pixel(gate.BodyRect.Right + dx, cy + dy) != QColor(Qt::white).rgb();
    };
    auto nand = NewObject<TBTNand>();
    auto andGate = NewObject<TBTAnd>();
    auto inv = NewObject<TBTInverter>();
    auto nor = NewObject<TBTNor>();
    auto exor = NewObject<TBTExor>();
    // Midway along the stroke from (R + 16, cy) to (R, cy - 16).
    EXPECT_TRUE(strokeAt(*nand, 8, -8));
    EXPECT_TRUE(strokeAt(*inv, 8, -8));
    EXPECT_TRUE(strokeAt(*nor, 8, -8));
    // AND and EXOR are not negated, so the same spot has to stay white for them.
    EXPECT_FALSE(strokeAt(*andGate, 8, -8));
    EXPECT_FALSE(strokeAt(*exor, 8, -8));

    // Selected: the symbol is red; otherwise in the symbol colour (black by default).
    auto countColour = [](TIOBauteil& gate, QRgb colour) {
        QImage image(800, 800, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        gate.Paint(&painter);
        painter.end();
        const int cx = gate.BodyRect.Left + gate.BodyRect.Width() / 2;
        const int cy = gate.BodyRect.Top + gate.BodyRect.Height() / 2;
        int n = 0;
        for (int y = cy - 30; y < cy + 30; ++y)
            for (int x = cx - 28; x < cx + 30; ++x) n += image.pixel(x, y) == colour ? 1 : 0;
        return n;
    };
    EXPECT_GT(countColour(*andGate, qRgb(0, 0, 0)), 20);
    andGate->Selected = true;
    EXPECT_GT(countColour(*andGate, qRgb(255, 0, 0)), 20);
    // No black may remain in the window once the gate is selected, so the symbol is recoloured as
    // a whole.
    EXPECT_EQ(countColour(*andGate, qRgb(0, 0, 0)), 0);
}

TEST(Gates, LevelsFollowTheComponentModelForEverySource) {
    // Whatever drives an input, a gate sees the level GetInputBool gives and drives what
    // SetOutputBool drives.
    const long double values[] = {0.0L, -0.0L, 2.5L, 2.4999999999L, 5.0L, -5.0L, 1e4000L, -1e4000L,
                                  __builtin_nanl(""), 3.0L};
    const char* texts[] = {"TRUE", "true", "1", "4,5", "$FF", ""};
    // Runs the driver through all four combinations of input and output inversion. The expected
    // level comes from a second gate through GetInputBool and SetOutputBool, so odd values such as
    // NaN or infinity need no expected result written out here.
    auto check = [](TBauteilPin* driver) {
        for (bool inverted : {false, true}) {
            for (bool outInverted : {false, true}) {
                auto gate = NewObject<TBTAnd>();
                // An AND with one input passes its level on unchanged, so Calculate can be
                // compared directly with copying input 0 to output 0.
                gate->SetInputCount(1);
                Connect(*gate, 0, driver);
                gate->Inputs[0]->Inverted = inverted;
                gate->Outputs[0]->Inverted = outInverted;
                gate->Calculate();
                auto reference = NewObject<TBTAnd>();
                reference->SetInputCount(1);
                Connect(*reference, 0, driver);
                reference->Inputs[0]->Inverted = inverted;
                reference->Outputs[0]->Inverted = outInverted;
                reference->SetOutputBool(0, reference->GetInputBool(0));
                EXPECT_EQ(Out(*gate), Out(*reference));
            }
        }
    };
    for (long double v : values) {
        TPinSource source;
        source.Set(0, v);
        check(source.Pin(0));
    }
    for (const char* t : texts) {
        // A fresh source for each text, so no level or text carries over from the previous case.
        TPinSource source;
        source.Outputs[0]->PinLabel = "$Q";
        source.Outputs[0]->SetText(t);
        source.Outputs[0]->Value = 0;  // a text pin's level comes from its text
        check(source.Pin(0));
    }
}

TEST(Gates, DamagedPinCountsAreHarmless) {
    // A damaged file can leave a gate without pins: nothing is read or written out of range.
    for (const GateInfo& g : Gates()) {
        auto gate = g.make();
        gate->SetInputCount(0);
        gate->SetOutputCount(0);
        // With no outputs there is nothing to write to, so Calculate has to return without
        // touching output 0.
        gate->Calculate();
        gate->SetOutputCount(1);
        gate->Calculate();
        // With an output but no inputs either level is accepted; the check is only that a proper
        // drive level is written.
        EXPECT_TRUE(Out(*gate) == kHigh || Out(*gate) == kLow) << g.className;
    }
}
