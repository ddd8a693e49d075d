// Values the step hands its element without a call. The bars and the counter work their values
// out in the step: after any run of values between two refreshes they show exactly what an
// element that took every value through its setter shows (short peaks held, every counted edge
// counted). Where the value is held: next to the component while it is attached, taken back by
// the element when the component goes, and each side's last value wins.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ManualRefreshTest.h"
#include "core/model/BauteilPin.h"
#include "frontpanel/elements/BT_Counter.h"
#include "frontpanel/elements/BT_HEX_Display.h"
#include "frontpanel/elements/BT_LED.h"
#include "frontpanel/elements/BT_Lampe.h"
#include "frontpanel/elements/BT_LEDbar.h"
#include "frontpanel/elements/BT_Leuchtbalken.h"
#include "frontpanel/elements/BT_NumDisplay.h"
#include "frontpanel/elements/RegisterDisplays.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_COUNTER.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/elements/ui/FP_LEDbar.h"
#include "frontpanel/elements/ui/FP_Lampe.h"
#include "frontpanel/elements/ui/FP_Leuchtbalken.h"
#include "frontpanel/elements/ui/FP_NumDisplay.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"

namespace nemrix {
namespace {

// Elements that take the step's values through their setters, as every element did before it
// had step values: the reference for what the refresh must show.
class TSetterLedBar : public TLEDBAR {
public:
    TStepValue<TBarTrack>* StepTrack() override { return nullptr; }
};
class TSetterLuminousBar : public TLeuchtbalken {
public:
    TStepValue<TBarTrack>* StepTrack() override { return nullptr; }
};
class TSetterCounter : public TCounter {
public:
    TStepValue<TCounterTrack>* StepCount() override { return nullptr; }
};

// A component and its element on a shown panel; the component's inputs read Sources.
struct TPair {
    QWidget Panel;
    std::vector<TBauteilPin> Sources;
    std::unique_ptr<TIOBauteil> Component;
    TFP_Element* Element;

    TPair(std::unique_ptr<TIOBauteil> component, TFP_Element* element, QSize size, int sources)
        : Sources(std::size_t(sources)), Component(std::move(component)), Element(element) {
        Panel.resize(200, 200);
        for (std::size_t k = 0; k < Component->Inputs.size(); ++k) {
            Component->Inputs[k]->Source = &Sources[k % Sources.size()];
        }
        Element->setParent(&Panel);
        Element->setGeometry(QRect(QPoint(10, 10), size));
        Element->LinkedComponent = Component.get();
        Component->SetFrontElement(Element);
        Panel.setAttribute(Qt::WA_DontShowOnScreen);
        Panel.show();
    }
    ~TPair() {
        if (Element != nullptr) Element->LinkedComponent = nullptr;
        Component->SetFrontElement(nullptr);
    }
    QImage Picture() { return Panel.grab(Element->geometry()).toImage().convertToFormat(QImage::Format_RGB32); }
};

class StepValueTest : public elemtest::ManualRefreshTest {
public:
    static void Refresh() { Settle(); }
};

// What a bar shows and holds.
template <class TBar>
std::vector<long long> BarState(const TBar& bar) {
    std::vector<long long> s = {static_cast<long long>(bar.Wert() * 1000), bar.LEDProzent()};
    if constexpr (std::is_base_of_v<TLEDBAR, TBar>) {
        s.insert(s.end(), {bar.Zielstufe(), bar.Anzeigestufe(), bar.Spitzenstufe()});
        for (int k = 1; k <= bar.LEDAnzahl(); ++k) s.push_back(bar.Lit(k) ? 1 : 0);
    } else {
        s.insert(s.end(), {bar.Zielpixel(), bar.Anzeigepixel()});
    }
    return s;
}

// Runs of values between refreshes ("|": a refresh), each against the bar's settings.
struct TBarRun {
    const char* Name;
    std::vector<double> Values;  // NaN: a refresh
};

const double R = std::numeric_limits<double>::quiet_NaN();

const std::vector<TBarRun> kBarRuns = {
    {"a peak of one step", {20, R, 90, 20, R, 20}},
    {"peaks in a row", {10, R, 60, 15, 85, 30, 55, R, 40}},
    {"a slow fall within and across levels", {95, R, 94, 93, 88, 81, 79, 72, R, 71}},
    {"a rise by small steps", {5, 6, 8, 13, 14, 31, R, 30, 29}},
    {"up, down and back", {50, R, 90, 50, R, 10, 50, R}},
    {"beyond both ends", {-30, 130, -30, R, 130, 45}},
    {"falls in a row within and across levels", {95, R, 90, 85, 84, 83, 70, 69, 40, 39.5, 12, R, 11, 10.5, 3}},
    {"rises and falls by turns", {0, 37, 74, 10, 47, 84, 20, 57, 94, 30, 67, 3, 40, R, 77, 13, 50, 87, 23, R}},
    {"a fall back to where the run began", {50, R, 30, 20, 10, 50, R, 45, 55, 45}},
    {"small moves within one level", {55, R, 54.9, 54.5, 56, 54.1, 58.9, 53, R}},
    // The luminous bar's colour is the one of the first value to reach a level; a short bar has
    // levels that hold percents on both sides of a colour limit (40, 60, 80).
    {"across the colour limits",
     {50, R, 60.6, 59.6, 61, R, 70, 59.5, 60.4, 61.2, R, 40, 39.4, 40.6, 41.4, R, 81, 80.4, 79.5, 80.6, 20, 80.6,
      79.6, R, 20, R, 80.4, 80.6, R, 90, R, 80.6, 80.4, R, 38.6, 40.5, 60.5, 80.5, 41, R}},
};

struct TBarSetting {
    const char* Name;
    int Attack, Decay;
    bool PeakHold;
    TModus Modus;
    TOrientation Orientation;
    // The colour limits 1 to 3 (the luminous bar draws a level alike from each of its percents
    // in the bar mode while they are in order).
    int Limits[3] = {40, 60, 80};
};

const TBarSetting kBarSettings[] = {
    {"rise and fall at once", 0, 0, true, TModus::Balken, TOrientation::LBoben},
    {"fall timed", 0, 50, true, TModus::Balken, TOrientation::LBoben},
    {"rise timed", 50, 0, true, TModus::Balken, TOrientation::LBunten},
    {"both timed", 50, 50, true, TModus::Balken, TOrientation::LBoben},
    {"dot, fall timed, no peak", 0, 50, false, TModus::Punkt, TOrientation::LBrechts},
    {"dot, rise and fall at once", 0, 0, true, TModus::Punkt, TOrientation::LBoben},
    {"rise at once, leftwards", 0, 0, true, TModus::Balken, TOrientation::LBlinks},
    {"limits out of order", 0, 0, true, TModus::Balken, TOrientation::LBoben, {80, 60, 40}},
    {"limits out of order, fall timed", 0, 50, true, TModus::Balken, TOrientation::LBoben, {60, 81, 40}},
    {"limits on one percent", 0, 0, true, TModus::Balken, TOrientation::LBoben, {60, 60, 61}},
    {"dot, limits on one percent", 0, 0, true, TModus::Punkt, TOrientation::LBoben, {60, 60, 61}},
};

// askEachValue: the states are compared after every value too (else only at the refreshes, so
// that the values between two refreshes reach the element's rules all at once).
template <class TComponent, class TBar, class TSetterBar>
void CheckBarRuns(QSize size, bool askEachValue) {
    SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    for (const TBarSetting& setting : kBarSettings) {
        for (const TBarRun& run : kBarRuns) {
            SCOPED_TRACE(std::string(setting.Name) + ", " + run.Name + (askEachValue ? ", asked" : ""));
            auto* stepped = new TBar;
            auto* setter = new TSetterBar;
            for (TBar* bar : {static_cast<TBar*>(stepped), static_cast<TBar*>(setter)}) {
                bar->Zones.Grenze1 = setting.Limits[0];
                bar->Zones.Grenze2 = setting.Limits[1];
                bar->Zones.Grenze3 = setting.Limits[2];
                bar->SetLEDAttack(setting.Attack);
                bar->SetLEDDecay(setting.Decay);
                bar->SetLEDModus(setting.Modus);
                bar->SetLEDOrientation(setting.Orientation);
                if constexpr (std::is_base_of_v<TLEDBAR, TBar>) bar->SetLEDPeakHold(setting.PeakHold);
            }
            const QSize turned = IsVertical(setting.Orientation) ? size : size.transposed();
            TPair a(NewObject<TComponent>(), stepped, turned, 1);
            TPair b(NewObject<TComponent>(), setter, turned, 1);
            for (TPair* p : {&a, &b}) p->Component->SimStart();
            StepValueTest::Refresh();
            for (const double v : run.Values) {
                if (v != v) {
                    StepValueTest::Refresh();
                    EXPECT_EQ(BarState(*stepped), BarState(*setter));
                    EXPECT_EQ(a.Picture(), b.Picture());
                    continue;
                }
                for (TPair* p : {&a, &b}) {
                    p->Sources[0].Value = v;
                    p->Component->Calculate();
                }
                if (askEachValue) {
                    EXPECT_EQ(BarState(*stepped), BarState(*setter));  // before the refresh
                }
            }
            StepValueTest::Refresh();
            EXPECT_EQ(BarState(*stepped), BarState(*setter));
            EXPECT_EQ(a.Picture(), b.Picture());
        }
    }
}

TEST_F(StepValueTest, TheBarsShowWhatTheyShowWithAValuePerCall) {
    for (const bool ask : {true, false}) {
        CheckBarRuns<TBTLedBar, TLEDBAR, TSetterLedBar>(QSize(16, 81), ask);
        // Bars whose levels each hold one percent or more (one holds 60 and 61 %), several, fewer.
        for (const int height : {81, 161, 41}) {
            CheckBarRuns<TBTLeuchtbalken, TLeuchtbalken, TSetterLuminousBar>(QSize(16, height), ask);
        }
    }
}

// Values of both signs between two refreshes on bars whose range spans zero: the step orders a
// positive and a negative value's keys, made two ways, against each other.
template <class TComponent, class TBar, class TSetterBar>
void CheckBarAcrossZero(QSize size) {
    // Falls in a row across levels too: each one's level is compared with the one before.
    const std::vector<double> values = {-20, R,     40,  -45,    10, -5,  30, R,  -30, 20, -10, -40, 5,  R,   -1,  1,
                                        -2,  1e-30, -60, -1e-30, R,  60,  -60, 60, R,   45, 25,  5,   R,  -5,  -25, -45,
                                        R,   0,     R,   0,      20, 0,   -0.0, 0,  -20, -0.0, 0,  R,
                                        30,  20,    0,   -20,    10, 0,   40,   0,  R,    -0.0, 5, 0, R};
    auto* stepped = new TBar;
    auto* setter = new TSetterBar;
    for (TBar* bar : {static_cast<TBar*>(stepped), static_cast<TBar*>(setter)}) {
        bar->SetLEDDecay(0);
        bar->Von = -50;
        bar->Bis = 50;
    }
    TPair a(NewObject<TComponent>(), stepped, size, 1);
    TPair b(NewObject<TComponent>(), setter, size, 1);
    for (TPair* p : {&a, &b}) p->Component->SimStart();
    StepValueTest::Refresh();
    int at = 0;
    for (const double v : values) {
        ++at;
        if (v != v) {
            StepValueTest::Refresh();
            EXPECT_EQ(BarState(*stepped), BarState(*setter)) << at;
            EXPECT_EQ(a.Picture(), b.Picture()) << at;
            continue;
        }
        for (TPair* p : {&a, &b}) {
            p->Sources[0].Value = v;
            p->Component->Calculate();
        }
    }
}

TEST_F(StepValueTest, TheBarsShowWhatTheyShowWithAValuePerCallAcrossZero) {
    CheckBarAcrossZero<TBTLedBar, TLEDBAR, TSetterLedBar>(QSize(16, 81));
    for (const int height : {81, 41}) CheckBarAcrossZero<TBTLeuchtbalken, TLeuchtbalken, TSetterLuminousBar>(QSize(16, height));
}

// A stepped LED bar and one that takes every value through its setter, side by side; both
// components can turn to next elements on which another component showed values before.
struct TLedBarPairs {
    TLEDBAR* Stepped = new TLEDBAR;
    TSetterLedBar* Setter = new TSetterLedBar;
    TPair A{NewObject<TBTLedBar>(), Stepped, QSize(16, 81), 1};
    TPair B{NewObject<TBTLedBar>(), Setter, QSize(16, 81), 1};
    TLEDBAR* NextStepped = nullptr;
    TSetterLedBar* NextSetter = nullptr;

    TLedBarPairs() {
        for (TPair* p : {&A, &B}) p->Component->SimStart();
    }
    ~TLedBarPairs() {
        if (NextStepped != nullptr) A.Element = NextStepped;
        if (NextSetter != nullptr) B.Element = NextSetter;
    }
    void Step(double v) {
        for (TPair* p : {&A, &B}) {
            p->Sources[0].Value = v;
            p->Component->Calculate();
        }
    }
    // For each pair: another component (started first when `startOther`) shows `values` on a next
    // element and goes; then, after `beforeTurn`, the pair's component turns to that element.
    void TurnToNext(std::initializer_list<long double> values, bool startOther, const std::function<void()>& beforeTurn) {
        NextStepped = new TLEDBAR;
        NextSetter = new TSetterLedBar;
        for (auto [pair, next] : {std::pair<TPair*, TFP_Element*>{&A, NextStepped}, {&B, NextSetter}}) {
            next->setParent(&pair->Panel);
            next->setGeometry(QRect(QPoint(40, 10), QSize(16, 81)));
            {
                TBauteilPin source;
                auto other = NewObject<TBTLedBar>();
                other->Inputs[0]->Source = &source;
                other->SetFrontElement(next);
                next->LinkedComponent = other.get();
                if (startOther) other->SimStart();
                for (const long double v : values) {
                    source.Value = v;
                    other->Calculate();
                }
                other->SetFrontElement(nullptr);
            }
            beforeTurn();
            pair->Element->LinkedComponent = nullptr;
            next->LinkedComponent = pair->Component.get();
            pair->Component->SetFrontElement(next);
        }
    }
};

TEST_F(StepValueTest, TheLedBarsWaitingValuesStayWithTheElementAndItsLastValueWithTheComponent) {
    // Values the step kept for the rules go with the element when the component turns to
    // another element before the refresh; the component's last value stays its own (the same
    // value again does not pass to the new element), as with a bar that takes every value
    // through its setter.
    TLedBarPairs bars;
    Refresh();
    for (const double v : {20.0, 90.0, 40.0}) bars.Step(v);
    // Another component showed 60 on the next element before.
    bars.TurnToNext({10.0L, 60.0L}, false, [] { Refresh(); });
    bars.Step(40);  // the last value: passes on to neither new element
    EXPECT_EQ(BarState(*bars.NextStepped), BarState(*bars.NextSetter));
    for (const double v : {70.0, 30.0, 25.0}) bars.Step(v);
    Refresh();
    EXPECT_EQ(BarState(*bars.Stepped), BarState(*bars.Setter));
    EXPECT_EQ(BarState(*bars.NextStepped), BarState(*bars.NextSetter));
    EXPECT_EQ(bars.Stepped->Spitzenstufe(), 2);  // 90 %, held over the bar at 40 %
    EXPECT_EQ(bars.A.Picture(), bars.B.Picture());
}

TEST_F(StepValueTest, AComponentTurningToAnElementWhoseValuesWaitPassesItsOwnValuesOn) {
    // Another component left values on the next element that wait for the rules (no refresh in
    // between), the last of them 60 after 90 (the peak held at 90). The component turning to it
    // passes on its values as a bar that takes them through its setter does: its own last value
    // not, the other one's last value yes (the peak goes to 60).
    TLedBarPairs bars;
    Refresh();
    for (const double v : {20.0, 40.0}) bars.Step(v);
    bars.TurnToNext({10.0L, 90.0L, 60.0L}, true, [] {});
    for (const double v : {40.0, 60.0, 30.0}) bars.Step(v);
    Refresh();
    EXPECT_EQ(BarState(*bars.Stepped), BarState(*bars.Setter));
    EXPECT_EQ(BarState(*bars.NextStepped), BarState(*bars.NextSetter));
    EXPECT_EQ(bars.NextStepped->Spitzenstufe(), bars.NextStepped->Zielstufe() - 3);  // 60 % over the bar at 30 %
}

TEST_F(StepValueTest, APeakOfOneStepBetweenTwoRefreshesIsHeld) {
    // The LED bar lit up to 20 %; 90 % for one step and 20 % again before the next refresh: the
    // refresh shows the peak at 90 % over the bar at 20 %.
    auto* bar = new TLEDBAR;
    bar->SetLEDDecay(0);
    TPair pair(NewObject<TBTLedBar>(), bar, QSize(16, 81), 1);
    pair.Component->SimStart();
    pair.Sources[0].Value = 20;
    pair.Component->Calculate();
    Refresh();
    pair.Sources[0].Value = 90;
    pair.Component->Calculate();
    pair.Sources[0].Value = 20;
    pair.Component->Calculate();
    Refresh();
    EXPECT_TRUE(bar->Lit(2));  // 90 %: the second LED from the top
    for (int k = 3; k <= 8; ++k) EXPECT_FALSE(bar->Lit(k)) << k;
    for (int k = 9; k <= 10; ++k) EXPECT_TRUE(bar->Lit(k)) << k;

    // The luminous bar with its fall timed holds the bar end at the peak until the timer moves it.
    auto* luminous = new TLeuchtbalken;
    TPair glow(NewObject<TBTLeuchtbalken>(), luminous, QSize(16, 81), 1);
    glow.Component->SimStart();
    Refresh();
    glow.Sources[0].Value = 90;
    glow.Component->Calculate();
    glow.Sources[0].Value = 20;
    glow.Component->Calculate();
    Refresh();
    EXPECT_EQ(luminous->Anzeigepixel(), luminous->PercentToPixel(90));
}

TEST_F(StepValueTest, TheCounterCountsEveryEdgeBetweenRefreshes) {
    // Inputs: up, down, /reset. Edges fall between refreshes in runs of several; the step's
    // count and the display's equal those of a counter counted through its setters, wrapping
    // included, and the output carries the count in every step.
    struct TRun {
        int Digits;
        int Preset;
        std::vector<std::string> Steps;  // per step "u", "d", "r" (reset low), "|" a refresh
    };
    const std::vector<TRun> runs = {
        {4, 0, {"u", "", "u", "", "u", "", "|", "u", "", "d", "", "d", "", "|"}},
        {1, 0, {"u", "", "u", "", "u", "", "u", "", "u", "", "u", "", "u", "", "u", "", "u", "", "u", "", "u", "", "|"}},
        {1, 0, {"d", "", "|", "d", "", "d", "", "|"}},
        {2, 42, {"r", "|", "u", "", "r", "", "u", "", "|", "ud", "", "|"}},
        {1, 42, {"r", "|", "u", "", "|"}},
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const TRun& run = runs[i];
        SCOPED_TRACE(i);
        auto* stepped = new TCounter;
        auto* setter = new TSetterCounter;
        for (TCounter* c : {static_cast<TCounter*>(stepped), static_cast<TCounter*>(setter)}) {
            c->SetCStellen(run.Digits);
            c->SetPreset(run.Preset);
            c->SetCount(0);
        }
        TPair a(NewObject<TBTCounter>(), stepped, QSize(60, 24), 3);
        TPair b(NewObject<TBTCounter>(), setter, QSize(60, 24), 3);
        for (TPair* p : {&a, &b}) p->Component->SimStart();
        Refresh();
        int edges = 0;
        for (const std::string& step : run.Steps) {
            if (step == "|") {
                Refresh();
                EXPECT_EQ(stepped->LastDigits(), setter->LastDigits());
                EXPECT_EQ(a.Picture(), b.Picture());
                continue;
            }
            edges += static_cast<int>(step.find_first_of("ud") != std::string::npos);
            for (TPair* p : {&a, &b}) {
                p->Sources[0].Value = step.find('u') != std::string::npos ? 5.0L : 0.0L;
                p->Sources[1].Value = step.find('d') != std::string::npos ? 5.0L : 0.0L;
                p->Sources[2].Value = step.find('r') != std::string::npos ? 0.0L : 5.0L;
                p->Component->Calculate();
            }
            EXPECT_EQ(stepped->Count(), setter->Count());
            EXPECT_EQ(static_cast<int32_t>(a.Component->Outputs[0]->Value), stepped->Count());
        }
        EXPECT_GT(edges, 0);
    }
    // Ten rising-then-falling edges of "up" without a refresh count ten.
    auto* counter = new TCounter;
    TPair pair(NewObject<TBTCounter>(), counter, QSize(60, 24), 3);
    pair.Component->SimStart();
    pair.Sources[2].Value = 5.0L;
    for (int k = 0; k < 20; ++k) {
        pair.Sources[0].Value = k % 2 == 0 ? 5.0L : 0.0L;
        pair.Component->Calculate();
    }
    Refresh();
    EXPECT_EQ(counter->Count(), 10);
    EXPECT_EQ(counter->LastDigits(), "0010");
}

TEST_F(StepValueTest, TheCountersOutputCarriesTheCountWhateverChangedBesideIt) {
    // The step writes "Z" again only when it may hold another value than the count: the count
    // set on the element, the output inverted, the output on a net with other outputs (which
    // write there too); and every count after such a change lands in "Z" as its pin shows it.
    // Outputs join their nets at the run's preparation, which starts every component anew; an
    // output alone on its net is written by its component only.
    auto* counter = new TCounter;
    TPair pair(NewObject<TBTCounter>(), counter, QSize(60, 24), 3);
    TIOBauteil& c = *pair.Component;
    TBauteilPin& z = *c.Outputs[0];
    TBauteilPin other;
    c.SimStart();
    pair.Sources[0].Value = 0.0L;
    pair.Sources[2].Value = 5.0L;
    // A rising edge now, counted at the falling one in the step after the change.
    const auto edge = [&] {
        pair.Sources[0].Value = 5.0L;
        c.Calculate();
        pair.Sources[0].Value = 0.0L;
    };
    const auto down = [&] {
        pair.Sources[1].Value = 5.0L;
        c.Calculate();
        pair.Sources[1].Value = 0.0L;
    };
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"a count", edge},
        {"a count down", down},
        {"a count", edge},
        {"the count set on the element", [&] { counter->SetCount(7); }},
        {"a count after it", edge},
        {"a count down on the element (its hotkey)", [&] { counter->CountDown(); }},
        {"a count up on the element and one by the step", [&] {
             counter->CountUp();
             edge();
         }},
        {"eight digits, the count set to a power of two", [&] {
             counter->SetCStellen(8);
             counter->SetCount(65536);
         }},
        {"a count down to all ones", down},
        {"a count back", edge},
        {"the count set to the largest but one", [&] { counter->SetCount(99'999'998); }},
        {"a count to the largest", edge},
        {"a count past it, to 0", edge},
        {"a count down from 0, to the largest", down},
        {"a count down from the largest", down},
        {"the output inverted", [&] { z.Inverted = true; }},
        {"a count on the inverted output", edge},
        {"a count down on the inverted output", down},
        {"the output no longer inverted", [&] { z.Inverted = false; }},
        {"a count on the plain output again", edge},
        {"another output on its net", [&] {
             z.JoinedOutputs = {&z, &other};
             other.JoinedOutputs = {&z, &other};
             c.SimStart();
         }},
        {"the other output writing", [&] {
             other.OwnValue = 5.0L;
             for (TBauteilPin* joined : other.JoinedOutputs) joined->Value = 5.0L;  // a wired OR
         }},
        {"a count on the shared net", edge},
        {"alone on its net again", [&] {
             z.JoinedOutputs.clear();
             other.JoinedOutputs.clear();
         }},
        {"a new run", [&] {
             z.Value = 0.0L;
             c.SimStart();
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        c.Calculate();
        const long double own = z.Inverted ? -static_cast<long double>(counter->Count()) : counter->Count();
        const long double expected = z.JoinedOutputs.Shared() ? own + other.OwnValue : own;
        EXPECT_EQ(z.Value, expected);
        c.Calculate();
        EXPECT_EQ(z.Value, expected);
    }
    z.JoinedOutputs.clear();
}

TEST_F(StepValueTest, TheLampHoldsEveryVoltageAsTheValueComparedItWould) {
    // The lamp's step compares plain numbers by their bits: what it holds and queues must be what
    // a comparison of values gives (zeros of both signs equal, a NaN never equal to itself), for
    // inputs read straight from the source, inverted, from a text pin or unconnected.
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double tiny = std::numeric_limits<long double>::denorm_min();
    struct TInput {
        long double Value;
        bool Inverted = false;
        const char* Text = nullptr;  // the source is a text pin with this text
        bool Connected = true;
    };
    const std::vector<TInput> inputs = {
        {1.5L}, {1.5L}, {2.25L}, {0.0L}, {-0.0L}, {0.0L}, {nan}, {nan}, {inf}, {inf}, {-inf}, {tiny}, {tiny},
        {3.0L}, {3.0L, true}, {3.0L, true}, {-3.0L}, {4.0L, false, "4"}, {4.0L}, {0.0L, false, nullptr, false},
        {1e4000L}, {1e4000L}, {-2.5L}, {2.5L, true}, {7.0L}};
    auto* lamp = new TPLampe;
    TPair pair(NewObject<TBTLampe>(), lamp, QSize(32, 32), 1);
    TBauteilPin text;
    text.PinLabel = "$T";
    auto* reference = new TPLampe;  // given each voltage through its setter
    reference->setParent(&pair.Panel);
    reference->setGeometry(QRect(QPoint(60, 10), QSize(32, 32)));
    reference->show();
    pair.Component->SimStart();
    Refresh();
    TBauteilPin& input = *pair.Component->Inputs[0];
    long double held = lamp->StepVolts()->Value();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const TInput& in = inputs[i];
        SCOPED_TRACE(i);
        pair.Sources[0].Value = in.Value;
        if (in.Text != nullptr) text.SetText(in.Text);
        input.Source = !in.Connected ? nullptr : in.Text != nullptr ? &text : &pair.Sources[0];
        input.Inverted = in.Inverted;
        const long double v = pair.Component->GetInputValue(0);
        const bool changes = !(v == held);
        if (changes) held = v;
        pair.Component->Calculate();
        const long double now = lamp->StepVolts()->Value();
        EXPECT_EQ(std::memcmp(&now, &held, 10), 0) << static_cast<double>(now) << " " << static_cast<double>(held);
        EXPECT_EQ(QueuedStepMarks(), changes ? 1u : 0u);
        reference->SetIstSpannung(held);
        Refresh();
        EXPECT_EQ(std::memcmp(&now, &held, 10), 0);
        const long double shown = lamp->IstSpannung();
        const long double expected = reference->IstSpannung();
        EXPECT_EQ(std::memcmp(&shown, &expected, 10), 0);
        EXPECT_EQ(lamp->ShownFaceColor(), reference->ShownFaceColor());
    }
    EXPECT_EQ(pair.Picture(),
              pair.Panel.grab(reference->geometry()).toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(StepValueTest, TheValueStaysWithTheElementWhenItsComponentGoes) {
    // The component's value holds the LED's state while attached; the component goes with its
    // value waiting: the element takes it back and the refresh still shows it. A second
    // component on the same element stores through the element's setters, and the value set
    // last wins, from whichever side.
    auto* led = new TPLED;
    QWidget panel;
    led->setParent(&panel);
    led->setGeometry(0, 0, 16, 16);
    std::vector<TBauteilPin> source(2);
    auto first = NewObject<TBTLed>();
    auto second = NewObject<TBTLed>();
    first->Inputs[0]->Source = &source[0];
    second->Inputs[0]->Source = &source[1];
    first->SetFrontElement(led);
    led->LinkedComponent = first.get();
    Refresh();
    TStepValue<bool>* home = led->StepOn();
    source[0].Value = 5.0L;
    first->Calculate();
    EXPECT_TRUE(home->Attached());
    EXPECT_TRUE(led->GetEingeschaltet());
    EXPECT_EQ(QueuedStepMarks(), 1u);

    second->SetFrontElement(led);
    source[1].Value = 5.0L;
    second->Calculate();
    source[1].Value = 0.0L;
    second->Calculate();  // the first one's value holds the element's: through the setter
    EXPECT_FALSE(led->GetEingeschaltet());
    source[0].Value = 0.0L;
    first->Calculate();  // off already: nothing to store
    source[0].Value = 5.0L;
    first->Calculate();
    EXPECT_TRUE(led->GetEingeschaltet());

    first->SetFrontElement(nullptr);
    first.reset();  // its value waits: the element's value waits in its place
    EXPECT_FALSE(home->Attached());
    EXPECT_GE(QueuedStepMarks(), 1u);
    EXPECT_TRUE(led->GetEingeschaltet());
    Refresh();
    EXPECT_EQ(QueuedStepMarks(), 0u);
    EXPECT_FALSE(led->ChangeMarked());
    EXPECT_TRUE(led->GetEingeschaltet());

    source[1].Value = 5.0L;
    second->Calculate();
    source[1].Value = 0.0L;
    second->Calculate();
    EXPECT_FALSE(led->GetEingeschaltet());
    led->SetEingeschaltet(true);  // the element's own setter, after the step: it wins
    Refresh();
    EXPECT_TRUE(led->GetEingeschaltet());
    second->SetFrontElement(nullptr);
    led->LinkedComponent = nullptr;
}

TEST_F(StepValueTest, ADisplayBlockFollowsItsElementWhateverBecomesOfIt) {
    // The hex digit's step stores into its value while the value's owner is its element: a second
    // component on the element takes the setter, an element that goes or is swapped for another
    // (at the same address or elsewhere) takes the value back, and the next element gets it.
    QWidget panel;
    std::vector<TBauteilPin> sources(4);
    auto first = NewObject<TBTHexDisplay>();
    auto second = NewObject<TBTHexDisplay>();
    for (std::size_t k = 0; k < 4; ++k) {
        first->Inputs[k]->Source = &sources[k];
        second->Inputs[k]->Source = &sources[k];
    }
    const auto drive = [&](int digit) {
        for (std::size_t k = 0; k < 4; ++k) sources[k].Value = ((digit >> k) & 1) != 0 ? 5.0L : 0.0L;
    };
    const auto link = [&](TBTHexDisplay& c, THexDisplay* e) {
        c.SetFrontElement(e);
        if (e != nullptr) e->LinkedComponent = &c;
    };
    auto* element = new THexDisplay;
    element->setParent(&panel);
    link(*first, element);
    drive(3);
    first->Calculate();
    EXPECT_TRUE(element->StepStand()->Attached());
    EXPECT_EQ(element->GetStand(), 3);

    link(*second, element);
    drive(9);
    second->Calculate();  // through the setter: the first one's value holds the element's
    EXPECT_EQ(element->GetStand(), 9);
    drive(4);
    first->Calculate();
    EXPECT_EQ(element->GetStand(), 4);
    second->SetFrontElement(nullptr);
    element->LinkedComponent = first.get();

    // The element goes and another is made in its place before the next step (often at the same
    // address).
    delete element;
    EXPECT_EQ(first->FrontElement, nullptr);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        element = new THexDisplay;
        element->setParent(&panel);
        link(*first, element);
        drive(5 + round);
        first->Calculate();
        EXPECT_TRUE(element->StepStand()->Attached());
        EXPECT_EQ(element->GetStand(), 5 + round);
        Refresh();
        EXPECT_EQ(QueuedStepMarks(), 0u);
        EXPECT_EQ(element->GetStand(), 5 + round);
        // Swapped for another element while this one stays: it keeps the digit it had.
        auto* other = new THexDisplay;
        other->setParent(&panel);
        link(*first, other);
        drive(12);
        first->Calculate();
        EXPECT_FALSE(element->StepStand()->Attached());
        EXPECT_EQ(element->GetStand(), 5 + round);
        EXPECT_EQ(other->GetStand(), 12);
        delete other;
        delete element;
    }
    first->Calculate();  // no element
    drive(1);
    element = new THexDisplay;
    element->setParent(&panel);
    link(*first, element);
    first->Calculate();
    EXPECT_EQ(element->GetStand(), 1);
    first->SetFrontElement(nullptr);
    element->LinkedComponent = nullptr;
}

TEST_F(StepValueTest, ADisplaySwitchedToTextDuringTheRunTakesTheText) {
    // The numeric display hands out its value only while it shows numbers: switched to text, its
    // component reads the input's text from the next step on, and back.
    auto* display = new TNumDisplay;
    TPair pair(NewObject<TBTNumDisplay>(), display, QSize(160, 32), 1);
    pair.Component->SimStart();
    pair.Sources[0].Value = 2.5L;
    pair.Component->Calculate();
    EXPECT_DOUBLE_EQ(display->NDValue(), 2.5);
    display->SetNDFormat(fmUnformatted);
    pair.Sources[0].Value = 3.5L;
    pair.Component->Calculate();
    EXPECT_DOUBLE_EQ(display->NDValue(), 2.5);
    EXPECT_FALSE(display->NDUserText().empty());
    display->SetNDFormat(fmFloat);
    pair.Sources[0].Value = 4.5L;
    pair.Component->Calculate();
    EXPECT_DOUBLE_EQ(display->NDValue(), 4.5);
    Refresh();
}

// The displays that hand their element one value read from input 0 (LED, lamp, bars, numeric
// display): what the element holds, and what it is to hold after a step when it held `held`.
struct TSingleInputKind {
    const char* Name;
    std::function<std::unique_ptr<TIOBauteil>()> Component;
    std::function<TFP_Element*()> Element;
    std::function<long double(TFP_Element&)> Held;
    std::function<long double(const TIOBauteil&, long double held)> Next;
};
std::vector<TSingleInputKind> SingleInputKinds() {
    // A value that is not less or greater than the one held does not pass (NaN never does).
    const auto passes = [](long double v, long double held) { return v < held || v > held ? v : held; };
    return {
        {"LED", [] { return std::unique_ptr<TIOBauteil>(NewObject<TBTLed>().release()); },
         [] { return static_cast<TFP_Element*>(new TPLED); },
         [](TFP_Element& e) { return static_cast<TPLED&>(e).GetEingeschaltet() ? 1.0L : 0.0L; },
         [](const TIOBauteil& c, long double) { return c.GetInputBool(0) ? 1.0L : 0.0L; }},
        {"lamp", [] { return std::unique_ptr<TIOBauteil>(NewObject<TBTLampe>().release()); },
         [] { return static_cast<TFP_Element*>(new TPLampe); },
         [](TFP_Element& e) { return static_cast<TPLampe&>(e).StepVolts()->Value(); },
         [](const TIOBauteil& c, long double held) {
             const long double v = c.GetInputValue(0);
             return v == held ? held : v;
         }},
        {"LED bar", [] { return std::unique_ptr<TIOBauteil>(NewObject<TBTLedBar>().release()); },
         [] { return static_cast<TFP_Element*>(new TLEDBAR); },
         [](TFP_Element& e) { return static_cast<TLEDBAR&>(e).Wert(); },
         [passes](const TIOBauteil& c, long double held) { return passes(c.GetInputValue(0), held); }},
        {"luminous bar", [] { return std::unique_ptr<TIOBauteil>(NewObject<TBTLeuchtbalken>().release()); },
         [] { return static_cast<TFP_Element*>(new TLeuchtbalken); },
         [](TFP_Element& e) { return static_cast<TLeuchtbalken&>(e).Wert(); },
         [passes](const TIOBauteil& c, long double held) { return passes(c.GetInputValue(0), held); }},
        {"numeric display", [] { return std::unique_ptr<TIOBauteil>(NewObject<TBTNumDisplay>().release()); },
         [] { return static_cast<TFP_Element*>(new TNumDisplay); },
         [](TFP_Element& e) { return static_cast<long double>(static_cast<TNumDisplay&>(e).NDValue()); },
         [passes](const TIOBauteil& c, long double held) {
             return passes(static_cast<long double>(static_cast<double>(c.GetInputValue(0))), held);
         }},
    };
}

TEST_F(StepValueTest, ASingleInputDisplayReadsItsInputAsTheComponentDoesWhateverChangedBetweenSteps) {
    // The LED, lamp, bars and numeric display keep their input's source and inversion beside the
    // element link: after every change of the wiring, of the source's value or of its kind (a
    // text pin), the element holds what the component's own read of the input gives.
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    using TKind = TSingleInputKind;
    const std::vector<TKind> kinds = SingleInputKinds();
    for (const TKind& kind : kinds) {
        SCOPED_TRACE(kind.Name);
        TPair pair(kind.Component(), kind.Element(), QSize(32, 81), 2);
        TIOBauteil& c = *pair.Component;
        TBauteilPin& a = pair.Sources[0];
        TBauteilPin& b = pair.Sources[1];
        c.SimStart();
        Refresh();
        long double held = kind.Held(*pair.Element);
        // Each change, then a step; the element must hold what the component's read gives.
        const std::vector<std::pair<const char*, std::function<void()>>> changes = {
            {"a drives 3", [&] { a.Value = 3.0L; }},
            {"a drives 0.5", [&] { a.Value = 0.5L; }},
            {"inverted", [&] { c.Inputs[0]->Inverted = true; }},
            {"a drives NaN", [&] { a.Value = nan; }},
            {"a drives -0", [&] { a.Value = -0.0L; }},
            {"not inverted, a drives 7", [&] { c.Inputs[0]->Inverted = false; a.Value = 7.0L; }},
            {"b drives the input", [&] { b.Value = 1.25L; c.Inputs[0]->Source = &b; }},
            {"b becomes a text pin", [&] { b.PinLabel = "$T"; b.SetText("2,5"); b.Value = 6.0L; }},
            {"b's text changes", [&] { b.SetText("abc"); }},
            {"b a value again", [&] { b.PinLabel = "Q"; b.Value = 4.0L; }},
            {"open", [&] { c.Inputs[0]->Source = nullptr; }},
            {"open and inverted", [&] { c.Inputs[0]->Inverted = true; }},
            {"no input pin", [&] { c.SetInputCount(0); }},
            {"a new pin, open", [&] { c.SetInputCount(1); }},
            {"a drives it again", [&] { a.Value = 9.0L; c.Inputs[0]->Source = &a; }},
            {"a drives infinity", [&] { a.Value = inf; }},
            {"a drives 2.5", [&] { a.Value = 2.5L; }},
            {"a drives just below 2.5", [&] { a.Value = 2.4999L; }},
            {"inverted at the threshold", [&] { c.Inputs[0]->Inverted = true; }},
        };
        for (std::size_t i = 0; i < changes.size(); ++i) {
            SCOPED_TRACE(changes[i].first);
            changes[i].second();
            held = kind.Next(c, held);
            c.Calculate();
            const long double now = kind.Held(*pair.Element);
            EXPECT_EQ(std::memcmp(&now, &held, 10), 0) << static_cast<double>(now) << " " << static_cast<double>(held);
            if (i % 4 == 3) Refresh();
        }
        Refresh();
    }
}

TEST_F(StepValueTest, ASingleInputDisplayFollowsItsElementWhateverBecomesOfIt) {
    // The step stores into its value while the value is attached to its element: an element that
    // goes and another made in its place (often at the same address), an element swapped for
    // another while it stays, no element, and a new one after that each take the values from the
    // next step on; an element left keeps what it had.
    for (const TSingleInputKind& kind : SingleInputKinds()) {
        SCOPED_TRACE(kind.Name);
        QWidget panel;
        panel.resize(200, 200);
        TBauteilPin source;
        std::unique_ptr<TIOBauteil> c = kind.Component();
        c->Inputs[0]->Source = &source;
        int step = 0;
        // Each step's value differs from the one before, also in its level (the LED).
        const auto drive = [&] {
            ++step;
            source.Value = step % 2 == 0 ? 3.0L + step : 1.0L / (step + 1);
        };
        const auto make = [&] {
            TFP_Element* e = kind.Element();
            e->setParent(&panel);
            e->setGeometry(10, 10, 32, 81);
            e->show();
            return e;
        };
        const auto link = [&](TFP_Element* e) {
            c->SetFrontElement(e);
            if (e != nullptr) e->LinkedComponent = c.get();
        };
        // A step, and what the element is to hold after it.
        const auto stepInto = [&](TFP_Element& e) {
            drive();
            const long double expected = kind.Next(*c, kind.Held(e));
            c->Calculate();
            const long double now = kind.Held(e);
            EXPECT_EQ(std::memcmp(&now, &expected, 10), 0) << static_cast<double>(now) << " " << static_cast<double>(expected);
            return now;
        };
        panel.show();
        TFP_Element* element = make();
        link(element);
        c->SimStart();
        stepInto(*element);
        stepInto(*element);
        Refresh();
        delete element;
        EXPECT_EQ(c->FrontElement, nullptr);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            element = make();
            link(element);
            stepInto(*element);
            const long double shown = stepInto(*element);
            Refresh();
            const long double afterRefresh = kind.Held(*element);
            EXPECT_EQ(std::memcmp(&afterRefresh, &shown, 10), 0);
            // Swapped for another element while this one stays: it keeps what it had.
            TFP_Element* other = make();
            link(other);
            stepInto(*other);
            stepInto(*other);
            const long double kept = kind.Held(*element);
            EXPECT_EQ(std::memcmp(&kept, &shown, 10), 0);
            Refresh();
            delete other;  // while linked: the component has no element until the next round's
            EXPECT_EQ(c->FrontElement, nullptr);
            delete element;
        }
        // Steps without an element; then one (the first value differs from the last passed on,
        // as a display passes on only what changed).
        for (int k = 0; k < 2; ++k) {
            drive();
            c->Calculate();
        }
        element = make();
        link(element);
        stepInto(*element);
        stepInto(*element);
        Refresh();
        link(nullptr);
        element->LinkedComponent = nullptr;
        delete element;
    }
}

TEST(BarFractions, AreTheQuotientsOfTheWholePercents) {
    for (int p = 0; p <= 100; ++p) {
        volatile double hundred = 100.0;  // divided at run time
        EXPECT_EQ(kBarFractions.Down[p], (hundred - p) / hundred) << p;
        EXPECT_EQ(kBarFractions.Up[p], p / hundred) << p;
    }
}

TEST(BarTrack, ThePercentOfAValueIsTheOneTheDivisionGives) {
    // The step's percent (worked out with the range's scale) against the division, for values
    // at and beside every half percent, at the ends, far outside and not numbers, in ranges of
    // every kind: rising, falling, tiny, huge, far from zero, empty, not numbers.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, double> ranges[] = {
        {0, 100}, {0, 10}, {-5, 5}, {100, 0}, {1, 2}, {0.1, 0.3}, {-1e-6, 3e-6}, {1e9, 1e9 + 1},
        {-1e300, 1e300}, {0, 1e-300}, {0, 5e-324}, {3, 3}, {0, inf}, {nan, 1}, {2, nan}, {0, 7}};
    TBarTrack track;
    for (const auto& [von, bis] : ranges) {
        track.SetRange(von, bis);
        std::vector<long double> values = {0, -0.0L, 1e-4000L, -1e4000L, 1e4000L, von, bis,
                                           std::numeric_limits<long double>::quiet_NaN(),
                                           std::numeric_limits<long double>::infinity(),
                                           -std::numeric_limits<long double>::infinity()};
        const long double width = static_cast<long double>(bis) - von;
        for (int half = -3; half <= 205; ++half) {
            const long double v = von + width * (half * 0.5L) / 100;
            values.insert(values.end(), {v, std::nextafter(v, -1e4000L), std::nextafter(v, 1e4000L)});
            values.push_back(std::nextafter(std::nextafter(v, 1e4000L), 1e4000L));
        }
        for (int k = 0; k < 300; ++k) values.push_back(von + width * (k * 0.3731L - 5) / 100);
        for (const long double v : values) {
            EXPECT_EQ(track.Percent(v), BarPercent(v, von, bis)) << von << " " << bis << " " << double(v);
        }
    }
    // The range set again to the same ends (the element does so at every refresh) and to others.
    track.SetRange(0, 100);
    track.SetRange(0, 100);
    EXPECT_EQ(track.Percent(49.5L), 50);
    track.SetRange(0, 50);
    EXPECT_EQ(track.Percent(25), 50);
    EXPECT_EQ(track.Von(), 0);
    EXPECT_EQ(track.Bis(), 50);
}

TEST(OrderKey, OrdersPlainNumbersAsTheirValuesAndGivesThemBack) {
    // Ascending: negative and positive, by exponent and by the significand's last bit.
    const long double eps = std::numeric_limits<long double>::epsilon();
    const long double ascending[] = {-std::numeric_limits<long double>::max(), -1e300L, -2.5L, -1 - eps, -1,
                                     -1 + eps / 2, -std::numeric_limits<long double>::min(),
                                     std::numeric_limits<long double>::min(), 1e-300L, 1 - eps / 2, 1, 1 + eps,
                                     2.5L, 4096, 1e4000L, std::numeric_limits<long double>::max()};
    for (std::size_t i = 0; i < std::size(ascending); ++i) {
        const TExtendedBits x(ascending[i]);
        ASSERT_TRUE(x.Plain()) << i;
        EXPECT_TRUE(KeyBits(OrderKey(x)).SameBits(x)) << i;
        if (i > 0) {
            EXPECT_LT(OrderKey(TExtendedBits(ascending[i - 1])), OrderKey(x)) << i;
        }
    }
}

TEST(OrderKey, AStepsNumberHasItsKeyMadeEitherWayAndAnotherNone) {
    // Ascending, +0 among them.
    const long double eps = std::numeric_limits<long double>::epsilon();
    const long double keyed[] = {-std::numeric_limits<long double>::max(), -2.5L, -1, -1 + eps / 2,
                                 -std::numeric_limits<long double>::min(), 0, std::numeric_limits<long double>::min(),
                                 1e-300L, 1, 1 + eps, 37, 100, 1e4000L, std::numeric_limits<long double>::max()};
    TOrderKey before = 0;
    for (const long double v : keyed) {
        const TExtendedBits x(v);
        TOrderKey key = 0;
        EXPECT_TRUE(StepOrderKey(x, key)) << double(v);
        EXPECT_TRUE(key == OrderKey(x)) << double(v);
        EXPECT_TRUE(KeyBits(key).SameBits(x)) << double(v);
        EXPECT_TRUE(key > before) << double(v);
        before = key;
    }
    // -0, denormals, infinities, NaNs, and encodings the FPU does not make (an unnormal, a
    // pseudo-denormal, a pseudo-infinity), of both signs.
    const uint64_t top = uint64_t{1} << 63;
    const TExtendedBits others[] = {{0, 0x8000},     {1, 0},          {1, 0x8000},
                                    {top, 0x7FFF},   {top, 0xFFFF},        {top | 1, 0x7FFF}, {top | 1, 0xFFFF},
                                    {top >> 1, 1},   {top >> 1, 0x8001},   {top, 0},        {top, 0x8000},
                                    {0, 0x7FFF},     {0, 0x3FFF},          {0, 0xBFFF}};
    for (const TExtendedBits& x : others) {
        TOrderKey key = 0;
        EXPECT_FALSE(StepOrderKey(x, key)) << x.Significand << " " << x.SignExponent;
    }
}

TEST(RoundSmallToEven, RoundsAsNearbyintDoes) {
    // Halves to even, the neighbours of each half, and the ends of the range.
    std::vector<long double> xs = {0, 0.25L, 0.5L, 1.5L, 2.5L, 99.5L, 100, 254.5L, 2147483646.5L, 2147483647.25L};
    for (long double half = 0.5L; half < 300; half += 1) {
        xs.push_back(std::nextafter(half, 0.0L));
        xs.push_back(std::nextafter(half, 1000.0L));
    }
    for (int k = 0; k < 1000; ++k) xs.push_back(k * 0.37L);
    for (const long double x : xs) EXPECT_EQ(RoundSmallToEven(x), static_cast<int>(std::nearbyint(x))) << double(x);
}

}  // namespace
}  // namespace nemrix
