// Keys typed on the front panel, whichever element has the keyboard focus: each acts once. During
// a run the window's F keys, Esc and F9 reach their commands and the hotkeys once, from whatever
// widget of an element has the focus; stopped, an arrow moves the selected element by one grid
// step, with Ctrl by one pixel, a drag that starts on any widget of an element moves it, and the
// pointer resting on any widget of an element shows the element's hint. During a run a hotkey typed
// into a drop-down's open list moves the list with the entry it chose, and a recorder's comment
// note moves with the first drag after its dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/MenuClicks.h"
#include "common/TestSupport.h"
#include "core/model/Props.h"
#include "core/ui/Hintbox.h"
#include "frontpanel/Hotkeys.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_Auswahlliste.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/instruments/ui/FP_Analyser.h"
#include "frontpanel/instruments/ui/FP_Oszillograph.h"
#include "frontpanel/instruments/ui/FP_XY_Schreiber.h"
#include "frontpanel/instruments/ui/Logikanalyser.h"
#include "frontpanel/instruments/ui/Oszillograph.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/instruments/ui/KommentarDlg.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"
#include "frontpanel/instruments/ui/Schreiber_Raster.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/DrawnWidget.h"
#include "frontpanel/ui/Sizer.h"
#include "uikit/ui/KitBaseEdit.h"
#include "uikit/ui/KitTextKeys.h"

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

// The window's settings dialog (F7) counted and cancelled.
class TCountingPresenter : public TPropDialogPresenter {
public:
    TCountingPresenter() : previous_(PropDialogPresenter()) { SetPropDialogPresenter(this); }
    ~TCountingPresenter() override { SetPropDialogPresenter(previous_); }
    int Execute(TPropDialog&) override {
        ++Shown;
        return 2;
    }
    int Shown = 0;

private:
    TPropDialogPresenter* previous_;
};

// Closes what a click or a key opens meanwhile (a menu, a drop-down's list once it is shown, a
// dialog), as the user does with Esc, looking for it while the events are delivered.
class TWindowCloser {
public:
    TWindowCloser() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget* popup = test::ShownPopup()) {
                QTest::keyClick(popup, Qt::Key_Escape);
            } else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialog->reject();
            }
        });
        timer_.start();
    }
    static bool NothingOpen() {
        return QApplication::activePopupWidget() == nullptr && QApplication::activeModalWidget() == nullptr;
    }

private:
    QTimer timer_;
};

// The hotkeys of the walks, as a receive-hotkey component holds them.
struct THotkeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    uint16_t vkey;
    uint8_t shift;
    bool typed;  // a character a text field takes
};
const THotkeyCase kHotkeyCases[] = {{Qt::Key_H, Qt::NoModifier, 'H', 0, true},
                                    {Qt::Key_1, Qt::ControlModifier, '1', kCtrlBit, false},
                                    {Qt::Key_Space, Qt::NoModifier, ' ', 0, true}};

// The hotkeys bound, each counted in `fired` (one count a case) when it acts.
std::vector<THotkey> BoundHotkeys(std::vector<int>& fired) {
    std::vector<THotkey> hotkeys(std::size(kHotkeyCases));
    for (std::size_t i = 0; i < hotkeys.size(); ++i) {
        hotkeys[i].Key = kHotkeyCases[i].vkey;
        hotkeys[i].ShiftState = kHotkeyCases[i].shift;
        hotkeys[i].OnKeyDown = [&fired, i](THotkey*) { ++fired[i]; };
    }
    return hotkeys;
}

// A widget's point in window coordinates.
QPoint InWindow(const QWidget& widget, QPoint at, const QWidget& window) { return widget.mapTo(&window, at); }

using test::WidgetsUnderThePointer;

// The widgets of an element the user clicks into, each with the point of the window a click into
// it takes: the element and every widget of it that takes the focus (a button that keeps it on a
// click leaves the keys where they were), where the pointer at its centre lies on it or on a part
// of it (a view's viewport).
std::vector<std::pair<QWidget*, QPoint>> ClickTargets(TFP_Element& element, QWidget& window) {
    std::vector<QWidget*> candidates{&element};
    for (QWidget* w : element.findChildren<QWidget*>()) {
        if (w->focusPolicy() != Qt::NoFocus) candidates.push_back(w);
    }
    std::vector<std::pair<QWidget*, QPoint>> targets;
    for (QWidget* w : candidates) {
        if (!w->isVisibleTo(&window) || !w->isEnabled() || w->width() < 2 || w->height() < 2) continue;
        const QPoint at = InWindow(*w, w->rect().center(), window);
        QWidget* under = window.childAt(at);
        if (under == w || (under != nullptr && w->isAncestorOf(under))) targets.emplace_back(w, at);
    }
    return targets;
}

// The text of a field that takes text.
QString FieldText(const QWidget* w) {
    if (const auto* edit = qobject_cast<const TKitBaseEdit*>(w)) return edit->GetText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w)) return edit->toPlainText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return spin->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText();
    if (w != nullptr && w->parentWidget() != nullptr) return FieldText(w->parentWidget());  // a viewport
    return {};
}

class PanelKeys : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDisplayElements();
        RegisterElementClasses();
        RegisterInstrumentElements();
        saved_ = FrontPanelState();
        FrontPanelState().ShowMessage = [](const std::string&, const std::string&) {};
        window = std::make_unique<TFrontplatte>();
        window->SetRootPage(&root);
        window->resize(900, 700);
        window->show();
        ASSERT_NO_FATAL_FAILURE(Activate());

        // What each key does, counted.
        window->OnStopRequest = [this] { ++count.stop; };
        window->OnStartRequest = [this] { ++count.start; };
        window->OnHardwareRequest = [this] { ++count.hardware; };
        window->ChooseSettingsFile = [this](bool save, const std::string&) -> std::optional<std::string> {
            ++(save ? count.save : count.open);
            return std::nullopt;
        };
        PreviewExecHook() = [this](TPreviewDlg&) {
            ++count.preview;
            return static_cast<int>(TPreviewDlg::kCancel);
        };
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, window.get(), [this] { ++count.copy; });
        QObject::connect(window->Button("HintBtn"), &QToolButton::toggled, window.get(), [this] { ++count.hint; });
        HotkeyReceivers().push_back(&receiver_);
    }
    void TearDown() override {
        HotkeyReceivers().clear();
        PreviewExecHook() = nullptr;
        window.reset();
        FrontPanelState() = saved_;
        FrontPanelState().HiddenPanel = nullptr;
    }

    // The window is the active one again (a window that a click opened and that closed leaves none
    // active until the window manager, here the test, gives it back).
    void Activate() {
        if (window->isActiveWindow()) return;
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(test::SpinUntil([&] { return window->isActiveWindow(); }, 30000));
    }
    // An element of the kind on the page at `at`, in front of the others.
    TFP_Element* Place(const char* kind, QPoint at) {
        TFP_Element* element = root.AddElement(kind);
        if (element == nullptr) return nullptr;
        element->move(at);
        element->show();
        element->raise();
        return element;
    }
    // Types the key into the widget that has the keys (the window itself when none of its own has).
    void Type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus != nullptr && focus->window() == window.get() ? focus : window.get();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    }
    // The window's keys typed where the focus is, from a count of nothing: each acts once, and each
    // reaches the hotkeys once.
    void TypeEveryWindowKeyAndExpectEachOnce() {
        count = {};
        TCountingPresenter settings;
        const int keys[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4,     Qt::Key_F5, Qt::Key_F6,
                            Qt::Key_F7, Qt::Key_F8, Qt::Key_Escape, Qt::Key_F9};
        for (int key : keys) Type(key);
        EXPECT_EQ(count.save, 1);
        EXPECT_EQ(count.open, 1);
        EXPECT_EQ(count.copy, 1);
        EXPECT_EQ(count.preview, 1);
        EXPECT_EQ(count.hardware, 1);
        EXPECT_EQ(settings.Shown, 1);
        EXPECT_EQ(count.hint, 1);
        EXPECT_EQ(count.stop, 1);
        EXPECT_EQ(count.start, 1);
        EXPECT_EQ(count.hotkeys, 9);
    }
    // A click into the element as the user makes it: to the widget under the pointer.
    void ClickInto(TFP_Element* element) {
        const QPoint at = element->rect().center();
        QWidget* under = element->childAt(at);
        if (under == nullptr) under = element;
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(element, at));
    }

    struct {
        int stop = 0, start = 0, hardware = 0, save = 0, open = 0, preview = 0, copy = 0, hint = 0, settings = 0,
            hotkeys = 0;
    } count;
    TDesign root;
    std::unique_ptr<TFrontplatte> window;

private:
    THotkeyReceiver receiver_ = [this](uint16_t, uint8_t, bool down) {
        if (down) ++count.hotkeys;
    };
    TFrontPanelState saved_;
};

TEST_F(PanelKeys, EachKeyActsOnceDuringARunWhicheverElementHasTheFocus) {
    window->Options.HWBtn = true;
    window->SetRunning(true);
    for (const char* kind : kElementKinds) {
        SCOPED_TRACE(kind);
        TFP_Element* element = Place(kind, QPoint(20, 20));
        ASSERT_NE(element, nullptr);
        ClickInto(element);
        QApplication::processEvents();
        // The dialogs a click may have opened (a table's notice) do not count.
        TypeEveryWindowKeyAndExpectEachOnce();
        root.DeleteElement(element);
        QApplication::processEvents();
    }
    window->SetRunning(false);
}

// The same with the focus on a widget of the window's own around the page (the page tabs): the key
// passes the tool row, which the window watches itself, and still acts once.
TEST_F(PanelKeys, EachKeyActsOnceDuringARunWithTheFocusOnTheWindowsOwnWidgets) {
    window->Options.HWBtn = true;
    window->NewPanel();  // two panels: the tabs show
    window->SetRunning(true);
    QApplication::processEvents();
    std::vector<QWidget*> own;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w == &root || root.isAncestorOf(w) || qobject_cast<QAbstractButton*>(w) != nullptr) continue;
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(window.get())) continue;
        if (qobject_cast<QAbstractScrollArea*>(w) != nullptr || w->width() < 2 || w->height() < 2) continue;
        own.push_back(w);
    }
    ASSERT_NE(window->findChild<QTabBar*>(), nullptr);
    EXPECT_NE(std::find(own.begin(), own.end(), window->findChild<QTabBar*>()), own.end());
    for (QWidget* w : own) {
        SCOPED_TRACE(w->metaObject()->className());
        ASSERT_NO_FATAL_FAILURE(Activate());
        // Clicked into, or reached with Tab (the page tabs take no focus from a click).
        if ((w->focusPolicy() & Qt::ClickFocus) != 0) {
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(4, w->height() / 2));
        }
        for (int i = 0; i < 40 && QApplication::focusWidget() != w; ++i) Type(Qt::Key_Tab);
        ASSERT_TRUE(test::SpinUntil([&] { return QApplication::focusWidget() == w; }, 30000));
        TypeEveryWindowKeyAndExpectEachOnce();
    }
    window->SetRunning(false);
}

// A modal window opened by a key's action runs its own event loop: keys that reach the panel
// meanwhile (the key's own release, another key, Esc) act on their own, and the key that opened
// the window, handed on to the parents of its widget once the window has closed, acts no more.
TEST_F(PanelKeys, AKeyWhoseActionOpensAModalWindowActsOnceWhateverKeysComeMeanwhile) {
    window->Options.HWBtn = true;
    window->SetRunning(true);
    int typedKey = 0;
    QPointer<QWidget> typedInto;
    int meanwhile = 0;  // keys that reached the panel while a window was open
    // Opens `dialog` modally; while it is open, keys go to the panel's widget that had the key,
    // then Esc closes the window.
    const auto runModal = [&](QDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&] {
            if (typedInto != nullptr) {
                QTest::keyRelease(typedInto, static_cast<Qt::Key>(typedKey));
                QTest::keyClick(typedInto, Qt::Key_A);
                QTest::keyClick(typedInto, Qt::Key_Escape);
                meanwhile += 2;
            }
            QWidget* inside = QApplication::focusWidget();
            QTest::keyClick(inside != nullptr && inside->window() == &dialog ? inside : &dialog, Qt::Key_Escape);
        });
        return dialog.exec();
    };
    const auto modal = [&] {
        QDialog dialog(window.get());
        runModal(dialog);
    };
    window->OnHardwareRequest = [&] {
        ++count.hardware;
        modal();
    };
    window->ChooseSettingsFile = [&](bool save, const std::string&) -> std::optional<std::string> {
        ++(save ? count.save : count.open);
        modal();
        return std::nullopt;
    };
    PreviewExecHook() = [&](TPreviewDlg& preview) {  // the real preview, closed with Esc
        ++count.preview;
        return runModal(preview);
    };
    class TModalPresenter : public TCountingPresenter {
    public:
        explicit TModalPresenter(std::function<void()> open) : open_(std::move(open)) {}
        int Execute(TPropDialog& dialog) override {
            open_();
            return TCountingPresenter::Execute(dialog);
        }

    private:
        std::function<void()> open_;
    } settings(modal);
    int hotkeyWindows = 0;
    THotkeyReceiver opensWindow = [&](uint16_t key, uint8_t, bool down) {
        if (key == 'H' && down) {
            ++hotkeyWindows;
            modal();
        }
    };
    HotkeyReceivers().push_back(&opensWindow);

    const struct {
        int key;
        int* opened;
    } keys[] = {{Qt::Key_F2, &count.save},     {Qt::Key_F3, &count.open},      {Qt::Key_F5, &count.preview},
                {Qt::Key_F6, &count.hardware}, {Qt::Key_F7, &settings.Shown}, {Qt::Key_H, &hotkeyWindows}};
    for (const char* kind : kElementKinds) {
        SCOPED_TRACE(kind);
        TFP_Element* element = Place(kind, QPoint(20, 20));
        ASSERT_NE(element, nullptr);
        ClickInto(element);
        QApplication::processEvents();
        // A text field keeps the letters typed into it: no hotkey sees them.
        const bool typing = KitTextFieldKind(QApplication::focusWidget()) == TKitTextField::Editable;
        for (const auto& k : keys) {
            SCOPED_TRACE(k.key);
            if (typing && k.key == Qt::Key_H) {
                count = {};
                hotkeyWindows = 0;
                Type(k.key);
                QApplication::processEvents();
                EXPECT_EQ(hotkeyWindows, 0);
                EXPECT_EQ(count.hotkeys, 0);
                continue;
            }
            count = {};
            settings.Shown = 0;
            hotkeyWindows = 0;
            meanwhile = 0;
            typedKey = k.key;
            QWidget* focus = QApplication::focusWidget();
            typedInto = focus != nullptr && focus->window() == window.get() ? focus : window.get();
            QTest::keyClick(typedInto, static_cast<Qt::Key>(k.key));
            QApplication::processEvents();
            EXPECT_EQ(*k.opened, 1);
            EXPECT_EQ(meanwhile, 2);
            EXPECT_EQ(count.stop, 1);                       // the Esc that reached the panel
            EXPECT_EQ(count.hotkeys, 1 + meanwhile - (typing ? 1 : 0));  // every press once, but the A typed into a field
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
        root.DeleteElement(element);
        QApplication::processEvents();
    }
    HotkeyReceivers().pop_back();
    window->SetRunning(false);
}

// During a run a hotkey acts after a click into any widget of any element: its lists, grids,
// drop-downs, buttons and fields, found on the page, clicked with the left button and with the
// right one (whose menu is closed again). A field that takes text keeps the keys it edits with: the
// typed characters, Del, Backspace, Ctrl+A, C, V and X, and the keys that move in it (PgUp and PgDn
// do not page the panel around it); its Ctrl hotkeys act.
TEST_F(PanelKeys, AHotkeyActsAfterAClickIntoAnyWidgetOfARunningPanel) {
    window->SetRunning(true);
    std::vector<int> fired(std::size(kHotkeyCases), 0);
    std::vector<THotkey> hotkeys = BoundHotkeys(fired);
    // The field's Ctrl keys bound as hotkeys too: they must not act from a field.
    std::vector<THotkey> fieldKeys(4);
    int fieldKeyFired = 0;
    const uint16_t fieldVkeys[] = {'A', 'C', 'V', 'X'};
    for (std::size_t i = 0; i < fieldKeys.size(); ++i) {
        fieldKeys[i].Key = fieldVkeys[i];
        fieldKeys[i].ShiftState = kCtrlBit;
        fieldKeys[i].OnKeyDown = [&fieldKeyFired](THotkey*) { ++fieldKeyFired; };
    }
    THotkeyReceiver receiver = [&](uint16_t key, uint8_t shift, bool down) {
        for (auto* list : {&hotkeys, &fieldKeys}) {
            for (THotkey& h : *list) {
                if (down) h.KeyDown(key, shift);
                else h.KeyUp(key);
            }
        }
    };
    HotkeyReceivers().push_back(&receiver);

    // The page is larger than the window; the element lies in its middle, the panel scrolled to it.
    auto* far = root.AddElement("TBeschriftung");
    ASSERT_NE(far, nullptr);
    far->move(20, 2400);
    far->show();
    auto* scrollBox = window->findChild<QScrollArea*>(QStringLiteral("ScrollBox"));
    ASSERT_NE(scrollBox, nullptr);
    QScrollBar* bar = scrollBox->verticalScrollBar();
    ASSERT_TRUE(test::SpinUntil([&] { return bar->maximum() > 1000; }, 30000));

    TWindowCloser closer;
    std::set<std::string> walked;   // the classes of the widgets that had the keys
    std::set<std::string> clicked;  // and of those clicked into
    int fieldsWalked = 0;
    for (const char* kind : kElementKinds) {
        SCOPED_TRACE(kind);
        TFP_Element* element = Place(kind, QPoint(20, 600));
        ASSERT_NE(element, nullptr);
        bar->setValue(560);
        QApplication::processEvents();
        for (const auto& [target, at] : ClickTargets(*element, *window)) {
            SCOPED_TRACE(target->metaObject()->className());
            for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
                SCOPED_TRACE(button == Qt::LeftButton ? "left click" : "right click");
                bar->setValue(560);
                ASSERT_NO_FATAL_FAILURE(Activate());
                QTest::mouseClick(window->windowHandle(), button, Qt::NoModifier, at);
                ASSERT_TRUE(test::SpinUntil(TWindowCloser::NothingOpen, 30000));
                ASSERT_NO_FATAL_FAILURE(Activate());
                QApplication::processEvents();
                // The widget clicked has the keys, or (a button that takes none on a click) the
                // widget that had them before.
                QWidget* focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr);
                ASSERT_EQ(focus->window(), window.get());
                walked.insert(focus->metaObject()->className());
                clicked.insert(target->metaObject()->className());
                const TKitTextField field = KitTextFieldKind(focus);
                for (std::size_t i = 0; i < hotkeys.size(); ++i) {
                    SCOPED_TRACE(kHotkeyCases[i].vkey);
                    fired[i] = 0;
                    Type(kHotkeyCases[i].key, kHotkeyCases[i].modifiers);
                    ASSERT_TRUE(test::SpinUntil(TWindowCloser::NothingOpen, 30000));
                    ASSERT_NO_FATAL_FAILURE(Activate());
                    const bool kept = kHotkeyCases[i].typed && field == TKitTextField::Editable;
                    EXPECT_EQ(fired[i], kept ? 0 : 1);
                }
                if (field == TKitTextField::None) continue;
                // The field's editing keys: none reaches a hotkey, none pages the panel.
                ++fieldsWalked;
                QApplication::processEvents();
                if (QApplication::focusWidget() != focus) continue;  // the typed keys took the value over
                count.hotkeys = 0;
                fieldKeyFired = 0;
                const int scrolled = bar->value();
                for (const int key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Down, Qt::Key_Up}) {
                    Type(key);
                    EXPECT_EQ(bar->value(), scrolled) << key;
                }
                if (field == TKitTextField::Editable) {
                    Type(Qt::Key_A, Qt::ControlModifier);
                    Type(Qt::Key_Delete);
                    EXPECT_EQ(FieldText(focus), QString());
                    for (const int key : {Qt::Key_1, Qt::Key_2, Qt::Key_3}) Type(key);
                    EXPECT_EQ(FieldText(focus), QStringLiteral("123"));
                    Type(Qt::Key_A, Qt::ControlModifier);
                    Type(Qt::Key_C, Qt::ControlModifier);
                    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("123"));
                    Type(Qt::Key_X, Qt::ControlModifier);
                    EXPECT_EQ(FieldText(focus), QString());
                    Type(Qt::Key_V, Qt::ControlModifier);
                    EXPECT_EQ(FieldText(focus), QStringLiteral("123"));
                    Type(Qt::Key_Backspace);
                    EXPECT_EQ(FieldText(focus), QStringLiteral("12"));
                    Type(Qt::Key_Home);
                    Type(Qt::Key_Delete);
                    EXPECT_EQ(FieldText(focus), QStringLiteral("2"));
                } else {
                    for (const int key : {Qt::Key_A, Qt::Key_C, Qt::Key_V, Qt::Key_X}) Type(key, Qt::ControlModifier);
                    Type(Qt::Key_Backspace);
                    Type(Qt::Key_Delete);
                }
                EXPECT_EQ(fieldKeyFired, 0);
                EXPECT_EQ(count.hotkeys, 0);
                EXPECT_EQ(bar->value(), scrolled);
            }
        }
        root.DeleteElement(element);
        QApplication::processEvents();
    }
    // The walk met the widgets the keys used to stay in.
    for (const char* kind : {"QComboBox", "QTableView", "nemrix::TKitComboBox", "nemrix::TSetListBox", "nemrix::TKitEdit",
                             "nemrix::TKeyField", "nemrix::TKitMemo"}) {
        EXPECT_EQ(walked.count(kind), 1u) << kind;
    }
    EXPECT_GE(fieldsWalked, 3);
    EXPECT_EQ(clicked.count("QToolButton"), 1u);
    HotkeyReceivers().pop_back();
    window->SetRunning(false);
}

// During a run the list a left click drops open from a drop-down of any element is a window of its
// own: every key typed into it reaches the panel's hotkeys and its F keys once (Esc stops the run),
// and the list still moves with it and closes with Esc. A context menu that is open (the value
// table's) keeps its keys: no hotkey acts and Esc only closes it.
TEST_F(PanelKeys, EveryKeyActsOnceWhileADropDownListOfARunningPanelIsOpen) {
    window->Options.HWBtn = true;
    window->SetRunning(true);
    std::vector<int> fired(std::size(kHotkeyCases), 0);
    std::vector<THotkey> hotkeys = BoundHotkeys(fired);
    THotkeyReceiver receiver = [&](uint16_t key, uint8_t shift, bool down) {
        for (THotkey& h : hotkeys) {
            if (down) h.KeyDown(key, shift);
            else h.KeyUp(key);
        }
    };
    HotkeyReceivers().push_back(&receiver);
    TCountingPresenter settings;
    // The keys go where the user's go while a window of the program's is open over the panel: to
    // the widget of that window that has the keys.
    const auto typeInto = [](QWidget* open, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus != nullptr && focus->window() == open ? focus : open;
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    };

    std::set<std::string> dropped;  // the element kinds whose list was walked
    for (const char* kind : kElementKinds) {
        SCOPED_TRACE(kind);
        TFP_Element* element = Place(kind, QPoint(20, 20));
        ASSERT_NE(element, nullptr);
        QApplication::processEvents();
        for (const auto& [target, at] : ClickTargets(*element, *window)) {
            auto* box = qobject_cast<QComboBox*>(target);
            if (box == nullptr) continue;
            SCOPED_TRACE(box->metaObject()->className());
            if (box->count() < 3)
                box->addItems({QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")});
            box->setCurrentIndex(0);
            QWidget* list = box->view()->window();
            // A left click on the box's arrow drops its list open (again, when what a key did closed
            // it: a copy of the panel's picture does).
            const auto dropOpen = [&] {
                if (list != window.get() && list->isVisible()) return;
                ASSERT_NO_FATAL_FAILURE(Activate());
                const QPoint arrow = InWindow(*box, QPoint(box->width() - 6, box->height() / 2), *window);
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, arrow);
                list = box->view()->window();
                ASSERT_NE(list, window.get());
                ASSERT_TRUE(test::WaitForShownPopup(list));
            };
            ASSERT_NO_FATAL_FAILURE(dropOpen());
            dropped.insert(kind);
            count = {};
            settings.Shown = 0;

            // The list moves with Down, and the key reaches the hotkeys.
            typeInto(list, Qt::Key_Down);
            EXPECT_EQ(box->view()->currentIndex().row(), 1);
            EXPECT_EQ(count.hotkeys, 1);
            for (std::size_t i = 0; i < hotkeys.size(); ++i) {
                SCOPED_TRACE(kHotkeyCases[i].vkey);
                ASSERT_NO_FATAL_FAILURE(dropOpen());
                fired[i] = 0;
                typeInto(list, kHotkeyCases[i].key, kHotkeyCases[i].modifiers);
                EXPECT_EQ(fired[i], 1);
            }
            for (const int key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8,
                                  Qt::Key_F9}) {
                ASSERT_NO_FATAL_FAILURE(dropOpen());
                typeInto(list, key);
            }
            EXPECT_EQ(count.save, 1);
            EXPECT_EQ(count.open, 1);
            EXPECT_EQ(count.copy, 1);
            EXPECT_EQ(count.preview, 1);
            EXPECT_EQ(count.hardware, 1);
            EXPECT_EQ(settings.Shown, 1);
            EXPECT_EQ(count.hint, 1);
            EXPECT_EQ(count.start, 1);
            EXPECT_EQ(count.stop, 0);
            // Esc stops the run and closes the list.
            ASSERT_NO_FATAL_FAILURE(dropOpen());
            typeInto(list, Qt::Key_Escape);
            EXPECT_EQ(count.stop, 1);
            ASSERT_TRUE(test::SpinUntil([&] { return !list->isVisible(); }, 30000));
            EXPECT_EQ(count.hotkeys, 1 + int(hotkeys.size()) + 8 + 1);
        }
        root.DeleteElement(element);
        QApplication::processEvents();
    }
    // The walk met the elements with a drop-down: the selection list among them.
    EXPECT_EQ(dropped.count("TAuswahlliste"), 1u);

    // The value table's context menu, opened by a right click on its grid, keeps the keys.
    TFP_Element* table = Place("TTabelle", QPoint(20, 20));
    ASSERT_NE(table, nullptr);
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(Activate());
    const auto targets = ClickTargets(*table, *window);
    ASSERT_FALSE(targets.empty());
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, targets.back().second);
    ASSERT_TRUE(test::SpinUntil([] { return qobject_cast<QMenu*>(test::ShownPopup()) != nullptr; }, 30000));
    QWidget* menu = QApplication::activePopupWidget();
    count = {};
    for (std::size_t i = 0; i < hotkeys.size(); ++i) fired[i] = 0;
    typeInto(menu, Qt::Key_Down);
    typeInto(menu, Qt::Key_1, Qt::ControlModifier);
    typeInto(menu, Qt::Key_F2);
    EXPECT_TRUE(menu->isVisible());
    typeInto(menu, Qt::Key_Escape);
    ASSERT_TRUE(test::SpinUntil([&] { return !menu->isVisible(); }, 30000));
    EXPECT_EQ(count.hotkeys, 0);
    EXPECT_EQ(fired[1], 0);
    EXPECT_EQ(count.save, 0);
    EXPECT_EQ(count.stop, 0);
    HotkeyReceivers().pop_back();
    window->SetRunning(false);
}

// Every drop-down of an element whose entry a hotkey of the element chooses, with the hotkey's
// action and the entries before and after it.
struct TListHotkeyCase {
    const char* kind;
    const char* box;     // the drop-down's object name; empty: the element's one drop-down
    const char* action;  // as the hotkey rows name it
    int from, to;
    const char* clock = nullptr;  // the clock button clicked first (the logic analyser's)
};
const TListHotkeyCase kListHotkeyCases[] = {
    {"TFPGraf", "TB_Combo", "= TB+", 3, 4},
    {"TFPGraf", "TB_Combo", "= TB-", 3, 2},
    {"TFP_Scope", "RangeACombo", "= A+", 3, 2},
    {"TFP_Scope", "RangeACombo", "= A-", 3, 4},
    {"TFP_Scope", "RangeBCombo", "= B+", 3, 2},
    {"TFP_Scope", "RangeBCombo", "= B-", 3, 4},
    {"TFP_Scope", "CB_TimeBase", "= T+", 3, 2},
    {"TFP_Scope", "CB_TimeBase", "= T-", 3, 4},
    {"TFP_Scope", "TriggerCombo", "= TGS", 0, 1},
    {"TFP_Analyser", "CB_Systemtakt", "= T+", 3, 4, "RB_System"},
    {"TFP_Analyser", "CB_Systemtakt", "= T-", 3, 2, "RB_System"},
    {"TFP_Analyser", "CB_TimeBase", "= T+", 3, 4, "RB_Time"},
    {"TFP_Analyser", "CB_TimeBase", "= T-", 3, 2, "RB_Time"},
    {"TFP_Analyser", "TriggerCombo", "= TGS", 0, 1},
    {"TAuswahlliste", "", "= MIN", 3, 0},
    {"TAuswahlliste", "", "= MAX", 1, 5},
    {"TAuswahlliste", "", "= RST", 4, 2},
    {"TAuswahlliste", "", "= INC", 3, 4},
    {"TAuswahlliste", "", "= DEC", 3, 2},
    // A hotkey that cannot step its list further, or chooses the entry shown: the key has acted all
    // the same and searches the list for no entry.
    {"TFPGraf", "TB_Combo", "= TB-", 0, 0},
    {"TFP_Scope", "CB_TimeBase", "= T+", 0, 0},
    {"TFP_Analyser", "CB_TimeBase", "= T-", 0, 0, "RB_Time"},
    {"TAuswahlliste", "", "= DEC", 0, 0},
    {"TAuswahlliste", "", "= MIN", 0, 0},
    {"TAuswahlliste", "", "= MAX", 5, 5},
    {"TAuswahlliste", "", "= INC", 5, 5},
    {"TAuswahlliste", "", "= RST", 2, 2},
};

// During a run a hotkey typed into the open list of the very drop-down it steps chooses the entry,
// the list highlights that entry, and Return keeps it: the list is opened with a click on its
// arrow and the keys go to the list as the user's do. The hotkey is a digit that the list would
// also search its entries for; a hotkey that leaves the entry as it is searches no entry either.
TEST_F(PanelKeys, AHotkeyTypedIntoTheOpenListOfItsDropDownMovesTheListAndReturnKeepsIt) {
    window->SetRunning(true);
    std::set<std::string> walked;
    for (const TListHotkeyCase& c : kListHotkeyCases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.box + " " + c.action);
        TFP_Element* element = Place(c.kind, QPoint(20, 20));
        ASSERT_NE(element, nullptr);
        // The instruments' windows, docked as their components dock them.
        if (auto* scope = dynamic_cast<TFP_Scope*>(element)) scope->DockWindow(new TOscillograph(scope));
        if (auto* analyser = dynamic_cast<TFP_Analyser*>(element)) analyser->DockWindow(new TMyAnalyser(analyser));
        if (auto* list = dynamic_cast<TAuswahlliste*>(element)) {
            list->SetTexts({"1 eins", "1 zwei", "1 drei", "1 vier", "1 f\xFC" "nf", "1 sechs"});
            list->DefaultIndex = 2;
        }
        QApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(Activate());
        if (c.clock != nullptr) {
            auto* clock = element->findChild<QRadioButton*>(QLatin1String(c.clock));
            ASSERT_NE(clock, nullptr);
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              InWindow(*clock, QPoint(6, clock->height() / 2), *window));
            ASSERT_TRUE(clock->isChecked());
        }
        auto* box = *c.box != 0 ? element->findChild<QComboBox*>(QLatin1String(c.box)) : element->findChild<QComboBox*>();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isEnabled());
        ASSERT_GT(box->count(), std::max(c.from, c.to));
        box->setCurrentIndex(c.from);
        const auto action = std::find(element->HotkeyActions.begin(), element->HotkeyActions.end(), c.action);
        ASSERT_NE(action, element->HotkeyActions.end());
        THotkey& hotkey = *element->Hotkeys[0];
        hotkey.Key = '1';
        hotkey.ShiftState = 0;
        hotkey.Action = static_cast<int32_t>(action - element->HotkeyActions.begin());

        // A click on the arrow drops the list open, on the entry shown.
        const QPoint arrow = InWindow(*box, QPoint(box->width() - 6, box->height() / 2), *window);
        QWidget* under = window->childAt(arrow);
        ASSERT_TRUE(under == box || box->isAncestorOf(under));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, arrow);
        QWidget* list = box->view()->window();
        ASSERT_NE(list, window.get());
        ASSERT_TRUE(test::WaitForShownPopup(list));
        ASSERT_EQ(box->view()->currentIndex().row(), c.from);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_EQ(focus->window(), list);

        QTest::keyClick(focus, Qt::Key_1);
        EXPECT_EQ(box->currentIndex(), c.to);
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(box->view()->currentIndex().row(), c.to);
        const QModelIndexList selected = box->view()->selectionModel()->selectedIndexes();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected[0].row(), c.to);

        QTest::keyClick(focus, Qt::Key_Return);
        ASSERT_TRUE(test::SpinUntil([&] { return !list->isVisible(); }, 30000));
        EXPECT_EQ(box->currentIndex(), c.to);
        if (auto* recorder = dynamic_cast<TFPGraf*>(element)) {
            EXPECT_EQ(recorder->TimebaseIndex, c.to);
        }
        if (auto* choice = dynamic_cast<TAuswahlliste*>(element)) {
            EXPECT_EQ(choice->SelectedIndex, c.to);
        }
        walked.insert(c.kind);
        root.DeleteElement(element);
        QApplication::processEvents();
    }
    EXPECT_EQ(walked.size(), 4u);
    window->SetRunning(false);
}

// Clicks a button of the comment note's dialog as soon as the dialog is the active window; how
// many it clicked.
class TNoteDialogAnswer {
public:
    explicit TNoteDialogAnswer(bool ok) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this, ok] {
            auto* dialog = dynamic_cast<TKommentarDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isActiveWindow()) return;
            QPushButton* button = ok ? dialog->Button1 : dialog->Button2;
            ++Clicked;
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        });
        timer_.start();
    }
    int Clicked = 0;

private:
    QTimer timer_;
};

// The comment note of either recorder's chart is dragged with the first drag after its dialog was
// confirmed or cancelled: a double click on the grid places the note, a double click on the note
// opens its dialog, a button closes it, and a press, moves and a release on the note move it, all
// through the window as the user makes them.
TEST_F(PanelKeys, TheFirstDragAfterANotesDialogMovesTheNote) {
    window->SetRunning(true);
    for (const char* kind : {"TFPGraf", "TFPXY"}) {
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(std::string(kind) + (ok ? " OK" : " Cancel"));
            TFP_Element* element = Place(kind, QPoint(20, 20));
            ASSERT_NE(element, nullptr);
            element->resize(420, 300);
            TGraf* chart = nullptr;
            if (auto* yt = dynamic_cast<TFPGraf*>(element)) chart = yt->Chart;
            if (auto* xy = dynamic_cast<TFPXY*>(element)) chart = xy->Chart;
            ASSERT_NE(chart, nullptr);
            TRaster* grid = chart->Raster;
            QApplication::processEvents();
            ASSERT_NO_FATAL_FAILURE(Activate());

            const QPoint spot = InWindow(*grid, QPoint(grid->width() / 3, grid->height() / 3), *window);
            ASSERT_EQ(window->childAt(spot), grid);
            QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, spot);
            ASSERT_EQ(grid->Comments.size(), 1u);
            TKommentar* note = grid->Comments[0];
            const QPoint onNote = InWindow(*note, QPoint(4, note->height() / 2), *window);
            ASSERT_EQ(window->childAt(onNote), note);
            {
                TNoteDialogAnswer answer(ok);
                QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, onNote);
                EXPECT_EQ(answer.Clicked, 1);
            }
            ASSERT_TRUE(test::SpinUntil(TWindowCloser::NothingOpen, 30000));
            ASSERT_NO_FATAL_FAILURE(Activate());
            ASSERT_EQ(grid->Comments.size(), 1u);
            ASSERT_EQ(window->childAt(onNote), note);

            const QPoint start = note->pos();
            QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, onNote);
            QTest::mouseMove(window->windowHandle(), onNote + QPoint(10, 5));
            QTest::mouseMove(window->windowHandle(), onNote + QPoint(30, 15));
            QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, onNote + QPoint(30, 15));
            QApplication::processEvents();
            EXPECT_EQ(note->pos(), start + QPoint(30, 15));
            // The note keeps its new place in data units.
            EXPECT_DOUBLE_EQ(note->LabelX, grid->XValue(note->x() - grid->x()));
            EXPECT_DOUBLE_EQ(note->LabelY, grid->YValue(note->y() - grid->y()));
            root.DeleteElement(element);
            QApplication::processEvents();
        }
    }
    window->SetRunning(false);
}

// A drag that starts on an element not selected selects it and moves it in the same drag, through
// the window as the user makes it, whatever widget of the element lies under the pointer at the
// press (its lists, fields, buttons, displays, the element itself): the new frame takes the moves.
TEST_F(PanelKeys, ADragThatStartsOnAnElementNotSelectedMovesIt) {
    window->SetRunning(false);
    FrontPanelState().GridStep = 1;
    std::set<std::string> pressedOn;
    int rows = 0;
    for (const char* kind : kElementKinds) {
        SCOPED_TRACE(kind);
        TFP_Element* element = root.AddElement(kind);
        ASSERT_NE(element, nullptr);
        const QPoint home(96, 96);
        element->move(home);
        QApplication::processEvents();
        const std::map<QWidget*, QPoint> under = WidgetsUnderThePointer(*element, *window);
        ASSERT_FALSE(under.empty());
        for (const auto& [widget, point] : under) {
            SCOPED_TRACE(widget->metaObject()->className());
            ++rows;
            pressedOn.insert(widget->metaObject()->className());
            ASSERT_TRUE(root.Selection.empty());
            const QPoint start = element->mapTo(&root, QPoint(0, 0));
            const QPoint press = InWindow(*element, point, *window);
            // The widget is seen under the pointer, and the page takes the press.
            ASSERT_EQ(test::DrawnWidgetAt(*window, press), widget);
            ASSERT_EQ(window->childAt(press), &root);
            QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, press);
            ASSERT_EQ(root.Selection.size(), 1u);
            EXPECT_EQ(root.Selection[0]->Element(), element);
            QTest::mouseMove(window->windowHandle(), press + QPoint(1, 0));
            QTest::mouseMove(window->windowHandle(), press + QPoint(9, 4));
            QTest::mouseMove(window->windowHandle(), press + QPoint(17, 9));
            // The frame moved with the moves by the pointer's whole way, before the button is let go.
            EXPECT_EQ(element->mapTo(&root, QPoint(0, 0)), start + QPoint(17, 9));
            QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, press + QPoint(17, 9));
            QApplication::processEvents();
            EXPECT_EQ(element->mapTo(&root, QPoint(0, 0)), start + QPoint(17, 9));
            EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
            root.Deselect(-1);
            element->move(home);
            QApplication::processEvents();
        }
        root.DeleteElement(element);
        QApplication::processEvents();
    }
    // Widgets of their own lay under the pointer: lists, fields and buttons of the elements.
    for (const char* kind : {"QComboBox", "nemrix::TKitEdit", "QToolButton"}) EXPECT_EQ(pressedOn.count(kind), 1u) << kind;
    EXPECT_GT(rows, int(std::size(kElementKinds)));
}

TEST_F(PanelKeys, AnArrowMovesTheSelectedElementOneGridStepWithCtrlOnePixel) {
    window->SetRunning(false);
    FrontPanelState().GridStep = 16;
    for (const char* kind : kElementKinds) {
        SCOPED_TRACE(kind);
        TFP_Element* element = root.AddElement(kind);
        ASSERT_NE(element, nullptr);
        element->move(96, 96);
        // Selected by a click on it, as the user selects it.
        const QPoint at = element->geometry().center();
        QTest::mouseClick(&root, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(root.Selection.size(), 1u);
        ASSERT_EQ(root.Selection[0]->Element(), element);
        const QPoint start = element->mapTo(&root, QPoint(0, 0));
        Type(Qt::Key_Left);
        EXPECT_EQ(element->mapTo(&root, QPoint(0, 0)), start + QPoint(-16, 0));
        Type(Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(element->mapTo(&root, QPoint(0, 0)), start + QPoint(-16, 1));
        EXPECT_EQ(FrontPanelState().GridStep, 16);
        root.Deselect(-1);
        root.DeleteElement(element);
        QApplication::processEvents();
    }
}

// The pointer resting on the page being edited shows the hint of the element under it, through the
// window as the user moves it: from an LED onto every widget of every element kind that lies under
// the pointer somewhere on the element, unselected and selected, "<hint> <name>" each time, and
// nothing over an empty spot. On a selected element the frame's size cursor of a handle goes once
// the pointer is on the element inside the frame, and the hint comes back.
TEST_F(PanelKeys, ThePointerOnAnyElementShowsItsHintWhileThePanelIsEdited) {
    window->SetRunning(false);
    FrontPanelState().GridStep = 1;
    QPoint pointer;
    FrontPanelState().ShowElementHint = [&](const std::string& text) { window->ShowElementHint(text, pointer); };
    const THintBox* box = window->HintBox();
    const auto moveTo = [&](QPoint inWindow) {
        pointer = inWindow;
        QTest::mouseMove(window->windowHandle(), inWindow);
    };
    const auto shown = [&] { return box->isHidden() ? std::string("(none)") : box->HintText(); };
    TFP_Element* led = root.AddElement("TPLED");
    ASSERT_NE(led, nullptr);
    led->move(20, 20);
    led->ElementName = "LED1";
    const std::string ledHint = led->Hint + " LED1";
    const QPoint onLed = InWindow(*led, led->rect().center(), *window);
    const QPoint emptySpot = InWindow(root, QPoint(60, 60), *window);
    std::set<std::string> movedOver;
    int rows = 0;
    // Every kind, and a page placed on the page (a macro's panel) holding elements of its own.
    std::vector<std::string> kinds(std::begin(kElementKinds), std::end(kElementKinds));
    kinds.push_back("TDesign");
    for (const std::string& kind : kinds) {
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(kind + (selected ? " selected" : " not selected"));
            TFP_Element* element = nullptr;
            if (kind == "TDesign") {
                auto* nested = dynamic_cast<TDesign*>(root.AddNestedPage());
                ASSERT_NE(nested, nullptr);
                nested->Hint = "Makro";
                nested->resize(240, 120);
                nested->AddElement("TSchalter")->move(10, 10);
                nested->AddElement("TAuswahlliste")->move(100, 10);
                nested->ShowWhenHoldingElements();
                window->SetRunning(true);
                window->SetRunning(false);
                element = nested;
            } else {
                element = root.AddElement(kind);
            }
            ASSERT_NE(element, nullptr);
            element->move(96, 96);
            element->ElementName = "E7";
            const std::string hint = element->Hint + " E7";
            QApplication::processEvents();
            if (selected) {
                // Selected by a click on it, as the user selects it.
                const QPoint at = InWindow(*element, QPoint(2, 2), *window);
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
                ASSERT_EQ(root.Selection.size(), 1u);
                ASSERT_EQ(root.Selection[0]->Element(), element);
                QApplication::processEvents();
            }
            const std::map<QWidget*, QPoint> under = WidgetsUnderThePointer(*element, *window);
            ASSERT_FALSE(under.empty());
            // On the page placed on the page the pointer lies on its elements' widgets too.
            if (kind == "TDesign") {
                EXPECT_GT(under.size(), 2u);
            }
            if (selected) {
                // Over a handle of the frame: its size cursor, and no hint.
                TSizer* frame = root.Selection[0];
                int handle = 1;
                while (handle <= 8 && !frame->HandleUsable(handle)) ++handle;
                if (handle <= 8) {
                    moveTo(onLed);
                    EXPECT_EQ(shown(), ledHint);
                    moveTo(InWindow(*frame, frame->HandleRects()[std::size_t(handle - 1)].center(), *window));
                    EXPECT_TRUE(frame->OverHandle);
                    EXPECT_NE(frame->cursor().shape(), Qt::ArrowCursor);
                    EXPECT_EQ(shown(), "(none)");
                    const auto& [widget, point] = *under.begin();
                    moveTo(InWindow(*element, point, *window));
                    EXPECT_FALSE(frame->OverHandle);
                    EXPECT_FALSE(frame->testAttribute(Qt::WA_SetCursor));
                    EXPECT_EQ(shown(), hint) << widget->metaObject()->className();
                    // From the handle straight out of the frame onto the page: the hints come back.
                    const QPoint onHandle = frame->HandleRects()[std::size_t(handle - 1)].center();
                    const QPoint outward((onHandle.x() > frame->width() / 2) - (onHandle.x() < frame->width() / 2),
                                         (onHandle.y() > frame->height() / 2) - (onHandle.y() < frame->height() / 2));
                    moveTo(InWindow(*frame, onHandle, *window));
                    ASSERT_TRUE(frame->OverHandle);
                    moveTo(InWindow(*frame, onHandle + outward * 8, *window));
                    EXPECT_EQ(window->childAt(pointer), &root);
                    EXPECT_EQ(shown(), "(none)");
                    moveTo(onLed);
                    EXPECT_EQ(shown(), ledHint);
                }
            }
            for (const auto& [widget, point] : under) {
                SCOPED_TRACE(widget->metaObject()->className());
                ++rows;
                movedOver.insert(widget->metaObject()->className());
                moveTo(onLed);
                EXPECT_EQ(shown(), ledHint);
                const QPoint at = InWindow(*element, point, *window);
                // The widget is seen under the pointer, and the page, or the frame of the element
                // selected, takes the moves.
                ASSERT_EQ(test::DrawnWidgetAt(*window, at), widget);
                QWidget* const receiver = window->childAt(at);
                ASSERT_TRUE(receiver == &root || (selected && receiver == root.Selection[0]));
                moveTo(at);
                EXPECT_EQ(shown(), hint);
                moveTo(emptySpot);
                EXPECT_EQ(shown(), "(none)");
            }
            root.Deselect(-1);
            root.DeleteElement(element);
            QApplication::processEvents();
        }
    }
    // Widgets of their own lay under the pointer: lists, fields and buttons of the elements.
    for (const char* kind : {"QComboBox", "nemrix::TKitEdit", "QToolButton"}) EXPECT_EQ(movedOver.count(kind), 1u) << kind;
    EXPECT_GT(rows, 2 * int(kinds.size()));
}

// The rubber band drawn from an empty spot of the page being edited follows the pointer over every
// widget of every element kind, and selects the element it touches when the button is let go.
TEST_F(PanelKeys, TheRubberBandFollowsThePointerOverAnyElementAndSelectsIt) {
    window->SetRunning(false);
    QWindow* handle = window->windowHandle();
    for (const char* kind : kElementKinds) {
        SCOPED_TRACE(kind);
        TFP_Element* element = root.AddElement(kind);
        ASSERT_NE(element, nullptr);
        element->move(96, 96);
        QApplication::processEvents();
        const std::map<QWidget*, QPoint> under = WidgetsUnderThePointer(*element, *window);
        ASSERT_FALSE(under.empty());
        const QPoint start(60, 60);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, InWindow(root, start, *window));
        ASSERT_TRUE(root.Selection.empty());
        for (const auto& [widget, point] : under) {
            SCOPED_TRACE(widget->metaObject()->className());
            QTest::mouseMove(handle, InWindow(*element, point, *window));
            EXPECT_TRUE(root.RubberBandShown());
            EXPECT_EQ(root.RubberBand(), QRect(start, element->mapTo(&root, point)).normalized());
        }
        const QPoint end = InWindow(*element, under.begin()->second, *window);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, end);
        EXPECT_FALSE(root.RubberBandShown());
        ASSERT_EQ(root.Selection.size(), 1u);
        EXPECT_EQ(root.Selection[0]->Element(), element);
        root.Deselect(-1);
        root.DeleteElement(element);
        QApplication::processEvents();
    }
}

}  // namespace
}  // namespace nemrix
