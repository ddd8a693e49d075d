// The display components' table of their inputs against the component's own single reads, while
// the pins' links change under it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/model/BauteilPin.h"
#include "core/model/ClassRegistry.h"
#include "frontpanel/elements/BT_ASCII_Display.h"
#include "frontpanel/elements/InputBits.h"
#include "frontpanel/elements/RegisterDisplays.h"

namespace nemrix {
namespace {

// The same value to the bit (NaN is NaN, -0 is not 0).
bool SameValue(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

TEST(InputTable, EveryInputReadsAsTheSingleReadOfItsPinWhateverChangedSinceTheTableWasTaken) {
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
    } reads[] = {{0, 4}, {0, 7}, {0, 8}, {8, 2}, {6, 4}, {9, 3}, {0, 10}, {10, 2}, {3, 1}, {0, 12}};

    auto component = NewObject<TBTASCII_Display>();  // ten inputs; the table's last two lie beyond them
    ASSERT_EQ(component->Inputs.size(), 10u);
    std::vector<TBauteilPin> sources(component->Inputs.size());
    TInputTable<12> table;  // taken once, at the first read, and kept through every change below
    const auto same = [&](const std::string& when) {
        SCOPED_TRACE(when);
        const auto expectedBits = [&](std::size_t first, std::size_t count) {
            unsigned expected = 0;
            for (std::size_t k = 0; k < count; ++k) {
                if (component->GetInputBool(static_cast<int>(first + k))) expected |= 1u << k;
            }
            return expected;
        };
        // A step's read first (it takes the table again itself when the links changed), then the
        // table's reads.
        EXPECT_EQ(table.CurrentBits(*component, 0, 4), expectedBits(0, 4)) << "a step's read";
        EXPECT_EQ(table.CurrentBits(*component, 3, 7), expectedBits(3, 7)) << "a step's read";
        const TInputTable<12>& in = table.Current(*component);
        for (const auto& r : reads) {
            EXPECT_EQ(in.Bits(r.first, r.count), expectedBits(r.first, r.count))
                << "inputs " << r.first << " + " << r.count;
        }
        // A step's read of its usual case: the table's bits, where it reads plain inputs at all;
        // it does unless an input is inverted or a text pin or a value is +-infinity or a NaN.
        bool plainTable = true;
        for (const auto& pin : component->Inputs) {
            plainTable = plainTable && !pin->Inverted && (pin->Source == nullptr || !pin->Source->IsTextPin());
        }
        for (const auto& r : reads) {
            bool decided = true;
            for (std::size_t k = r.first; k < r.first + r.count && k < component->Inputs.size(); ++k) {
                const TBauteilPin* source = component->Inputs[k]->Source;
                decided = decided && (source == nullptr || std::isfinite(source->Value));
            }
            unsigned bits = ~0u;
            const bool plain = in.PlainBits(r.first, r.count, bits);
            if (!plainTable) { EXPECT_FALSE(plain) << "inputs " << r.first << " + " << r.count; }
            if (plainTable && decided) { EXPECT_TRUE(plain) << "inputs " << r.first << " + " << r.count; }
            if (plain) { EXPECT_EQ(bits, expectedBits(r.first, r.count)) << "inputs " << r.first << " + " << r.count; }
        }
        for (std::size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(in.Bool(i), component->GetInputBool(static_cast<int>(i))) << "input " << i;
            EXPECT_TRUE(SameValue(in.Value(i), component->GetInputValue(static_cast<int>(i)))) << "input " << i;
            EXPECT_TRUE(SameValue(in.Digital(i), component->GetInputDigital(static_cast<int>(i)))) << "input " << i;
        }
    };
    const auto wire = [&](std::size_t i, std::size_t n) {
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
    };
    for (std::size_t shift = 0; shift < 2 * wirings.size(); ++shift) {
        for (std::size_t i = 0; i < component->Inputs.size(); ++i) wire(i, (i + shift) % (2 * wirings.size()));
        same("shift " + std::to_string(shift));
    }
    // One link at a time: an inversion alone, a source alone, a value the source drives alone,
    // the source's label alone.
    const TPinLabel textLabel = "$T", valueLabel = "Q";
    for (std::size_t i = 0; i < component->Inputs.size(); ++i) {
        TBauteilPin& pin = *component->Inputs[i];
        pin.Inverted = !pin.Inverted;
        same("input " + std::to_string(i) + " inversion flipped");
        pin.Source = pin.Source != nullptr ? nullptr : &sources[(i + 1) % sources.size()];
        same("input " + std::to_string(i) + " source changed");
        if (pin.Source != nullptr) {
            pin.Source->Value = pin.Source->Value >= 2.5L ? 0.0L : 5.0L;
            same("input " + std::to_string(i) + " source's value changed");
            // The source's label alone makes it a text pin and back; its text reads the other
            // way than its value.
            TBauteilPin& source = *pin.Source;
            const bool wasText = source.IsTextPin();
            source.SetText(source.Value >= 2.5L ? "1" : "4");
            source.PinLabel = wasText ? "Q" : "$T";
            same("input " + std::to_string(i) + " source's label changed");
            source.PinLabel = wasText ? "$T" : "Q";
            same("input " + std::to_string(i) + " source's label changed back");
            source.PinLabel = wasText ? valueLabel : textLabel;
            same("input " + std::to_string(i) + " source's label copied from another");
            source.PinLabel.clear();
            same("input " + std::to_string(i) + " source's label cleared");
        }
    }
    // New pins: fewer than the table reads, then as many again (unconnected, not inverted).
    component->SetInputCount(6);
    same("six inputs");
    component->SetInputCount(10);
    same("ten new inputs");
    component->Inputs[9]->Source = &sources[0];
    same("the last of them connected");
}

// The threshold read on the value's bits against the FPU's own comparison, over the values a run
// drives, the edges of the format and encodings no arithmetic makes (unnormals, pseudo-infinities,
// pseudo-NaNs, pseudo-denormals), and random bit patterns.
TEST(InputTable, TheThresholdOnTheValuesBitsIsTheFpusComparison) {
    const auto value = [](uint16_t signAndExponent, uint64_t significand) {
        long double v = 0;
        std::memcpy(&v, &significand, 8);
        std::memcpy(reinterpret_cast<char*>(&v) + 8, &signAndExponent, 2);
        return v;
    };
    std::vector<long double> values = {0.0L, -0.0L, 2.5L, 5.0L, -5.0L, 2.4999999L, 1e-4000L, 1e4000L,
                                       std::nextafter(2.5L, 0.0L), std::nextafter(2.5L, 5.0L),
                                       std::numeric_limits<long double>::max(), std::numeric_limits<long double>::min(),
                                       std::numeric_limits<long double>::denorm_min(),
                                       std::numeric_limits<long double>::infinity(),
                                       -std::numeric_limits<long double>::infinity(),
                                       std::numeric_limits<long double>::quiet_NaN(),
                                       std::numeric_limits<long double>::signaling_NaN()};
    const uint16_t exponents[] = {0x0000, 0x0001, 0x3FFF, 0x4000, 0x4001, 0x7FFE, 0x7FFF};
    const uint64_t significands[] = {0, 1, uint64_t{0xA} << 60, (uint64_t{0xA} << 60) - 1, (uint64_t{0xA} << 60) + 1,
                                     uint64_t{1} << 63, (uint64_t{1} << 63) + 1, uint64_t{0x2} << 60,
                                     uint64_t{0x7FFFFFFFFFFFFFFF}, ~uint64_t{0}};
    for (uint16_t e : exponents) {
        for (uint64_t m : significands) {
            values.push_back(value(e, m));
            values.push_back(value(static_cast<uint16_t>(e | 0x8000), m));
        }
    }
    uint64_t state = 0x9E3779B97F4A7C15u;  // a fixed sequence (xorshift)
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        const uint64_t r = next();
        // Half of them near the threshold's exponent.
        const auto e = static_cast<uint16_t>(i % 2 == 0 ? (0x3FFE + r % 4) | (r & 0x10000 ? 0x8000 : 0) : r >> 48);
        values.push_back(value(e, next()));
    }
    TBauteilPin source;
    source.PinLabel = "Q";
    for (long double v : values) {
        source.Value = v;
        const volatile long double fpu = v;  // compared by the FPU, as the single read compares
        uint16_t se = 0;
        uint64_t m = 0;
        std::memcpy(&m, &v, 8);
        std::memcpy(&se, reinterpret_cast<const char*>(&v) + 8, 2);
        ASSERT_EQ(TInputTable<1>::High(source), fpu >= TIOBauteil::kPinThreshold)
            << std::hex << "exponent " << se << ", significand " << m;
    }
    // Several inputs read at once (four, three and one more, as the displays read them), each
    // value beside others of every kind.
    RegisterDisplayComponents();
    auto component = NewObject<TBTASCII_Display>();
    std::vector<TBauteilPin> sources(component->Inputs.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        sources[i].PinLabel = "Q";
        component->Inputs[i]->Source = &sources[i];
    }
    TInputTable<10> table;
    for (std::size_t n = 0; n < values.size(); ++n) {
        unsigned expected = 0;
        for (std::size_t k = 0; k < sources.size(); ++k) {
            const long double v = values[(n + k * 997) % values.size()];
            sources[k].Value = v;
            const volatile long double fpu = v;
            if (fpu >= TIOBauteil::kPinThreshold) expected |= 1u << k;
        }
        const TInputTable<10>& in = table.Current(*component);
        ASSERT_EQ(in.Bits(0, 10), expected) << "values from " << n;
        ASSERT_EQ(in.Bits(0, 4), expected & 0xFu) << "values from " << n;
        ASSERT_EQ(in.Bits(1, 3), (expected >> 1) & 0x7u) << "values from " << n;
        ASSERT_EQ(in.Bits(3, 7), (expected >> 3) & 0x7Fu) << "values from " << n;
        // A step's read of its usual case (the table is plain): the same bits where it reads.
        for (const auto& [first, count] : {std::pair<std::size_t, std::size_t>{0, 10}, {0, 4}, {0, 3}, {1, 3}, {3, 7}}) {
            bool decided = true;
            for (std::size_t k = first; k < first + count; ++k) decided = decided && std::isfinite(sources[k].Value);
            unsigned bits = ~0u;
            const bool plain = in.PlainBits(first, count, bits);
            if (decided) { ASSERT_TRUE(plain) << "values from " << n << ", inputs " << first << " + " << count; }
            if (plain) {
                ASSERT_EQ(bits, (expected >> first) & ((1u << count) - 1))
                    << "values from " << n << ", inputs " << first << " + " << count;
            }
        }
    }
}

// Usual: one comparison that a step keeping what it worked out from the inputs' values trusts
// while the table is current, no input is inverted, no source is a text pin and the step did not
// ask to read it otherwise. Through a run of changes, Usual is what they leave and the reads stay
// the pins' own.
TEST(InputTable, UsualHoldsOnlyForACurrentPlainTableTheStepDidNotMarkOtherwise) {
    RegisterDisplayComponents();
    auto component = NewObject<TBTASCII_Display>();
    std::vector<TBauteilPin> sources(component->Inputs.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        sources[i].PinLabel = "Q";
        sources[i].Value = i % 2 == 0 ? 5.0L : 0.0L;
        component->Inputs[i]->Source = &sources[i];
    }
    TInputTable<10> table;
    struct TRow {
        const char* What;
        std::function<void()> Change;
        bool UsualBefore;  // before the table is taken again
        bool UsualAfter;   // after Current
    };
    const std::vector<TRow> rows = {
        {"a new table", [] {}, false, true},
        {"nothing changed", [] {}, true, true},
        {"read otherwise", [&] { table.ReadOtherwise(true); }, false, false},
        {"still otherwise", [] {}, false, false},
        {"read as usual again", [&] { table.ReadOtherwise(false); }, true, true},
        {"otherwise, then relinked", [&] { table.ReadOtherwise(true); component->Inputs[3]->Source = &sources[0]; },
         false, true},
        {"an input inverted", [&] { component->Inputs[2]->Inverted = true; }, false, false},
        {"asked to read as usual while inverted", [&] { table.ReadOtherwise(false); }, false, false},
        {"the inversion gone", [&] { component->Inputs[2]->Inverted = false; }, false, true},
        {"a text source", [&] { sources[5].PinLabel = "$T"; sources[5].SetText("1"); }, false, false},
        {"asked to read as usual with a text source", [&] { table.ReadOtherwise(false); }, false, false},
        {"the text source a value again", [&] { sources[5].PinLabel = "Q"; }, false, true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        row.Change();
        EXPECT_EQ(table.Usual(), row.UsualBefore);
        const TInputTable<10>& in = table.Current(*component);
        EXPECT_EQ(table.Usual(), row.UsualAfter);
        for (std::size_t i = 0; i < sources.size(); ++i) {
            EXPECT_EQ(in.Bool(i), component->GetInputBool(static_cast<int>(i))) << "input " << i;
            EXPECT_TRUE(SameValue(in.Value(i), component->GetInputValue(static_cast<int>(i)))) << "input " << i;
        }
        EXPECT_EQ(table.CurrentBits(*component, 0, 10), in.Bits(0, 10));
    }
}

}  // namespace
}  // namespace nemrix
