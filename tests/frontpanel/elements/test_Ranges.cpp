// Ranges are set as pairs: every element, instrument and component with a minimum and a maximum
// takes a range entered in its dialog with both ends together (rising, falling, above or below the
// old range, equal ends), reads it back from its record exactly, and keeps it exactly when the
// dialog is confirmed again without an edit.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/analog/BT_AD_Wandler.h"
#include "components/analog/BT_PID_Regler.h"
#include "core/model/ClassRegistry.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/ui/FP_LEDbar.h"
#include "frontpanel/elements/ui/FP_Leuchtbalken.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "frontpanel/elements/ui/FP_Slider.h"
#include "frontpanel/elements/ui/FP_Zeigerinstrument.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

using TEnds = std::pair<long double, long double>;

// One holder of a range: its ends, the range row of its dialog, and its record.
class RangeHolder {
public:
    virtual ~RangeHolder() = default;
    virtual TEnds Ends() const = 0;
    // The dialog with the range row set to the two texts (nullptr: no edit), confirmed.
    void Enter(const char* low, const char* high) {
        elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
            if (low != nullptr) {
                TRangeProp* row = elemtest::FindRow<TRangeProp>(d, caption_);
                EXPECT_NE(row, nullptr) << caption_;
                if (row != nullptr) {
                    row->RangeEditor().SetLow(low);
                    row->RangeEditor().SetHigh(high);
                }
            }
            return 1;
        });
        Edit();
    }
    // The ends of a fresh holder that read this one's record.
    virtual TEnds ReadBack() = 0;

protected:
    explicit RangeHolder(std::string caption) : caption_(std::move(caption)) {}
    virtual void Edit() = 0;

private:
    std::string caption_;
};

template <class T>
class ElementHolder : public RangeHolder {
public:
    ElementHolder(std::string caption, std::function<TEnds(const T&)> ends)
        : RangeHolder(std::move(caption)), ends_(std::move(ends)) {}
    TEnds Ends() const override { return ends_(element_); }
    TEnds ReadBack() override {
        T copy;
        EXPECT_TRUE(fptest::ReadRecord(copy, fptest::RecordBytes(element_), 45));
        return ends_(copy);
    }

protected:
    void Edit() override { element_.EditProperties(); }

private:
    T element_;
    std::function<TEnds(const T&)> ends_;
};

template <class T>
class ComponentHolder : public RangeHolder {
public:
    ComponentHolder(std::string caption, std::function<TEnds(const T&)> ends)
        : RangeHolder(std::move(caption)), component_(NewObject<T>()), ends_(std::move(ends)) {}
    TEnds Ends() const override { return ends_(*component_); }
    TEnds ReadBack() override {
        auto copy = NewObject<T>();
        test::ReadRecord(*copy, test::RecordOf(*component_));
        return ends_(*copy);
    }

protected:
    void Edit() override { component_->EditProperties(); }

private:
    std::unique_ptr<T> component_;
    std::function<TEnds(const T&)> ends_;
};

// Which pairs a holder's Part lets through: all, all but an empty one, or rising ones only.
enum class TTakes { Any, NotEmpty, RisingOnly };

struct THolderKind {
    const char* name;
    TTakes takes;
    std::function<std::unique_ptr<RangeHolder>()> make;
};

template <class T>
std::function<std::unique_ptr<RangeHolder>()> Element(const char* caption, std::function<TEnds(const T&)> ends) {
    return [=] { return std::make_unique<ElementHolder<T>>(caption, ends); };
}

template <class T>
std::function<std::unique_ptr<RangeHolder>()> Component(const char* caption, std::function<TEnds(const T&)> ends) {
    return [=] { return std::make_unique<ComponentHolder<T>>(caption, ends); };
}

TEST(Ranges, EveryRangeIsTakenAsAPairReadBackAndKeptExactly) {
    test::ScopedLanguage german(0);
    const THolderKind holders[] = {
        {"knob", TTakes::Any, Element<TPoti>("Bereich", [](const TPoti& e) { return TEnds(e.MinWert(), e.MaxWert()); })},
        {"slider", TTakes::Any,
         Element<TSlider>("Bereich", [](const TSlider& e) { return TEnds(e.MinWert(), e.MaxWert()); })},
        {"meter", TTakes::NotEmpty,
         Element<TMeter>("Bereich", [](const TMeter& e) { return TEnds(e.MLinks(), e.MRechts()); })},
        {"LED bar", TTakes::RisingOnly, Element<TLEDBAR>("Bereich", [](const TLEDBAR& e) { return TEnds(e.Von, e.Bis); })},
        {"luminous bar", TTakes::RisingOnly,
         Element<TLeuchtbalken>("Bereich", [](const TLeuchtbalken& e) { return TEnds(e.Von, e.Bis); })},
        {"Y(t) recorder", TTakes::Any,
         Element<TFPGraf>("Bereich", [](const TFPGraf& e) { return TEnds(e.YRangeLow, e.YRangeHigh); })},
        {"AD converter", TTakes::Any,
         Component<TBTADC>("Bereich [min/max]", [](const TBTADC& c) { return TEnds(c.Minimum, c.Maximum); })},
        {"controller", TTakes::Any,
         Component<TBT_PID_Regler>("Grenze [min/max]",
                                   [](const TBT_PID_Regler& c) { return TEnds(c.LowerLimit, c.UpperLimit); })},
    };
    struct Case {
        const char* name;
        const char* low;
        const char* high;
        long double lowValue, highValue;
    };
    const Case cases[] = {
        {"rising, above the old range", "100", "1000", 100, 1000},
        {"falling", "100", "0", 100, 0},
        {"below the old range", "-1000", "-100", -1000, -100},
        {"equal ends", "5", "5", 5, 5},
        {"inside the old range", "20", "30", 20, 30},
    };
    for (const THolderKind& kind : holders) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            std::unique_ptr<RangeHolder> holder = kind.make();
            const TEnds before = holder->Ends();
            holder->Enter(c.low, c.high);
            const bool taken = kind.takes == TTakes::Any ||
                               (kind.takes == TTakes::NotEmpty && c.lowValue != c.highValue) ||
                               (kind.takes == TTakes::RisingOnly && c.highValue > c.lowValue);
            const TEnds expected = taken ? TEnds(c.lowValue, c.highValue) : before;
            EXPECT_EQ(holder->Ends(), expected);
            EXPECT_EQ(holder->ReadBack(), expected);
            holder->Enter(nullptr, nullptr);
            EXPECT_EQ(holder->Ends(), expected);
        }
    }
}

// The knob's setters of one end still refuse an end that meets the other; the pair does not.
TEST(Ranges, KnobEndsAloneAreCheckedAgainstTheOtherEnd) {
    TPoti knob;
    knob.SetMin(100);  // the maximum is 100: refused
    EXPECT_EQ(knob.MinWert(), 0);
    knob.SetRange(100, 1000);
    EXPECT_EQ(knob.MinWert(), 100);
    EXPECT_EQ(knob.MaxWert(), 1000);
    // Digital mode over a falling range 255 .. 0 becomes 0 .. 255 (the ends one by one would both
    // have met the other end).
    knob.SetRange(255, 0);
    knob.SetDigital(true);
    EXPECT_EQ(knob.MinWert(), 0);
    EXPECT_EQ(knob.MaxWert(), 255);
    TMeter meter;
    meter.SetRange(100, 200);  // the old end 100 does not stand in the way
    EXPECT_EQ(meter.MLinks(), 100);
    EXPECT_EQ(meter.MRechts(), 200);
}

}  // namespace
}  // namespace nemrix
