// The pointer instrument: value to angle, needle geometry, inertia, the XOR needle, the scale,
// the record and the component.
#include <gtest/gtest.h>

#include <QBuffer>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/CircuitHarness.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/BT_Zeigerinstrument.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/messwerk.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_Zeigerinstrument.h"

namespace nemrix {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(Meter, ValuesMapToAnglesOnTheQuarterArc) {
    struct Case {
        double links, rechts;
        int characteristic;
        double value;
        double stored;
        double angle;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0, 100, 0, 150, 100, 3 * kPi / 4},
        {0, 100, 0, -5, 0, 5 * kPi / 4},
        {0, 100, 0, nan, 0, 5 * kPi / 4},
        {0, 100, 0, 50, 50, kPi},
        {0, 100, 1, 10, 10, 5 * kPi / 4 - std::log10(1.9) * kPi / 2},
        {0, 100, 2, 10, 10, 3 * kPi / 4 + std::log10(9 * 0.9 + 1) * kPi / 2},
        {100, 0, 0, 100, 100, 5 * kPi / 4},
        {100, 0, 1, 25, 25, 5 * kPi / 4 - 3 * kPi / 8},
        {100, 0, 2, 25, 25, 5 * kPi / 4 - 3 * kPi / 8},
        {100, 0, 0, 150, 100, 5 * kPi / 4},
        {100, 0, 0, nan, 0, 3 * kPi / 4},
    };
    for (const Case& c : cases) {
        TMeter meter;
        if (c.links > c.rechts) {
            meter.SetMRechts(-1);  // leave room for the falling range
            meter.SetMLinks(c.links);
            meter.SetMRechts(c.rechts);
        }
        meter.Charakteristik = c.characteristic;
        meter.SetMWert(c.value);
        EXPECT_DOUBLE_EQ(meter.MWert(), c.stored) << c.links << ".." << c.rechts << " " << c.value;
        EXPECT_NEAR(meter.Movement().Zielwinkel, c.angle, 1e-12) << c.links << ".." << c.rechts << " " << c.value;
    }
}

TEST(Meter, AnEmptyRangeIsRefused) {
    TMeter meter;
    meter.SetMRechts(0);
    EXPECT_EQ(meter.MRechts(), 100);
    meter.SetMLinks(100);
    EXPECT_EQ(meter.MLinks(), 0);
    meter.SetMRechts(50);
    EXPECT_EQ(meter.MRechts(), 50);
    EXPECT_EQ(meter.Movement().Texts[tmesswerk::kEnd].Text, "50");
}

TEST(Meter, NeedleTipsAndPivots) {
    tmesswerk m;
    m.SetSize(150, 90);
    struct Case {
        int typ;
        double angle;
        QPoint tip;
    };
    for (const Case& c : {Case{0, 5 * kPi / 4, {0, 60}}, Case{0, kPi, {75, 29}}, Case{1, kPi, {75, 30}},
                          Case{2, kPi, {100, 45}}, Case{4, kPi, {65, 29}}}) {
        m.Typ = c.typ;
        EXPECT_EQ(m.NeedleTip(c.angle), c.tip) << "type " << c.typ;
    }
    m.Typ = 4;
    EXPECT_EQ(m.ComputePivot(), QPoint(15, 79));
    m.Typ = 7;
    EXPECT_EQ(m.ComputePivot(), QPoint(135, 11));
    m.Typ = 2;
    EXPECT_EQ(m.ComputePivot(), QPoint(-75, 45));
}

TEST(Meter, InertiaApproachesTheTarget) {
    // k 0: the needle stands at the target at once.
    {
        TMeter meter;
        meter.SetMTraegheit(0);
        meter.SetMWert(50);
        EXPECT_EQ(meter.Movement().LastNeedle().p2(), meter.Movement().NeedleTip(kPi));
    }
    // k 20: one twelfth of a small gap per tick.
    {
        tmesswerk m;
        m.SetSize(150, 90);
        m.Zeigerwinkel = kPi;
        m.Zielwinkel = kPi + 0.12;
        m.InertiaStep();
        EXPECT_NEAR(m.Zeigerwinkel, kPi + 0.01, 1e-12);
        EXPECT_EQ(m.LastNeedle().p2(), m.NeedleTip(m.Zeigerwinkel));
    }
    // k 1: overshoots by two thirds, then swings back.
    {
        tmesswerk m;
        m.SetSize(150, 90);
        m.MTraegheit = 1;
        m.Zeigerwinkel = kPi;
        m.Zielwinkel = kPi + 0.3;
        m.InertiaStep();
        EXPECT_NEAR(m.Zeigerwinkel, kPi + 0.5, 1e-12);
        m.InertiaStep();
        EXPECT_LT(m.Zeigerwinkel, kPi + 0.5);
    }
    // A tick while a drawing is in progress changes nothing.
    {
        tmesswerk m;
        m.SetSize(150, 90);
        m.Zeigerwinkel = kPi;
        m.Zielwinkel = kPi + 0.12;
        m.SetBusy(true);
        m.InertiaStep();
        EXPECT_EQ(m.Zeigerwinkel, kPi);
    }
}

TEST(Meter, TheSecondNeedleDrawingRestoresTheFace) {
    for (const bool transparent : {false, true}) {
        tmesswerk m;
        m.Durchsichtig = transparent;
        m.PanelColor = 0x40A0C0;
        if (transparent) {
            QImage under(150, 90, QImage::Format_RGB32);
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 150; ++x) under.setPixel(x, y, qRgb(x, y, (x * y) & 0xFF));
            m.Underground = under;
        }
        m.MTraegheit = 0;
        m.Zielwinkel = kPi;
        m.SetSize(150, 90);
        const QImage withNeedle = m.Image().copy();
        m.DrawNeedle(m.NeedleTip(kPi + 0.3));
        EXPECT_NE(m.Image(), withNeedle);
        m.DrawNeedle(m.NeedleTip(kPi));
        EXPECT_EQ(m.Image(), withNeedle) << (transparent ? "transparent" : "opaque");
        // The needle shows in its own colour over the face.
        const QLine needle = m.LastNeedle();
        const QPoint mid = (needle.p1() + needle.p2()) / 2;
        const QRgb pixel = m.Image().pixel(mid);
        if (!transparent) {
            EXPECT_EQ(pixel & 0xFFFFFF, qRgb(0xFF, 0, 0) & 0xFFFFFF);
        }
    }
}

TEST(Meter, ANeedleMovedSinceTheLastPaintLooksAsTheFaceDrawsIt) {
    // Between refreshes only the element's paint XORs the moved needle over the face; the face's
    // own picture takes the needle when asked for. Both must give the same pixels, for every
    // needle shape, in both directions and across a transparent element.
    struct Case {
        int typ;
        double from, to;
        bool transparent;
    };
    const Case cases[] = {{0, 10, 90, false}, {0, 90, 10, false}, {1, 20, 70, false}, {2, 0, 100, false},
                          {3, 60, 40, false}, {4, 30, 70, false}, {5, 70, 30, false}, {6, 50, 55, false},
                          {7, 100, 0, false}, {0, 25, 75, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typ);
        TMeter meter;
        meter.SetMTraegheit(0);
        meter.Movement().Typ = c.typ;
        meter.resize(150, 100);
        meter.SetBisteTransparent(c.transparent);
        meter.SetMWert(c.from);
        QImage before(meter.size(), QImage::Format_RGB32);
        meter.PaintToBitmap(before);
        meter.SetMWert(c.to);
        QImage over(meter.size(), QImage::Format_RGB32);
        meter.PaintToBitmap(over);
        const int inset = meter.FrameInset();
        const QImage face = meter.Movement().Image();  // the needle drawn into the face now
        EXPECT_EQ(over.copy(QRect(QPoint(inset, inset), face.size())).convertToFormat(QImage::Format_RGB32),
                  face.convertToFormat(QImage::Format_RGB32));
        EXPECT_NE(over, before);
    }
}

TEST(Meter, TheInertiaTimerRunsOnlyWithInertia) {
    TMeter meter;
    EXPECT_TRUE(meter.InertiaTimer().isActive());
    meter.SetMTraegheit(0);
    EXPECT_FALSE(meter.InertiaTimer().isActive());  // the needle jumps: nothing to step
    meter.SetMTraegheit(5);
    EXPECT_TRUE(meter.InertiaTimer().isActive());
}

TEST(Meter, LongTicksAndTheScaleKinds) {
    tmesswerk m;
    std::vector<int> longTicks;
    for (int k = 0; k <= 20; ++k)
        if (m.IsLongTick(k)) longTicks.push_back(k);
    EXPECT_EQ(longTicks, (std::vector<int>{0, 5, 10, 15, 20}));
    m.MGrossStart = 3;
    m.MGrossSchritt = 4;
    longTicks.clear();
    for (int k = 0; k <= 12; ++k)
        if (m.IsLongTick(k)) longTicks.push_back(k);
    EXPECT_EQ(longTicks, (std::vector<int>{2, 6, 10}));
    m.MGrossStart = 0;
    EXPECT_FALSE(m.IsLongTick(0));

    TMeter meter;
    meter.SetMSkalenteile(150);
    EXPECT_EQ(meter.Movement().MSkalenteile, 100);

    // "Keine": no arc, mirror or ticks, but the texts and the needle.
    tmesswerk face;
    face.SkaleFarbe = 0x00FF00;
    face.MTraegheit = 0;
    face.Zielwinkel = kPi;
    face.Texts[tmesswerk::kUnit].Text = "mA";
    face.SetSize(150, 90);
    const int s = 90;
    const QPoint onArc = face.ScalePoint(s + s / 8, kMeterStartAngle - 0.2);
    auto green = [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60; };
    EXPECT_TRUE(green(face.Image().pixel(onArc)));
    face.Skalenart = 3;
    face.Paint();
    EXPECT_FALSE(green(face.Image().pixel(onArc)));
    int textPixels = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 150; ++x) textPixels += green(face.Image().pixel(x, y)) ? 1 : 0;
    EXPECT_GT(textPixels, 0);
    EXPECT_TRUE(face.NeedleDrawn());
}

// The element record of a meter written by an older program: version 2 carries no colours.
QByteArray OldRecord(uint8_t farbStil) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter w(&buffer);
        w.WriteInteger(int32_t{1});  // element number
        w.WriteBoolean(false);       // transparent
        WriteRawDouble(w, 0);
        WriteRawDouble(w, 10);
        WriteRawShortString(w, "V", 255);
        WriteRawShortString(w, "Volt", 20);
        WriteRawInt16(w, 0);
        WriteRawInt16(w, 0);  // no divisions: read as one
        WriteRawInt16(w, 1);
        WriteRawInt16(w, 5);
        WriteRawByte(w, farbStil);
        WriteRawInt16(w, 200);
    }
    return buffer.data();
}

TEST(Meter, RecordsOfBothVersions) {
    // Version 2: the preset's colours; zero divisions read as one; type 0 keeps 5:3.
    {
        TMeter meter;
        QByteArray bytes = OldRecord(schwarz);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TReader r(&buffer);
        meter.ReadFromStream(&buffer, r, 2);
        EXPECT_EQ(meter.Movement().ZeigerFarbe, 0x808000);
        EXPECT_EQ(meter.Movement().SkaleFarbe, 0xFFFFFF);
        EXPECT_EQ(meter.Movement().MSkalenteile, 1);
        EXPECT_EQ(meter.MRechts(), 10);
        EXPECT_EQ(meter.MEinheit(), "V");
        EXPECT_EQ(meter.Caption(), "Volt");
        EXPECT_EQ(meter.width(), 200);
        EXPECT_EQ(meter.height(), 120);
    }
    // Version 3 keeps the stored colours; the caption is stored with 20 characters; a falling
    // range survives; the shape follows the type.
    struct Shape {
        int typ;
        QSize size;
        QSize read;
    };
    for (const Shape& shape : {Shape{0, {160, 40}, {160, 96}}, Shape{4, {100, 60}, {100, 100}},
                               Shape{2, {100, 60}, {100, 60}}, Shape{1, {80, 150}, {80, 150}}}) {
        TMeter meter;
        meter.SetFarbStil(gelb);
        meter.Movement().SkaleFarbe = 0x123456;
        meter.SetCaption("abcdefghijklmnopqrstuvwxy");
        meter.SetMRechts(-1);
        meter.SetMLinks(100);
        meter.SetMRechts(0);
        meter.Movement().Typ = shape.typ;
        meter.resize(shape.size);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            TWriter w(&buffer);
            meter.WriteToStream(&buffer, w);
        }
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        TReader r(&buffer);
        TMeter copy;
        copy.ReadFromStream(&buffer, r, 45);
        EXPECT_EQ(copy.Movement().SkaleFarbe, 0x123456);
        EXPECT_EQ(copy.FarbStil(), gelb);
        EXPECT_EQ(copy.Caption(), "abcdefghijklmnopqrst");
        EXPECT_EQ(copy.MLinks(), 100);
        EXPECT_EQ(copy.MRechts(), 0);
        EXPECT_EQ(copy.Movement().Typ, shape.typ);
        EXPECT_EQ(copy.size(), shape.read) << "type " << shape.typ;
    }
    TMeter fresh;
    EXPECT_EQ(fresh.size(), QSize(160, 96));
}

TEST(Meter, TheComponentPassesOnlyChangedValues) {
    class TCountingMeter : public TMeter {
    public:
        int Calls = 0;
        void SetMWert(double value) override {
            ++Calls;
            TMeter::SetMWert(value);
        }
    };
    RegisterDisplayElements();
    test::CircuitHarness h;
    auto& src = h.Add<test::TTestSource>();
    auto& zeiger = h.Add<TBTZeiger>();
    h.Connect(src, 0, zeiger, 0);
    TCountingMeter meter;
    meter.SetMTraegheit(0);
    zeiger.FrontElement = &meter;
    meter.SetMWert(60);
    meter.Calls = 0;
    src.Set(0, 3.5L);
    h.Start();
    // Run start drops the needle to the scale start.
    EXPECT_EQ(meter.MWert(), 0);
    EXPECT_DOUBLE_EQ(meter.Movement().Zielwinkel, kMeterStartAngle);
    // The step leaves its value in the element, which takes it when asked for what it shows (or
    // at the display refresh).
    h.Step(5);
    EXPECT_DOUBLE_EQ(meter.MWert(), 3.5);
    EXPECT_EQ(meter.Calls, 2);  // run start and the one new value
    src.Set(0, 4.0L);
    h.Step(2);
    EXPECT_DOUBLE_EQ(meter.MWert(), 4.0);
    EXPECT_EQ(meter.Calls, 3);
    // Several values between two looks: the element takes the last one.
    for (const long double v : {10.0L, 20.0L, 30.0L}) {
        src.Set(0, v);
        h.Step();
    }
    EXPECT_DOUBLE_EQ(meter.MWert(), 30.0);
    EXPECT_EQ(meter.Calls, 4);
    h.Stop();
    zeiger.FrontElement = nullptr;
}

TEST(Meter, WithInertiaTheNeedleStepsTowardsTheValueTheStepLeft) {
    // The step leaves its value in the element; the inertia timer's tick takes it first, so the
    // needle swings exactly as it does for a value set at once.
    RegisterDisplayElements();
    test::CircuitHarness h;
    auto& src = h.Add<test::TTestSource>();
    auto& zeiger = h.Add<TBTZeiger>();
    h.Connect(src, 0, zeiger, 0);
    TMeter meter;
    TMeter reference;
    for (TMeter* m : {&meter, &reference}) m->SetMTraegheit(3);
    zeiger.FrontElement = &meter;
    h.Start();
    reference.SetMWert(-1e8);
    const auto tick = [](TMeter& m) {
        ASSERT_TRUE(QMetaObject::invokeMethod(&m.InertiaTimer(), "timeout", Qt::DirectConnection));
    };
    for (const double v : {70.0, 30.0, 45.0}) {
        src.Set(0, v);
        h.Step();
        reference.SetMWert(v);
        for (int k = 0; k < 4; ++k) {
            const double before = reference.Movement().Zeigerwinkel;
            tick(meter);
            tick(reference);
            EXPECT_NE(reference.Movement().Zeigerwinkel, before) << v << " tick " << k;
            EXPECT_DOUBLE_EQ(meter.Movement().Zeigerwinkel, reference.Movement().Zeigerwinkel) << v << " tick " << k;
        }
    }
    h.Stop();
    zeiger.FrontElement = nullptr;
}

}  // namespace
}  // namespace nemrix
