// The numeric, LED and text displays: AutoRange, the cell-wise redraw, the LED caption, the
// records and the three components.
#include <algorithm>
#include <gtest/gtest.h>

#include <QBuffer>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/ui/Dlg_Default.h"
#include "frontpanel/elements/BT_ASCII_Display.h"
#include "frontpanel/elements/BT_NumDisplay.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_NumDisplay.h"
#include "frontpanel/ui/DLG_Format.h"
#include "frontpanel/ui/LookDialogs.h"
#include "uikit/KitLED.h"
#include "uikit/ui/KitLEDLabel.h"

namespace nemrix {
namespace {

// A numeric display that records its update requests.
template <class T>
class TRecording : public T {
public:
    std::vector<QRect> Requests;
    using T::RequestUpdate;

protected:
    void RequestUpdate(const QRect& area) override {
        Requests.push_back(area);
        T::RequestUpdate(area);
    }
};

TEST(NumDisplay, AutoRangeScalesWithAPrefix) {
    struct Case {
        double value;
        double scaled;
        const char* unit;
    };
    for (const Case& c : {Case{0.0042, 4.2, "mV"}, Case{12500, 12.5, "kV"}, Case{2e9, 2, "GV"}, Case{5e-11, 50, "pV"},
                          Case{1e-13, 0, "V"}, Case{3.5, 3.5, "V"}, Case{-0.0042, -4.2, "mV"},
                          Case{4.2e-6, 4.2, "\xB5V"}, Case{7e-9, 7, "nV"}, Case{3e6, 3, "MV"}}) {
        double scaled = 0;
        std::string unit;
        TNumDisplay::ApplyAutoRange(c.value, "V", scaled, unit);
        EXPECT_NEAR(scaled, c.scaled, 1e-9 * std::max(1.0, std::fabs(c.scaled))) << c.value;
        EXPECT_EQ(unit, c.unit) << c.value;
    }
    // The prefix is the byte $B5 in the element's text and "µ" on screen.
    EXPECT_EQ(FromCp1252("\xB5V"), QStringLiteral("\u00B5V"));
}

TEST(NumDisplay, OnlyChangedCellsAreRedrawn) {
    TRecording<TNumDisplay> display;
    const int m = display.FrameInset();
    const QRect inner(QPoint(m, m), QPoint(display.width() - m - 1, display.height() - m - 1));
    // A new value is compared cell by cell at the display refresh.
    const auto set = [&display](double value) {
        display.SetNDValue(value);
        TFP_Element::RefreshChangedElements();
    };
    set(1.23);
    display.Requests.clear();

    // One digit: one cell, nothing else.
    set(1.24);
    ASSERT_EQ(display.Requests.size(), 1u);
    const int w = static_cast<int>(std::nearbyint(1.5 * display.Zellbreite()));
    EXPECT_EQ(display.Requests[0].width(), 2 * w + 1);
    EXPECT_EQ(display.Requests[0].top(), m);

    // The same value: nothing.
    display.Requests.clear();
    set(1.24);
    EXPECT_TRUE(display.Requests.empty());

    // A text of another length: the whole inner rectangle.
    display.Requests.clear();
    display.Format.Digits = 4;
    set(10.0);
    ASSERT_FALSE(display.Requests.empty());
    EXPECT_EQ(display.Requests[0], inner);

    // A new unit: its area to the right edge.
    display.Requests.clear();
    display.SetNDEinheit("A");
    ASSERT_EQ(display.Requests.size(), 1u);
    EXPECT_EQ(display.Requests[0].right(), display.width() - m - 1);
    EXPECT_GT(display.Requests[0].left(), m);

    // A new user text: everything.
    display.Requests.clear();
    display.SetNDUserText("abc");
    ASSERT_EQ(display.Requests.size(), 1u);
    EXPECT_EQ(display.Requests[0], display.rect());
}

TEST(LEDDisplay, CaptionKeepsItsLength) {
    TLEDDisplay led;
    led.SetNDEinheit("V");
    led.AutoRange = true;
    led.SetNDValue(3.5);
    // The LED label always shows a point, whatever the decimal separator of the number text.
    const auto pointed = [&led] {
        std::string number = led.NumberText();
        std::replace(number.begin(), number.end(), ',', '.');
        return number;
    };
    const std::string big = led.BuildCaption();
    EXPECT_EQ(big, pointed() + " V ");
    led.SetNDValue(0.0035);
    const std::string small = led.BuildCaption();
    EXPECT_EQ(small, pointed() + " mV");
    EXPECT_EQ(big.size(), small.size());

    led.SetNDEingeschaltet(false);
    EXPECT_EQ(led.BuildCaption(), std::string(small.size(), ' '));
    led.SetNDEingeschaltet(true);

    led.Format.Flags = fmUnformatted;
    led.AutoRange = false;
    led.UpdateDisplay();
    led.SetNDUserText("1,5");
    EXPECT_EQ(led.BuildCaption(), "1.5 V");
}

TEST(LEDDisplay, TheLabelLightsTheDecimalPoint) {
    // The label's cells from its bevel's inner corner; the point's cell lights its bottom dot,
    // which with Horzsize 8, Vertsize 5 and Thickness 2 covers (7, 19) to (8, 20) of the cell.
    TLEDDisplay led;
    led.resize(160, 40);
    QImage image(led.size(), QImage::Format_RGB32);
    led.render(&image);
    const std::string caption = led.Label().Caption();
    EXPECT_EQ(caption, led.BuildCaption());
    const std::size_t point = caption.find('.');
    ASSERT_NE(point, std::string::npos);
    ASSERT_GT(point, 0u);
    const QPoint cells = led.Label().pos() + QPoint(3, 3);
    const int width = led.Label().LED()->CellWidth();
    EXPECT_EQ(width, 18);
    EXPECT_EQ(image.pixel(cells + QPoint(int(point) * width + 8, 19)), 0xFFFFFFFFu);
    EXPECT_NE(image.pixel(cells + QPoint(int(point - 1) * width + 8, 19)), 0xFFFFFFFFu);
}

TEST(LEDDisplay, TheComponentColoursAndSwitchesTheLabel) {
    class TCountingLED : public TLEDDisplay {
    public:
        int ColourSets = 0;
        void SetActiveColor(int32_t colour) override {
            ++ColourSets;
            TLEDDisplay::SetActiveColor(colour);
        }
    };
    RegisterDisplayElements();
    EXPECT_EQ(TBTLEDDisplay::ColorByte(2.5L), 128);
    EXPECT_EQ(TBTLEDDisplay::ColorByte(-1), 0);
    EXPECT_EQ(TBTLEDDisplay::ColorByte(7), 255);

    test::CircuitHarness h;
    auto& src = h.Add<test::TTestSource>(3);
    auto& comp = h.Add<TBTLEDDisplay>();
    EXPECT_EQ(comp.Inputs[4]->PinLabel, "EN");
    EXPECT_EQ(comp.TypeTag, "LD");
    EXPECT_EQ(comp.ElementClassName, "TLEDDisplay");
    EXPECT_EQ(comp.HelpContext, TBTLEDDisplay::kHelpContext);
    EXPECT_EQ(comp.BodyColor1(), 0xEAEAEAu);  // a front-panel component
    h.Connect(src, 0, comp, 0);  // IN
    h.Connect(src, 1, comp, 1);  // R
    h.Connect(src, 2, comp, 3);  // B; G unconnected
    TCountingLED led;
    comp.FrontElement = &led;
    src.Set(0, 7.25L);
    src.Set(1, 2.5L);
    src.Set(2, -1.0L);
    h.Start();
    h.Step(4);
    TakeStepMarks();  // the refresh: the display takes the step's colour
    EXPECT_EQ(led.ActiveColor(), 128 + 255 * 256);
    EXPECT_EQ(led.ColourSets, 1);
    EXPECT_TRUE(led.NDEingeschaltet());  // "EN" unconnected reads on
    EXPECT_DOUBLE_EQ(led.NDValue(), 7.25);
    h.Stop();
    comp.FrontElement = nullptr;
}

// The colour the inputs "R", "G" and "B" give when each is read by itself.
int32_t ColourOfSingleReads(const TBTLEDDisplay& comp) {
    return TBTLEDDisplay::ColorByte(comp.GetInputDigital(1)) + TBTLEDDisplay::ColorByte(comp.GetInputDigital(2)) * 256 +
           TBTLEDDisplay::ColorByte(comp.GetInputDigital(3)) * 65536;
}

TEST(LEDDisplay, TheStepsColourAndLitStateAreThoseOfTheSingleReads) {
    // The step works digital colour levels out from the values' bits: every value, inverted or
    // not, open or a text, gives the colour ColorByte gives the single read, and "EN" its level.
    RegisterDisplayElements();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double small = 1.0L / 128;  // below it a colour byte is 0
    const std::vector<long double> values = {0.0L, -0.0L, 5.0L, std::nextafter(5.0L, 0.0L), std::nextafter(5.0L, 6.0L),
                                             small, std::nextafter(small, 0.0L), 2.5L, 0.0098L, 1e-4000L, 4.0L, -3.0L,
                                             inf, -inf, nan, -nan, 7.0L, 1e4000L};
    auto comp = NewObject<TBTLEDDisplay>();
    std::vector<TBauteilPin> sources(5);
    for (std::size_t i = 0; i < 5; ++i) {
        sources[i].PinLabel = "Q";
        comp->Inputs[i]->Source = &sources[i];
    }
    TLEDDisplay led;
    comp->FrontElement = &led;
    comp->SimStart();
    // How each input is wired: plain, inverted, open, a text.
    const char* const wirings[] = {"plain", "inverted", "open", "text"};
    for (std::size_t w = 0; w < 4 * 4; ++w) {
        const std::size_t input = 1 + w % 4;  // the input wired otherwise in this pass
        const std::string wiring = wirings[w / 4];
        for (std::size_t i = 1; i < 5; ++i) {
            comp->Inputs[i]->Inverted = i == input && wiring == "inverted";
            comp->Inputs[i]->Source = i == input && wiring == "open" ? nullptr : &sources[i];
            sources[i].PinLabel = i == input && wiring == "text" ? "$T" : "Q";
        }
        for (std::size_t n = 0; n < values.size(); ++n) {
            SCOPED_TRACE("input " + std::to_string(input) + " " + wiring + ", values from " + std::to_string(n));
            for (std::size_t i = 1; i < 5; ++i) sources[i].Value = values[(n + 5 * i) % values.size()];
            if (wiring == "text") sources[input].SetText(n % 2 == 0 ? "4,5" : "x");
            sources[0].Value = static_cast<long double>(n);
            comp->Calculate();
            TakeStepMarks();
            ASSERT_EQ(led.ActiveColor(), ColourOfSingleReads(*comp));
            ASSERT_EQ(led.NDEingeschaltet(), comp->GetInputBool(4));
            ASSERT_EQ(led.NDValue(), static_cast<double>(n));
        }
    }
    comp->FrontElement = nullptr;
}

TEST(LEDDisplay, TheStepFollowsChangesThatLeaveTheValuesUpperBytes) {
    // One component stepped through changes in turn: each step's colour and lit state are those of
    // the single reads, also when the values' upper bytes stay while the display's colour or lit
    // state was set from elsewhere, an inversion changed, or the lower bytes decide a colour byte.
    RegisterDisplayElements();
    // Two values on either side of a colour byte's rounding limit, with the same upper four bytes.
    long double below = 100.5L * 5 / 255;
    while (TBTLEDDisplay::ColorByte(below) != 100) below = std::nextafter(below, 0.0L);
    while (TBTLEDDisplay::ColorByte(std::nextafter(below, 5.0L)) == 100) below = std::nextafter(below, 5.0L);
    const long double above = std::nextafter(below, 5.0L);
    const auto upper = [](long double x) {
        uint32_t top = 0;
        std::memcpy(&top, reinterpret_cast<const char*>(&x) + 6, sizeof top);
        return top;
    };
    ASSERT_EQ(TBTLEDDisplay::ColorByte(above), 101);
    ASSERT_EQ(upper(below), upper(above));
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();

    auto comp = NewObject<TBTLEDDisplay>();
    ASSERT_EQ(reinterpret_cast<uintptr_t>(comp.get()) % alignof(TBTLEDDisplay), 0u);  // its pool place
    std::vector<TBauteilPin> sources(5);
    for (std::size_t i = 0; i < 5; ++i) comp->Inputs[i]->Source = &sources[i];
    TLEDDisplay led;
    comp->FrontElement = &led;
    comp->SimStart();
    struct TRow {
        const char* What;
        long double R, G, B, EN;
        bool InvertEN = false;
        std::function<void(TLEDDisplay&)> Elsewhere = {};
    };
    const std::vector<TRow> rows = {
        {"red, lit", 5, 0, 0, 5},
        {"the same again", 5, 0, 0, 5},
        {"the colour set on the display", 5, 0, 0, 5, false, [](TLEDDisplay& e) { e.SetActiveColor(0x00FF00); }},
        {"the same once more", 5, 0, 0, 5},
        {"the display switched off", 5, 0, 0, 5, false, [](TLEDDisplay& e) { e.SetNDEingeschaltet(false); }},
        {"the same after that", 5, 0, 0, 5},
        {"the display's format set again (it lets the number go)", 5, 0, 0, 5, false,
         [](TLEDDisplay& e) { e.SetNDFormat(e.Format.Flags); }},
        {"EN inverted", 5, 0, 0, 5, true},
        {"EN no longer inverted", 5, 0, 0, 5},
        {"red below a rounding limit", below, 0, 0, 5},
        {"red above it", above, 0, 0, 5},
        {"red below it again", below, 0, 0, 5},
        {"red full again", 5, 0, 0, 5},
        {"green NaN", 5, nan, 0, 5},
        {"EN infinite", 5, 0, 7, inf},
        {"EN NaN", 5, 0, 7, nan},
        {"blue full, EN low", 0, 0, 5, 1},
        {"the colour set on the display while unlit", 0, 0, 5, 1, false, [](TLEDDisplay& e) { e.SetActiveColor(0xFF); }},
    };
    double number = 0;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        sources[1].Value = row.R;
        sources[2].Value = row.G;
        sources[3].Value = row.B;
        sources[4].Value = row.EN;
        // Set only when it changes (any setting counts as a change of the pin links).
        if (comp->Inputs[4]->Inverted != row.InvertEN) comp->Inputs[4]->Inverted = row.InvertEN;
        if (row.Elsewhere) row.Elsewhere(led);
        number += 1;
        sources[0].Value = number;
        comp->Calculate();
        TakeStepMarks();
        EXPECT_EQ(led.ActiveColor(), ColourOfSingleReads(*comp));
        EXPECT_EQ(led.NDEingeschaltet(), comp->GetInputBool(4));
        EXPECT_EQ(led.NDValue(), number);
    }
    comp->FrontElement = nullptr;
}

TEST(LEDDisplay, TheStepShowsTheNumberAsTheConversionToDoubleGivesIt) {
    // Each value passes as its conversion to double, taken when that differs from the number shown
    // (a NaN never is): halves rounded to even, a carry into the exponent, the ends of the normal
    // doubles, values beyond them, zeros of either sign, NaN and an encoding the FPU does not make.
    RegisterDisplayElements();
    const auto extended = [](uint64_t significand, uint16_t signExponent) {
        long double x = 0;
        std::memcpy(&x, &significand, sizeof significand);
        std::memcpy(reinterpret_cast<char*>(&x) + sizeof significand, &signExponent, sizeof signExponent);
        return x;
    };
    const long double one = 1.0L;
    const long double halfUlp = std::ldexp(1.0L, -53);
    const long double maxDouble = std::numeric_limits<double>::max();
    const long double minNormal = std::numeric_limits<double>::min();
    const std::vector<long double> values = {
        one, one + halfUlp, one + 3 * halfUlp, one + halfUlp + std::ldexp(1.0L, -63), -5.5L,
        std::nextafter(2.0L, 0.0L),  // rounds up into the next exponent
        maxDouble, maxDouble + std::ldexp(1.0L, 970), std::nextafter(maxDouble + std::ldexp(1.0L, 970), 0.0L),
        std::ldexp(1.5L, 1024),
        minNormal, std::nextafter(minNormal, 0.0L), std::ldexp(1.5L, -1023), -minNormal, 1e-4000L, 0.0L, -0.0L, 3.0L, -0.0L, 0.0L,
        std::numeric_limits<long double>::quiet_NaN(), 1e4000L, -1e4000L, 1e300L, 1e-300L,
        extended(0x4000000000000000u, 0x3FFF),  // no integer bit: the FPU reads a NaN
        -std::numeric_limits<long double>::infinity(), 7.25L};
    auto comp = NewObject<TBTLEDDisplay>();
    std::vector<TBauteilPin> sources(5);
    for (std::size_t i = 0; i < 5; ++i) comp->Inputs[i]->Source = &sources[i];
    TLEDDisplay led;
    comp->FrontElement = &led;
    comp->SimStart();
    comp->Calculate();  // the first step finds the display's values
    TakeStepMarks();
    double shown = led.NDValue();
    for (std::size_t n = 0; n <= values.size(); ++n) {
        SCOPED_TRACE("value " + std::to_string(n));
        if (n == values.size()) {
            // A NaN the display was given itself stays, as the comparison leaves it.
            led.SetNDValue(std::numeric_limits<double>::quiet_NaN());
            shown = led.NDValue();
        }
        sources[0].Value = values[n % values.size()];
        comp->Calculate();
        const double v = static_cast<double>(values[n % values.size()]);
        const bool taken = v < shown || v > shown;
        if (taken) shown = v;
        EXPECT_EQ(QueuedStepMarks(), taken ? 1u : 0u);
        TakeStepMarks();
        const double now = led.NDValue();
        EXPECT_EQ(std::memcmp(&now, &shown, sizeof now), 0) << now << " against " << shown;
    }
    comp->FrontElement = nullptr;
}

TEST(TextDisplay, InputsChooseOneOfSixteenTexts) {
    BuildTranslationTable();
    RegisterDisplayElements();
    test::CircuitHarness h;
    auto& src = h.Add<test::TTestSource>(4);
    auto& comp = h.Add<TBTTextDisplay>();
    for (int i = 0; i < 16; ++i) comp.Texts[static_cast<std::size_t>(i)] = "text " + std::to_string(i);
    TTDisplay display;
    EXPECT_EQ(display.NDUserText(), "Text");
    comp.FrontElement = &display;
    display.SetNDUserText("before");
    h.Start();
    EXPECT_EQ(display.NDUserText(), "Text");
    h.Step(2);
    EXPECT_EQ(display.NDUserText(), "text 15");  // all inputs unconnected read high
    for (int i = 0; i < 4; ++i) h.Connect(src, i, comp, i);
    h.Stop();
    src.Set(0, 5);
    src.Set(3, 5);
    h.Start();
    h.Step(2);
    EXPECT_EQ(display.NDUserText(), "text 9");
    h.Stop();
    comp.FrontElement = nullptr;
}

TEST(TextDisplay, EveryByteOfTheChosenTextCounts) {
    // Texts of several lengths, and the same texts with one byte changed at the start, in the
    // middle or at the end: choosing the changed one shows it and marks the display once; choosing
    // another text with the same bytes marks nothing.
    BuildTranslationTable();
    RegisterDisplayElements();
    auto comp = NewObject<TBTTextDisplay>();
    std::vector<TBauteilPin> sources(4);
    for (std::size_t i = 0; i < 4; ++i) comp->Inputs[i]->Source = &sources[i];
    const auto choose = [&](unsigned text) {
        for (std::size_t i = 0; i < 4; ++i) sources[i].Value = ((text >> i) & 1u) != 0 ? 5.0L : 0.0L;
    };
    TTDisplay display;
    comp->FrontElement = &display;
    comp->SimStart();
    comp->Texts[3] = "-";
    choose(3);  // the first step finds the display's text
    comp->Calculate();
    TakeStepMarks();
    for (const std::size_t length : {0, 1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 20, 50}) {
        for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
            if (length == 0 && at != 0) continue;
            SCOPED_TRACE("length " + std::to_string(length) + ", byte " + std::to_string(at));
            std::string text;
            for (std::size_t k = 0; k < length; ++k) text += static_cast<char>('a' + k % 26);
            std::string changed = text;
            if (length > 0) changed[at] = '#';
            comp->Texts[0] = text;
            comp->Texts[1] = changed;
            comp->Texts[2] = changed;
            // Text chosen, marked, text shown after the refresh.
            const struct {
                unsigned Chosen;
                std::size_t Marked;
            } steps[] = {{0, 1}, {1, length > 0 ? 1u : 0u}, {2, 0}, {0, length > 0 ? 1u : 0u}};
            for (const auto& step : steps) {
                choose(step.Chosen);
                comp->Calculate();
                EXPECT_EQ(QueuedStepMarks(), step.Marked) << "text " << step.Chosen;
                TakeStepMarks();
                EXPECT_EQ(display.NDUserText(), comp->Texts[step.Chosen]) << "text " << step.Chosen;
            }
            choose(3);  // another text between the passes
            comp->Calculate();
            TakeStepMarks();
        }
    }
    comp->FrontElement = nullptr;
}

// Components made one after another, also after some of their kind were freed: of the last 100,
// how many lie right after the one made before them (each at its class's alignment).
template <class T>
int MadeRightAfterTheOneBefore() {
    std::vector<std::unique_ptr<T>> made;
    for (int i = 0; i < 60; ++i) made.push_back(NewObject<T>());
    for (std::size_t i = 0; i < made.size(); i += 3) made[i].reset();
    for (int i = 0; i < 100; ++i) made.push_back(NewObject<T>());
    int next = 0;
    for (std::size_t i = 61; i < made.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(made[i].get()) % alignof(T), 0u);
        const auto gap = reinterpret_cast<const char*>(made[i].get()) - reinterpret_cast<const char*>(made[i - 1].get());
        next += gap == static_cast<std::ptrdiff_t>(sizeof(T)) ? 1 : 0;
    }
    return next;
}

TEST(DisplayComponents, TextAndAsciiDisplaysMadeInARowLieInARow) {
    // Both are larger than most components (sixteen texts; the bytes of a step value): the step
    // of many of them reads memory in order only when they come from pools.
    EXPECT_GT(MadeRightAfterTheOneBefore<TBTTextDisplay>(), 60);
    EXPECT_GT(MadeRightAfterTheOneBefore<TBTASCII_Display>(), 60);
}

TEST(TextDisplay, UnformattedNumericDisplayShowsTheInputText) {
    RegisterDisplayElements();
    test::CircuitHarness h;
    auto& src = h.Add<test::TTestSource>();
    auto& comp = h.Add<TBTNumDisplay>();
    h.Connect(src, 0, comp, 0);
    src.SetText(0, "hello");
    TNumDisplay display;
    display.Format.Flags = fmUnformatted;
    display.Format.Prefix = "<";
    comp.FrontElement = &display;
    h.Start();
    h.Step(2);
    EXPECT_EQ(display.NDUserText(), "hello");
    EXPECT_TRUE(display.InTextMode());
    EXPECT_EQ(display.DisplayText(), "<hello");
    h.Stop();
    comp.FrontElement = nullptr;
}

TEST(TextDisplay, SixteenTextsRoundTripAsRawBlocks) {
    TBTTextDisplay comp;
    comp.Texts[0] = "first";
    comp.Texts[9] = std::string(60, 'x');
    comp.Texts[15] = "last";
    QBuffer base;
    base.open(QIODevice::WriteOnly);
    {
        TWriter w(&base);
        comp.TGrundBT::WriteToStream(&base, w);
    }
    QBuffer full;
    full.open(QIODevice::WriteOnly);
    {
        TWriter w(&full);
        comp.WriteToStream(&full, w);
    }
    EXPECT_EQ(full.data().size() - base.data().size(), 16 * 51);
    full.close();
    full.open(QIODevice::ReadOnly);
    TReader r(&full);
    TBTTextDisplay copy;
    copy.ReadFromStream(&full, r, 45);
    EXPECT_EQ(copy.Texts[0], "first");
    EXPECT_EQ(copy.Texts[9], std::string(50, 'x'));
    EXPECT_EQ(copy.Texts[15], "last");
}

TEST(LEDDisplay, SegmentSizesFromAFileStayWithinThePagesRange) {
    // Thickness, height and width as stored; what the display takes (the property page's 1 ... 255).
    struct Case {
        int stored[3];
        int taken[3];
    } const cases[] = {
        {{2, 5, 8}, {2, 5, 8}},
        {{0, 0, 0}, {1, 1, 1}},
        {{-4, 256, 255}, {1, 255, 255}},
        {{1, 70000, -70000}, {1, 255, 1}},
    };
    for (const Case& c : cases) {
        TLEDDisplay source;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            TWriter w(&buffer);
            source.TNumDisplay::WriteToStream(&buffer, w);
            for (int v : c.stored) w.WriteInteger(int32_t{v});
            w.WriteInteger(int32_t{0x808080});
        }
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        TReader r(&buffer);
        TLEDDisplay copy;
        copy.ReadFromStream(&buffer, r, 45);
        TKitLED* led = copy.Label().LED();
        EXPECT_EQ(led->Thickness(), c.taken[0]) << c.stored[0];
        EXPECT_EQ(led->Vertsize(), c.taken[1]) << c.stored[1];
        EXPECT_EQ(led->Horzsize(), c.taken[2]) << c.stored[2];
        EXPECT_EQ(led->InActiveColor(), 0x808080);
    }
}

TEST(NumDisplay, RecordsOfBothVersions) {
    // Written by this program and read back.
    TLEDDisplay led;
    led.SetNDEinheit("mA");
    led.AutoRange = true;
    led.Format = TFormat{fmFixed, 3, 1, {}, {}, false};
    led.Alignment = TNumDisplay::taRight;
    led.resize(200, 50);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter w(&buffer);
        led.WriteToStream(&buffer, w);
    }
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    {
        TReader r(&buffer);
        TLEDDisplay copy;
        copy.ReadFromStream(&buffer, r, 45);
        EXPECT_EQ(copy.NDEinheit(), "mA");
        EXPECT_TRUE(copy.AutoRange);
        EXPECT_EQ(copy.Format.Flags, fmFixed);
        EXPECT_EQ(copy.Format.Digits, 3);
        EXPECT_EQ(copy.Format.Decimals, 1);
        EXPECT_EQ(copy.Alignment, TNumDisplay::taRight);
        EXPECT_EQ(copy.size(), QSize(200, 50));
    }

    // Older than version 40: no format record; digits and decimals from the integer fields.
    QBuffer old;
    old.open(QIODevice::WriteOnly);
    {
        TWriter w(&old);
        w.WriteInteger(int32_t{1});
        w.WriteBoolean(false);
        w.WriteInteger(int32_t{-10000 + 1});  // panel 1, with size words
        WriteRawInt16(w, 100);
        WriteRawInt16(w, 30);
        w.WriteString("hint");
        w.WriteBoolean(false);
        WriteRawShortString(w, "Courier New", 31);
        WriteRawInt16(w, -14);
        WriteRawByte(w, 1);
        WriteRawInt32(w, 0x0000FF);
        WriteRawInt32(w, -1);  // negative: the background stays
        WriteRawByte(w, 0);
        WriteRawShortString(w, "Hz", 255);
        WriteRawByte(w, fmFixed);
        WriteRawInt16(w, 5);
        WriteRawInt16(w, 3);
        WriteRawInt16(w, 120);
        WriteRawInt16(w, 28);
    }
    QByteArray bytes = old.data();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TReader r(&in);
    TNumDisplay display;
    const int32_t background = display.HintergrundFarbe;
    display.ReadFromStream(&in, r, 39);
    EXPECT_EQ(display.Format.Digits, 5);
    EXPECT_EQ(display.Format.Decimals, 3);
    EXPECT_EQ(display.NDEinheit(), "Hz");
    EXPECT_EQ(display.FontColor, 0x0000FF);
    EXPECT_EQ(display.HintergrundFarbe, background);
    EXPECT_EQ(display.DisplayFont.pixelSize(), 14);
    EXPECT_EQ(display.width() - 2 * display.FrameInset(), 120);
}

// The property dialogs as the user works them: each window that comes up is handed to the next
// step of the script, which acts on it through its controls and says when it is done with it.
class TDisplayDialogScript {
public:
    using TStep = std::function<bool(QWidget& window)>;
    explicit TDisplayDialogScript(std::vector<TStep> steps) : steps_(std::move(steps)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            if (next_ >= steps_.size()) {
                modal->close();  // not in the script
                ++unexpected_;
            } else if (steps_[next_](*modal)) {
                ++next_;
            }
        });
        timer_.start();
    }
    bool Done() const { return next_ == steps_.size() && unexpected_ == 0; }

private:
    std::vector<TStep> steps_;
    std::size_t next_ = 0;
    int unexpected_ = 0;
    QTimer timer_;
};

QLabel* RowCaption(QWidget& dialog, const QString& caption) {
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == caption && label->isVisible()) return label;
    }
    return nullptr;
}

// The display's "Format" row clicked, the kind chosen in the number-format dialog, both confirmed.
std::vector<TDisplayDialogScript::TStep> ChooseKind(QRadioButton* TFormatDlg::*kind, bool& formatRowShown) {
    return {[&formatRowShown](QWidget& w) {
                if (w.objectName() != QLatin1String("Default_Dlg")) return false;
                QLabel* format = RowCaption(w, QStringLiteral("Format"));
                formatRowShown = format != nullptr;
                if (format != nullptr) {
                    QTest::mouseClick(format, Qt::LeftButton);
                } else {
                    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("CancelBtn")), Qt::LeftButton);
                }
                return true;
            },
            [kind, &formatRowShown](QWidget& w) {
                if (!formatRowShown) return true;
                auto* dialog = qobject_cast<TFormatDlg*>(&w);
                if (dialog == nullptr) return false;
                QRadioButton* button = dialog->*kind;
                QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));  // on its circle
                QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
                return true;
            },
            [&formatRowShown](QWidget& w) {
                if (!formatRowShown) return true;
                if (w.objectName() != QLatin1String("Default_Dlg")) return false;
                QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
                return true;
            }};
}

// A numeric display set to "Unformatiert" in its dialog gets a number format again the same way:
// its dialog keeps the number rows whatever the format.
TEST(NumDisplay, UnformattedIsChosenAndLeftAgainInTheDialog) {
    test::ScopedLanguage german(0);
    TPropServices savedServices = PropServices();
    TPropDialogPresenter* savedPresenter = PropDialogPresenter();
    InstallPropertyDialogs();
    RegisterLookDialogs();
    {
        QWidget page;
        page.resize(300, 200);
        auto* display = new TNumDisplay(&page);
        display->move(20, 20);
        display->userEdit = true;
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 30000));
        ASSERT_EQ(display->Format.Flags, fmFloat);

        bool shown = false;
        {
            TDisplayDialogScript script(ChooseKind(&TFormatDlg::UnformBtn, shown));
            QTest::mouseDClick(display, Qt::LeftButton);
            EXPECT_TRUE(script.Done());
        }
        EXPECT_TRUE(shown);
        EXPECT_EQ(display->Format.Flags, fmUnformatted);

        shown = false;
        {
            TDisplayDialogScript script(ChooseKind(&TFormatDlg::FixedBtn, shown));
            QTest::mouseDClick(display, Qt::LeftButton);
            EXPECT_TRUE(script.Done());
        }
        EXPECT_TRUE(shown) << "the \"Format\" row of an unformatted numeric display";
        EXPECT_EQ(display->Format.Flags & (fmFixed | fmUnformatted), fmFixed);
    }
    PropServices() = savedServices;
    SetPropDialogPresenter(savedPresenter);
}

}  // namespace
}  // namespace nemrix
