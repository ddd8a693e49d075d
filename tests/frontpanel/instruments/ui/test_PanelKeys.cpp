// Keys typed on the front panel, whichever element has the keyboard focus: each acts once. During
// a run the window's F keys, Esc and F9 reach their commands and the hotkeys once; stopped, an
// arrow moves the selected element by one grid step, with Ctrl by one pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/TestSupport.h"
#include "core/model/Props.h"
#include "frontpanel/Hotkeys.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/Sizer.h"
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
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(test::SpinUntil([&] { return window->isActiveWindow(); }, 30000));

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

    // Types the key into the widget that has the keys (the window itself when none of its own has).
    void Type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus != nullptr && focus->window() == window.get() ? focus : window.get();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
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
        TFP_Element* element = root.AddElement(kind);
        ASSERT_NE(element, nullptr);
        element->move(20, 20);
        element->show();
        element->raise();
        ClickInto(element);
        QApplication::processEvents();
        // The dialogs a click may have opened (a table's notice) do not count.
        count = {};
        TCountingPresenter settings;
        const int keys[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6,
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
        root.DeleteElement(element);
        QApplication::processEvents();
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
        TFP_Element* element = root.AddElement(kind);
        ASSERT_NE(element, nullptr);
        element->move(20, 20);
        element->show();
        element->raise();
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

}  // namespace
}  // namespace nemrix
