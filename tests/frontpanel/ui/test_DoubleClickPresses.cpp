// The second press of a double click on a running panel is a press: every element acts on a quick
// double click as on two slow clicks, through the window as the user clicks, and where it may be
// set at run time its dialog opens once as well. A knob and a thumbwheel swallow the press that
// follows their dialog. A button let go while the dialog is open leaves nothing held.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "core/model/Props.h"
#include "core/ui/Dlg_Default.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_Auswahlliste.h"
#include "frontpanel/elements/ui/FP_HEX_Eingabe.h"
#include "frontpanel/elements/ui/FP_Joystick.h"
#include "frontpanel/elements/ui/FP_NumEingabe.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "frontpanel/elements/ui/FP_Raendel.h"
#include "frontpanel/elements/ui/FP_Schalter.h"
#include "frontpanel/elements/ui/FP_Slider.h"
#include "frontpanel/elements/ui/FP_String_Eingabe.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/instruments/ui/FP_Analyser.h"
#include "frontpanel/instruments/ui/Logikanalyser.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/GradBtn.h"
#include "uikit/ui/KitComboBox.h"
#include "uikit/ui/KitFill.h"
#include "uikit/ui/KitSpeedButton.h"

namespace nemrix {
namespace {

// The element kinds a front panel holds (the pages aside).
const char* const kElementKinds[] = {
    "TPLED",         "TDuoLED",        "TRGBLED",        "TLEDBAR",        "TLeuchtbalken", "TProjektor",
    "TMediPlayer",   "TASCII_Display", "TBeschriftung",  "TLogo",          "TPoti",         "TDPoti",
    "TSchalter",     "TMeter",         "TCounter",       "TFPGraf",        "TRahmen",       "TFlaeche",
    "TNumDisplay",   "TTDisplay",      "TLEDDisplay",    "TSkale",         "TSlider",       "TDSlider",
    "THexInput",     "THexDisplay",    "TTabelle",       "TStopUhr",       "TSchaltUhr",    "TFPXY",
    "TPLampe",       "T7Segment",      "TNumEingabe",    "TWochenSchaltuhr", "TTagesSchaltuhr",
    "TAuswahlliste", "TSetliste",      "TFP_Analyser",   "TFP_Scope",      "TTastatur",     "TStiftplotter",
    "TFPJoystick",   "TFPRaendel",     "TFP_Str_Edit",   "TFP_Browser"};

// Every modal window that comes up is counted and closed, as with Esc; `whileOpen` runs first
// (what the user does while the window is open).
class TDialogCounter : public QObject {
public:
    explicit TDialogCounter(std::function<void()> whileOpen = {}) : whileOpen_(std::move(whileOpen)) {
        qApp->installEventFilter(this);
    }
    ~TDialogCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog != nullptr && dialog->isWindow() && dialog->isModal()) {
                ++Shown;
                QPointer<QDialog> open(dialog);
                QTimer::singleShot(0, dialog, [this, open] {
                    if (whileOpen_) whileOpen_();
                    if (open != nullptr) open->reject();
                });
            }
        }
        return false;
    }
    int Shown = 0;

private:
    std::function<void()> whileOpen_;
};

// What an element shows of its presses, read at every release the window receives (before the
// widget acts on it) and once more at the end.
class TReleaseProbe : public QObject {
public:
    explicit TReleaseProbe(std::function<int()> probe) : probe_(std::move(probe)) { qApp->installEventFilter(this); }
    ~TReleaseProbe() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && qobject_cast<QWindow*>(watched) != nullptr) {
            Seen.push_back(probe_());
        }
        return false;
    }
    std::vector<int> Finish() {
        Seen.push_back(probe_());
        return Seen;
    }
    std::vector<int> Seen;

private:
    std::function<int()> probe_;
};

// A press and a release at `at` of the window, at the given times (milliseconds after the
// harness's last mouse event), with the pointer's real timestamps: two clicks 80 ms apart are a
// double click, two clicks further apart than the double-click time are two clicks.
void ClickAt(QWindow* window, QPoint at, Qt::MouseButton button, int pressMs, int releaseMs) {
    const QPointF global = window->mapToGlobal(QPointF(at));
    const int base = QTest::lastMouseTimestamp;
    qt_handleMouseEvent(window, QPointF(at), global, button, button, QEvent::MouseButtonPress, Qt::NoModifier,
                        base + pressMs);
    qt_handleMouseEvent(window, QPointF(at), global, Qt::NoButton, button, QEvent::MouseButtonRelease,
                        Qt::NoModifier, base + releaseMs);
    QTest::lastMouseTimestamp = base + releaseMs;
}

void TwoClicks(QWindow* window, QPoint at, Qt::MouseButton button, int gapMs) {
    QTest::lastMouseTimestamp += 1000;  // no double click with what came before
    const int start = QTest::lastMouseTimestamp;
    ClickAt(window, at, button, 0, 20);
    QTest::lastMouseTimestamp = start;
    ClickAt(window, at, button, gapMs, gapMs + 20);
    QTest::lastMouseTimestamp += 1000;
    QApplication::processEvents();
}

class DoubleClickPresses : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDisplayElements();
        RegisterElementClasses();
        RegisterInstrumentElements();
        saved_ = FrontPanelState();
        FrontPanelState().ShowMessage = [](const std::string&, const std::string&) {};
        previousPresenter_ = PropDialogPresenter();
        previousServices_ = PropServices();
        InstallPropertyDialogs();  // the real property dialogs
        window = std::make_unique<TFrontplatte>();
        window->SetRootPage(&root);
        window->resize(900, 700);
        window->show();
        ASSERT_TRUE(Activate());
    }
    bool Activate() {
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        return test::SpinUntil([&] { return window->isActiveWindow(); }, 30000);
    }
    void TearDown() override {
        window.reset();
        SetPropDialogPresenter(previousPresenter_);
        PropServices() = previousServices_;
        FrontPanelState() = saved_;
        FrontPanelState().HiddenPanel = nullptr;
    }

    // A new running element of the kind, made ready by `prepare`; the point of the window to
    // click (the middle of the widget `prepare` names, or of the element).
    TFP_Element* Place(const char* kind, const std::function<QWidget*(TFP_Element&)>& prepare, bool editable,
                       QPoint& at) {
        window->SetRunning(false);
        TFP_Element* element = root.AddElement(kind);
        if (element == nullptr) return nullptr;
        element->move(20, 20);
        QWidget* target = prepare ? prepare(*element) : nullptr;
        if (target == nullptr) target = element;
        element->RuntimeEditable = editable;
        window->SetRunning(true);
        element->show();
        element->raise();
        if (!Activate()) return nullptr;
        if (!target->isVisible()) return nullptr;
        at = target->mapTo(window.get(), target->rect().center());
        QWidget* under = window->childAt(at);
        if (under != element && !element->isAncestorOf(under)) return nullptr;
        return element;
    }

    void Remove(TFP_Element* element) {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        window->SetRunning(false);
        root.DeleteElement(element);
        QApplication::processEvents();
    }

    TDesign root;
    std::unique_ptr<TFrontplatte> window;

private:
    TFrontPanelState saved_;
    TPropDialogPresenter* previousPresenter_ = nullptr;
    TPropServices previousServices_;
};

using TSequence = std::vector<int>;

struct TCase {
    std::string name;
    const char* kind;
    // Sets the element up; returns the widget whose middle is clicked (the element when null).
    std::function<QWidget*(TFP_Element&)> prepare;
    // What the element shows of its presses (see TReleaseProbe).
    std::function<int(TFP_Element&)> probe;
    // At the two releases and at the end: two slow clicks, a double click, a double click with
    // run-time editing on (empty: as two slow clicks).
    TSequence slow;
    TSequence quick;
    TSequence edited;
    Qt::MouseButton button = Qt::LeftButton;
    // A part that takes a double click as its own two presses (a button, a knob the user drags):
    // the element's dialog opens from the rest of the element.
    bool ownPart = false;
};

TEST_F(DoubleClickPresses, ADoubleClickPressesTwiceOnEveryElementAndOpensTheDialogOnce) {
    std::vector<TCase> cases;
    const auto focused = [](TFP_Element& e) {
        QWidget* focus = QApplication::focusWidget();
        return int(focus != nullptr && (focus == &e || e.isAncestorOf(focus)));
    };
    // Every kind: the press focuses the element, a double click too. The recorders' grid places a
    // note and the joystick's knob is dragged on a double click: they are clicked on the
    // element's own surface beside their parts.
    for (const char* kind : kElementKinds) {
        const std::string k = kind;
        std::function<QWidget*(TFP_Element&)> prepare;
        if (k == "TFPGraf" || k == "TFPXY" || k == "TFPJoystick") {
            prepare = [](TFP_Element& e) -> QWidget* {
                e.setProperty("clickBesideParts", true);
                return nullptr;
            };
        }
        cases.push_back({k + ", focus", kind, prepare, focused, {}, {}, {}});
    }
    // The switch toggles at each press, the push button is on while held, in every look.
    for (const bool pushButton : {false, true}) {
        for (const int look : {0, 1, 2, 3}) {
            const auto prepare = [pushButton, look](TFP_Element& e) -> QWidget* {
                auto& s = static_cast<TSchalter&>(e);
                s.SetTaster(pushButton);
                s.SetRepresentation(look);
                return look == 1 ? static_cast<QWidget*>(&s.ButtonFace()) : nullptr;
            };
            const auto state = [](TFP_Element& e) { return int(static_cast<TSchalter&>(e).State()); };
            const std::string name = std::string(pushButton ? "push button" : "switch") + ", look " +
                                     std::to_string(look);
            cases.push_back({name, "TSchalter", prepare, state, pushButton ? TSequence{1, 1, 0} : TSequence{1, 0, 0},
                             {}, {}});
        }
    }
    // The LEDs' sensors, left and right.
    for (const char* kind : {"TPLED", "TDuoLED", "TRGBLED"}) {
        cases.push_back({std::string(kind) + ", left sensor", kind, nullptr,
                         [](TFP_Element& e) { return int(static_cast<TPLED&>(e).SensorLinks()); },
                         {1, 1, 0}, {}, {}});
        TCase right{std::string(kind) + ", right sensor", kind, nullptr,
                    [](TFP_Element& e) { return int(static_cast<TPLED&>(e).SensorRechts()); },
                    {1, 1, 0}, {}, {}};
        right.button = Qt::RightButton;  // a right double click opens no dialog
        cases.push_back(right);
    }
    // The knob is dragged while held; after its dialog it swallows the press.
    for (const char* kind : {"TPoti", "TDPoti"}) {
        cases.push_back({kind, kind, nullptr, [](TFP_Element& e) { return int(static_cast<TPoti&>(e).Dragging()); },
                         {1, 1, 0}, {}, {1, 0, 0}});
    }
    // The slider's knob, the joystick's knob and the thumbwheel's knurl are held.
    for (const char* kind : {"TSlider", "TDSlider"}) {
        cases.push_back({std::string(kind) + " knob", kind,
                         [](TFP_Element& e) -> QWidget* { return &static_cast<TSlider&>(e).Knob(); },
                         [](TFP_Element& e) { return int(static_cast<TSlider&>(e).Dragging()); }, {1, 1, 0}, {}, {}});
        cases.back().ownPart = true;
    }
    cases.push_back({"joystick knob", "TFPJoystick",
                     [](TFP_Element& e) -> QWidget* { return &static_cast<TFPJoystick&>(e).Knob(); },
                     [](TFP_Element& e) { return int(static_cast<TFPJoystick&>(e).KnobHeld()); }, {1, 1, 0}, {}, {}});
    cases.back().ownPart = true;
    cases.push_back({"thumbwheel knurl", "TFPRaendel",
                     [](TFP_Element& e) -> QWidget* { return &static_cast<TFPRaendel&>(e).Knurl(); },
                     [](TFP_Element& e) { return int(static_cast<TFPRaendel&>(e).Held()); }, {1, 1, 0}, {},
                     {1, 0, 0}});
    // The hexadecimal selector's buttons step at each click.
    cases.push_back({"hex selector +", "THexInput",
                     [](TFP_Element& e) -> QWidget* { return &static_cast<THexInput&>(e).PlusButton(); },
                     [](TFP_Element& e) { return static_cast<THexInput&>(e).GetStand(); }, {0, 1, 2}, {}, {}});
    cases.back().ownPart = true;
    cases.push_back({"hex selector -", "THexInput",
                     [](TFP_Element& e) -> QWidget* {
                         static_cast<THexInput&>(e).SetStand(5);
                         return &static_cast<THexInput&>(e).MinusButton();
                     },
                     [](TFP_Element& e) { return static_cast<THexInput&>(e).GetStand(); }, {5, 4, 3}, {}, {}});
    cases.back().ownPart = true;
    // The inputs' apply buttons take the value over at each click.
    for (const char* kind : {"TNumEingabe", "TFP_Str_Edit"}) {
        auto count = std::make_shared<int>(0);
        cases.push_back({std::string(kind) + " apply button", kind,
                         [count](TFP_Element& e) -> QWidget* {
                             *count = 0;
                             auto& field = static_cast<TEditFieldElement&>(e);
                             field.OnSetWert = [count] { ++*count; };
                             return &field.ApplyButton();
                         },
                         [count](TFP_Element&) { return *count; }, {0, 1, 2}, {}, {}});
        cases.back().ownPart = true;
    }
    // The selection list: the first press drops the list, the second closes it; the choice stays.
    cases.push_back({"selection list", "TAuswahlliste",
                     [](TFP_Element& e) -> QWidget* {
                         static_cast<TAuswahlliste&>(e).SetTexts({"eins", "zwei", "drei"});
                         static_cast<TAuswahlliste&>(e).Select(1);
                         return nullptr;
                     },
                     [](TFP_Element& e) { return static_cast<TAuswahlliste&>(e).SelectedIndex; }, {1, 1, 1}, {}, {}});

    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TSequence quick = c.quick.empty() ? c.slow : c.quick;
        const TSequence edited = c.edited.empty() ? quick : c.edited;
        // Two slow clicks (the control: the harness clicks), a double click, and a double click
        // on an element set to be changed at run time.
        for (const int run : {0, 1, 2}) {
            SCOPED_TRACE(run == 0 ? "two slow clicks" : run == 1 ? "a double click" : "a double click, editable");
            QPoint at;
            TFP_Element* element = Place(c.kind, c.prepare, run == 2, at);
            ASSERT_NE(element, nullptr);
            if (element->property("clickBesideParts").toBool()) {
                // The point nearest the middle of the element's left edge that no part covers.
                at = QPoint(-1, -1);
                for (int x = 0; x < element->width() && at.x() < 0; ++x) {
                    for (int dy = 0; dy < element->height() / 2 && at.x() < 0; ++dy) {
                        for (const int y : {element->height() / 2 - dy, element->height() / 2 + dy}) {
                            if (element->childAt(x, y) == nullptr) {
                                at = element->mapTo(window.get(), QPoint(x, y));
                                break;
                            }
                        }
                    }
                }
                ASSERT_GE(at.x(), 0);
            }
            TDialogCounter dialogs;
            TReleaseProbe probe([&] { return c.probe(*element); });
            if (run == 0) {
                TwoClicks(window->windowHandle(), at, c.button,
                          QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200);
            } else {
                QTest::mouseDClick(window->windowHandle(), c.button, Qt::NoModifier, at);
            }
            test::SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; });
            for (int i = 0; i < 20; ++i) QApplication::processEvents();
            // The panel is active again after a dialog (the offscreen platform leaves that to us).
            ASSERT_TRUE(Activate());
            const TSequence seen = probe.Finish();
            if (!c.slow.empty()) {
                EXPECT_EQ(seen, run == 0 ? c.slow : run == 1 ? quick : edited);
            } else if (run == 0) {
                EXPECT_EQ(seen, (TSequence{1, 1, 1}));  // focused by the first press and kept
            } else {
                EXPECT_EQ(seen.back(), 1);
            }
            EXPECT_EQ(dialogs.Shown, run == 2 && c.button == Qt::LeftButton && !c.ownPart ? 1 : 0);
            // (The harness's slow clicks come faster than a dropped list takes a release after it
            // dropped: that list may stay dropped.)
            if (run != 0) {
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            }
            Remove(element);
        }
    }
}

// The user lets the button go while the dialog the double click opened is open: the release goes
// to no element (the panel is blocked), and what the press after the dialog started ends with it.
TEST_F(DoubleClickPresses, AButtonLetGoWhileTheDialogIsOpenLeavesNothingHeld) {
    struct Held {
        std::string name;
        const char* kind;
        std::function<QWidget*(TFP_Element&)> prepare;
        std::function<bool(TFP_Element&)> held;
    };
    const auto pushButton = [](int look) {
        return [look](TFP_Element& e) -> QWidget* {
            auto& s = static_cast<TSchalter&>(e);
            s.SetTaster(true);
            s.SetRepresentation(look);
            return look == 1 ? static_cast<QWidget*>(&s.ButtonFace()) : nullptr;
        };
    };
    const auto buttonOn = [](TFP_Element& e) { return static_cast<TSchalter&>(e).State(); };
    const std::vector<Held> cases = {
        {"push button", "TSchalter", pushButton(0), buttonOn},
        {"push button face", "TSchalter", pushButton(1), buttonOn},
        {"push button lamp", "TSchalter", pushButton(3), buttonOn},
        {"LED sensor", "TPLED", nullptr, [](TFP_Element& e) { return static_cast<TPLED&>(e).SensorLinks(); }},
    };
    for (const Held& c : cases) {
        SCOPED_TRACE(c.name);
        // Let go after the dialog (the control) and while it is open.
        for (const bool duringDialog : {false, true}) {
            SCOPED_TRACE(duringDialog ? "let go while the dialog is open" : "let go after the dialog");
            QPoint at;
            TFP_Element* element = Place(c.kind, c.prepare, true, at);
            ASSERT_NE(element, nullptr);
            QWindow* panel = window->windowHandle();
            const QPointF global = panel->mapToGlobal(QPointF(at));
            QTest::lastMouseTimestamp += 1000;
            const int t = QTest::lastMouseTimestamp;
            bool heldWhileOpen = false;
            bool releaseSent = false;
            TDialogCounter dialogs([&] {
                heldWhileOpen = c.held(*element);
                if (!duringDialog) return;
                qt_handleMouseEvent(panel, QPointF(at), global, Qt::NoButton, Qt::LeftButton,
                                    QEvent::MouseButtonRelease, Qt::NoModifier, t + 100);
                releaseSent = true;
            });
            ClickAt(panel, at, Qt::LeftButton, 0, 20);
            QTest::lastMouseTimestamp = t;
            qt_handleMouseEvent(panel, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                                Qt::NoModifier, t + 80);
            test::SpinUntil([&] { return dialogs.Shown > 0 && QApplication::activeModalWidget() == nullptr; });
            EXPECT_EQ(dialogs.Shown, 1);
            EXPECT_FALSE(heldWhileOpen);  // the dialog comes first, then the press
            EXPECT_EQ(releaseSent, duringDialog);
            if (!duringDialog) {
                EXPECT_TRUE(c.held(*element));  // the press after the dialog holds until the release
                qt_handleMouseEvent(panel, QPointF(at), global, Qt::NoButton, Qt::LeftButton,
                                    QEvent::MouseButtonRelease, Qt::NoModifier, t + 300);
            }
            for (int i = 0; i < 20; ++i) QApplication::processEvents();
            EXPECT_FALSE(c.held(*element));
            EXPECT_FALSE(QGuiApplication::mouseButtons().testFlag(Qt::LeftButton));
            QTest::lastMouseTimestamp = t + 1300;
            Remove(element);
        }
    }
}

}  // namespace
}  // namespace nemrix
