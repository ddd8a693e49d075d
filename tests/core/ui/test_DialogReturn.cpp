// Return in every dialog, with the focus in each kind of control: it presses the button the dialog
// makes its default, none where it has none; a focused push button presses itself and a
// multi-line text takes it. Each button clicked first, then Return: the same, and a control that
// stands for a tool button, a colour swatch or a flat toggle neither keeps the focus from its click
// nor is reached by Tab, so Return never presses it again. Walked over the dialogs of every
// registered component, element and driver (the shared property dialog with each kind of row among
// them, and the dialogs its rows and its pin button open, the switch dialog in each of its
// representations, a recorder's note) and over the windows of the menus; and the configuration
// tree as the user meets it: a node clicked, Return, nothing happens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "common/MenuClicks.h"
#include "common/TestSupport.h"
#include "components/digital/Bt_And.h"
#include "core/model/Bauteil.h"
#include "core/model/ClassRegistry.h"
#include "core/ui/MainFormFixture.h"
#include "core/ui/MainWindowTestState.h"
#include "core/ui/ReturnProbe.h"
#include "frontpanel/elements/BT_Poti_analog.h"
#include "frontpanel/elements/ui/DLG_Projektor.h"
#include "frontpanel/instruments/ui/KommentarDlg.h"
#include "frontpanel/ui/FP_Element.h"
#include "hardware/framework/Io_ports.h"
#include "uikit/KitStartup.h"

namespace nemrix {
namespace {

using test::SpinUntil;

std::vector<std::string> PlacedClassNames() {
    std::vector<std::string> names;
    for (const TClassInfo* cls : ClassRegistry().Classes()) {
        if (!cls->CanCreate()) continue;
        if (cls->InheritsFrom(TBauteil::ClassInfo()) || cls->InheritsFrom(TFP_Element::ClassInfo()) ||
            cls->InheritsFrom(TIOInterface::ClassInfo())) {
            names.push_back(cls->Name());
        }
    }
    return names;
}

// The dialog of an object as a double click opens it; a driver comes in its hardware component.
void EditObjectOf(const std::string& name) {
    std::unique_ptr<TPersistent> object;
    if (FindClass(name).InheritsFrom(TIOInterface::ClassInfo())) {
        object = CreateComponentByName(name);
    } else {
        object = FindClass(name).Create();
    }
    try {
        if (auto* component = dynamic_cast<TBauteil*>(object.get())) {
            component->EditProperties();
        } else if (auto* element = dynamic_cast<TFP_Element*>(object.get())) {
            element->EditProperties();
        }
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

// Each modal window is probed once it shows, active and laid out (a turn of the event loop after
// it came up), then closed as Esc closes it.
class TProbingCloser {
public:
    explicit TProbingCloser(test::TReturnProbe& probe) : probe_(probe) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Serve(); });
        timer_.start();
    }

    // Serves the window now up; true when it was one to serve.
    bool Serve() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return false;
        if (probe_.CloseOpened(modal)) return true;
        if (probe_.pressing) return true;
        if (!modal->isActiveWindow()) {
            QApplication::setActiveWindow(modal);
            return true;
        }
        if (modal != seen_) {
            seen_ = modal;
            return true;
        }
        seen_ = nullptr;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            probe_.Probe(*dialog);
            if (next && next(*dialog)) return true;
        }
        modal->close();
        return true;
    }

    // Asked after a dialog was probed: true when it opened a window of its own in turn (the dialog
    // is served again after it).
    std::function<bool(QDialog&)> next;

private:
    test::TReturnProbe& probe_;
    QWidget* seen_ = nullptr;
    QTimer timer_;
};

void ExpectToolLikeControlsWalked(const test::TReturnProbe& probe, std::initializer_list<const char*> dialogs) {
    for (const char* dialog : dialogs) {
        const auto entry = test::ToolLikeControls().find(dialog);
        ASSERT_NE(entry, test::ToolLikeControls().end()) << dialog;
        for (const std::string& control : entry->second) {
            EXPECT_EQ(probe.probed.count(entry->first + " / click " + control), 1u) << entry->first << " " << control;
            EXPECT_EQ(probe.tabbed.count(entry->first + " / " + control), 1u) << entry->first << " " << control;
        }
    }
}

TEST(DialogReturn, ReturnInTheDialogOfEveryObjectPressesItsDefaultButtonOrNone) {
    RegisterAllClasses();
    const std::vector<std::string> names = PlacedClassNames();
    ASSERT_FALSE(names.empty());
    test::TMainWindowTestState state;
    state.Save();
    InstallDialogs();
    test::ScopedErrorReports errors;
    test::ScopedLanguage german(0);
    test::TReturnProbe probe;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("slide.bmp"));
    QImage slide(8, 8, QImage::Format_RGB32);
    slide.fill(Qt::blue);
    ASSERT_TRUE(slide.save(picture));
    {
        TProbingCloser closer(probe);
        // The dialogs the shared dialog's rows open ("..." of the format, sync, frame and dialog
        // rows, the pin button of a driver), each button clicked once each time the dialog shows.
        std::set<QWidget*> clicked;
        closer.next = [&](QDialog& dialog) {
            // The switch dialog shows the controls of each of its representations in turn.
            if (dialog.objectName() == QLatin1String("SchalterDlg")) {
                auto* kind = dialog.findChild<QComboBox*>(QStringLiteral("TypCombo"));
                if (kind == nullptr || kind->currentIndex() + 1 >= kind->count()) return false;
                kind->setCurrentIndex(kind->currentIndex() + 1);
                return true;
            }
            // The projector's tray with pictures in it, the middle one selected: its buttons act.
            if (auto* tray = dynamic_cast<TProjektor_Dlg*>(&dialog); tray != nullptr && tray->List.size() < 3) {
                TProjektor_Dlg::OpenFileHook() = [&] { return picture; };
                while (tray->List.size() < 3) QTest::mouseClick(tray->AddBtn, Qt::LeftButton);
                TProjektor_Dlg::OpenFileHook() = nullptr;
                tray->SelectRow(2);
                return true;
            }
            if (dialog.metaObject()->className() != std::string("nemrix::TDefault_Dlg")) return false;
            for (QToolButton* button : dialog.findChildren<QToolButton*>()) {
                if (!button->isVisible() || !button->isEnabled() || clicked.count(button) != 0) continue;
                if (button->objectName() != QLatin1String("ChangeBtn") && button->objectName() != QLatin1String("PinBtn"))
                    continue;
                clicked.insert(button);
                QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
                return true;
            }
            clicked.clear();
            return false;
        };
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            EditObjectOf(name);
        }
        // A recorder's note, edited.
        TKommentarDlg note;
        QFont font = note.font();
        note.LabelFont = &font;
        note.Execute();
    }
    state.Restore();
    EXPECT_EQ(probe.wrong, std::vector<std::string>{});
    // The walk met the shared dialog with its kinds of rows and the objects' own dialogs.
    for (const char* dialog : {"nemrix::TDefault_Dlg", "nemrix::THexEditorForm", "nemrix::TI2CProgramForm",
                               "nemrix::TKorrekturtabelleForm", "nemrix::TDLLForm", "QDialog#SchalterDlg",
                               "QDialog#Projektor_Dlg", "nemrix::TWochenUhr_Dlg", "nemrix::TOPCclientDlg",
                               "nemrix::TSync_Dlg", "nemrix::TFrame_Dlg", "nemrix::TFormatDlg", "nemrix::TPinPortDlg",
                               "nemrix::TByte_Dlg"}) {
        EXPECT_EQ(probe.dialogs.count(dialog), 1u) << dialog;
    }
    for (const char* kind : {"QLineEdit", "QComboBox", "QCheckBox", "QPushButton"}) {
        EXPECT_EQ(probe.probed.count(std::string("nemrix::TDefault_Dlg / ") + kind), 1u) << kind;
    }
    // Every tool-like control of these dialogs was clicked and tabbed past.
    ExpectToolLikeControlsWalked(probe, {"QDialog#KommentarDlg", "nemrix::TDefault_Dlg", "QDialog#SchalterDlg",
                                         "QDialog#Projektor_Dlg"});
}

class DialogReturnFromMenus : public test::MainFormTest {};

TEST_F(DialogReturnFromMenus, ReturnInEveryWindowOfTheMenusPressesItsDefaultButtonOrNone) {
    test::ScopedLanguage german(0);
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(Paste<TBTAnd>(1000, 1000), nullptr);
    ASSERT_NE(Paste<TBTPoti>(3000, 1000), nullptr);
    ASSERT_FALSE(panel->RootPage()->Elements.empty());
    TFP_Element* element = panel->RootPage()->Elements.front()->Element;
    ASSERT_NO_FATAL_FAILURE(Activate(*panel));

    test::TReturnProbe probe;
    TProbingCloser closer(probe);
    // The windows that open windows of their own: the button that opens it, clicked once.
    const struct {
        const char* window;
        const char* button;
    } inner[] = {{"PreviewDlg", "TextBtn"}};
    std::set<QWidget*> clicked;
    closer.next = [&](QDialog& dialog) {
        for (const auto& in : inner) {
            auto* button = dialog.findChild<QPushButton*>(QLatin1String(in.button));
            if (dialog.objectName() != QLatin1String(in.window) || button == nullptr || clicked.count(button) != 0)
                continue;
            clicked.insert(button);
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
            return true;
        }
        return false;
    };
    handler = [&](QWidget*) { return closer.Serve(); };
    const auto choose = [&](const char* name) {
        ASSERT_NO_FATAL_FAILURE(Activate(*form));
        QAction* item = form->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        test::ChooseFromMenuBar(*form->menuBar(), item);
    };
    const auto elementMenu = [&](const char* item) {
        ASSERT_NO_FATAL_FAILURE(Activate(*panel));
        const std::optional<QPoint> at = test::PlaceShowing(*panel, *element);
        ASSERT_TRUE(at.has_value());
        ASSERT_TRUE(test::ChooseFromContextMenuAt(panel, *at, QLatin1String(item))) << item;
    };
    const struct {
        const char* name;
        std::function<void()> open;
    } roads[] = {
        {"Frontplatte > Eigenschaften", [&] { choose("Eigenschaften1"); }},
        {"Frontplatte > Drucken, with its labels", [&] { choose("Drucken2"); }},
        {"Datei > Drucken", [&] { choose("Drucken1"); }},
        {"Datei > Compilieren", [&] { choose("Compilieren"); }},
        {"Konfiguration > Anwendung", [&] { choose("Anwendung1"); }},
        {"Konfiguration > Hardware", [&] { choose("Hardware2"); }},
        {"Konfiguration > Vertrauensentscheidungen", [&] { choose("Vertrauen1"); }},
        {"Hilfe > Info", [&] { choose("Info"); }},
        {"an element's Rahmen & Hintergrund", [&] { elementMenu("Rahmen"); }},
        {"an element's Web", [&] { elementMenu("Web"); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        road.open();
        EXPECT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 30000));
    }
    handler = nullptr;
    EXPECT_EQ(probe.wrong, std::vector<std::string>{});
    for (const char* dialog : {"nemrix::TObjektliste", "nemrix::TInfoDlg", "QDialog#Compiler", "nemrix::TPreviewDlg",
                               "nemrix::TprTextDlg", "nemrix::TPanelDlg"}) {
        EXPECT_EQ(probe.dialogs.count(dialog), 1u) << dialog;
    }
    EXPECT_EQ(probe.probed.count("nemrix::TObjektliste / QTreeWidget"), 1u);
    ExpectToolLikeControlsWalked(probe, {"nemrix::TPreviewDlg", "QDialog#Compiler"});
}

// Ctrl+I, a click on a node of the configuration tree, Return: the window stays open and no
// dialog opens (the window has no default button; a double click opens the node's dialog).
TEST_F(DialogReturnFromMenus, ReturnOnANodeOfTheConfigurationTreeDoesNothing) {
    test::ScopedLanguage german(0);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(Paste<TBTAnd>(1000, 1000), nullptr);
    bool served = false;
    std::vector<std::string> opened;
    QWidget* tree = nullptr;
    handler = [&](QWidget* modal) {
        if (tree != nullptr && modal != tree) {
            opened.push_back(modal->metaObject()->className());
            modal->close();
            return true;
        }
        if (served) return false;
        if (!modal->isActiveWindow()) {
            QApplication::setActiveWindow(modal);
            return true;
        }
        served = true;
        tree = modal;
        auto* view = modal->findChild<QTreeWidget*>();
        EXPECT_NE(view, nullptr);
        if (view == nullptr) return false;
        QTreeWidgetItem* node = view->topLevelItemCount() > 0 ? view->topLevelItem(0) : nullptr;
        while (node != nullptr && node->childCount() > 0) node = node->child(0);
        EXPECT_NE(node, nullptr);
        if (node == nullptr) return false;
        view->scrollToItem(node);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(node).center());
        EXPECT_EQ(view->currentItem(), node);
        EXPECT_EQ(QApplication::focusWidget(), view);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(modal->isVisible());
        // The window is closed by its button.
        auto* close = modal->findChild<QPushButton*>();
        EXPECT_NE(close, nullptr);
        if (close != nullptr) QTest::mouseClick(close, Qt::LeftButton);
        return true;
    };
    QTest::keyClick(form.get(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(SpinUntil([&] { return served && QApplication::activeModalWidget() == nullptr; }, 30000));
    handler = nullptr;
    EXPECT_TRUE(served);
    EXPECT_EQ(opened, std::vector<std::string>{});
}

}  // namespace
}  // namespace nemrix
