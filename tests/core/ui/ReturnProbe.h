#pragma once
// Return with the focus in each kind of control of a dialog, as the user presses it: the push
// button it presses is noted (and kept from acting, so that the dialog stays open for the next
// control), and compared with the one the dialog makes its default, none where it has none. A
// focused push or tool button presses itself; a multi-line text takes Return (read-only too).
// Then each button clicked (kept from acting as well) and Return: a control that stands for a tool
// button, a swatch or a flat toggle has not taken the focus, and Return presses what it presses
// where the keys are; Tab walks past such controls.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ui/QMXButton.h"

namespace nemrix::test {

// The default button of every dialog of the program by its caption in German ("&" left out), or
// nullptr for a dialog without one. A dialog of no class of its own goes by its object name.
inline const std::map<std::string, const char*>& DialogDefaults() {
    static const std::map<std::string, const char*> defaults = {
        // With a default button.
        {"nemrix::TDefault_Dlg", "OK"},
        {"nemrix::THexEditorForm", "OK"},
        {"nemrix::TDLLForm", "OK"},
        {"nemrix::TKorrekturtabelleForm", "OK"},
        {"nemrix::TCalvirConfigForm", "OK"},
        {"nemrix::TOPCclientDlg", "OK"},
        {"nemrix::TSync_Dlg", "OK"},
        {"nemrix::TInfoDlg", "OK"},
        {"QDialog#SchalterDlg", "OK"},
        {"nemrix::TprTextDlg", "Beschriftung fertigstellen"},
        {"nemrix::TPreviewDlg", "Drucken"},
        {"nemrix::TWochenUhr_Dlg", "OK"},
        {"QDialog#KommentarDlg", "OK"},
        {"QDialog#Compiler", "Compilieren"},
        {"nemrix::TOutsideActionsDialog", "Nicht erlauben"},
        // Without one.
        {"nemrix::TObjektliste", nullptr},
        {"nemrix::TIUpdater", nullptr},
        {"nemrix::THerstellerDlg", nullptr},
        {"nemrix::TByte_Dlg", nullptr},
        {"nemrix::TFrame_Dlg", nullptr},
        {"nemrix::TPinPortDlg", nullptr},
        {"QDialog#Projektor_Dlg", nullptr},
        {"nemrix::TPanelDlg", nullptr},
        {"nemrix::TFormatDlg", nullptr},
        {"nemrix::TI2CProgramForm", nullptr},
        {"nemrix::TLCDDlg", nullptr},
        {"nemrix::TLCDFormatDLG", nullptr},
        {"nemrix::THardware_Dlg", nullptr},
        {"nemrix::TTrustDecisionsDialog", nullptr},
    };
    return defaults;
}

// The controls of the dialogs that stand for tool buttons (speed buttons), colour swatches and flat
// toggles, by object name: no click and no Tab gives them the focus, so that Return after one of
// them presses the dialog's default button (or nothing), never the control again.
inline const std::map<std::string, std::set<std::string>>& ToolLikeControls() {
    static const std::map<std::string, std::set<std::string>> controls = {
        {"QDialog#KommentarDlg", {"defaultBtn", "FontBtn"}},
        {"nemrix::TPreviewDlg", {"TextBtn"}},
        {"nemrix::TDefault_Dlg", {"PinBtn", "BOLD", "ITALIC", "STRIKE", "UNDER", "Ctrl", "Alt", "Shift"}},
        {"QDialog#SchalterDlg",
         {"StyleBtnB", "StyleBtnI", "StyleBtnU", "StyleBtnS", "FontSwatch", "BeginSwatch", "EndSwatch", "LampSwatch"}},
        {"QDialog#Projektor_Dlg", {"AddBtn", "DelBtn", "UpBtn", "DownBtn"}},
        {"QDialog#Compiler", {"SpeedButton1"}},
    };
    return controls;
}

class TReturnProbe {
public:
    // What differs, one line for each dialog and kind of control.
    std::vector<std::string> wrong;
    // The dialogs and kinds of control probed ("dialog / control").
    std::set<std::string> probed;
    std::set<std::string> dialogs;
    // Set while a dialog is probed: a window that comes up then is closed and noted.
    bool pressing = false;
    std::vector<std::string> opened;
    // The tool-like controls Tab walked past ("dialog / control").
    std::set<std::string> tabbed;

    static std::string Caption(const QAbstractButton* button) {
        if (button == nullptr) return "none";
        return button->text().remove(QLatin1Char('&')).trimmed().toStdString();
    }

    // The dialog's name: its class, or for a dialog of no class of its own its object name. Empty
    // for Qt's own dialogs (message boxes, file, colour and font dialogs), which keep Qt's rules.
    static std::string DialogName(const QDialog& dialog) {
        if (qobject_cast<const QMessageBox*>(&dialog) != nullptr || qobject_cast<const QFileDialog*>(&dialog) != nullptr ||
            qobject_cast<const QColorDialog*>(&dialog) != nullptr || qobject_cast<const QFontDialog*>(&dialog) != nullptr ||
            qobject_cast<const QInputDialog*>(&dialog) != nullptr || qobject_cast<const QProgressDialog*>(&dialog) != nullptr)
            return {};
        std::string name = dialog.metaObject()->className();
        if (name == "QDialog") name += "#" + dialog.objectName().toStdString();
        return name;
    }

    // Probes every kind of control of the dialog not probed before: Return with the focus in it;
    // then each of its buttons not clicked before is clicked and Return pressed where the keys are
    // then; and Tab walks the dialog's controls once for each tool-like control it shows. False
    // when it probed nothing.
    bool Probe(QDialog& dialog) {
        const std::string name = DialogName(dialog);
        if (name.empty()) return false;
        dialogs.insert(name);
        const auto entry = DialogDefaults().find(name);
        if (entry == DialogDefaults().end()) {
            if (probed.insert(name).second) wrong.push_back(name + ": not in the list of dialogs");
            return false;
        }
        TPressRecorder recorder(dialog);
        pressing = true;
        bool any = ReturnInEachKindOfControl(dialog, name, entry->second, recorder);
        any = ClickEachButtonThenReturn(dialog, name, entry->second, recorder) || any;
        any = TabPastToolLikeControls(dialog, name) || any;
        pressing = false;
        return any;
    }

private:
    // The buttons of a dialog with what Return or a click presses noted and kept from acting: a push
    // or tool button's signals are blocked from its press on (its click reaches nobody), a drawn
    // button of the program's notes its click instead of doing it.
    class TPressRecorder {
    public:
        explicit TPressRecorder(QDialog& dialog) {
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
                if (button->window() != &dialog) continue;
                if (qobject_cast<QPushButton*>(button) == nullptr && qobject_cast<QToolButton*>(button) == nullptr)
                    continue;
                buttons.push_back(button);
                connections_.push_back(QObject::connect(button, &QAbstractButton::pressed, button, [this, button] {
                    if (pressed == nullptr) pressed = button;
                    button->blockSignals(true);
                }));
            }
            for (TQMXCustomButton* button : dialog.findChildren<TQMXCustomButton*>()) {
                kitButtons_.emplace_back(button, button->OnClick);
                button->OnClick = [this](TQMXCustomButton* sender) {
                    if (kitClicked == nullptr) kitClicked = sender;
                };
            }
        }
        ~TPressRecorder() {
            for (auto& [button, click] : kitButtons_) button->OnClick = click;
            for (const auto& connection : connections_) QObject::disconnect(connection);
            Release();
        }
        void Reset() {
            pressed = nullptr;
            kitClicked = nullptr;
        }
        // The buttons act again (for the next press).
        void Release() {
            for (QAbstractButton* button : buttons) {
                if (button != nullptr) button->blockSignals(false);
            }
        }
        std::vector<QPointer<QAbstractButton>> buttons;
        QPointer<QAbstractButton> pressed;
        QPointer<QWidget> kitClicked;
        std::vector<TQMXCustomButton*> KitButtons() const {
            std::vector<TQMXCustomButton*> all;
            for (const auto& [button, click] : kitButtons_) all.push_back(button);
            return all;
        }

    private:
        std::vector<QMetaObject::Connection> connections_;
        std::vector<std::pair<TQMXCustomButton*, TQMXCustomButton::TNotifyEvent>> kitButtons_;
    };

    static bool ToolLike(const std::string& dialog, const QWidget* control) {
        const auto entry = ToolLikeControls().find(dialog);
        return entry != ToolLikeControls().end() && !control->objectName().isEmpty() &&
               entry->second.count(control->objectName().toStdString()) != 0;
    }

    // Return typed where the keys are (the dialog when none of its controls has them), and what it
    // pressed compared with what it should press there: a focused push, tool or drawn button
    // itself, a multi-line text nothing, elsewhere the dialog's default button or none.
    void ReturnAndCompare(QDialog& dialog, const std::string& key, const char* defaultCaption, TPressRecorder& recorder) {
        QWidget* control = QApplication::focusWidget();
        if (control != nullptr && control->window() != &dialog) control = nullptr;
        recorder.Reset();
        opened.clear();
        QTest::keyClick(control != nullptr ? control : &dialog, Qt::Key_Return);
        recorder.Release();
        const std::string named = key + (control != nullptr ? " \"" + control->objectName().toStdString() + "\"" : "");
        const bool kitButton = qobject_cast<TQMXCustomButton*>(control) != nullptr;
        if (recorder.kitClicked.data() != (kitButton ? control : nullptr))
            wrong.push_back(named + ": the drawn button " + (recorder.kitClicked != nullptr ? "clicked" : "not clicked"));
        const QAbstractButton* expected = nullptr;
        if (qobject_cast<QPushButton*>(control) != nullptr || qobject_cast<QToolButton*>(control) != nullptr) {
            expected = static_cast<QAbstractButton*>(control);
        } else if (kitButton) {
            // It clicks itself.
        } else if (qobject_cast<QPlainTextEdit*>(control) == nullptr && qobject_cast<QTextEdit*>(control) == nullptr) {
            for (QAbstractButton* button : recorder.buttons) {
                if (button == nullptr || qobject_cast<QPushButton*>(button) == nullptr) continue;
                if (defaultCaption != nullptr && Caption(button) == defaultCaption) expected = button;
            }
            if (defaultCaption != nullptr && expected == nullptr) wrong.push_back(key + ": no button " + defaultCaption);
        }
        if (recorder.pressed.data() != expected) {
            wrong.push_back(named + ": pressed " + Caption(recorder.pressed.data()) + ", not " + Caption(expected));
        }
        for (const std::string& window : opened) wrong.push_back(key + ": opened " + window);
        if (!dialog.isVisible()) wrong.push_back(key + ": the dialog closed");
    }

    bool ReturnInEachKindOfControl(QDialog& dialog, const std::string& name, const char* defaultCaption,
                                   TPressRecorder& recorder) {
        bool any = false;
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            if (!dialog.isVisible()) break;
            if (control->window() != &dialog || !control->isVisible() || !control->isEnabled() ||
                (control->focusPolicy() & Qt::TabFocus) == 0 || control->focusProxy() != nullptr)
                continue;
            // A control inside another that hands it the focus (a spin box's edit) counts as that.
            std::string kind = control->metaObject()->className();
            if (const QWidget* outer = control->parentWidget(); outer != nullptr && outer->focusProxy() == control)
                kind = outer->metaObject()->className() + (" > " + kind);
            const std::string key = name + " / " + kind;
            if (probed.count(key) != 0) continue;
            control->setFocus(Qt::TabFocusReason);
            if (QApplication::focusWidget() != control) continue;
            probed.insert(key);
            any = true;
            ReturnAndCompare(dialog, key, defaultCaption, recorder);
        }
        return any;
    }

    // The keys put where the dialog has them before the user reaches for a button: on its first
    // control that is no button and takes no Return itself, or nowhere.
    static void KeysToAControlThatIsNoButton(QDialog& dialog) {
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            if (control->window() != &dialog || !control->isVisible() || !control->isEnabled() ||
                (control->focusPolicy() & Qt::TabFocus) == 0 || control->focusProxy() != nullptr)
                continue;
            if (qobject_cast<QAbstractButton*>(control) != nullptr || qobject_cast<TQMXCustomButton*>(control) != nullptr ||
                qobject_cast<QPlainTextEdit*>(control) != nullptr || qobject_cast<QTextEdit*>(control) != nullptr)
                continue;
            control->setFocus(Qt::OtherFocusReason);
            if (QApplication::focusWidget() == control) return;
        }
        if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && focus->window() == &dialog) focus->clearFocus();
    }

    // Each button clicked with the mouse (its action kept from acting), then Return: a tool-like
    // control has not taken the focus and is not pressed again; what Return presses is what it
    // presses where the keys are.
    bool ClickEachButtonThenReturn(QDialog& dialog, const std::string& name, const char* defaultCaption,
                                   TPressRecorder& recorder) {
        std::vector<QWidget*> targets;
        for (const auto& button : recorder.buttons) {
            if (button != nullptr) targets.push_back(button);
        }
        for (TQMXCustomButton* button : recorder.KitButtons()) {
            if (button->PopupMenu() == nullptr) targets.push_back(button);
        }
        bool any = false;
        for (QWidget* button : targets) {
            if (!dialog.isVisible()) break;
            if (!button->isVisible() || !button->isEnabled() || button->width() < 2 || button->height() < 2) continue;
            // A button that drops a menu is a menu's, not a press's.
            if (const auto* push = qobject_cast<QPushButton*>(button); push != nullptr && push->menu() != nullptr) continue;
            if (const auto* tool = qobject_cast<QToolButton*>(button); tool != nullptr && tool->menu() != nullptr) continue;
            std::string id = button->objectName().toStdString();
            if (const auto* b = qobject_cast<QAbstractButton*>(button); id.empty() && b != nullptr) id = Caption(b);
            if (id.empty()) id = button->metaObject()->className();
            const std::string key = name + " / click " + id;
            if (probed.count(key) != 0) continue;
            probed.insert(key);
            any = true;
            KeysToAControlThatIsNoButton(dialog);
            recorder.Reset();
            opened.clear();
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            recorder.Release();
            const bool toolLike = ToolLike(name, button);
            if (toolLike && QApplication::focusWidget() == button) wrong.push_back(key + ": took the focus");
            for (const std::string& window : opened) wrong.push_back(key + ": the click opened " + window);
            ReturnAndCompare(dialog, key + ", Return", defaultCaption, recorder);
            if (toolLike && recorder.pressed.data() == button) wrong.push_back(key + ": Return pressed it again");
        }
        return any;
    }

    // Tab through the dialog's controls, once for each tool-like control it shows: Tab never lands
    // on one. A control that keeps Tab (a multi-line text) is left for the next in the chain.
    bool TabPastToolLikeControls(QDialog& dialog, const std::string& name) {
        std::vector<QWidget*> shown;
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            if (control->window() != &dialog || !control->isVisible() || !ToolLike(name, control)) continue;
            if (tabbed.insert(name + " / " + control->objectName().toStdString()).second) shown.push_back(control);
        }
        if (shown.empty()) return false;
        KeysToAControlThatIsNoButton(dialog);
        std::set<QWidget*> reached;
        for (int i = 0; i < 200 && dialog.isVisible(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (focus == nullptr || focus->window() != &dialog) focus = &dialog;
            QTest::keyClick(focus, Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (now == focus) {
                // Kept by the control: on to the next one Tab would reach.
                for (QWidget* next = focus->nextInFocusChain(); next != focus; next = next->nextInFocusChain()) {
                    if (next->window() == &dialog && next->isVisible() && next->isEnabled() &&
                        (next->focusPolicy() & Qt::TabFocus) != 0) {
                        next->setFocus(Qt::TabFocusReason);
                        break;
                    }
                }
                now = QApplication::focusWidget();
            }
            if (now == nullptr || !reached.insert(now).second) break;
            if (ToolLike(name, now)) wrong.push_back(name + " / Tab: reached " + now->objectName().toStdString());
        }
        return true;
    }

public:
    // A window that came up while a dialog was probed: noted and closed.
    bool CloseOpened(QWidget* modal) {
        if (!pressing) return false;
        opened.push_back(modal->metaObject()->className() + std::string(" \"") + modal->windowTitle().toStdString() +
                         "\"");
        modal->close();
        return true;
    }
};

}  // namespace nemrix::test
