// The plastic lamp: the colour rule, when the face is rendered again, the nominal voltage from the
// dialog and from records, the face's look rows; its component on a circuit.
#include <gtest/gtest.h>

#include <QBuffer>
#include <cmath>
#include <limits>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/BT_Lampe.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RegisterDisplays.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_Lampe.h"
#include "frontpanel/ui/IAgaloLED.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

// Checks how a lamp turns a voltage into a face colour, and that its dialog and its records carry
// the nominal voltage and the look of the face. Most tests drive a TPLampe directly. One feeds it
// through a TBTLampe on a circuit and counts renders. The fixture registers the display components
// and elements before each test. The lamp starts at a nominal 5 V, and the expected colours follow
// from the ratio of actual to nominal voltage.
class LampTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDisplayComponents();
        RegisterDisplayElements();
    }
};

// Red sits in the low byte and blue in the third, so Rgb(0, 0, 255) is 0xFF0000.
uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r + 256 * g + 65536 * b); }

// With 5 V nominal, anything below half shows the 0.3 floor: 2.4 V gives 255 * 0.3 = 76. From half
// upwards the colour scales with the voltage, so 2.5 V gives 128. Above nominal every channel
// rises by the same amount, up to the headroom of the brightest: for 128, 64, 0 that is 127, half
// of it (64) at 7.5 V. The actual voltage is taken without sign, limited to twice nominal, and NaN
// counts as 0.
TEST_F(LampTest, ColourRule) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const struct {
        uint32_t full;
        long double volts;
        uint32_t shown;
        long double ist;
    } cases[] = {
        {Rgb(255, 0, 0), 0.0L, Rgb(76, 0, 0), 0.0L},     {Rgb(255, 0, 0), 2.4L, Rgb(76, 0, 0), 2.4L},
        {Rgb(255, 0, 0), 2.5L, Rgb(128, 0, 0), 2.5L},    {Rgb(255, 0, 0), 5.0L, Rgb(255, 0, 0), 5.0L},
        {Rgb(255, 0, 0), 20.0L, Rgb(255, 0, 0), 10.0L},  {Rgb(255, 0, 0), -3.0L, Rgb(153, 0, 0), 3.0L},
        {Rgb(255, 0, 0), nan, Rgb(76, 0, 0), 0.0L},      {Rgb(128, 64, 0), 7.5L, Rgb(192, 128, 64), 7.5L},
        {Rgb(128, 64, 0), 10.0L, Rgb(255, 191, 127), 10.0L},
    };
    for (const auto& c : cases) {
        TPLampe lamp;
        lamp.FullColor = c.full;
        // A new lamp shows its nominal brightness, as its dialog leaves it.
        EXPECT_TRUE(lamp.Eingeschaltet());
        lamp.SetIstSpannung(c.volts);
        EXPECT_EQ(lamp.ShownFaceColor(), c.shown) << static_cast<double>(c.volts);
        EXPECT_EQ(lamp.IstSpannung(), c.ist) << static_cast<double>(c.volts);
        EXPECT_TRUE(lamp.Eingeschaltet());
        // The LED stays on even at 0 V; dimming is done through the colour alone.
        EXPECT_TRUE(lamp.LampFace().LedOn());
    }
}

TEST_F(LampTest, SteadyInputRendersTheFaceOnce) {
    test::CircuitHarness h;
    auto& src = h.Add<test::TTestSource>();
    auto& c = h.Add<TBTLampe>();
    h.Connect(src, 0, c, 0);
    TPLampe lamp;
    c.SetFrontElement(&lamp);
    src.Set(0, 3.0L);
    h.Start();
    h.Step();
    // The count is taken after the first step has shown 3 V, so the initial renders do not matter.
    // Five steps at the new 4 V may add just one render, and 4 / 5 of 255 gives the 204 below.
    const int renders = lamp.LampFace().RenderCount();
    h.Step(50);
    EXPECT_EQ(lamp.LampFace().RenderCount(), renders);
    src.Set(0, 4.0L);
    h.Step(5);
    EXPECT_EQ(lamp.LampFace().RenderCount(), renders + 1);
    EXPECT_EQ(lamp.ShownFaceColor(), Rgb(204, 0, 0));
    EXPECT_EQ(c.Inputs[0]->PinLabel.str(), "");
    h.Stop();
    // The lamp is declared after the harness and is destroyed first, so the component must let go
    // of it here.
    c.SetFrontElement(nullptr);
}

TEST_F(LampTest, DialogShowsTheNominalBrightness) {
    test::ScopedLanguage german(0);
    const struct {
        const char* typed;
        int result;
        long double nominal;
    } cases[] = {
        {"12", 1, 12.0L}, {"1,5", 1, 1.5L}, {"0", 1, 5.0L}, {"-3", 1, 5.0L}, {"abc", 1, 5.0L}, {"9", 2, 5.0L},
    };
    for (const auto& c : cases) {
        TPLampe lamp;
        // 1 V puts the lamp at its dimmest colour, so full red after the dialog proves that the
        // actual voltage was set back to nominal. This holds for a cancelled dialog too, where the
        // typed 9 is dropped.
        lamp.SetIstSpannung(1.0L);
        elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
            auto* voltage = elemtest::FindRow<TEditProp>(d, "Spannung [V]");
            EXPECT_NE(voltage, nullptr);
            if (voltage != nullptr) voltage->EditEditor().SetText(QString::fromLatin1(c.typed));
            return c.result;
        });
        lamp.EditProperties();
        EXPECT_NEAR(static_cast<double>(lamp.NennSpannung()), static_cast<double>(c.nominal), 1e-12) << c.typed;
        EXPECT_EQ(lamp.IstSpannung(), lamp.NennSpannung()) << c.typed;
        EXPECT_EQ(lamp.ShownFaceColor(), Rgb(255, 0, 0)) << c.typed;
    }
    // A dialog closed without an edit of the row (cancelled or confirmed) keeps the voltage exactly,
    // not rounded to the 8 digits of its text.
    for (const int result : {2, 1}) {
        TPLampe lamp;
        lamp.SetNennSpannung(1.234567891L);
        elemtest::ScopedPresenter close([result](TPropDialog&) { return result; });
        lamp.EditProperties();
        EXPECT_EQ(lamp.NennSpannung(), 1.234567891L) << result;
    }
}

TEST_F(LampTest, LookRowsReachTheFace) {
    test::ScopedLanguage german(0);
    TPLampe lamp;
    // Angles are in tenths of a degree. -900 is the same turn as 270 degrees, which the row must
    // show as entry 3, while entry 1 comes back as 900.
    lamp.LampFace().SetAngle(-900);
    int turn = -1;
    elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
        auto* rotation = elemtest::FindRow<TComboProp>(d, "Drehung");
        auto* shape = elemtest::FindRow<TComboProp>(d, "Form");
        auto* style = elemtest::FindRow<TComboProp>(d, "Stil");
        auto* width = elemtest::FindRow<TSpinProp>(d, "Breite");
        EXPECT_TRUE(rotation && shape && style && width);
        // The EXPECT above does not leave the lambda, so this return keeps a missing row from
        // being dereferenced.
        if (!(rotation && shape && style && width)) return 2;
        turn = rotation->ComboEditor().ItemIndex();
        rotation->ComboEditor().SetItemIndex(1);
        shape->ComboEditor().SetItemIndex(1);
        style->ComboEditor().SetItemIndex(2);
        width->SpinEditor().SetValue(4);
        return 1;
    });
    lamp.EditProperties();
    EXPECT_EQ(turn, 3);  // 270 degrees
    EXPECT_EQ(lamp.LampFace().Angle(), 900);
    EXPECT_EQ(lamp.LampFace().LedClass(), TIALedClass::ialcRound);
    EXPECT_EQ(lamp.LampFace().OuterBorderStyle(), TIABorderLedStyle::iablsNone);
    EXPECT_EQ(lamp.LampFace().OuterBorderDepth(), 4);
}

TEST_F(LampTest, Records) {
    TPLampe lamp;
    lamp.FullColor = Rgb(0, 0, 255);
    lamp.LampFace().SetLedClass(TIALedClass::ialcRomb);
    lamp.SetNennSpannung(12.0L);
    lamp.resize(40, 30);
    const QByteArray bytes = RecordBytes(lamp);
    TPLampe r;
    ReadRecord(r, bytes, 255);
    EXPECT_EQ(r.NennSpannung(), 12.0L);
    EXPECT_TRUE(r.Eingeschaltet());
    EXPECT_EQ(r.ShownFaceColor(), Rgb(0, 0, 255));
    EXPECT_EQ(r.LampFace().LedClass(), TIALedClass::ialcRomb);
    EXPECT_EQ(r.size(), QSize(40, 30));
    // Writing the copy again covers the stored fields that have no check of their own.
    EXPECT_EQ(RecordBytes(r), bytes);

    // Version 2: element number and transparency, then the tail without the voltage.
    QBuffer old;
    old.open(QIODevice::WriteOnly);
    {
        TWriter writer(&old);
        writer.WriteInteger(int32_t{1});
        writer.WriteBoolean(false);
        writer.WriteInteger(int32_t{32});
        writer.WriteInteger(int32_t{32});
        // The length is given because the literal contains zero bytes. The low byte comes first,
        // so the colour is pure red.
        writer.Write("\xFF\0\0\0\x01", 5);
        writer.WriteInteger(int32_t{0});
        writer.WriteInteger(int32_t{2});
        writer.Write("\x01", 1);
    }
    TPLampe o;
    ReadRecord(o, old.data(), 2);
    EXPECT_EQ(o.NennSpannung(), 5.0L);
    EXPECT_TRUE(o.Eingeschaltet());  // as a new lamp
    EXPECT_EQ(o.LampFace().LedClass(), TIALedClass::ialcRound);

    // A stored nominal voltage of 0 is refused.
    TPLampe zero;
    QByteArray tail = bytes;
    // The nominal voltage is the last field of the record and takes 10 bytes, so swapping the tail
    // for zeros changes nothing else.
    tail.chop(10);
    tail.append(QByteArray(10, '\0'));
    ReadRecord(zero, tail, 255);
    EXPECT_EQ(zero.NennSpannung(), 5.0L);
}

}  // namespace
}  // namespace nemrix
