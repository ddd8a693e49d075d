// Front-panel elements against the board step and the display refresh: 1,000 elements of one kind
// on a panel shown on the offscreen platform, each driven by its own component.
//
// BM_PanelStep/<kind>: the step of the 1,000 components with their elements and of 1,000 more of
// the same components without elements, side by side in one run, every component's inputs
// changing in every step. Counters: with_ns and without_ns (per component and step) and their
// ratio; inputs_ns, the components without elements only reading their inputs, and the ratio of
// with_ns to it; interleaved_ns and ratio_interleaved, a third 1,000 whose components were made
// in turns with their elements (their pins then lie among the widgets in memory). The display refresh runs every 17th step and the panel paints every 510th, both outside
// the measured time.
//
// BM_PanelRefresh/<kind>: one display refresh after every element got a new value from its
// component: the step that sets the values, RefreshChangedElements and the panel's paint (the
// counters refresh_ms and paint_ms: the last two apart; paints: paint events per refresh). A frame is 16.7 ms. BM_PanelRefresh/LuminousBarSmallMoves moves every bar end by 2 percent only; the
// knob (ten wheel steps) and the slider (one) are moved by the mouse wheel instead of a component.
//
// The counters are the thread's CPU time (the offscreen platform paints in this thread), so that
// other work on a busy machine does not blur them; the benchmark's own Time column is wall time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ThreadClock.h"
#include "core/model/BauteilPin.h"
#include "frontpanel/elements/BT_7Segment.h"
#include "frontpanel/elements/BT_ASCII_Display.h"
#include "frontpanel/elements/BT_Counter.h"
#include "frontpanel/elements/BT_HEX_Display.h"
#include "frontpanel/elements/BT_LED.h"
#include "frontpanel/elements/BT_LEDbar.h"
#include "frontpanel/elements/BT_Lampe.h"
#include "frontpanel/elements/BT_Leuchtbalken.h"
#include "frontpanel/elements/BT_NumDisplay.h"
#include "frontpanel/elements/BT_Zeigerinstrument.h"
#include "frontpanel/elements/RegisterDisplays.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_7Segment.h"
#include "frontpanel/elements/ui/FP_ASCII_Display.h"
#include "frontpanel/elements/ui/FP_COUNTER.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/elements/ui/FP_LEDbar.h"
#include "frontpanel/elements/ui/FP_Lampe.h"
#include "frontpanel/elements/ui/FP_Leuchtbalken.h"
#include "frontpanel/elements/ui/FP_NumDisplay.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "frontpanel/elements/ui/FP_Slider.h"
#include "frontpanel/elements/ui/FP_Zeigerinstrument.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"

using namespace nemrix;

namespace {

constexpr int kCount = 1000;
constexpr int kStepsPerRefresh = 17;
constexpr int kRefreshesPerPaint = 30;

using TSources = std::vector<TBauteilPin>;

using bench::TThreadClock;

// One element kind: its component and element, the element's size, the sources its inputs
// read, and the inputs of step n.
struct TKind {
    std::function<std::unique_ptr<TIOBauteil>()> NewComponent;
    std::function<TFP_Element*()> NewElement;
    int Width, Height;
    int Sources;
    std::function<void(TSources&, int step)> Drive;
    // Steps that make every element show a new value.
    int StepsPerChange = 1;
    std::function<void(TIOBauteil&, TFP_Element&)> Prepare = {};
};

void SetBits(TSources& s, int first, int count, unsigned bits) {
    for (int k = 0; k < count; ++k) s[std::size_t(first + k)].Value = ((bits >> k) & 1) != 0 ? 5.0L : 0.0L;
}

template <class C, class E>
TKind Kind(int w, int h, int sources, std::function<void(TSources&, int)> drive, int stepsPerChange = 1,
           std::function<void(TIOBauteil&, TFP_Element&)> prepare = {}) {
    return TKind{[] { return std::unique_ptr<TIOBauteil>(NewObject<C>().release()); }, [] { return new E; }, w, h,
                 sources, std::move(drive), stepsPerChange, std::move(prepare)};
}

TKind KindNamed(const std::string& name) {
    static constexpr uint8_t kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    if (name == "LED") {
        return Kind<TBTLed, TPLED>(20, 20, 1, [](TSources& s, int n) { s[0].Value = n % 2 == 0 ? 5.0L : 0.0L; });
    }
    if (name == "SevenSegment") {
        return Kind<TBT7Segment, T7Segment>(16, 32, 7, [](TSources& s, int n) { SetBits(s, 0, 7, kDigits[n % 10]); });
    }
    if (name == "Lamp") {
        return Kind<TBTLampe, TPLampe>(20, 20, 1, [](TSources& s, int n) { s[0].Value = (n % 100) / 10.0L; });
    }
    if (name == "LedBar" || name == "LuminousBar") {
        auto drive = [](TSources& s, int n) { s[0].Value = (n * 37) % 101; };
        if (name == "LedBar") {
            return Kind<TBTLedBar, TLEDBAR>(16, 81, 1, drive, 1, [](TIOBauteil&, TFP_Element& e) {
                static_cast<TLEDBAR&>(e).SetLEDDecay(0);
            });
        }
        return Kind<TBTLeuchtbalken, TLeuchtbalken>(16, 81, 1, drive, 1, [](TIOBauteil&, TFP_Element& e) {
            static_cast<TLeuchtbalken&>(e).SetLEDDecay(0);
        });
    }
    if (name == "LuminousBarSmallMoves") {
        TKind kind = KindNamed("LuminousBar");
        kind.Drive = [](TSources& s, int n) { s[0].Value = 40 + 2 * (n % 2); };
        return kind;
    }
    if (name == "Counter") {
        // A falling edge of the up input counts: two steps per count.
        return Kind<TBTCounter, TCounter>(60, 24, 3, [](TSources& s, int n) {
            s[0].Value = n % 2 == 0 ? 5.0L : 0.0L;
            s[2].Value = 5.0L;  // no reset
        }, 2);
    }
    if (name == "HexDisplay") {
        return Kind<TBTHexDisplay, THexDisplay>(21, 26, 4, [](TSources& s, int n) { SetBits(s, 0, 4, unsigned(n % 16)); });
    }
    if (name == "Meter") {
        return Kind<TBTZeiger, TMeter>(160, 96, 1, [](TSources& s, int n) { s[0].Value = (n * 7) % 100; }, 1,
                                       [](TIOBauteil&, TFP_Element& e) { static_cast<TMeter&>(e).SetMTraegheit(0); });
    }
    if (name == "NumericDisplay") {
        return Kind<TBTNumDisplay, TNumDisplay>(160, 32, 1,
                                                [](TSources& s, int n) { s[0].Value = 1.0L + (n % 997) * 0.01L; });
    }
    if (name == "LedDisplay") {
        return Kind<TBTLEDDisplay, TLEDDisplay>(160, 32, 5, [](TSources& s, int n) {
            s[0].Value = 1.0L + (n % 997) * 0.01L;
            s[1].Value = 5.0L;
            s[4].Value = 5.0L;
        });
    }
    if (name == "TextDisplay") {
        return Kind<TBTTextDisplay, TTDisplay>(160, 32, 4, [](TSources& s, int n) { SetBits(s, 0, 4, unsigned(n % 16)); },
                                               1, [](TIOBauteil& c, TFP_Element&) {
                                                   auto& texts = static_cast<TBTTextDisplay&>(c).Texts;
                                                   for (std::size_t i = 0; i < texts.size(); ++i)
                                                       texts[i] = "Text " + std::to_string(i);
                                               });
    }
    if (name == "AsciiDisplay") {
        // A character per two steps (clocked in on the falling edge), a new line every 20.
        return Kind<TBTASCII_Display, TASCII_Display>(160, 64, 10, [](TSources& s, int n) {
            const int k = n / 2;
            SetBits(s, 0, 8, k % 20 == 19 ? 13u : unsigned('A' + k % 26));
            s[8].Value = n % 2 == 0 ? 5.0L : 0.0L;
            s[9].Value = 5.0L;
        }, 2);
    }
    return {};
}

const char* const kStepKinds[] = {"LED",        "SevenSegment", "Lamp",           "LedBar",     "LuminousBar",
                                  "Counter",    "HexDisplay",   "Meter",          "NumericDisplay", "LedDisplay",
                                  "TextDisplay", "AsciiDisplay"};

// 1,000 components of the kind, with their elements on the panel or without elements.
struct TPanelCircuit {
    TSources Sources;
    std::vector<std::unique_ptr<TIOBauteil>> Components;

    // The components (with their pins) are made first and the elements after them, so that the
    // components of both circuits lie alike in memory; interleaved makes each element right after
    // its component instead (its pins then lie among the widgets).
    TPanelCircuit(const TKind& kind, QWidget* panel, bool interleaved = false) : Sources(std::size_t(kind.Sources)) {
        const int columns = panel != nullptr ? std::max(1, panel->width() / kind.Width) : 1;
        for (int i = 0; i < kCount; ++i) {
            std::unique_ptr<TIOBauteil> c = kind.NewComponent();
            for (std::size_t k = 0; k < c->Inputs.size(); ++k) c->Inputs[k]->Source = &Sources[k % Sources.size()];
            Components.push_back(std::move(c));
            if (interleaved) Couple(kind, panel, i, columns);
        }
        for (int i = 0; i < kCount && !interleaved; ++i) Couple(kind, panel, i, columns);
        for (auto& c : Components) c->SimStart();
    }
    void Couple(const TKind& kind, QWidget* panel, int i, int columns) {
        TIOBauteil& c = *Components[std::size_t(i)];
        if (panel != nullptr) {
            TFP_Element* element = kind.NewElement();
            element->setParent(panel);
            element->setGeometry((i % columns) * kind.Width, (i / columns) * kind.Height, kind.Width, kind.Height);
            element->LinkedComponent = &c;
            c.SetFrontElement(element);
            if (kind.Prepare) kind.Prepare(c, *element);
        } else if (kind.Prepare) {
            TFP_Element* scratch = kind.NewElement();
            kind.Prepare(c, *scratch);
            delete scratch;
        }
    }
    ~TPanelCircuit() {
        for (auto& c : Components) {
            if (c->FrontElement != nullptr) c->FrontElement->LinkedComponent = nullptr;
            c->SetFrontElement(nullptr);
        }
    }
    void Step(const TKind& kind, int n) {
        kind.Drive(Sources, n);
        for (auto& c : Components) c->Calculate();
    }
    // What every component's step does at the least: read its inputs.
    long double ReadInputs(const TKind& kind, int n) {
        kind.Drive(Sources, n);
        long double sum = 0;
        for (auto& c : Components) {
            for (int i = 0; i < static_cast<int>(c->Inputs.size()); ++i) sum += c->GetInputValue(i);
        }
        return sum;
    }
};

std::unique_ptr<QWidget> ShownPanel(const TKind& kind) {
    auto panel = std::make_unique<QWidget>();
    const int columns = std::max(1, 1600 / kind.Width);
    panel->resize(columns * kind.Width, (kCount / columns + 1) * kind.Height);
    return panel;
}

void Settle(QWidget& panel) {
    panel.show();
    TFP_Element::RefreshChangedElements();
    QApplication::processEvents();
}

void BM_PanelStep(benchmark::State& state, const std::string& name) {
    RegisterElementClasses();
    RegisterDisplayElements();
    TFP_Element::SetAutomaticRefresh(false);
    const TKind kind = KindNamed(name);
    std::unique_ptr<QWidget> panel = ShownPanel(kind);
    TPanelCircuit withPanel(kind, panel.get());
    TPanelCircuit without(kind, nullptr);
    std::unique_ptr<QWidget> otherPanel = ShownPanel(kind);
    TPanelCircuit interleaved(kind, otherPanel.get(), true);
    Settle(*panel);
    Settle(*otherPanel);
    using Clock = TThreadClock;
    Clock::duration withTime{}, withoutTime{}, inputsTime{}, interleavedTime{};
    int n = 0, refreshes = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        withPanel.Step(kind, n);
        const auto t1 = Clock::now();
        without.Step(kind, n);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(without.ReadInputs(kind, n));
        const auto t3 = Clock::now();
        interleaved.Step(kind, n);
        const auto t4 = Clock::now();
        withTime += t1 - t0;
        withoutTime += t2 - t1;
        inputsTime += t3 - t2;
        interleavedTime += t4 - t3;
        if (++n % kStepsPerRefresh == 0) {
            state.PauseTiming();
            TFP_Element::RefreshChangedElements();
            if (++refreshes % kRefreshesPerPaint == 0) QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    const double steps = static_cast<double>(state.iterations()) * kCount;
    const double with = std::chrono::duration<double, std::nano>(withTime).count() / steps;
    const double plain = std::chrono::duration<double, std::nano>(withoutTime).count() / steps;
    state.counters["with_ns"] = with;
    state.counters["without_ns"] = plain;
    state.counters["ratio"] = plain > 0 ? with / plain : 0;
    // A component without an element returns before it reads its inputs; against a step that
    // reads them, the element's own share shows.
    const double inputs = std::chrono::duration<double, std::nano>(inputsTime).count() / steps;
    state.counters["inputs_ns"] = inputs;
    state.counters["ratio_to_inputs"] = inputs > 0 ? with / inputs : 0;
    // The components made in turns with their elements.
    const double mixed = std::chrono::duration<double, std::nano>(interleavedTime).count() / steps;
    state.counters["interleaved_ns"] = mixed;
    state.counters["ratio_interleaved"] = plain > 0 ? mixed / plain : 0;
    TFP_Element::RefreshChangedElements();
    QApplication::processEvents();
    TFP_Element::SetAutomaticRefresh(true);
}

// A refresh after every element of the panel got a new value.
void BM_PanelRefresh(benchmark::State& state, const std::string& name) {
    RegisterElementClasses();
    RegisterDisplayElements();
    TFP_Element::SetAutomaticRefresh(false);
    const TKind kind = KindNamed(name);
    std::unique_ptr<QWidget> panel = ShownPanel(kind);
    TPanelCircuit circuit(kind, panel.get());
    Settle(*panel);
    int n = 0;
    using Clock = TThreadClock;
    Clock::duration refreshTime{}, paintTime{};
    const long long paintsBefore = TFP_Element::PaintCount();
    for (auto _ : state) {
        for (int k = 0; k < kind.StepsPerChange; ++k) circuit.Step(kind, n++);
        const auto t0 = Clock::now();
        TFP_Element::RefreshChangedElements();
        const auto t1 = Clock::now();
        QApplication::processEvents();
        refreshTime += t1 - t0;
        paintTime += Clock::now() - t1;
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    // The refresh's own part (elements brought up to date, repaints asked for) and the paint's.
    const double iterations = std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["refresh_ms"] = std::chrono::duration<double, std::milli>(refreshTime).count() / iterations;
    state.counters["paint_ms"] = std::chrono::duration<double, std::milli>(paintTime).count() / iterations;
    // Paint events of elements and their picture widgets per refresh: about one per element.
    state.counters["paints"] = static_cast<double>(TFP_Element::PaintCount() - paintsBefore) / iterations;
    TFP_Element::SetAutomaticRefresh(true);
}

// Knobs and sliders: the user moves them (a wheel step each), no component.
template <class T>
void BM_MovedRefresh(benchmark::State& state, int w, int h) {
    RegisterElementClasses();
    TFP_Element::SetAutomaticRefresh(false);
    QWidget panel;
    const int columns = 1600 / w;
    panel.resize(columns * w, (kCount / columns + 1) * h);
    std::vector<T*> elements;
    for (int i = 0; i < kCount; ++i) {
        auto* e = new T;
        e->setParent(&panel);
        e->setGeometry((i % columns) * w, (i / columns) * h, w, h);
        elements.push_back(e);
    }
    Settle(panel);
    bool up = true;
    for (auto _ : state) {
        for (T* e : elements) {
            if constexpr (std::is_same_v<T, TPoti>) {
                // One wheel step turns a small knob's dot by less than a pixel (nothing to
                // repaint): ten move it by a few pixels.
                for (int k = 0; k < 10; ++k) e->WheelStep(up);
            } else {
                e->Step(up);
            }
        }
        up = !up;
        TFP_Element::RefreshChangedElements();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    TFP_Element::SetAutomaticRefresh(true);
}

const bool kRegistered = [] {
    for (const char* name : kStepKinds) {
        benchmark::RegisterBenchmark((std::string("BM_PanelStep/") + name).c_str(), BM_PanelStep, std::string(name))
            ->Unit(benchmark::kMicrosecond);
    }
    for (const char* name : kStepKinds) {
        benchmark::RegisterBenchmark((std::string("BM_PanelRefresh/") + name).c_str(), BM_PanelRefresh,
                                     std::string(name))
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_PanelRefresh/LuminousBarSmallMoves", BM_PanelRefresh,
                                 std::string("LuminousBarSmallMoves"))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PanelRefresh/Knob", BM_MovedRefresh<TPoti>, 48, 48)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PanelRefresh/Slider", BM_MovedRefresh<TSlider>, 32, 160)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
