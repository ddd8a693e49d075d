// Every display element against the display refresh, one table: a value its component sets in a
// step paints nothing and builds no picture until the refresh, the refresh paints each widget of
// the element once, the same value again marks nothing, and the picture after the refresh is the
// one an element painted from scratch after the same inputs shows. Many changed neighbours on a
// page repaint as one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ManualRefreshTest.h"
#include "common/TestSupport.h"
#include "core/model/BauteilPin.h"
#include "frontpanel/elements/BT_7Segment.h"
#include "frontpanel/elements/BT_ASCII_Display.h"
#include "frontpanel/elements/BT_Counter.h"
#include "frontpanel/elements/BT_HEX_Display.h"
#include "frontpanel/elements/BT_LED.h"
#include "frontpanel/elements/BT_LED_RGB.h"
#include "frontpanel/elements/BT_LEDbar.h"
#include "frontpanel/elements/BT_Lampe.h"
#include "frontpanel/elements/BT_Led_Duo.h"
#include "frontpanel/elements/BT_Leuchtbalken.h"
#include "frontpanel/elements/BT_NumDisplay.h"
#include "frontpanel/elements/BT_Zeigerinstrument.h"
#include "frontpanel/elements/RegisterDisplays.h"
#include "frontpanel/elements/RegisterElements.h"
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
#include "frontpanel/ui/PictureCache.h"
#include "platform/Fonts.h"
#include "uikit/KitLED.h"
#include "uikit/ui/KitLEDLabel.h"
#include "uikit/ui/KitMemo.h"

namespace nemrix {
namespace {

using TSources = std::vector<TBauteilPin>;

void SetBits(TSources& s, int first, int count, unsigned bits) {
    for (int k = 0; k < count; ++k) s[std::size_t(first + k)].Value = ((bits >> k) & 1) != 0 ? 5.0L : 0.0L;
}

// One kind: its component and element, the element's size, the sources, the inputs of two
// states, the steps a state needs, and what the element needs before (no inertia, no decay).
struct TKind {
    const char* Name;
    std::function<std::unique_ptr<TIOBauteil>()> NewComponent;
    std::function<TFP_Element*()> NewElement;
    QSize Size;
    int Sources;
    std::function<void(TSources&, int state, int step)> Drive;
    int Steps = 1;
    std::function<void(TIOBauteil&, TFP_Element&)> Prepare = {};
    // How far a channel may differ between two renderings of one state: the lamp's plastic
    // carries fresh noise in every rendering.
    int Noise = 0;
};

template <class C, class E>
TKind Kind(const char* name, QSize size, int sources, std::function<void(TSources&, int, int)> drive,
           int steps = 1, std::function<void(TIOBauteil&, TFP_Element&)> prepare = {}) {
    return TKind{name, [] { return std::unique_ptr<TIOBauteil>(NewObject<C>().release()); }, [] { return new E; },
                 size, sources, std::move(drive), steps, std::move(prepare)};
}

std::vector<TKind> Kinds() {
    const auto level = [](TSources& s, int state, int) { s[0].Value = state == 0 ? 20.0L : 70.0L; };
    return {
        Kind<TBTLed, TPLED>("LED", {16, 16}, 1, [](TSources& s, int state, int) { s[0].Value = state * 5.0L; }),
        Kind<TBTDuoLED, TDuoLED>("Duo LED", {16, 16}, 2, [](TSources& s, int state, int) { SetBits(s, 0, 2, state + 1); }),
        Kind<TBTRGB_LED, TRGBLED>("RGB LED", {16, 16}, 3,
                                  [](TSources& s, int state, int) {
                                      s[0].Value = 5.0L;
                                      s[1].Value = state == 0 ? 1.0L : 4.0L;
                                      s[2].Value = 2.5L;
                                  }),
        Kind<TBT7Segment, T7Segment>("seven-segment digit", {32, 64}, 7,
                                     [](TSources& s, int state, int) { SetBits(s, 0, 7, state == 0 ? 0x07u : 0x7Du); }),
        [] {
            TKind lamp = Kind<TBTLampe, TPLampe>("plastic lamp", {32, 32}, 1, [](TSources& s, int state, int) {
                s[0].Value = state == 0 ? 3.0L : 4.5L;
            });
            lamp.Noise = 30;
            return lamp;
        }(),
        Kind<TBTLedBar, TLEDBAR>("LED bar", {16, 81}, 1, level, 1,
                                 [](TIOBauteil&, TFP_Element& e) { static_cast<TLEDBAR&>(e).SetLEDDecay(0); }),
        Kind<TBTLeuchtbalken, TLeuchtbalken>("luminous bar", {16, 81}, 1, level, 1,
                                             [](TIOBauteil&, TFP_Element& e) {
                                                 static_cast<TLeuchtbalken&>(e).SetLEDDecay(0);
                                             }),
        // The counter is held at its preset while "/RST" is low (the first state) and counts at a
        // falling edge of "up" (the second: up high in the first step, low in the second).
        Kind<TBTCounter, TCounter>("counter", {60, 24}, 3,
                                   [](TSources& s, int state, int step) {
                                       s[0].Value = step == 0 && state == 1 ? 5.0L : 0.0L;
                                       s[2].Value = state == 1 ? 5.0L : 0.0L;
                                   },
                                   2),
        Kind<TBTHexDisplay, THexDisplay>("hex display", {21, 26}, 4,
                                         [](TSources& s, int state, int) { SetBits(s, 0, 4, state == 0 ? 3u : 12u); }),
        Kind<TBTZeiger, TMeter>("pointer instrument", {160, 96}, 1,
                                [](TSources& s, int state, int) { s[0].Value = state == 0 ? 15.0L : 65.0L; }, 1,
                                [](TIOBauteil&, TFP_Element& e) { static_cast<TMeter&>(e).SetMTraegheit(0); }),
        Kind<TBTNumDisplay, TNumDisplay>("numeric display", {160, 32}, 1,
                                         [](TSources& s, int state, int) { s[0].Value = state == 0 ? 1.25L : 1.75L; }),
        Kind<TBTLEDDisplay, TLEDDisplay>("LED display", {160, 32}, 5,
                                         [](TSources& s, int state, int) {
                                             s[0].Value = state == 0 ? 12.5L : 47.25L;
                                             s[1].Value = 5.0L;
                                             s[4].Value = 5.0L;
                                         }),
        Kind<TBTTextDisplay, TTDisplay>("text display", {160, 32}, 4,
                                        [](TSources& s, int state, int) { SetBits(s, 0, 4, state == 0 ? 2u : 9u); }, 1,
                                        [](TIOBauteil& c, TFP_Element&) {
                                            auto& texts = static_cast<TBTTextDisplay&>(c).Texts;
                                            for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = "Text " + std::to_string(i);
                                        }),
        // A character per state: its code on the data inputs with the clock high, taken in when
        // the clock falls.
        Kind<TBTASCII_Display, TASCII_Display>("ASCII display", {160, 64}, 10,
                                               [](TSources& s, int state, int step) {
                                                   SetBits(s, 0, 8, state == 0 ? unsigned('A') : unsigned('z'));
                                                   s[8].Value = step == 0 ? 5.0L : 0.0L;
                                                   s[9].Value = 5.0L;
                                               },
                                               2),
    };
}

// Paint events of the element and of every widget inside it.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget& element) {
        element.installEventFilter(this);
        for (QWidget* child : element.findChildren<QWidget*>()) child->installEventFilter(this);
    }
    std::map<QObject*, int> Paints;
    int Total() const {
        int n = 0;
        for (const auto& [widget, count] : Paints) n += count;
        return n;
    }
    int Most() const {
        int most = 0;
        for (const auto& [widget, count] : Paints) most = std::max(most, count);
        return most;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Paints[watched];
        return false;
    }
};

// A component with its element on a shown panel, driven by its own sources.
struct TPanelPair {
    QWidget Panel;
    TSources Sources;
    std::unique_ptr<TIOBauteil> Component;
    TFP_Element* Element;

    explicit TPanelPair(const TKind& kind) : Sources(std::size_t(kind.Sources)) {
        Panel.resize(240, 140);
        Component = kind.NewComponent();
        for (std::size_t k = 0; k < Component->Inputs.size(); ++k) {
            Component->Inputs[k]->Source = &Sources[k % Sources.size()];
        }
        Element = kind.NewElement();
        Element->setParent(&Panel);
        Element->setGeometry(QRect(QPoint(20, 20), kind.Size));
        Element->LinkedComponent = Component.get();
        Component->SetFrontElement(Element);
        if (kind.Prepare) kind.Prepare(*Component, *Element);
        Panel.setAttribute(Qt::WA_DontShowOnScreen);
        Panel.show();
        Component->SimStart();
    }
    ~TPanelPair() {
        if (Element != nullptr) Element->LinkedComponent = nullptr;
        Component->SetFrontElement(nullptr);
    }
    void Show(const TKind& kind, int state) {
        for (int step = 0; step < kind.Steps; ++step) {
            kind.Drive(Sources, state, step);
            Component->Calculate();
        }
    }
    // One more step with the inputs of the state's last step: the value stays.
    void Hold(const TKind& kind, int state) {
        kind.Drive(Sources, state, kind.Steps - 1);
        Component->Calculate();
    }
    QImage Picture() { return Panel.grab(Element->geometry()).toImage(); }
};

// The largest difference of one colour channel between two pictures of one size.
int ChannelDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int most = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            most = std::max({most, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                             std::abs(qBlue(p[col]) - qBlue(q[col]))});
        }
    }
    return most;
}

class DisplayRefreshTest : public elemtest::ManualRefreshTest {};

TEST_F(DisplayRefreshTest, TheStepMarksAndTheRefreshPaintsOnce) {
    for (const TKind& kind : Kinds()) {
        SCOPED_TRACE(kind.Name);
        ClearSharedPictures();
        TPanelPair pair(kind);
        pair.Show(kind, 0);
        Settle();
        TPaintCounter counter(*pair.Element);
        const long long builds = TFP_Element::PictureBuildCount();
        const long long paints = TFP_Element::PaintCount();

        // The engine side: a new value is stored and marked, nothing more.
        pair.Show(kind, 1);
        EXPECT_TRUE(pair.Element->ChangeMarked());
        QApplication::processEvents();
        EXPECT_EQ(counter.Total(), 0);
        EXPECT_EQ(TFP_Element::PictureBuildCount(), builds);
        EXPECT_EQ(TFP_Element::PaintCount(), paints);

        // The refresh: every widget of the element paints once.
        Settle();
        EXPECT_FALSE(pair.Element->ChangeMarked());
        EXPECT_GE(counter.Total(), 1);
        EXPECT_EQ(counter.Most(), 1);

        // The same value again: nothing marked, nothing painted.
        counter.Paints.clear();
        pair.Hold(kind, 1);
        EXPECT_EQ(QueuedStepMarks(), 0u);
        EXPECT_FALSE(pair.Element->ChangeMarked());
        Settle();
        EXPECT_EQ(counter.Total(), 0);
    }
}

TEST_F(DisplayRefreshTest, ThePictureAfterTheRefreshIsTheOneAFreshElementShows) {
    for (const TKind& kind : Kinds()) {
        SCOPED_TRACE(kind.Name);
        // Refreshed after each state, every picture kept.
        TPanelPair refreshed(kind);
        refreshed.Show(kind, 0);
        Settle();
        refreshed.Show(kind, 1);
        Settle();
        const QImage shown = refreshed.Picture();
        refreshed.Show(kind, 0);
        Settle();
        const QImage back = refreshed.Picture();

        // From nothing kept, after the same inputs, one refresh for both states.
        ClearSharedPictures();
        TPanelPair fresh(kind);
        fresh.Show(kind, 0);
        fresh.Show(kind, 1);
        Settle();
        EXPECT_LE(ChannelDifference(shown, fresh.Picture()), kind.Noise);
        ClearSharedPictures();
        TPanelPair freshBack(kind);
        freshBack.Show(kind, 0);
        freshBack.Show(kind, 1);
        freshBack.Show(kind, 0);
        Settle();
        EXPECT_LE(ChannelDifference(back, freshBack.Picture()), kind.Noise);
        EXPECT_GT(ChannelDifference(shown, back), kind.Noise);  // the two states look different
    }
}

TEST_F(DisplayRefreshTest, TheValueSetLastWinsWhicheverSideSetIt) {
    // The step leaves the second state's value in the element; before the refresh the element's
    // own setter (a dialog, a hotkey, the start of a run) sets the first state's. After the
    // refresh the element shows the first state, exactly as one that only ever got it.
    const std::map<std::string, std::function<void(TFP_Element&)>> ownSetters = {
        {"LED", [](TFP_Element& e) { static_cast<TPLED&>(e).SetEingeschaltet(false); }},
        {"seven-segment digit", [](TFP_Element& e) { static_cast<T7Segment&>(e).ShowSegments(0x07); }},
        {"plastic lamp", [](TFP_Element& e) { static_cast<TPLampe&>(e).SetIstSpannung(3.0L); }},
        {"hex display", [](TFP_Element& e) { static_cast<THexDisplay&>(e).SetStand(3); }},
        {"numeric display", [](TFP_Element& e) { static_cast<TNumDisplay&>(e).SetNDValue(1.25); }},
        {"LED display", [](TFP_Element& e) { static_cast<TLEDDisplay&>(e).SetNDValue(12.5); }},
        {"luminous bar", [](TFP_Element& e) { static_cast<TLeuchtbalken&>(e).SetWert(20.0L); }},
        {"counter", [](TFP_Element& e) { static_cast<TCounter&>(e).SetCount(0); }},
        {"pointer instrument", [](TFP_Element& e) { static_cast<TMeter&>(e).SetMWert(15.0); }},
        {"text display", [](TFP_Element& e) { static_cast<TTDisplay&>(e).SetNDUserText("Text 2"); }},
    };
    for (const TKind& kind : Kinds()) {
        const auto setter = ownSetters.find(kind.Name);
        if (setter == ownSetters.end()) continue;
        SCOPED_TRACE(kind.Name);
        TPanelPair reference(kind);
        reference.Show(kind, 0);
        Settle();
        TPanelPair pair(kind);
        pair.Show(kind, 0);
        Settle();
        pair.Show(kind, 1);
        setter->second(*pair.Element);
        Settle();
        EXPECT_LE(ChannelDifference(pair.Picture(), reference.Picture()), kind.Noise);
    }
}

TEST_F(DisplayRefreshTest, ANewElementDuringARunShowsWhatTheInputsHold) {
    // A running component gets a new element (its element deleted and another placed for it, as
    // the panel couples one: the component's element set, the element's component set) while its
    // inputs stay as they were: after the next step and the refresh the new element shows what
    // the inputs hold, as an element that had it from the start does. The text of the ASCII
    // display is no level of its inputs (a new one starts empty), nor is the count of the
    // counter, which counts in its element (a new one counts from its own preset).
    for (const TKind& kind : Kinds()) {
        if (std::string(kind.Name) == "ASCII display" || std::string(kind.Name) == "counter") continue;
        for (int state : {1, 0}) {
            SCOPED_TRACE(std::string(kind.Name) + ", state " + std::to_string(state));
            TPanelPair reference(kind);
            reference.Show(kind, state);
            Settle();
            const QImage expected = reference.Picture();

            TPanelPair pair(kind);
            pair.Show(kind, state);
            Settle();
            // The harness: the first element shows the state.
            EXPECT_LE(ChannelDifference(pair.Picture(), expected), kind.Noise);

            delete pair.Element;  // its destructor unlinks the component
            pair.Element = kind.NewElement();
            pair.Element->setParent(&pair.Panel);
            pair.Element->setGeometry(QRect(QPoint(20, 20), kind.Size));
            pair.Element->show();
            pair.Component->SetFrontElement(pair.Element);
            pair.Element->LinkedComponent = pair.Component.get();
            if (kind.Prepare) kind.Prepare(*pair.Component, *pair.Element);
            Settle();
            pair.Hold(kind, state);
            Settle();
            EXPECT_LE(ChannelDifference(pair.Picture(), expected), kind.Noise);
            // The new element follows the inputs from there on.
            pair.Show(kind, 1 - state);
            Settle();
            EXPECT_GT(ChannelDifference(pair.Picture(), expected), kind.Noise);
        }
    }
}

TEST_F(DisplayRefreshTest, AnElementRemovedWhileItsValueWaitsLeavesNothingBehind) {
    for (const TKind& kind : Kinds()) {
        SCOPED_TRACE(kind.Name);
        TPanelPair pair(kind);
        pair.Show(kind, 0);
        Settle();
        pair.Show(kind, 1);
        delete pair.Element;  // its destructor unlinks the component
        pair.Element = nullptr;
        EXPECT_EQ(QueuedStepMarks(), 0u);
        EXPECT_EQ(TFP_Element::ChangedElementCount(), 0u);
        Settle();
        pair.Show(kind, 0);  // the component without its element
        EXPECT_EQ(QueuedStepMarks(), 0u);
        // The panel pair's destructor must not touch the element.
        pair.Component->SetFrontElement(nullptr);
    }
}

TEST_F(DisplayRefreshTest, ManyChangedNeighboursRepaintAsOne) {
    // Forty LEDs on one page, all changed: the page repaints the rectangle they fill, and each
    // LED and the page paint once.
    const TKind kind = Kinds().front();
    QWidget page;
    page.resize(400, 100);
    TSources source(1);
    std::vector<std::unique_ptr<TIOBauteil>> components;
    std::vector<std::unique_ptr<TPaintCounter>> counters;
    for (int i = 0; i < 40; ++i) {
        components.push_back(kind.NewComponent());
        components.back()->Inputs[0]->Source = &source[0];
        TFP_Element* led = kind.NewElement();
        led->setParent(&page);
        led->setGeometry((i % 20) * 20, (i / 20) * 20, 16, 16);
        components.back()->SetFrontElement(led);
        led->LinkedComponent = components.back().get();
        counters.push_back(std::make_unique<TPaintCounter>(*led));
    }
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    Settle();
    for (auto& c : counters) c->Paints.clear();
    TPaintCounter pageCounter(page);
    pageCounter.Paints.clear();
    source[0].Value = 5.0L;
    for (auto& c : components) c->Calculate();
    EXPECT_EQ(TFP_Element::ChangedElementCount(), 40u);
    Settle();
    for (auto& c : counters) EXPECT_EQ(c->Total(), 1);
    EXPECT_EQ(pageCounter.Paints[&page], 1);
    for (auto& c : components) {
        c->FrontElement->LinkedComponent = nullptr;
        c->SetFrontElement(nullptr);
    }
}

TEST_F(DisplayRefreshTest, SolidElementsLeaveThePageUnfilledUnderThemAndLookTheSame) {
    // Elements that paint every pixel while they are not transparent tell the toolkit so: the
    // page's fill under them is skipped. On a page of another colour they show exactly what they
    // show when the page is filled under them first; a transparent one is not solid.
    const std::vector<std::pair<const char*, std::function<TFP_Element*()>>> solids = {
        {"pointer instrument", [] { return new TMeter; }},
        {"numeric display", [] { return new TNumDisplay; }},
        {"LED display", [] { return new TLEDDisplay; }},
        {"text display", [] { return new TTDisplay; }},
        {"knob", [] { return new TPoti; }},
        {"slider", [] { return new TSlider; }},
    };
    for (const auto& [name, make] : solids) {
        SCOPED_TRACE(name);
        QWidget page;
        page.resize(240, 200);
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, QColor(0xFF, 0x00, 0xFF));
        page.setPalette(palette);
        TFP_Element* element = make();
        element->setParent(&page);
        element->move(10, 10);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.show();
        Settle();
        EXPECT_TRUE(element->testAttribute(Qt::WA_OpaquePaintEvent));
        const QImage solid = page.grab(element->geometry()).toImage();
        element->setAttribute(Qt::WA_OpaquePaintEvent, false);
        const QImage filledUnder = page.grab(element->geometry()).toImage();
        EXPECT_EQ(ChannelDifference(solid, filledUnder), 0);
        element->SetBisteTransparent(true);
        EXPECT_FALSE(element->testAttribute(Qt::WA_OpaquePaintEvent));
        element->SetBisteTransparent(false);
        EXPECT_TRUE(element->testAttribute(Qt::WA_OpaquePaintEvent));
    }
}

// What the window shows where the element lies: the shown panel's backing store.
QImage OnWindow(QWidget& panel, const QWidget& element) {
    const auto* store = static_cast<const QImage*>(panel.backingStore()->paintDevice());
    return store->copy(QRect(element.mapTo(&panel, QPoint()), element.size())).convertToFormat(QImage::Format_RGB32);
}

TEST_F(DisplayRefreshTest, PartialRepaintsLeaveTheWindowAsAWholeRepaintPaintsIt) {
    // Elements repaint only what changed (a needle's old and new place, the cells of a number,
    // a knob's two places, the rows of a line): after every refresh the window shows exactly
    // what a repaint of the whole element paints over it.
    struct TCase {
        std::string Name;
        std::function<TFP_Element*()> Make;
        QSize Size;
        std::function<void(TFP_Element&, int change)> Change;
    };
    std::vector<TCase> cases;
    const double values[] = {15, 65, 64, 20, 100, 0, 99, 50, -10, 250, 33, 34};
    for (int typ = 0; typ < 8; ++typ) {
        for (const int inertia : {0, 2}) {
            const bool tall = typ == 2 || typ == 3;
            cases.push_back({"meter of type " + std::to_string(typ) + ", inertia " + std::to_string(inertia),
                             [typ, inertia] {
                                 auto* m = new TMeter;
                                 m->Movement().Typ = typ;
                                 m->SetFarbStil(TFarbStil(typ % 3));
                                 m->SetMTraegheit(inertia);
                                 return m;
                             },
                             tall ? QSize(90, 150) : QSize(150, 90), [values](TFP_Element& e, int n) {
                                 auto& m = static_cast<TMeter&>(e);
                                 m.SetMWert(values[n % 12]);
                                 // With inertia the timer moves the needle a step at a time.
                                 for (int k = 0; k < n % 4; ++k) {
                                     QMetaObject::invokeMethod(&m.InertiaTimer(), "timeout", Qt::DirectConnection);
                                 }
                                 // The inertia switched off and on with a needle under way.
                                 if (n == 7) m.SetMTraegheit(m.Movement().MTraegheit == 0 ? 3 : 0);
                                 // Only the ticks above move it: on a slow machine the running timer
                                 // could tick between the two pictures compared.
                                 m.InertiaTimer().stop();
                             }});
        }
    }
    cases.push_back({"numeric display", [] { return new TNumDisplay; }, QSize(160, 32), [values](TFP_Element& e, int n) {
                         static_cast<TNumDisplay&>(e).SetNDValue(values[n % 12] / 7 + (n == 5 ? 1e6 : 0));
                     }});
    // Slanted glyphs reach beyond their advance into the neighbours' cells.
    cases.push_back({"numeric display, large italic with a sign", [] {
                         auto* d = new TNumDisplay;
                         d->DisplayFont = platform::MakeFont(QStringLiteral("Arial"), 34, true, true);
                         d->Format.PlusSign = true;
                         return d;
                     },
                     QSize(220, 56), [values](TFP_Element& e, int n) {
                         static_cast<TNumDisplay&>(e).SetNDValue(values[n % 12] / 7 - (n % 2 == 0 ? 20 : 0));
                     }});
    cases.push_back({"ASCII display", [] { return new TASCII_Display; }, QSize(160, 64), [](TFP_Element& e, int n) {
                         auto& d = static_cast<TASCII_Display&>(e);
                         for (int k = 0; k <= n; ++k) d.PutChar(uint8_t(n % 5 == 4 ? 13 : 'A' + (n + k) % 26));
                         if (n == 9) d.PutChar(8);
                     }});
    for (const bool vertical : {true, false}) {
        cases.push_back({vertical ? "slider" : "horizontal slider", [vertical] {
                             auto* slider = new TSlider;
                             slider->SetSenkrecht(vertical);
                             return slider;
                         },
                         vertical ? QSize(32, 160) : QSize(160, 32), [](TFP_Element& e, int n) {
                             auto& slider = static_cast<TSlider&>(e);
                             for (int k = 0; k < 1 + 5 * (n % 3); ++k) slider.Step(n % 4 != 3);
                             if (n == 6) slider.SetWert(200);
                         }});
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QWidget panel;
        panel.resize(240, 200);
        TFP_Element* element = c.Make();
        element->setParent(&panel);
        element->setGeometry(QRect(QPoint(30, 20), c.Size));
        panel.show();
        Settle();
        for (int n = 0; n < 12; ++n) {
            c.Change(*element, n);
            Settle();
            const QImage refreshed = OnWindow(panel, *element);
            element->update();
            QApplication::processEvents();
            EXPECT_EQ(refreshed, OnWindow(panel, *element)) << "after change " << n;
        }
    }
}

// The parts of a widget its paint events repaint.
class TPaintAreas : public QObject {
public:
    explicit TPaintAreas(QWidget& widget) { widget.installEventFilter(this); }
    std::vector<QRect> Areas;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) Areas.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

TEST_F(DisplayRefreshTest, TheLEDDisplayRepaintsTheCellsThatChangedAndLooksAsAWholeRepaint) {
    // A new caption of the same length repaints the label cells whose character changed; a
    // caption of another length, a colour, the unlit display and a see-through label the whole
    // label. After every refresh the window shows what a repaint of the whole element paints.
    struct TChange {
        const char* Name;
        std::function<void(TLEDDisplay&)> Apply;
        int MostCells;  // cells the repaint may span; 0: the whole label
    };
    const std::vector<TChange> changes = {
        {"last digit", [](TLEDDisplay& d) { d.SetNDValue(12.35); }, 1},
        {"two digits apart", [](TLEDDisplay& d) { d.SetNDValue(22.36); }, 5},
        {"longer caption", [](TLEDDisplay& d) {
             d.AutoRange = true;  // a blank after a unit without a prefix
             d.SetNDValue(22.37);
         }, 0},
        {"same number", [](TLEDDisplay& d) { d.SetNDValue(22.37); }, -1},
        {"colour", [](TLEDDisplay& d) { d.ShowStepInputs(0x0000FF, true); }, 0},
        {"colour and digit", [](TLEDDisplay& d) {
             d.ShowStepInputs(0x00FF00, true);
             d.SetNDValue(22.38);
         }, 0},
        {"unlit", [](TLEDDisplay& d) { d.ShowStepInputs(0x00FF00, false); }, 0},
        {"lit, a digit", [](TLEDDisplay& d) {
             d.ShowStepInputs(0x00FF00, true);
             d.SetNDValue(22.39);
         }, 0},
        {"unit", [](TLEDDisplay& d) { d.SetNDEinheit("A"); }, 1},
        {"opaque label, a digit", [](TLEDDisplay& d) {
             d.SetBisteTransparent(false);
             QApplication::processEvents();
             d.SetNDValue(22.31);
         }, 1},
    };
    QWidget panel;
    panel.resize(240, 120);
    auto* display = new TLEDDisplay;
    display->setParent(&panel);
    display->setGeometry(QRect(QPoint(30, 20), QSize(160, 40)));
    display->SetNDValue(12.34);
    panel.show();
    Settle();
    TPaintAreas areas(*display);
    const int cell = display->Label().LED()->CellWidth();
    for (const TChange& change : changes) {
        SCOPED_TRACE(change.Name);
        change.Apply(*display);
        QApplication::processEvents();
        areas.Areas.clear();
        Settle();
        if (change.MostCells < 0) {
            EXPECT_TRUE(areas.Areas.empty());
        } else {
            ASSERT_EQ(areas.Areas.size(), 1u);
            const QRect label = display->Label().geometry();
            if (change.MostCells == 0) {
                EXPECT_TRUE(areas.Areas[0].contains(label));
            } else {
                EXPECT_LE(areas.Areas[0].width(), change.MostCells * cell);
                EXPECT_TRUE(label.contains(areas.Areas[0]));
            }
        }
        const QImage refreshed = OnWindow(panel, *display);
        display->update();
        QApplication::processEvents();
        EXPECT_EQ(refreshed, OnWindow(panel, *display));
    }
}

TEST_F(DisplayRefreshTest, TheASCIIDisplayRepaintsTheRowsOfItsLastLineThatChanged) {
    // A long last line growing by words and shrinking by backspaces (rows added and taken away,
    // lines below it moved), with accents above capitals, descenders and a character from
    // outside Latin-1, in a plain, an underlined and an italic font, with and without a
    // selection. A byte that only changes the last row of a line of several repaints that row
    // alone, and of it only the part around the new characters; after every refresh the window
    // shows what a repaint of the whole field paints.
    struct TChange {
        std::string Bytes;
        bool LastRowOnly;  // in the plain and italic fonts, without a selection
    };
    const std::string backspaces(12, '\b');
    const std::vector<TChange> changes = {
        {"Wg fjord ", false},
        {"\xC5ngstr\xF6m yyy fjord ", false},
        {"q", true},
        {"j,", true},
        {backspaces, false},
        {"\xC9pp\xE9" "e, gag jjjj", false},
        {"\b", false},
        {"\x80 \x80", false},
        {backspaces + "\b\b\b\b", false},
        {"\rWq", false},
        {"and more words here", false},
        {"\x12Z", false},
    };
    for (const uint8_t style : {0, 4, 2}) {
        for (const bool selected : {false, true}) {
            SCOPED_TRACE("font style " + std::to_string(style) + (selected ? ", a selection" : ""));
            QWidget panel;
            panel.resize(240, 200);
            auto* display = new TASCII_Display;
            display->setParent(&panel);
            display->setGeometry(QRect(QPoint(30, 20), QSize(150, 90)));
            display->FontHeight = -13;
            display->FontStyle = style;
            display->ApplyFont();
            panel.show();
            Settle();
            TKitMemo& view = display->Memo();
            const int rowHeight = view.TextHeight();
            TPaintAreas areas(view);
            for (std::size_t n = 0; n < changes.size(); ++n) {
                if (selected && n == 1) {
                    view.SelectAll();
                    Settle();
                }
                for (const char byte : changes[n].Bytes) display->PutChar(uint8_t(byte));
                areas.Areas.clear();
                Settle();
                if (changes[n].LastRowOnly && style != 4 && !selected) {
                    ASSERT_EQ(areas.Areas.size(), 1u) << "change " << n;
                    EXPECT_LT(areas.Areas[0].height(), 2 * rowHeight) << "change " << n;
                    // Below the first row (the ink of a row may reach a pixel or two beyond it).
                    EXPECT_GE(areas.Areas[0].top(), rowHeight - 2) << "change " << n;
                    EXPECT_LT(areas.Areas[0].width(), view.width() / 2) << "change " << n;
                }
                const QImage refreshed = OnWindow(panel, *display);
                view.update();
                QApplication::processEvents();
                QApplication::processEvents();
                EXPECT_EQ(refreshed, OnWindow(panel, *display)) << "after change " << n;
            }
        }
    }
}

TEST_F(DisplayRefreshTest, CharactersAppendedToARowLookAsTheLineLaidOutAgain) {
    // Characters appended to the last line one refresh at a time, in fonts with kerning pairs,
    // ligatures, an italic overhang and fixed widths: kerned capitals, "ffi" and "fl", accents,
    // the euro sign, blanks, a hyphen before a digit, a soft hyphen, a tab, runs until the row
    // breaks, and new lines below an underscore whose ink reaches below its row. A field that
    // lays every line out again at every refresh shows the same window; a letter early on the
    // first row repaints that row alone, around the new letter.
    struct TAppend {
        std::string Bytes;
        bool RowOnly;
    };
    const std::vector<TAppend> appends = {
        {"A", false}, {"V", true}, {"A", true}, {"W", true}, {"a", true}, {"T", true}, {"o", true},
        {" ", false}, {"f", false}, {"f", false}, {"i", false}, {" fl", false}, {"y", false},
        {"\xC5\xC9", false}, {"\x80", false}, {" -", false}, {"1", false}, {"$(", false}, {"12%", false},
        {"\xAD", false}, {"x", false}, {"\t", false}, {"Ty", false}, {"AVAVAVAVAV", false},
        {"WaWaWaWaWaWa", false}, {"_", false}, {"\r", false}, {"V", true}, {"A", true}, {"Ta", true}, {"\r_", false},
        {"\r", false}};
    const std::vector<std::pair<std::string, uint8_t>> fonts = {
        {"Liberation Sans", 0}, {"DejaVu Sans", 0}, {"Liberation Serif", 2}, {"Liberation Mono", 1},
        {"DejaVu Serif", 2}};
    for (const auto& [family, style] : fonts) {
        for (const int height : {-11, -17}) {
            SCOPED_TRACE(family + " " + std::to_string(height) + " style " + std::to_string(style));
            QWidget panel;
            panel.resize(400, 200);
            TASCII_Display* displays[2] = {new TASCII_Display, new TASCII_Display};
            for (int k = 0; k < 2; ++k) {
                displays[k]->setParent(&panel);
                displays[k]->setGeometry(QRect(QPoint(10 + 190 * k, 20), QSize(150, 90)));
                displays[k]->FontName = family;
                displays[k]->FontHeight = height;
                displays[k]->FontStyle = style;
                displays[k]->ApplyFont();
            }
            panel.show();
            Settle();
            TKitMemo& view = displays[0]->Memo();
            const int rowHeight = view.TextHeight();
            TPaintAreas areas(view);
            for (std::size_t n = 0; n < appends.size(); ++n) {
                for (TASCII_Display* display : displays) {
                    for (const char byte : appends[n].Bytes) display->PutChar(uint8_t(byte));
                }
                areas.Areas.clear();
                Settle();
                if (appends[n].RowOnly) {
                    ASSERT_EQ(areas.Areas.size(), 1u) << "append " << n;
                    EXPECT_LT(areas.Areas[0].height(), 2 * rowHeight) << "append " << n;
                    EXPECT_LT(areas.Areas[0].width(), view.width() / 2) << "append " << n;
                }
                displays[1]->Memo().update();
                Settle();
                EXPECT_EQ(OnWindow(panel, *displays[0]), OnWindow(panel, *displays[1])) << "after append " << n;
            }
        }
    }
}

}  // namespace
}  // namespace nemrix
