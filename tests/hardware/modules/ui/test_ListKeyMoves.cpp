// Every list of the dialogs that acts on a click on an entry acts alike when the keyboard moves to
// the entry: the arrow keys typed into the focused list leave the dialog showing what a mouse click
// on the same entry shows in a dialog of its own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "common/FakeOpcDa.h"
#include "common/TestSupport.h"
#include "common/WindowKeys.h"
#include "components/analog/DLG_Korrekturtabelle.h"
#include "components/analog/ui/AnalogDialogs.h"
#include "frontpanel/instruments/ui/DLG_WochenSchaltuhr.h"
#include "hardware/framework/ui/Pin_edit.h"
#include "hardware/modules/PortCardFixture.h"
#include "hardware/modules/ui/CalvirConfigForm.h"
#include "hardware/modules/ui/Dlg_LCD.h"
#include "hardware/protocols/IO_OPC.h"
#include "hardware/protocols/ui/OPCclientDlg.h"
#include "platform/OpcDa.h"
#include "uikit/ui/KitBaseEdit.h"

namespace nemrix::hwtest {
namespace {

using ListKeyMoves = PortCardTest;

// One dialog with its list: the window, the list, and what else the dialog needs kept alive.
struct TListDialog {
    // Members are destroyed in reverse order, so declaring this first makes it outlive the window,
    // which can be built on the object kept here, as the pin panel and the correction form are.
    std::shared_ptr<void> keep;
    std::unique_ptr<QWidget> window;
    // Belongs to the window and is not owned here; it is valid only as long as the window lives.
    QAbstractItemView* list = nullptr;
};

// The test calls make three times for each case, so a factory must build the same starting state
// every time and share nothing between the dialogs it returns.
struct TListCase {
    const char* name;
    std::function<TListDialog()> make;
    Qt::Key key;  // the arrow that moves away from the entry shown first
    int presses;
    // What the user does next with the entry picked, where the dialog shows the pick only then.
    std::function<void(TListDialog&)> then = nullptr;
};

// What the dialog's editors show (every field, drop-down, spin, check and button state; the list
// itself aside).
std::string Shown(const TListDialog& d) {
    // Hidden widgets are collected as well, since findChildren does not look at visibility. The
    // result can be compared between two dialogs only because both come from the same factory and
    // so list their children in the same order.
    QStringList shown;
    for (QWidget* w : d.window->findChildren<QWidget*>()) {
        // The tested list is left out with its inner widgets; otherwise the moved entry alone
        // could make two texts differ, even if no editor of the dialog had followed.
        if (w == d.list || d.list->isAncestorOf(w)) continue;
        const QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ');
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            shown << name + QString::number(combo->currentIndex()) + QLatin1Char(' ') + combo->currentText();
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            shown << name + edit->text();
        } else if (auto* kit = qobject_cast<TKitBaseEdit*>(w)) {
            shown << name + kit->GetText();
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            shown << name + spin->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // Two digits, checked and then enabled: a ticked but disabled button gives "10".
            shown << name + QString::number(button->isChecked()) + QString::number(button->isEnabled());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            shown << name + group->title() + QString::number(group->isHidden());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            shown << name + label->text();
        } else if (auto* other = qobject_cast<QListWidget*>(w)) {
            // A second list counts with its current row and all its entries, so an entry that a
            // button adds to it shows up in the comparison.
            shown << name + QString::number(other->currentRow());
            for (int i = 0; i < other->count(); ++i) shown << other->item(i)->text();
        }
    }
    return shown.join(QLatin1Char('\n')).toStdString();
}

bool ShowAndActivate(const TListDialog& d) {
    // Only a widget of the active window can hold the keyboard focus, so the window is shown and
    // activated before the test sets focus or types.
    d.window->show();
    return test::MakeActive(d.window.get());
}

TSchaltZeit Time(uint16_t day, uint16_t hour, uint16_t minute, bool on) {
    TSchaltZeit t;
    t.Day = day;
    t.Hour = hour;
    t.Minute = minute;
    // The seconds repeat the minutes: Time(2, 6, 30, true) stands for 6:30:30, so the seconds
    // differ between the entries too.
    t.Second = minute;
    t.On = on;
    return t;
}

TInsert Insert(uint8_t kind, int line, int column) {
    TInsert insert;
    insert.Kind = kind;
    insert.Line = line;
    insert.Column = column;
    return insert;
}

}  // namespace

// The pin editor of a driver with its ports.
struct TPinPanel {
    // Declared before edit and so destroyed after it, because edit is handed pointers to this
    // driver's ports.
    TTestDriver driver;
    TPinEdit edit;
};

TListDialog PinPanel(bool ports) {
    auto keep = std::make_shared<TPinPanel>();
    auto panel = std::make_unique<TPinEditPanel>(keep->edit);
    keep->edit.SetPortliste(keep->driver.PortPointers());
    // Fetched before panel is moved from: the braces of the return evaluate left to right, so
    // reading panel there would go through a null pointer. The cast gives both branches one common
    // pointer type.
    QAbstractItemView* list = ports ? static_cast<QAbstractItemView*>(panel->PortList) : panel->Grid;
    return TListDialog{keep, std::move(panel), list};
}

TListDialog OpcClient(bool used) {
    auto client = std::make_shared<TOPC_DA2_ReadClient>();
    client->Server = "Alpha.Server";
    // The order differs from the server's a1, a2, a3, so the same row can stand for different
    // items in the two lists.
    for (const char* item : {"a1", "a3", "a2"}) client->Items.Add(item);
    auto dialog = std::make_unique<TOPCclientDlg>();
    dialog->Fill(*client);
    QAbstractItemView* list = used ? dialog->lbUsedItems : dialog->lbItems;
    return TListDialog{client, std::move(dialog), list};
}

TEST_F(ListKeyMoves, AKeyThatMovesAListsEntryActsAsAClickOnTheEntry) {
    // Has to exist before any factory runs, because the OPC dialogs name the server Alpha.Server.
    // The scope below is declared after it and therefore ends first.
    test::FakeOpcDa opc;
    opc.AddServer("", "Alpha.Server", "{A}", {"a1", "a2", "a3"});
    const platform::ScopedOpcDa opcScope(opc);
    const TListCase cases[] = {
        {"Calvir: the module's lines",
         [] {
             auto form = std::make_unique<TCalvirConfigForm>();
             QAbstractItemView* list = form->lbChannelSelect;
             return TListDialog{nullptr, std::move(form), list};
         },
         Qt::Key_Down, 2},
        {"LCD: the screen's program",
         [] {
             auto dialog = std::make_unique<TLCDDlg>();
             // The three inserts differ in kind and column, so each pick gives the editors
             // something different to show.
             dialog->Screen(3).Inserts = {Insert(ikText, 1, 1), Insert(ikInt, 2, 4), Insert(ikTime, 1, 9)};
             dialog->SetScreenIndex(3);
             dialog->FormShow();
             QAbstractItemView* list = dialog->lbProgramm;
             return TListDialog{nullptr, std::move(dialog), list};
         },
         Qt::Key_Down, 2},
        {"LCD: the kinds to insert",
         [] {
             auto dialog = std::make_unique<TLCDDlg>();
             dialog->FormShow();
             QAbstractItemView* list = dialog->lbInsertType;
             return TListDialog{nullptr, std::move(dialog), list};
         },
         Qt::Key_Down, 3, [](TListDialog& d) { static_cast<TLCDDlg*>(d.window.get())->AddBtn->click(); }},
        {"Correction table: the points",
         [] {
             // The form is constructed on this model, so the model travels in keep and is filled
             // by its own FormShow before the form shows it.
             auto model = std::make_shared<TKorrekturtabelleDlg>();
             model->Caption = "Linear";
             model->FormShow();
             auto form = std::make_unique<TKorrekturtabelleForm>(*model);
             form->ShowModel();
             QAbstractItemView* list = form->Grid();
             return TListDialog{model, std::move(form), list};
         },
         Qt::Key_Down, 1},
        {"Weekly time switch: the switching times",
         [] {
             auto dialog = std::make_unique<TWochenUhr_Dlg>();
             dialog->Times = {Time(2, 6, 30, true), Time(3, 7, 15, false), Time(6, 22, 45, true)};
             dialog->FormShow();
             QAbstractItemView* list = dialog->ZeitenListbox;
             return TListDialog{nullptr, std::move(dialog), list};
         },
         Qt::Key_Down, 2},
        {"Pin editor: the ports", [] { return PinPanel(true); }, Qt::Key_Down, 1},
        {"Pin editor: the pins", [] { return PinPanel(false); }, Qt::Key_Down, 3},
        {"OPC client: the server's items", [] { return OpcClient(false); }, Qt::Key_Down, 2,
         [](TListDialog& d) { static_cast<TOPCclientDlg*>(d.window.get())->AddBtn->click(); }},
        {"OPC client: the items read", [] { return OpcClient(true); }, Qt::Key_Down, 2},
    };

    for (const TListCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shownAfterwards = [&](TListDialog& d) {
            // Runs for all three dialogs, the untouched one too. A button click that belongs to
            // the case therefore happens everywhere, and a difference can only come from the entry
            // picked.
            if (c.then) c.then(d);
            return Shown(d);
        };
        // Left alone.
        TListDialog untouched = c.make();
        ASSERT_TRUE(ShowAndActivate(untouched));
        const std::string alone = shownAfterwards(untouched);

        // The keys typed into the focused list.
        TListDialog byKeys = c.make();
        ASSERT_TRUE(ShowAndActivate(byKeys));
        byKeys.list->setFocus(Qt::OtherFocusReason);
        // Focus may arrive only after events are processed, and keys typed before that would go to
        // another widget.
        ASSERT_TRUE(test::SpinUntil([&] { return byKeys.list->hasFocus(); }));
        // May be -1 when the list starts without a current entry, which is why the row reached is
        // checked against 0 as well as against this value.
        const int firstRow = byKeys.list->currentIndex().row();
        // The keys go to whichever widget has the focus at each press, not straight to the list,
        // so an entry change that takes the focus away would be noticed.
        for (int i = 0; i < c.presses; ++i) QTest::keyClick(QApplication::focusWidget(), c.key);
        const int row = byKeys.list->currentIndex().row();
        ASSERT_GE(row, 0);
        ASSERT_NE(row, firstRow) << "the keys move in the list";
        const std::string afterKeys = shownAfterwards(byKeys);
        EXPECT_NE(afterKeys, alone) << "the dialog follows the keys";

        // The same entry clicked in a dialog of its own.
        TListDialog byMouse = c.make();
        ASSERT_TRUE(ShowAndActivate(byMouse));
        const QModelIndex entry = byMouse.list->model()->index(row, 0);
        // An entry outside the visible part would have a rectangle outside the viewport, and the
        // click below would miss it.
        byMouse.list->scrollTo(entry);
        QTest::mouseClick(byMouse.list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          byMouse.list->visualRect(entry).center());
        // Makes sure the click landed on the row the keys reached; without this the comparison
        // below could be between two different entries.
        ASSERT_EQ(byMouse.list->currentIndex().row(), row);
        EXPECT_EQ(afterKeys, shownAfterwards(byMouse));
    }
}

}  // namespace nemrix::hwtest
