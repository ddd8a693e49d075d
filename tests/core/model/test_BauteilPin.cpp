#include <gtest/gtest.h>

#include <QBuffer>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/board/BT_Makro.h"
#include "core/board/Segment.h"
#include "core/model/Globals.h"
#include "core/model/Iobt.h"
#include "core/model/PlaceTable.h"
#include "core/model/SharedHandler.h"
#include "core/model/SharedText.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"

using namespace nemrix;

namespace {

// Labels its pins by a mode: "$" text labels or plain ones.
class TLabelledComponent : public TIOBauteil {
    NEMRIX_CLASS(TLabelledComponent, TIOBauteil)

public:
    bool TextInputs = false;
    bool TextOutputs = false;
    void NameInputPins() override {
        for (std::size_t i = 0; i < Inputs.size(); ++i) Inputs[i]->PinLabel = (TextInputs ? "$I" : "I") + std::to_string(i);
    }
    void NameOutputPins() override {
        for (auto& pin : Outputs) pin->PinLabel = TextOutputs ? "$Q" : "Q";
    }
};

// What an input reads from the pin as its source: the text "7" of a text pin, otherwise Value 1.
long double ReadThrough(TBauteilPin& pin) {
    pin.Text = "7";
    pin.Value = 1.0L;
    auto reader = NewObject<TLabelledComponent>();
    reader->SetInputCount(1);
    reader->Inputs[0]->Source = &pin;
    return reader->GetInputValue(0);
}

// The flag agrees with the label, and an input reading the pin takes the text exactly then.
void ExpectTextPin(TBauteilPin& pin, bool text) {
    const std::string& label = pin.PinLabel;
    EXPECT_EQ(pin.IsTextPin(), !label.empty() && label[0] == '$') << label;
    EXPECT_EQ(pin.IsTextPin(), text) << label;
    EXPECT_EQ(ReadThrough(pin), text ? 7.0L : 1.0L) << label;
}

QByteArray WriteRecord(TIOBauteil& component) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(&buffer);
    component.WriteToStream(&buffer, writer);
    return bytes;
}

void ReadRecord(TIOBauteil& component, QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    component.ReadFromStream(&buffer, reader, 40);
}

}  // namespace

TEST(PinLabel, TextFlagFollowsEveryWayOfSettingTheLabel) {
    struct Case {
        const char* what;
        std::function<void(TBauteilPin&)> set;
        bool text;
    };
    const TPinLabel textLabel = "$T";
    const TPinLabel plainLabel = std::string("T");
    const Case cases[] = {
        {"character string", [](TBauteilPin& p) { p.PinLabel = "$A"; }, true},
        {"std::string", [](TBauteilPin& p) { p.PinLabel = std::string("$") + "B"; }, true},
        {"dollar alone", [](TBauteilPin& p) { p.PinLabel = "$"; }, true},
        {"dollar not first", [](TBauteilPin& p) { p.PinLabel = "A$"; }, false},
        {"plain", [](TBauteilPin& p) { p.PinLabel = "E0"; }, false},
        {"empty", [](TBauteilPin& p) { p.PinLabel = ""; }, false},
        {"clear", [](TBauteilPin& p) { p.PinLabel.clear(); }, false},
        {"cut to 10 characters", [](TBauteilPin& p) { p.PinLabel = ShortString("$LONGER_THAN_TEN", TBauteilPin::kLabelLength); }, true},
        {"copy of a text label", [&](TBauteilPin& p) { p.PinLabel = textLabel; }, true},
        {"copy of a plain label", [&](TBauteilPin& p) { p.PinLabel = plainLabel; }, false},
    };
    // Every case after a text label and after a plain one, so that each change is seen both ways.
    for (const Case& c : cases) {
        for (const char* before : {"$X", "X"}) {
            SCOPED_TRACE(std::string(c.what) + " after " + before);
            TBauteilPin pin;
            pin.PinLabel = before;
            c.set(pin);
            ExpectTextPin(pin, c.text);
        }
    }
}

TEST(PinLabel, ReadsLikeAString) {
    TBauteilPin pin;
    pin.PinLabel = "$TX";
    const std::string copy = pin.PinLabel;
    EXPECT_EQ(copy, "$TX");
    EXPECT_EQ(pin.PinLabel, "$TX");
    EXPECT_EQ(pin.PinLabel, std::string("$TX"));
    EXPECT_EQ(std::string("$TX"), pin.PinLabel);
    EXPECT_NE(pin.PinLabel, "TX");
    EXPECT_EQ(pin.PinLabel + " = 1", "$TX = 1");
    EXPECT_EQ("<" + pin.PinLabel, "<$TX");
    EXPECT_EQ(pin.PinLabel.size(), 3u);
    EXPECT_EQ(pin.PinLabel[0], '$');
    EXPECT_EQ(pin.PinLabel.substr(1), "TX");
    EXPECT_EQ(ShortString(pin.PinLabel, 2), "$T");
}

TEST(PinLabel, RenamedPinsKeepTheTextFlag) {
    struct Case {
        const char* what;
        std::function<TBauteilPin&(TLabelledComponent&)> act;
        bool text;
    };
    const Case cases[] = {
        {"new inputs named as text",
         [](TLabelledComponent& c) -> TBauteilPin& {
             c.TextInputs = true;
             c.SetInputCount(3);
             return *c.Inputs[2];
         },
         true},
        {"inputs renamed plain",
         [](TLabelledComponent& c) -> TBauteilPin& {
             c.TextInputs = true;
             c.SetInputCount(2);
             c.TextInputs = false;
             c.NameInputPins();
             return *c.Inputs[1];
         },
         false},
        {"outputs renamed as text",
         [](TLabelledComponent& c) -> TBauteilPin& {
             c.SetOutputCount(2);
             c.TextOutputs = true;
             c.NameOutputPins();
             return *c.Outputs[1];
         },
         true},
        {"outputs of a read record named as text",
         [](TLabelledComponent& c) -> TBauteilPin& {
             auto stored = NewObject<TLabelledComponent>();
             stored->SetOutputCount(3);
             c.TextOutputs = true;
             ReadRecord(c, WriteRecord(*stored));
             return *c.Outputs[2];
         },
         true},
        {"inputs of a read record named plain",
         [](TLabelledComponent& c) -> TBauteilPin& {
             c.TextInputs = true;
             c.SetInputCount(1);
             auto stored = NewObject<TLabelledComponent>();
             stored->SetInputCount(4);
             c.TextInputs = false;
             ReadRecord(c, WriteRecord(*stored));
             return *c.Inputs[3];
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto component = NewObject<TLabelledComponent>();
        ExpectTextPin(c.act(*component), c.text);
    }
}

TEST(PinLabel, RelabelledMacroPinsKeepTheTextFlag) {
    auto macro = NewObject<TMakro>();
    macro->SetPinTotal(2);
    struct Case {
        int macroPin;
        const char* label;
        bool text;
    };
    const Case cases[] = {{2, "$OUT", true}, {2, "OUT", false}, {2, "$TEXT_LONGER", true},
                          {1, "$IN", true},  {1, "", false},   {1, "IN", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.macroPin) + " " + c.label);
        macro->SetMacroPinLabel(c.macroPin, c.label);
        TBauteilPin& pin = c.macroPin == 1 ? *macro->Inputs[0] : *macro->Outputs[0];
        ExpectTextPin(pin, c.text);
    }
}

TEST(PinLabel, EqualTextsAreEqualLabels) {
    const char* texts[] = {"", "A", "a", "$A", "A$", "CLK", "$1", "$10", "E15", "LONGER_THAN_TEN"};
    for (const char* a : texts) {
        for (const char* b : texts) {
            TBauteilPin x;
            TBauteilPin y;
            x.PinLabel = a;
            y.PinLabel = std::string(b);
            EXPECT_EQ(x.PinLabel == y.PinLabel, std::string(a) == b) << '"' << a << "\" \"" << b << '"';
            EXPECT_EQ(y.PinLabel, b);
            EXPECT_EQ(y.PinLabel.empty(), *b == '\0');
        }
    }
}

TEST(PinText, HoldsTheLastTextAndReadsAsItsValue) {
    struct Case {
        std::vector<std::string> assigned;  // in this order
        bool clearAtEnd;
        std::string text;
    };
    const Case cases[] = {
        {{}, false, ""},
        {{"7"}, false, "7"},
        {{"7", ""}, false, ""},
        {{"", "12"}, false, "12"},
        {{"a rather long text beyond the short-string room", "3"}, false, "3"},
        {{"7"}, true, ""},
    };
    for (const Case& c : cases) {
        TBauteilPin pin;
        pin.PinLabel = "$T";
        for (const std::string& text : c.assigned) pin.SetText(text);
        if (c.clearAtEnd) pin.Text.clear();
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pin.Text, c.text);
        EXPECT_EQ(pin.GetText(), c.text);
        EXPECT_EQ(pin.Text.empty(), c.text.empty());
        EXPECT_EQ(pin.NetValue(), TextToPinValue(c.text));
    }
}

// The joined-outputs list against a std::vector doing the same: one pin is kept in the list
// itself, more on the heap, so every step crosses between the two.
TEST(PinRefs, BehavesLikeAVectorOfPins) {
    TBauteilPin pins[6];
    TPinRefs list;
    std::vector<TBauteilPin*> model;
    const auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(list.size(), model.size());
        EXPECT_EQ(list.empty(), model.empty());
        EXPECT_TRUE(list == model);
        for (std::size_t i = 0; i < model.size(); ++i) EXPECT_EQ(list[i], model[i]);
        const TPinRefs copy = list;
        EXPECT_TRUE(copy == list);
        EXPECT_TRUE(copy == model);
    };
    same("new");
    list.push_back(&pins[0]);
    model.push_back(&pins[0]);
    same("one");
    for (int i = 1; i < 5; ++i) {
        list.push_back(&pins[i]);
        model.push_back(&pins[i]);
    }
    same("five");
    list.erase(std::remove(list.begin(), list.end(), &pins[2]), list.end());
    model.erase(std::remove(model.begin(), model.end(), &pins[2]), model.end());
    same("one removed from the middle");
    list = {&pins[5]};
    model = {&pins[5]};
    same("one assigned after several");
    list = std::vector<TBauteilPin*>{&pins[1], &pins[3], &pins[5]};
    model = {&pins[1], &pins[3], &pins[5]};
    same("three assigned");
    list.erase(list.begin(), list.begin() + 1);
    model.erase(model.begin(), model.begin() + 1);
    same("first removed");
    TPinRefs other{&pins[4], &pins[0]};
    list = other;
    model = {&pins[4], &pins[0]};
    same("copied from another list");
    list.clear();
    model.clear();
    same("cleared");
    list.push_back(&pins[3]);
    model.push_back(&pins[3]);
    same("one after clearing");
    EXPECT_FALSE(list == std::vector<TBauteilPin*>{&pins[4]});
}

// The joined-outputs list in one word, against a std::vector doing the same over long random runs
// of every operation: lists of one pin (or none) in the word, others in a block, empty places
// (nullptr) in either, lists assigned from parts of themselves, and Shared() for more than one.
TEST(PinRefs, InOneWordBehavesLikeAVectorOverRandomOperations) {
    static_assert(sizeof(TPinRefs) == sizeof(void*));
    TBauteilPin pins[5];
    std::mt19937 random(132);
    const auto pick = [&]() -> TBauteilPin* {
        const auto i = random() % 6;
        return i == 5 ? nullptr : &pins[i];
    };
    TPinRefs list;
    std::vector<TBauteilPin*> model;
    for (int step = 0; step < 4000; ++step) {
        switch (random() % 7) {
            case 0:
            case 1: {
                TBauteilPin* pin = pick();
                list.push_back(pin);
                model.push_back(pin);
                break;
            }
            case 2: {
                const std::size_t first = model.empty() ? 0 : random() % (model.size() + 1);
                const std::size_t last = first + (model.size() == first ? 0 : random() % (model.size() - first + 1));
                const auto returned = list.erase(list.begin() + first, list.begin() + last);
                model.erase(model.begin() + first, model.begin() + last);
                EXPECT_EQ(returned - list.begin(), static_cast<std::ptrdiff_t>(first));
                break;
            }
            case 3: {
                std::vector<TBauteilPin*> pinsToSet(random() % 4);
                for (auto& pin : pinsToSet) pin = pick();
                list = pinsToSet;
                model = pinsToSet;
                break;
            }
            case 4: {
                // A part of its own places.
                const std::size_t first = model.empty() ? 0 : random() % model.size();
                list.assign(list.begin() + first, list.end());
                model.erase(model.begin(), model.begin() + first);
                break;
            }
            case 5: {
                const TPinRefs copy = list;
                list = copy;
                list = list;  // NOLINT: assigned to itself on purpose
                break;
            }
            default:
                if (random() % 8 == 0) {
                    list.clear();
                    model.clear();
                }
                break;
        }
        ASSERT_EQ(list.size(), model.size()) << "step " << step;
        ASSERT_EQ(list.empty(), model.empty());
        ASSERT_EQ(list.Shared(), model.size() > 1);
        ASSERT_TRUE(list == model) << "step " << step;
        ASSERT_EQ(std::vector<TBauteilPin*>(list.begin(), list.end()), model);
    }
}

// An output's own value on a shared net is its own: 0 until assigned, kept through every value
// (the sign of zero and not-a-number included), and gone with its pin, so that a new pin in the
// freed place reads 0 again.
TEST(OwnValue, EveryPinKeepsItsOwnUntilItIsFreed) {
    const long double values[] = {5.0L, -0.0L, 0.0L, std::numeric_limits<long double>::quiet_NaN(), -1e300L, 2.5L};
    std::vector<std::unique_ptr<TBauteilPin>> pins;
    for (int i = 0; i < 600; ++i) pins.push_back(std::make_unique<TBauteilPin>());
    for (std::size_t i = 0; i < pins.size(); ++i) {
        EXPECT_EQ(static_cast<long double>(pins[i]->OwnValue), 0.0L);
        if (i % 3 != 2) pins[i]->OwnValue = values[i % 6];
    }
    for (std::size_t i = 0; i < pins.size(); ++i) {
        const long double own = pins[i]->OwnValue;
        const long double expected = i % 3 != 2 ? values[i % 6] : 0.0L;
        EXPECT_EQ(std::memcmp(&own, &expected, 10), 0) << "pin " << i;  // the value's ten bytes
        pins[i]->Value = 1.0L;
    }
    std::set<const TBauteilPin*> freed;
    for (std::size_t i = 0; i < pins.size(); i += 2) {
        freed.insert(pins[i].get());
        pins[i].reset();
    }
    std::size_t inFreedPlaces = 0;
    for (std::size_t i = 0; i < pins.size(); i += 2) {
        pins[i] = std::make_unique<TBauteilPin>();
        inFreedPlaces += freed.count(pins[i].get());
        EXPECT_EQ(static_cast<long double>(pins[i]->OwnValue), 0.0L) << "a new pin, pin " << i;
    }
    EXPECT_GT(inFreedPlaces, 0u);
    for (std::size_t i = 1; i < pins.size(); i += 2) {
        const long double own = pins[i]->OwnValue;
        const long double expected = i % 3 != 2 ? values[i % 6] : 0.0L;
        EXPECT_EQ(std::memcmp(&own, &expected, 10), 0) << "a pin kept, pin " << i;
    }
}

// An output's own value stays with it while its joined list takes a block on the heap, gives it up
// and takes one again, whatever the list holds; a copy of the list has none of it; and a pin freed
// with its value in either place leaves nothing for a new pin in the same place.
TEST(OwnValue, StaysWithItsPinWhateverItsJoinedListHolds) {
    const auto same = [](long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; };
    std::vector<std::unique_ptr<TBauteilPin>> others;
    for (int i = 0; i < 3; ++i) others.push_back(std::make_unique<TBauteilPin>());
    TBauteilPin* b = others[0].get();
    TBauteilPin* c = others[1].get();
    TBauteilPin* d = others[2].get();
    struct Step {
        const char* what;
        std::function<void(TPinRefs&, TBauteilPin*)> change;
        bool shared;  // afterwards
        long double assign;  // then assigned, unless it is keep
    };
    const long double keep = -std::numeric_limits<long double>::infinity();
    const Step steps[] = {
        {"assigned alone", [](TPinRefs&, TBauteilPin*) {}, false, 1.25L},
        {"takes a block", [&](TPinRefs& l, TBauteilPin* a) { l = {a, b, c}; }, true, keep},
        {"assigned in the block", [](TPinRefs&, TBauteilPin*) {}, true, -0.0L},
        {"emptied", [](TPinRefs& l, TBauteilPin*) { l.clear(); }, false, keep},
        {"one pin", [](TPinRefs& l, TBauteilPin* a) { l.push_back(a); }, false, keep},
        {"two pins", [&](TPinRefs& l, TBauteilPin*) { l.push_back(b); }, true, 1e-4000L},
        {"grows", [&](TPinRefs& l, TBauteilPin*) {
             l.push_back(c);
             l.push_back(d);
         }, true, keep},
        {"pins removed", [&](TPinRefs& l, TBauteilPin*) { l.erase(l.begin() + 1, l.end()); }, false, keep},
        {"assigned one pin", [](TPinRefs& l, TBauteilPin* a) { l = {a}; }, false, 7.0L},
        {"assigned many", [&](TPinRefs& l, TBauteilPin* a) { l = std::vector<TBauteilPin*>{a, b, c, d}; }, true, keep},
        {"assigned none", [](TPinRefs& l, TBauteilPin*) { l = std::vector<TBauteilPin*>{}; }, false, keep},
    };
    for (const bool freeInBlock : {false, true}) {
        std::vector<std::unique_ptr<TBauteilPin>> pins;
        for (int i = 0; i < 64; ++i) pins.push_back(std::make_unique<TBauteilPin>());
        std::set<const TBauteilPin*> freed;
        for (auto& pin : pins) {
            long double expected = 0.0L;
            for (const Step& step : steps) {
                step.change(pin->JoinedOutputs, pin.get());
                EXPECT_EQ(pin->JoinedOutputs.Shared(), step.shared) << step.what;
                EXPECT_TRUE(same(pin->OwnValue, expected)) << step.what;
                if (step.assign != keep) {
                    pin->OwnValue = step.assign;
                    expected = step.assign;
                }
                const TPinRefs copy = pin->JoinedOutputs;
                EXPECT_EQ(copy.Own(), 0.0L) << step.what;
            }
            EXPECT_TRUE(same(pin->OwnValue, 7.0L));
            if (freeInBlock) pin->JoinedOutputs = {pin.get(), b};
            EXPECT_EQ(pin->JoinedOutputs.Shared(), freeInBlock);
            freed.insert(pin.get());
            pin.reset();
        }
        std::size_t inFreedPlaces = 0;
        for (auto& pin : pins) {
            pin = std::make_unique<TBauteilPin>();
            inFreedPlaces += freed.count(pin.get());
            EXPECT_EQ(static_cast<long double>(pin->OwnValue), 0.0L);
            pin->JoinedOutputs = {pin.get(), c};
            EXPECT_EQ(static_cast<long double>(pin->OwnValue), 0.0L);
            pin->JoinedOutputs.clear();
            EXPECT_EQ(static_cast<long double>(pin->OwnValue), 0.0L);
        }
        EXPECT_GT(inFreedPlaces, 0u) << "new pins take freed places";
    }
    EXPECT_EQ(static_cast<long double>(b->OwnValue), 0.0L) << "other pins' values are their own";
}

// A component's pins of one side against a std::vector doing the same: up to two pins are kept in
// the list itself, more on the heap, so the steps cross between the two.
TEST(OwnedPins, BehavesLikeAVectorOfOwnedPins) {
    TOwnedPins list;
    std::vector<TBauteilPin*> model;
    const auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(list.size(), model.size());
        EXPECT_EQ(list.empty(), model.empty());
        EXPECT_GE(list.capacity(), list.size());
        for (std::size_t i = 0; i < model.size(); ++i) {
            EXPECT_EQ(list[i].get(), model[i]);
            EXPECT_EQ(list.at(i).get(), model[i]);
        }
        EXPECT_THROW(list.at(model.size()), std::out_of_range);
        std::vector<TBauteilPin*> forward, backward;
        for (const auto& pin : list) forward.push_back(pin.get());
        for (auto it = list.rbegin(); it != list.rend(); ++it) backward.push_back(it->get());
        EXPECT_EQ(forward, model);
        EXPECT_EQ(backward, std::vector<TBauteilPin*>(model.rbegin(), model.rend()));
        if (!model.empty()) {
            EXPECT_EQ(list.front().get(), model.front());
            EXPECT_EQ(list.back().get(), model.back());
        }
        // The run's read: the pin, or nothing outside the list.
        for (std::size_t i = 0; i < model.size() + 3; ++i) {
            EXPECT_EQ(list.PinAt(i), i < model.size() ? model[i] : nullptr) << i;
        }
        EXPECT_EQ(list.PinAt(static_cast<std::size_t>(-1)), nullptr);
    };
    const auto add = [&](int n) {
        for (int i = 0; i < n; ++i) {
            auto pin = std::make_unique<TBauteilPin>();
            pin->StubX = static_cast<int>(model.size());
            model.push_back(pin.get());
            list.push_back(std::move(pin));
        }
    };
    // An empty place counts like a pin.
    const auto addEmpty = [&] {
        model.push_back(nullptr);
        list.push_back(nullptr);
    };
    same("new");
    add(1);
    same("one");
    add(1);
    same("two, kept in the list");
    add(3);
    same("five, on the heap");
    for (std::size_t i = 0; i < model.size(); ++i) EXPECT_EQ(list[i]->StubX, static_cast<int>(i));
    list.clear();
    model.clear();
    same("cleared");
    add(2);
    same("two after clearing");
    list.clear();
    model.clear();
    addEmpty();
    same("an empty place first");
    add(1);
    same("a pin after an empty place");
    list.clear();
    model.clear();
    add(1);
    addEmpty();
    same("an empty place second");
    add(2);
    addEmpty();
    same("an empty place on the heap");
    TOwnedPins reserved;
    reserved.reserve(16);
    EXPECT_EQ(reserved.capacity(), 16u);
    EXPECT_TRUE(reserved.empty());
    reserved.push_back(std::make_unique<TBauteilPin>());
    EXPECT_EQ(reserved.size(), 1u);
    EXPECT_EQ(reserved.capacity(), 16u);
    reserved.clear();
    EXPECT_EQ(reserved.capacity(), 16u);  // the capacity stays
    EXPECT_TRUE(reserved.empty());
    EXPECT_EQ(reserved.PinAt(0), nullptr);
    // A component's two words of pins a side.
    EXPECT_EQ(sizeof(TOwnedPins), 2 * sizeof(void*));
}

// Builds made to find faults (debug, fuzzing) stop at an index outside a pin list instead of
// reading beyond it: both kinds of list, in their own places and on the heap.
TEST(PinListIndex, AnIndexOutsideTheListStopsACheckedBuild) {
    if (!kCheckedPinIndex) GTEST_SKIP() << "a release build reads pin lists unchecked";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TOwnedPins pins;
    EXPECT_DEATH((void)pins[0], "pin index 0 outside a list of 0 pins");
    pins.push_back(std::make_unique<TBauteilPin>());
    EXPECT_DEATH((void)pins[1], "pin index 1 outside a list of 1 pins");
    for (int i = 0; i < 4; ++i) pins.push_back(std::make_unique<TBauteilPin>());
    EXPECT_NE(pins[4].get(), nullptr);
    EXPECT_DEATH((void)pins[5], "pin index 5 outside a list of 5 pins");
    TPinRefs one{pins[0].get()};
    EXPECT_EQ(one[0], pins[0].get());
    EXPECT_DEATH((void)one[1], "pin index 1 outside a list of 1 pins");
    TPinRefs three{pins[0].get(), pins[1].get(), pins[2].get()};
    EXPECT_DEATH((void)three[3], "pin index 3 outside a list of 3 pins");
}
// Type tags and element class names are shared texts: whatever they are set from (a temporary
// string, a literal, a view), they keep the text, and equal texts are equal words.
TEST(SharedText, KeepsItsTextWhateverItWasSetFrom) {
    TSharedText a;
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.str(), "");
    a = std::string("NA") + "ND";  // the temporary dies here
    TSharedText b = "NAND";
    const TSharedText c = std::string_view("NANDX").substr(0, 4);
    EXPECT_EQ(a, "NAND");
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(b == c);
    EXPECT_EQ(a.c_str(), b.c_str());  // one kept copy
    EXPECT_EQ(a + "1", "NAND1");
    b = "NOR";
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a, "NAND");
    b.clear();
    EXPECT_TRUE(b.empty());
    EXPECT_TRUE(b == TSharedText(""));
    // A pin label of the same text compares equal, its text-pin flag aside.
    EXPECT_TRUE(TSharedText("$1") == TPinLabel("$1"));
    EXPECT_TRUE(TPinLabel("$1").IsText());
}

// Texts are numbered in the order they are first kept, in chunks: many distinct texts, across
// several chunks, each read back as set, with the text-pin flag of a label beside the number.
TEST(SharedText, ManyDistinctTextsEachReadBack) {
    std::vector<TSharedText> texts;
    std::vector<TPinLabel> labels;
    constexpr int kCount = 10000;
    for (int i = 0; i < kCount; ++i) {
        texts.emplace_back("distinct text " + std::to_string(i));
        labels.emplace_back((i % 2 == 0 ? "$t" : "t") + std::to_string(i));
    }
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(texts[static_cast<std::size_t>(i)], "distinct text " + std::to_string(i));
        const TPinLabel& label = labels[static_cast<std::size_t>(i)];
        ASSERT_EQ(label, (i % 2 == 0 ? "$t" : "t") + std::to_string(i));
        ASSERT_EQ(label.IsText(), i % 2 == 0);
    }
    EXPECT_TRUE(texts[1234] == TSharedText("distinct text 1234"));
    EXPECT_FALSE(texts[1234] == texts[1235]);
    EXPECT_EQ(sizeof(TSharedText), 4u);
}

// Captions: equal texts are kept once while any holder has them and freed with the last holder,
// however they were set (a temporary string, a copy, a text of the holder itself).
TEST(CountedText, EqualTextsAreKeptOnceWhileHeld) {
    const std::size_t before = TCountedText::KeptCount();
    {
        TCountedText a = std::string("Kesselpu") + "mpe 1";  // the temporary dies here
        TCountedText b = "Kesselpumpe 1";
        EXPECT_EQ(a, "Kesselpumpe 1");
        EXPECT_EQ(a.c_str(), b.c_str());
        EXPECT_EQ(TCountedText::KeptCount(), before + 1);
        std::vector<TCountedText> copies(100, a);
        b = "Kesselpumpe 2";
        EXPECT_EQ(TCountedText::KeptCount(), before + 2);
        b = b.substr(0, 12) + "1";
        EXPECT_EQ(TCountedText::KeptCount(), before + 1);
        a = std::string_view(a.str()).substr(0, 11);  // a view of its own text
        EXPECT_EQ(a, "Kesselpumpe");
        a = a;  // NOLINT: assigned to itself on purpose
        EXPECT_EQ(a + "!", "Kesselpumpe!");
        copies.clear();
        EXPECT_EQ(b, "Kesselpumpe 1");
        EXPECT_EQ(TCountedText::KeptCount(), before + 2);
        b.clear();
        EXPECT_TRUE(b.empty());
        EXPECT_EQ(b.str(), "");
        EXPECT_TRUE(b == TCountedText(""));
        EXPECT_EQ(TCountedText::KeptCount(), before + 1);
    }
    EXPECT_EQ(TCountedText::KeptCount(), before);
}

// Objects shared by many holders are held by their place: every live object is read at its place
// while others come and go across several chunks of places, and freed places are given out again.
TEST(PlaceTable, LiveObjectsKeepTheirPlacesWhileOthersComeAndGo) {
    TPlaceTable table;
    std::vector<int> objects(10000);
    std::vector<uint32_t> places;
    for (int& object : objects) places.push_back(table.Add(&object));
    EXPECT_EQ(std::set<uint32_t>(places.begin(), places.end()).size(), places.size());
    EXPECT_EQ(std::count(places.begin(), places.end(), 0u), 0);
    std::set<uint32_t> freed;
    for (std::size_t i = 0; i < objects.size(); i += 3) {
        table.Remove(places[i]);
        freed.insert(places[i]);
        places[i] = 0;
    }
    table.Remove(0);  // nothing
    std::vector<int> more(freed.size());
    std::vector<uint32_t> morePlaces;
    for (int& object : more) morePlaces.push_back(table.Add(&object));
    EXPECT_EQ(std::set<uint32_t>(morePlaces.begin(), morePlaces.end()), freed);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (places[i] != 0) { ASSERT_EQ(table.Get(places[i]), &objects[i]) << i; }
    }
    for (std::size_t i = 0; i < more.size(); ++i) ASSERT_EQ(table.Get(morePlaces[i]), &more[i]) << i;
}

// Captions held by their place: many distinct ones across several chunks of places each read
// back, also after others were freed and their places given to new texts.
TEST(CountedText, ManyDistinctCaptionsReadBackWhileOthersAreFreed) {
    const std::size_t before = TCountedText::KeptCount();
    {
        std::vector<TCountedText> captions;
        for (int i = 0; i < 9000; ++i) captions.emplace_back("caption " + std::to_string(i));
        EXPECT_EQ(TCountedText::KeptCount(), before + 9000);
        for (int i = 0; i < 9000; i += 2) captions[static_cast<std::size_t>(i)] = "other " + std::to_string(i);
        for (int i = 0; i < 9000; ++i) {
            ASSERT_EQ(captions[static_cast<std::size_t>(i)],
                      (i % 2 == 0 ? "other " : "caption ") + std::to_string(i));
        }
        EXPECT_EQ(TCountedText::KeptCount(), before + 9000);
        EXPECT_EQ(sizeof(TCountedText), 4u);
    }
    EXPECT_EQ(TCountedText::KeptCount(), before);
}

// A handler a board gives all its components is one callable shared by every copy; it lives as
// long as the last copy, and an empty callable makes no handler.
TEST(SharedHandler, CopiesShareOneCallableThatLivesWithTheLastCopy) {
    auto token = std::make_shared<int>(0);
    std::vector<TIOBauteil*> calls;
    TSharedHandler<TIOBauteil*> first = [token, &calls](TIOBauteil* sender) { calls.push_back(sender); };
    EXPECT_EQ(token.use_count(), 2);
    {
        std::vector<TSharedHandler<TIOBauteil*>> copies(5, first);
        EXPECT_EQ(token.use_count(), 2);  // no copy of the callable
        auto gate = NewObject<TLabelledComponent>();
        for (const auto& copy : copies) {
            ASSERT_TRUE(copy);
            copy(gate.get());
        }
        EXPECT_EQ(calls, std::vector<TIOBauteil*>(5, gate.get()));
        first = nullptr;
        EXPECT_EQ(token.use_count(), 2);  // the copies still hold it
    }
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(first);
    const TSharedHandler<TIOBauteil*> none = std::function<void(TIOBauteil*)>();
    EXPECT_FALSE(none);
}

// A pair of handlers, before and after: copies share both; setting one handler on a copy gives that
// copy its own pair and keeps the other handler; a handler may replace itself while it runs.
TEST(SharedHandler, APairSharedByCopiesChangesOnlyWhereSet) {
    std::vector<std::string> calls;
    auto token = std::make_shared<int>(0);
    TSharedHandlerPair<int> board([&calls, token](int v) { calls.push_back("before " + std::to_string(v)); },
                                  [&calls](int v) { calls.push_back("after " + std::to_string(v)); });
    std::vector<TSharedHandlerPair<int>> components(4, board);
    EXPECT_EQ(token.use_count(), 2);  // one pair for all
    components[1].SetAfter([&calls](int v) { calls.push_back("own after " + std::to_string(v)); });
    components[2].SetBefore(nullptr);
    for (int i = 0; i < 4; ++i) {
        components[static_cast<std::size_t>(i)].Before(i);
        components[static_cast<std::size_t>(i)].After(i);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"before 0", "after 0", "before 1", "own after 1", "after 2",
                                               "before 3", "after 3"}));
    EXPECT_TRUE(components[0].HasBefore());
    EXPECT_FALSE(components[2].HasBefore());
    EXPECT_TRUE(components[2].HasAfter());
    EXPECT_EQ(token.use_count(), 3);  // board's pair and component 1's copy of its before handler

    TSharedHandlerPair<int> none;
    EXPECT_FALSE(none.HasBefore());
    EXPECT_FALSE(none.HasAfter());
    none.Before(1);  // nothing to call
    none.After(1);

    calls.clear();
    TSharedHandlerPair<int> self;
    self.SetBefore([&](int v) {
        self.SetBefore([&calls](int w) { calls.push_back("second " + std::to_string(w)); });
        calls.push_back("first " + std::to_string(v));
    });
    self.Before(1);
    self.Before(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 2"}));
    components.clear();
    board = TSharedHandlerPair<int>();
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(sizeof(TSharedHandlerPair<int>), sizeof(uint32_t));
}

// Pins and segments come from pools: every live object keeps its own place, aligned for its
// fields, while others are freed and new ones take the freed places.
TEST(ObjectPools, LiveObjectsKeepTheirPlacesWhileOthersComeAndGo) {
    std::vector<std::unique_ptr<TBauteilPin>> pins;
    std::vector<std::unique_ptr<TBauteil>> segments;
    const auto fill = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            pins.push_back(std::make_unique<TBauteilPin>());
            segments.push_back(std::make_unique<TSegment>(QPoint(0, 0), QPoint(0, 0)));
        }
    };
    fill(3000);
    for (std::size_t i = 0; i < pins.size(); i += 2) {
        pins[i].reset();
        segments[i].reset();
    }
    fill(2000);
    std::set<const void*> places;
    long n = 0;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        if (!pins[i]) continue;
        ++n;
        pins[i]->Value = static_cast<long double>(n) + 0.5L;
        pins[i]->OwnValue = -static_cast<long double>(n);
        static_cast<TSegment&>(*segments[i]).X = static_cast<int>(n);
        static_cast<TSegment&>(*segments[i]).NetNumber = static_cast<int>(-n);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pins[i].get()) % alignof(TBauteilPin), 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(segments[i].get()) % alignof(TSegment), 0u);
        places.insert(pins[i].get());
        places.insert(segments[i].get());
    }
    EXPECT_EQ(n, 3500);
    EXPECT_EQ(places.size(), 2u * 3500u);
    n = 0;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        if (!pins[i]) continue;
        ++n;
        EXPECT_EQ(pins[i]->Value, static_cast<long double>(n) + 0.5L);
        EXPECT_EQ(pins[i]->OwnValue, -static_cast<long double>(n));
        EXPECT_EQ(static_cast<TSegment&>(*segments[i]).X, n);
        EXPECT_EQ(static_cast<TSegment&>(*segments[i]).NetNumber, -n);
    }
}

namespace {

template <std::size_t Align, std::size_t Size>
struct alignas(Align) TAlignedPart : TBauteil {
    unsigned char Fill[Size - sizeof(TBauteil)] = {};
};

// Objects of an over-aligned class of a pooled size, made one after another, lie one after
// another (no heap header, no padding); larger or more aligned ones come from the heap. All keep
// their alignment and their contents while others are freed.
template <class T>
void CheckAlignedPlaces(bool pooled) {
    static_assert(sizeof(T) % alignof(T) == 0);
    std::vector<std::unique_ptr<TBauteil>> parts;
    for (int i = 0; i < 200; ++i) parts.push_back(std::unique_ptr<TBauteil>(new T));
    for (std::size_t i = 0; i < parts.size(); i += 3) parts[i].reset();
    for (int i = 0; i < 300; ++i) parts.push_back(std::unique_ptr<TBauteil>(new T));
    int next = 0, n = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i]) continue;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(parts[i].get()) % alignof(T), 0u) << sizeof(T);
        static_cast<T&>(*parts[i]).Fill[sizeof(T::Fill) - 1] = static_cast<unsigned char>(++n);
        if (i > 200 && parts[i - 1] &&
            reinterpret_cast<const char*>(parts[i].get()) - reinterpret_cast<const char*>(parts[i - 1].get()) ==
                static_cast<std::ptrdiff_t>(sizeof(T))) {
            ++next;
        }
    }
    n = 0;
    for (auto& p : parts) {
        if (p) { EXPECT_EQ(static_cast<T&>(*p).Fill[sizeof(T::Fill) - 1], static_cast<unsigned char>(++n)); }
    }
    // The 300 made last: beyond the freed places they took, one after another in a pool.
    if (pooled) { EXPECT_GT(next, 200) << sizeof(T); }
}

}  // namespace

TEST(ObjectPools, OverAlignedClassesKeepTheirAlignment) {
    CheckAlignedPlaces<TAlignedPart<64, 448>>(true);
    CheckAlignedPlaces<TAlignedPart<64, 1088>>(false);
    CheckAlignedPlaces<TAlignedPart<128, 384>>(false);
}
