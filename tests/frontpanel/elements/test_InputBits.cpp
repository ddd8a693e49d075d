// The display components' one-pass read of their logic inputs against the single reads.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/model/BauteilPin.h"
#include "core/model/ClassRegistry.h"
#include "frontpanel/elements/BT_ASCII_Display.h"
#include "frontpanel/elements/InputBits.h"
#include "frontpanel/elements/RegisterDisplays.h"

namespace nemrix {
namespace {

TEST(InputBits, EveryBitReadsAsTheSingleReadOfItsInput) {
    RegisterDisplayComponents();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    // How an input is wired: no source, or a source driving a value or (as a text pin) a text;
    // each plain and inverted.
    struct Wiring {
        bool connected;
        long double value;
        const char* text;  // nullptr: a value
    };
    const std::vector<Wiring> wirings = {
        {false, 0, nullptr},  {true, 5.0L, nullptr},       {true, 0.0L, nullptr}, {true, 2.5L, nullptr},
        {true, 2.4999L, nullptr}, {true, nan, nullptr},    {true, -nan, nullptr}, {true, inf, nullptr},
        {true, -inf, nullptr}, {true, -3.0L, nullptr},     {true, 0, "4"},        {true, 0, "1"},
        {true, 0, "abc"},      {true, 0, ""},
    };
    const struct {
        std::size_t first, count;
    } reads[] = {{0, 4}, {0, 7}, {0, 8}, {8, 2}, {6, 4}, {9, 3}, {0, 10}, {10, 2}, {3, 1}};

    auto component = NewObject<TBTASCII_Display>();  // ten inputs
    ASSERT_EQ(component->Inputs.size(), 10u);
    std::vector<TBauteilPin> sources(component->Inputs.size());
    for (std::size_t shift = 0; shift < 2 * wirings.size(); ++shift) {
        for (std::size_t i = 0; i < component->Inputs.size(); ++i) {
            const std::size_t n = (i + shift) % (2 * wirings.size());
            const Wiring& w = wirings[n / 2];
            TBauteilPin& pin = *component->Inputs[i];
            pin.Inverted = n % 2 == 1;
            pin.Source = w.connected ? &sources[i] : nullptr;
            if (w.text != nullptr) {
                sources[i].PinLabel = "$T";
                sources[i].SetText(w.text);
                sources[i].Value = 5.0L;  // what a reader of the text must not see
            } else {
                sources[i].PinLabel = "Q";
                sources[i].Value = w.value;
            }
        }
        for (const auto& r : reads) {
            unsigned expected = 0;
            for (std::size_t k = 0; k < r.count; ++k) {
                if (component->GetInputBool(static_cast<int>(r.first + k))) expected |= 1u << k;
            }
            EXPECT_EQ(InputBits(*component, r.first, r.count), expected)
                << "shift " << shift << ", inputs " << r.first << " + " << r.count;
        }
    }
}

}  // namespace
}  // namespace nemrix
