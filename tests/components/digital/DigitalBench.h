#pragma once
// A digital component on a harness board whose chosen inputs are driven by a test source placed
// before it in the list, so that it sees the values set for a step in that same step. Driven
// inputs start high; the others stay unconnected.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"

namespace nemrix::test {

template <class T>
struct DigitalBench {
    CircuitHarness h;
    TTestSource& source;
    T& part;

    // Every input driven.
    DigitalBench() : DigitalBench(AllInputs()) {}
    explicit DigitalBench(const std::vector<int>& driven)
        : source(h.Add<TTestSource>(InputCount())), part(h.Add<T>()) {
        for (int i : driven) {
            h.Connect(source, i, part, i);
            source.Set(i, 5.0L);
        }
    }

    void Set(int input, bool high) { source.Set(input, high ? 5.0L : 0.0L); }
    // The bits of value on inputs first.. (first = bit 0).
    void Data(int first, int bits, int value) {
        for (int n = 0; n < bits; ++n) Set(first + n, ((value >> n) & 1) != 0);
    }

    static int InputCount() { return static_cast<int>(NewObject<T>()->Inputs.size()); }
    static std::vector<int> AllInputs() {
        std::vector<int> all;
        for (int i = 0; i < InputCount(); ++i) all.push_back(i);
        return all;
    }
};

// The value outputs first.. show, output first being the most significant bit.
inline int ShownValue(const TIOBauteil& c, int first = 0) {
    int value = 0;
    for (std::size_t k = static_cast<std::size_t>(first); k < c.Outputs.size(); ++k) {
        value = value * 2 + (c.Outputs[k]->Value >= 2.5L ? 1 : 0);
    }
    return value;
}

inline std::vector<std::string> PinLabels(const TIOBauteil::TPinList& pins) {
    std::vector<std::string> labels;
    for (const auto& pin : pins) labels.push_back(pin->PinLabel);
    return labels;
}

// prefix + number for count pins, ascending from 0 or descending to 0.
inline std::vector<std::string> NumberedLabels(const char* prefix, int count, bool descending) {
    std::vector<std::string> labels;
    for (int k = 0; k < count; ++k) labels.push_back(prefix + std::to_string(descending ? count - 1 - k : k));
    return labels;
}

// A registered family member made by its class name, checked for what every member has: the type
// tag, the type names in the three languages, the help context, no dialog and no record fields of
// its own. nullptr (with a failure) when the class makes no such component.
template <class TBase>
std::unique_ptr<TBauteil> MakeMember(const char* cls, const char* tag, const char* const* names, int help) {
    std::unique_ptr<TBauteil> object = CreateBoardObject(cls);
    auto* member = dynamic_cast<TBase*>(object.get());
    EXPECT_NE(member, nullptr) << cls;
    if (member == nullptr) return nullptr;
    EXPECT_EQ(member->TypeTag, tag);
    EXPECT_EQ(member->HelpContext, help);
    EXPECT_FALSE(member->HasDialog);
    for (int lang = 0; lang < 3; ++lang) {
        ScopedLanguage in(lang);
        EXPECT_EQ(member->GetTypeName(), names[lang]);
    }
    EXPECT_EQ(RecordOf(*member), RecordOf(*member, true));
    return object;
}

}  // namespace nemrix::test
