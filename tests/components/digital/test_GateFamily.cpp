// A gate made only of what differs between gates (truth function, tag, texts, symbol) on the
// shared gate base: it is registered, created by name, edited and run like the gates the program
// ships.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/digital/GateCommon.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "components/LogicLevels.h"

namespace nemrix {
namespace {

// Exclusive NOR: high when an even number of inputs read high.
class TTestXnor : public TGateCommon {
    NEMRIX_CLASS(TTestXnor, TGateCommon)

public:
    TTestXnor() : TGateCommon("XNOR", 4711) {}
    std::string GetTypeName() const override { return ByLanguage("XNOR-Gatter", "XNOR gate", "Porte XNOR"); }

protected:
    // Gets the number of inputs that read high, so the lowest bit decides: 0 or 2 high inputs give
    // high, 1 or 3 give low.
    bool Function(int highInputs, int /*inputs*/) const override { return (highInputs & 1) == 0; }
    void PaintSymbol(QPainter* canvas, int cx, int cy) override {
        DrawSymbolText(canvas, *this, "=", 60, cx - 20, cy - 30);
    }
    // Affects the symbol only: Function already returns the final level, and the board test
    // expects high for no high inputs, so nothing inverts it a second time.
    bool NegatedOutput() const override { return true; }
};


TEST(GateFamily, ANewGateIsItsFunctionTagTextsAndSymbol) {
    test::ScopedLanguage language(0);
    // Has to come before CreateBoardObject, which finds the class by its registered name; the
    // lower-case spelling below shows that letter case does not matter.
    RegisterClass<TTestXnor>();
    std::unique_ptr<TBauteil> object = CreateBoardObject("ttestxnor");
    auto* gate = dynamic_cast<TTestXnor*>(object.get());
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(FindClass("TTestXnor").InheritsFrom(TGrundBT::ClassInfo()));
    EXPECT_EQ(gate->TypeTag, "XNOR");
    EXPECT_EQ(gate->HelpContext, 4711);
    EXPECT_TRUE(gate->HasDialog);
    EXPECT_EQ(gate->InputCount, 2);
    EXPECT_EQ(gate->GetCaption(), "XNOR-Gatter");
    const char* names[] = {"XNOR-Gatter", "XNOR gate", "Porte XNOR"};
    // One object answers in all three languages, so the name is looked up at each call and not
    // stored when the gate is built.
    for (int lang = 0; lang < 3; ++lang) {
        SetLanguageIndex(lang);
        EXPECT_EQ(gate->GetTypeName(), names[lang]);
    }

    // The shared input-count dialog: OK with "4".
    test::TScriptedPresenter presenter;
    SetLanguageIndex(1);
    presenter.Edit = [](TPropDialog& dialog) {
        // The list starts at 2 inputs, so index 2 is the entry "4".
        test::TScriptedPresenter::Row<TComboProp>(dialog, "Inputs")->ComboEditor().UserSelect(2);
    };
    EXPECT_EQ(gate->EditProperties(), 1);
    EXPECT_EQ(presenter.Caption, QString("XNOR gate"));
    EXPECT_EQ(presenter.HelpContext, 4711);
    EXPECT_EQ(gate->InputCount, 4);
    for (const auto& pin : gate->Inputs) EXPECT_EQ(pin->PinLabel, "");

    // Its symbol and the negation stroke at the output side.
    QImage image(800, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    gate->Paint(&painter);
    painter.end();
    const int cy = gate->BodyRect.Top + gate->BodyRect.Height() / 2;
    // The stroke runs from (Right + 16, cy) to (Right, cy - 16); this pixel is its midpoint.
    EXPECT_NE(image.pixel(gate->BodyRect.Right + 8, cy - 8), QColor(Qt::white).rgb());
}

TEST(GateFamily, ANewGateRunsOnABoard) {
    test::CircuitHarness h;
    auto& source = h.Add<test::TTestSource>(3);
    auto& two = h.Add<TTestXnor>();
    auto& three = h.Add<TTestXnor>();
    // Has to come before the connections, because the third input does not exist with the default
    // count of 2.
    three.SetInputCount(3);
    for (int i = 0; i < 2; ++i) h.Connect(source, i, two, i);
    for (int i = 0; i < 3; ++i) h.Connect(source, i, three, i);
    h.Start();
    struct Row {
        long double in[3];
        long double two, three;
    };
    // Both gates share the first two sources, so the third column separates them. For {H, H, H}
    // the first gate counts 2 and goes high, the second counts 3 and goes low; {L, H, H} gives the
    // reverse.
    const Row rows[] = {
        {{L, L, L}, H, H}, {{H, L, L}, L, L}, {{H, H, L}, H, H}, {{H, H, H}, H, L}, {{L, H, H}, L, H},
    };
    for (const Row& row : rows) {
        for (int i = 0; i < 3; ++i) source.Set(i, row.in[i]);
        h.Step();
        EXPECT_EQ(test::CircuitHarness::Out(two, 0), row.two);
        EXPECT_EQ(test::CircuitHarness::Out(three, 0), row.three);
    }
    h.Stop();
}

}  // namespace
}  // namespace nemrix
