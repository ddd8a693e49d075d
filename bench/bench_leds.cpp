// Board steps per second of 1,000 LED components whose common input toggles on every step: with
// their elements on a front panel shown on the offscreen platform (events processed after every
// 17th step, as the fast run loop does), and the same circuit without elements. The element
// repaints that a step asks for are coalesced by the toolkit until events are processed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/model/BauteilPin.h"
#include "frontpanel/elements/BT_LED.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"

using namespace nemrix;

namespace {

constexpr int kLeds = 1000;
constexpr int kStepsPerEventPass = 17;

void RunLeds(benchmark::State& state, bool withElements) {
    RegisterElementClasses();
    QWidget panel;
    panel.resize(40 * 20, 40 * 50);
    TBauteilPin source;
    std::vector<std::unique_ptr<TBTLed>> leds;
    leds.reserve(kLeds);
    for (int i = 0; i < kLeds; ++i) {
        auto led = NewObject<TBTLed>();
        led->Inputs[0]->Source = &source;
        if (withElements) {
            auto* element = new TPLED;
            element->setParent(&panel);
            element->setGeometry((i % 40) * 20, (i / 40) * 20, 16, 16);
            element->LinkedComponent = led.get();
            led->SetFrontElement(element);
        }
        leds.push_back(std::move(led));
    }
    panel.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        source.Value = step % 2 == 0 ? 5.0L : 0.0L;
        for (auto& led : leds) led->Calculate();
        if (++step % kStepsPerEventPass == 0) QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
    for (auto& led : leds) led->SetFrontElement(nullptr);
}

void BM_LedStepsWithPanel(benchmark::State& state) { RunLeds(state, true); }
void BM_LedStepsWithoutElements(benchmark::State& state) { RunLeds(state, false); }
BENCHMARK(BM_LedStepsWithPanel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LedStepsWithoutElements)->Unit(benchmark::kMicrosecond);

}  // namespace
