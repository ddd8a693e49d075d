// The drawn component base painted into an image at board scale (1 board unit = 1 pixel).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/model/GrundBT.h"

using namespace nemrix;

namespace {

class TTestBT : public TGrundBT {
    NEMRIX_CLASS(TTestBT, TGrundBT)
public:
    TTestBT() {
        TypeTag = "TST";
        X = 100;
        Y = 100;
        SetInputCount(3);
        SetOutputCount(4);
        SetNumber(1);
    }
};

const QRgb kWhite = qRgb(255, 255, 255);

struct TCanvas {
    QImage image{400, 400, QImage::Format_RGB32};
    TCanvas() { image.fill(kWhite); }
    void Paint(TGrundBT& c) {
        QPainter p(&image);
        c.Paint(&p);
    }
    QRgb At(int x, int y) const { return image.pixel(x, y); }
    // Whether any pixel of the rectangle has the colour (within a small tolerance).
    bool Has(QRect r, QColor colour, int tolerance = 24) const {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                    std::abs(c.blue() - colour.blue()) <= tolerance)
                    return true;
            }
        return false;
    }
    bool HasInk(QRect r) const {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.pixel(x, y) != kWhite) return true;
        return false;
    }
};

struct TRunScope {
    explicit TRunScope(bool on) : previous(RunningFlag()) { SetRunningFlag(on); }
    ~TRunScope() { SetRunningFlag(previous); }
    bool previous;
};

}  // namespace

TEST(GrundBT, StubsBodyAndLabelsAtTheirBoardCoordinates) {
    auto c = NewObject<TTestBT>();
    EXPECT_EQ(c->BodyColor1(), 0xFAFAFAu);
    EXPECT_EQ(c->BodyColor2(), 0xE0E0E0u);
    ASSERT_EQ(c->BodyRect, (TRect{100, 100, 200, 300}));
    c->Inputs[0]->WireAttached = true;
    TCanvas canvas;
    canvas.Paint(*c);

    // Input stubs from x 60 to the body at y 140, 180, 220: attached black, unattached silver.
    EXPECT_EQ(canvas.At(80, 140), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.At(80, 180), qRgb(192, 192, 192));
    EXPECT_EQ(canvas.At(80, 220), qRgb(192, 192, 192));
    EXPECT_EQ(canvas.At(80, 200), kWhite);  // between the stubs
    // Output stubs from x 240 to the body, A3 at the top (140) and A0 at the bottom (260).
    for (int y : {140, 180, 220, 260}) EXPECT_EQ(canvas.At(220, y), qRgb(192, 192, 192)) << y;
    EXPECT_EQ(canvas.At(245, 140), kWhite);  // the stub ends at x 240

    // Body: grey outline, gradient from $FAFAFA on the left to $E0E0E0 on the right.
    EXPECT_EQ(canvas.At(100, 200), qRgb(128, 128, 128));
    EXPECT_EQ(canvas.At(199, 200), qRgb(128, 128, 128));
    const QColor leftFill = canvas.image.pixelColor(104, 200), rightFill = canvas.image.pixelColor(195, 200);
    EXPECT_GT(leftFill.red(), rightFill.red());
    EXPECT_NEAR(leftFill.red(), 0xFA, 4);
    EXPECT_NEAR(rightFill.red(), 0xE0, 4);

    // Labels: maroon for the attached E0 left of the body, silver for the others; right of the body
    // the output labels; the tag and number in grey at the bottom of the body.
    EXPECT_TRUE(canvas.Has(QRect(60, 114, 34, 26), QColor(128, 0, 0)));
    EXPECT_TRUE(canvas.Has(QRect(60, 154, 34, 26), QColor(192, 192, 192)));
    EXPECT_FALSE(canvas.Has(QRect(60, 154, 34, 26), QColor(128, 0, 0), 8));
    for (int y : {114, 154, 194, 234}) EXPECT_TRUE(canvas.HasInk(QRect(206, y, 30, 26))) << y;
    EXPECT_TRUE(canvas.Has(QRect(104, 270, 92, 28), QColor(128, 128, 128), 8));
    // Nothing live without the level display.
    EXPECT_FALSE(canvas.Has(canvas.image.rect(), QColor(255, 0, 0), 8));
}

TEST(GrundBT, InvertedPinShowsItsCircle) {
    auto c = NewObject<TTestBT>();
    c->Inputs[1]->Inverted = true;
    c->Outputs[0]->Inverted = true;  // A0 at the bottom right
    TCanvas canvas;
    canvas.Paint(*c);
    EXPECT_EQ(canvas.At(100, 170), qRgb(255, 0, 0));  // radius 10 round (100, 180)
    EXPECT_EQ(canvas.At(90, 180), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.At(96, 180), kWhite);            // filled white
    EXPECT_EQ(canvas.At(210, 260), qRgb(255, 0, 0));
    EXPECT_NE(canvas.At(100, 130), qRgb(255, 0, 0));  // E0 is not inverted
}

TEST(GrundBT, LiveLevelsColourTheStubs) {
    auto c = NewObject<TTestBT>();
    TBauteilPin high, low;
    high.Value = 5.0L;
    low.Value = 0.0L;
    c->Inputs[0]->Source = &high;
    c->Inputs[1]->Source = &low;  // E2 has no source: counts high during a run
    c->Outputs[3]->Value = 5.0L;  // A3, top right
    c->ShowLevels = true;

    {
        TRunScope run(true);
        TCanvas canvas;
        canvas.Paint(*c);
        EXPECT_EQ(canvas.At(80, 140), qRgb(255, 0, 0));
        EXPECT_EQ(canvas.At(80, 180), qRgb(0, 0, 0));
        EXPECT_EQ(canvas.At(80, 220), qRgb(255, 0, 0));
        EXPECT_EQ(canvas.At(220, 140), qRgb(255, 0, 0));
        EXPECT_EQ(canvas.At(220, 260), qRgb(0, 0, 0));
    }
    {
        TRunScope stopped(false);  // inputs low when no run is on; outputs by their value
        TCanvas canvas;
        canvas.Paint(*c);
        EXPECT_EQ(canvas.At(80, 140), qRgb(0, 0, 0));
        EXPECT_EQ(canvas.At(220, 140), qRgb(255, 0, 0));
    }
    // A text source counts by its text's value.
    TBauteilPin text;
    text.PinLabel = "$T";
    text.Text = "TRUE";
    c->Inputs[1]->Source = &text;
    TRunScope run(true);
    TCanvas canvas;
    canvas.Paint(*c);
    EXPECT_EQ(canvas.At(80, 180), qRgb(255, 0, 0));
}

TEST(GrundBT, StateArrowsDuringARun) {
    auto c = NewObject<TTestBT>();
    TBauteilPin high;
    high.Value = 5.0L;
    c->Inputs[0]->Source = &high;
    c->Inputs[1]->Source = &high;
    c->Inputs[2]->Source = &high;
    c->ShowStates = true;
    TRunScope run(true);
    TCanvas canvas;
    canvas.Paint(*c);
    // A high input: lime arrow at the body edge; a low output: silver arrow.
    EXPECT_EQ(canvas.At(99, 140), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.At(199, 260), qRgb(192, 192, 192));
}

TEST(GrundBT, SelectionAndBlackAndWhitePrinting) {
    auto c = NewObject<TTestBT>();
    c->Inputs[0]->WireAttached = true;
    c->SetSelected(true);
    {
        TCanvas canvas;
        canvas.Paint(*c);
        EXPECT_EQ(canvas.At(100, 200), qRgb(255, 0, 0));  // outline
        EXPECT_EQ(canvas.At(80, 140), qRgb(255, 0, 0));   // attached stub
        EXPECT_TRUE(canvas.Has(QRect(60, 154, 34, 26), QColor(255, 0, 0), 8));  // labels red
    }
    c->SetSelected(false);
    c->Monochrome = true;
    GradientsEnabled = false;
    TCanvas canvas;
    canvas.Paint(*c);
    GradientsEnabled = true;
    EXPECT_EQ(canvas.At(104, 200), qRgb(0xFA, 0xFA, 0xFA));  // flat BodyColor1
    EXPECT_EQ(canvas.At(195, 200), qRgb(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(canvas.At(100, 200), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.At(80, 180), qRgb(0, 0, 0));  // unattached stubs black too
    EXPECT_EQ(canvas.At(220, 260), qRgb(0, 0, 0));
    EXPECT_TRUE(canvas.Has(QRect(60, 154, 34, 26), QColor(0, 0, 0), 40));  // the label is black, not silver
}

TEST(GrundBT, LabelMarksAndClockMark) {
    auto c = NewObject<TTestBT>();
    c->Outputs[3]->PinLabel = "/Q";   // top right, stub at y 140
    c->Outputs[2]->PinLabel = "|C";   // y 180
    c->Outputs[1]->PinLabel = "/|D";  // y 220
    for (auto& pin : c->Outputs) pin->WireAttached = true;
    TCanvas canvas;
    canvas.Paint(*c);
    const QRgb maroon = qRgb(128, 0, 0);
    // Overbar at y - 1 = 113 from x 209.
    EXPECT_TRUE(canvas.Has(QRect(209, 112, 6, 2), QColor(maroon), 8));
    // Edge arrow: vertical line at a + 3 = 213 below y + 7 = 161.
    EXPECT_TRUE(canvas.Has(QRect(212, 162, 3, 4), QColor(maroon), 8));
    EXPECT_TRUE(canvas.Has(QRect(209, 193, 6, 2), QColor(maroon), 8));
    EXPECT_TRUE(canvas.Has(QRect(212, 202, 3, 4), QColor(maroon), 8));

    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(kWhite);
    {
        QPainter p(&image);
        c->DrawClockMark(&p, 1);  // input E1 at y 180
    }
    EXPECT_EQ(image.pixel(119, 180), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(101, 171), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(130, 180), kWhite);
}

TEST(GrundBT, ScaleColorAndGradientFill) {
    EXPECT_EQ(ScaleColor(0x808080, 1.5), 0xC0C0C0u);
    EXPECT_EQ(ScaleColor(0xFF8040, 2), 0xFFFF80u);
    EXPECT_EQ(ScaleColor(0xFF123456, 1.0), 0x123456u);  // high byte cleared
    EXPECT_EQ(ScaleColor(0x020202, 1.25), 0x020202u);   // 2.5 rounds to even
    EXPECT_EQ(ScaleColor(0x404040, -1.0), 0u);

    QImage image(100, 20, QImage::Format_RGB32);
    image.fill(kWhite);
    QPainter p(&image);
    EXPECT_TRUE(FillGradientRect(&p, TRect{0, 0, 100, 10}, 0x0000FF, 0xFF0000, true, true));
    EXPECT_TRUE(FillGradientRect(&p, TRect{0, 10, 100, 20}, 0x0000FF, 0xFF0000, true, false));
    p.end();
    EXPECT_GT(qRed(image.pixel(2, 5)), 240);    // red ($0000FF) on the left
    EXPECT_GT(qBlue(image.pixel(97, 5)), 240);  // blue on the right
    EXPECT_EQ(image.pixel(97, 15), qRgb(255, 0, 0));
}

// A component holds the place of its colour pair in a list of the pairs in use, or, once that list
// is full, the pair itself in a side table: every component reads back the pair it was given,
// whichever way it is held, also after another pair and after its neighbours were freed.
TEST(GrundBT, BodyColoursReadBackHoweverTheyAreHeld) {
    std::vector<std::unique_ptr<TTestBT>> components;
    const auto pairOf = [](int i) {
        return std::pair<uint32_t, uint32_t>(0x010203u * static_cast<uint32_t>(i) & 0xFFFFFF,
                                             0xFFFFFFu - static_cast<uint32_t>(i));
    };
    constexpr int kCount = 600;  // more pairs than the list holds
    for (int i = 0; i < kCount; ++i) {
        components.push_back(NewObject<TTestBT>());
        EXPECT_EQ(components.back()->BodyColor1(), 0xFAFAFAu);
        EXPECT_EQ(components.back()->BodyColor2(), 0xE0E0E0u);
        components.back()->SetBodyColors(pairOf(i).first, pairOf(i).second);
    }
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        for (int i = 0; i < kCount; ++i) {
            const TTestBT* c = components[static_cast<std::size_t>(i)].get();
            if (c == nullptr) continue;
            const auto expected = i % 3 == 1 ? std::pair<uint32_t, uint32_t>(0xFAFAFA, 0xE0E0E0) : pairOf(i);
            ASSERT_EQ(c->BodyColor1(), expected.first) << i;
            ASSERT_EQ(c->BodyColor2(), expected.second) << i;
        }
    };
    for (int i = 1; i < kCount; i += 3) components[static_cast<std::size_t>(i)]->SetBodyColors(0xFAFAFA, 0xE0E0E0);
    check("every third back to the default");
    for (int i = 2; i < kCount; i += 3) components[static_cast<std::size_t>(i)].reset();
    // New components take the freed places and start with the default pair.
    for (int i = 2; i < kCount; i += 3) {
        auto c = NewObject<TTestBT>();
        EXPECT_EQ(c->BodyColor1(), 0xFAFAFAu);
        EXPECT_EQ(c->BodyColor2(), 0xE0E0E0u);
        c->SetBodyColors(pairOf(i).first, pairOf(i).second);
        components[static_cast<std::size_t>(i)] = std::move(c);
    }
    check("after others were freed and made again");
}
