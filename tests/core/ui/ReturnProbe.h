#pragma once
// Return with the focus in each kind of control of a dialog, as the user presses it: the push
// button it presses is noted (and kept from acting, so that the dialog stays open for the next
// control), and compared with the one the dialog makes its default, none where it has none. A
// focused push or tool button presses itself; a multi-line text takes Return (read-only too).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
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
        {"nemrix::TKommentarDlg", "OK"},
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

    static std::string Caption(const QAbstractButton* button) {
        if (button == nullptr) return "none";
        return button->text().remove(QLatin1Char('&')).trimmed().toStdString();
    }

    // Probes every kind of control of the dialog not probed before. False when it probed none.
    bool Probe(QDialog& dialog) {
        // Qt's own dialogs (message boxes, file, colour and font dialogs) keep Qt's rules.
        if (qobject_cast<QMessageBox*>(&dialog) != nullptr || qobject_cast<QFileDialog*>(&dialog) != nullptr ||
            qobject_cast<QColorDialog*>(&dialog) != nullptr || qobject_cast<QFontDialog*>(&dialog) != nullptr ||
            qobject_cast<QInputDialog*>(&dialog) != nullptr || qobject_cast<QProgressDialog*>(&dialog) != nullptr)
            return false;
        // A dialog of no class of its own is named by its object name.
        std::string name = dialog.metaObject()->className();
        if (name == "QDialog") name += "#" + dialog.objectName().toStdString();
        dialogs.insert(name);
        const auto entry = DialogDefaults().find(name);
        if (entry == DialogDefaults().end()) {
            if (probed.insert(name).second) wrong.push_back(name + ": not in the list of dialogs");
            return false;
        }
        QPointer<QAbstractButton> pressed;
        std::vector<QMetaObject::Connection> connections;
        std::vector<QAbstractButton*> buttons;
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if (button->window() != &dialog) continue;
            if (qobject_cast<QPushButton*>(button) == nullptr && qobject_cast<QToolButton*>(button) == nullptr) continue;
            buttons.push_back(button);
            // Noted at once, and kept from acting: its click reaches nobody.
            connections.push_back(QObject::connect(button, &QAbstractButton::pressed, button, [&pressed, button] {
                if (pressed == nullptr) pressed = button;
                button->blockSignals(true);
            }));
        }
        // The program's own drawn buttons: their click noted instead of done.
        QPointer<QWidget> kitClicked;
        std::vector<std::pair<TQMXCustomButton*, TQMXCustomButton::TNotifyEvent>> kitButtons;
        for (TQMXCustomButton* button : dialog.findChildren<TQMXCustomButton*>()) {
            kitButtons.emplace_back(button, button->OnClick);
            button->OnClick = [&kitClicked, button](TQMXCustomButton*) {
                if (kitClicked == nullptr) kitClicked = button;
            };
        }
        bool any = false;
        pressing = true;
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
            pressed = nullptr;
            kitClicked = nullptr;
            opened.clear();
            QTest::keyClick(control, Qt::Key_Return);
            for (QAbstractButton* button : buttons) button->blockSignals(false);
            const QAbstractButton* expected = nullptr;
            const bool kitButton = qobject_cast<TQMXCustomButton*>(control) != nullptr;
            if (kitClicked.data() != (kitButton ? control : nullptr))
                wrong.push_back(key + " \"" + control->objectName().toStdString() + "\": the drawn button " +
                                (kitClicked != nullptr ? "clicked" : "not clicked"));
            if (qobject_cast<QPushButton*>(control) != nullptr || qobject_cast<QToolButton*>(control) != nullptr) {
                expected = static_cast<QAbstractButton*>(control);
            } else if (kitButton) {
                // It clicks itself.
            } else if (qobject_cast<QPlainTextEdit*>(control) == nullptr && qobject_cast<QTextEdit*>(control) == nullptr) {
                for (QAbstractButton* button : buttons) {
                    if (qobject_cast<QPushButton*>(button) == nullptr) continue;
                    if (entry->second != nullptr && Caption(button) == entry->second) expected = button;
                }
                if (entry->second != nullptr && expected == nullptr) wrong.push_back(key + ": no button " + entry->second);
            }
            if (pressed.data() != expected) {
                wrong.push_back(key + " \"" + control->objectName().toStdString() + "\": pressed " +
                                Caption(pressed.data()) + ", not " + Caption(expected));
            }
            for (const std::string& window : opened) wrong.push_back(key + ": opened " + window);
            if (!dialog.isVisible()) wrong.push_back(key + ": the dialog closed");
        }
        pressing = false;
        for (auto& [button, click] : kitButtons) button->OnClick = click;
        for (const auto& connection : connections) QObject::disconnect(connection);
        return any;
    }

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
