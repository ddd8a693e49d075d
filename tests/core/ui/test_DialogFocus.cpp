// Where the focus stands in the program's dialogs, the user's way: a double click on each class a
// user places brings its dialog up, and what is typed at once into its first field replaces what
// the field showed (Return then confirms it); Tab walks only over controls a user sees, and a
// click on a row's caption leaves the keys with a field; Tab and Shift+Tab leave every grid of
// every dialog (from a cell being edited too) for the next and previous control.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/analog/DLG_Korrekturtabelle.h"
#include "components/analog/ui/AnalogDialogs.h"
#include "components/digital/DLG_RAM_ROM.h"
#include "components/digital/ui/DigitalDialogs.h"
#include "core/board/BT_Textlabel.h"
#include "core/stream/Codepage.h"
#include "core/ui/BoardClickFixture.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/QuietMachine.h"
#include "components/analog/BT_Gain.h"
#include "frontpanel/elements/ui/DLG_Projektor.h"
#include "hardware/protocols/ui/DLG_Byte.h"
#include "uikit/ui/KitBaseEdit.h"
#include "uikit/ui/KitCustomMemo.h"
#include "uikit/ui/KitSpinEdit.h"

namespace nemrix {
namespace dialogfocus {

using test::SpinUntil;

// A window the user acts in: shown, on the screen and the one that has the keys.
bool Ready(QWidget* window) {
    return window->isVisible() && window->windowHandle() != nullptr && window->windowHandle()->isExposed() &&
           window->isActiveWindow();
}

// The text a control that takes typed text shows; nothing for other controls.
std::optional<QString> TextOf(QWidget* control) {
    if (control == nullptr) return std::nullopt;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (edit->isReadOnly()) return std::nullopt;
        return edit->text();
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (!combo->isEditable()) return std::nullopt;
        return combo->currentText();
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) return spin->text();
    if (auto* kit = qobject_cast<TKitBaseEdit*>(control)) {
        if (qobject_cast<TKitCustomMemo*>(kit) != nullptr || kit->ReadOnly()) return std::nullopt;
        return kit->GetText();
    }
    return std::nullopt;
}

// What the user types into the control: a number the control holds that differs from the shown
// one, or a short text.
QString TypedFor(QWidget* control) {
    if (auto* spin = qobject_cast<TKitCustomSpinEdit*>(control)) {
        return QString::number(spin->Value() != spin->MaxValue() ? spin->MaxValue() : spin->MinValue());
    }
    return TextOf(control) == QStringLiteral("7") ? QStringLiteral("8") : QStringLiteral("7");
}

QString Named(QWidget* widget) {
    if (widget == nullptr) return QStringLiteral("nothing");
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
}

// The control the property dialog gives the focus first: the first one of its rows that can take
// it, in the rows' order.
QWidget* FirstControl(TDefault_Dlg& dialog) {
    for (TProp* row : dialog.Model().Page().Rows()) {
        TPropRowWidget* widget = dialog.RowWidget(*row);
        if (widget == nullptr || !widget->isVisible()) continue;
        for (QWidget* control : widget->Controls()) {
            if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)) return control;
        }
    }
    return nullptr;
}

// A control the user sees in the dialog: shown and not scrolled out of sight; none of the
// dialog's frames (the page, its rows and their columns, the button panel).
bool SeenControl(QDialog& dialog, QWidget* widget) {
    if (widget == nullptr || widget->window() != &dialog || !widget->isVisible()) return false;
    if (widget->visibleRegion().isEmpty()) return false;
    if (auto* form = qobject_cast<TDefault_Dlg*>(&dialog)) {
        TScrollBoxEx* page = form->Page();
        if (widget == page || widget == page->viewport() || widget == page->widget() || widget == form->Panel1)
            return false;
        if (qobject_cast<TPropRowWidget*>(widget) != nullptr) return false;
        if (widget->objectName() == QLatin1String("NamePanel") || widget->objectName() == QLatin1String("PropPanel"))
            return false;
    }
    return true;
}

bool InGrid(QTableView* grid, QWidget* widget) {
    return widget != nullptr && (widget == grid || grid->isAncestorOf(widget));
}

// Tab and Shift+Tab from the grid and from a cell being edited in it: the focus leaves the grid for
// another control of the dialog, and the cell keeps what was typed in it. Returns what went wrong.
// The memory editor's cells take only whole hexadecimal bytes (its own tests type them): there
// only the focus is looked at.
std::vector<std::string> TabOutOfGrid(QDialog& dialog, QTableView& grid, const std::string& name,
                                      bool cellText = true) {
    std::vector<std::string> wrong;
    QAbstractItemModel* model = grid.model();
    if (model == nullptr || model->rowCount() == 0 || model->columnCount() == 0) return {};
    const QModelIndex cell = model->index(std::min(1, model->rowCount() - 1), model->columnCount() - 1);
    for (const bool forward : {true, false}) {
        const std::string way = name + (forward ? ", Tab" : ", Shift+Tab");
        for (const bool editing : {false, true}) {
            grid.scrollTo(cell);
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(cell).center());
            // A dialog may hand the focus on from the clicked row to its fields: the grid is then
            // reached with Tab.
            for (int i = 0; i < 50 && !grid.hasFocus(); ++i) {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus != nullptr ? focus : &dialog, Qt::Key_Tab);
            }
            if (!grid.hasFocus()) {
                wrong.push_back(way + ": neither a click nor Tab gives the grid the focus");
                continue;
            }
            const bool editable = (model->flags(grid.currentIndex()) & Qt::ItemIsEditable) != 0 &&
                                  grid.editTriggers() != QAbstractItemView::NoEditTriggers;
            if (editing && !editable) continue;
            const QModelIndex edited = grid.currentIndex();
            const QString before = model->data(edited, Qt::EditRole).toString();
            if (editing) {
                QTest::keyClick(&grid, Qt::Key_F2);
                if (!SpinUntil([&] { return grid.isAncestorOf(QApplication::focusWidget()); }, 10000)) {
                    wrong.push_back(way + ": F2 opens no editor in the cell");
                    continue;
                }
                QWidget* editor = QApplication::focusWidget();
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(editor, before.contains(QLatin1Char('1')) ? QStringLiteral("2") : QStringLiteral("1"));
            }
            QWidget* from = QApplication::focusWidget();
            if (forward) {
                QTest::keyClick(from, Qt::Key_Tab);
            } else {
                QTest::keyClick(from, Qt::Key_Backtab, Qt::ShiftModifier);
            }
            QWidget* now = QApplication::focusWidget();
            if (InGrid(&grid, now) || now == nullptr || now->window() != &dialog) {
                wrong.push_back(way + (editing ? " from a cell being edited" : "") + ": the focus went to " +
                                Named(now).toStdString());
            }
            const QString after = model->data(edited, Qt::EditRole).toString();
            if (editing && cellText && after == before) {
                wrong.push_back(way + ": the edited cell holds \"" + after.toStdString() + "\"");
            }
        }
    }
    return wrong;
}

class DialogFocus : public test::BoardClickTest {
protected:
    // Every window is answered as soon as it is up and has taken its first focus: a message box
    // with its OK, any other dialog by `act` (a dialog still up after it is closed).
    void AnswerQuickly() {
        quick_.setInterval(1);
        QObject::connect(&quick_, &QTimer::timeout, [this] {
            // A dialog closed again may come up once more (the program keeps some for good).
            answered_.erase(std::remove_if(answered_.begin(), answered_.end(),
                                           [](const QPointer<QWidget>& seen) { return seen == nullptr || !seen->isVisible(); }),
                            answered_.end());
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            for (const QPointer<QWidget>& seen : answered_) {
                if (seen == modal) return;
            }
            if (!Ready(modal)) {
                if (modal->isVisible()) QApplication::setActiveWindow(modal);
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                answered_.emplace_back(modal);
                QTimer::singleShot(0, box, [box] {
                    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                        QTest::mouseClick(ok, Qt::LeftButton);
                    } else {
                        box->close();
                    }
                });
                return;
            }
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (dialog == nullptr) return;
            if (auto* form = qobject_cast<TDefault_Dlg*>(dialog)) {
                QWidget* first = FirstControl(*form);
                if (first != nullptr && QApplication::focusWidget() != first) return;
            }
            answered_.emplace_back(modal);
            QPointer<QDialog> held(dialog);
            QTimer::singleShot(0, dialog, [this, held] {
                if (held != nullptr && act) act(*held);
                if (held != nullptr && held->isVisible()) Close(*held);
            });
        });
        quick_.start();
        handler = [](QWidget*) { return true; };
    }

    // Cancel for the property dialog, else as the title bar closes it.
    static void Close(QDialog& dialog) {
        if (auto* form = qobject_cast<TDefault_Dlg*>(&dialog)) {
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        } else {
            dialog.close();
        }
    }

    // The component's dialog by a double click, answered until no window is left.
    void Open(TIOBauteil& component) {
        DoubleClick(component);
        EXPECT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
    }

    std::function<void(QDialog&)> act;

private:
    std::vector<QPointer<QWidget>> answered_;
    QTimer quick_;
};

// The first field takes the focus with its text selected: typed at once, the text replaces what
// the field showed; Return confirms the property dialog with it.
TEST_F(DialogFocus, WhatIsTypedAtOnceIntoEveryClassDialogsFirstFieldReplacesItsText) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    test::TQuietMachine machine;
    test::ScopedErrorReports errors;
    AnswerQuickly();
    std::string name;
    std::vector<std::string> wrong;
    int typedInto = 0;
    int propertyDialogs = 0;
    act = [&](QDialog& dialog) {
        QWidget* focus = QApplication::focusWidget();
        const std::optional<QString> shown = TextOf(focus);
        if (!shown || focus->window() != &dialog) return;
        ++typedInto;
        const QString typed = TypedFor(focus);
        QTest::keyClicks(focus, typed);
        const QString now = TextOf(focus).value_or(QString());
        if (now != typed) {
            wrong.push_back(name + ": " + Named(focus).toStdString() + " showed \"" + ToCp1252(*shown) + "\", typed \"" +
                            ToCp1252(typed) + "\": \"" + ToCp1252(now) + "\"");
        }
        auto* form = qobject_cast<TDefault_Dlg*>(&dialog);
        if (form == nullptr) return;
        ++propertyDialogs;
        int result = 0;
        QObject::connect(form, &QDialog::finished, form, [&result](int r) { result = r; });
        QTest::keyClick(focus, Qt::Key_Return);
        if (result != 1) wrong.push_back(name + ": Return did not confirm the dialog");
    };
    for (const std::string& each : test::PlaceableClasses()) {
        if (each == "TBoardTestGate" || each == "TBoardTestLamp") continue;  // the fixture's own
        name = each;
        SCOPED_TRACE(name);
        TIOBauteil* component = PasteByName(name);
        ASSERT_NE(component, nullptr);
        Open(*component);
        Remove(component);
    }
    handler = nullptr;
    EXPECT_EQ(wrong, std::vector<std::string>{});
    EXPECT_GT(typedInto, 90);
    EXPECT_GT(propertyDialogs, 90);
}

// The two roads the user meets first: a new text label typed over at once, and the value of a
// gain typed over in its dialog opened from the component's menu.
TEST_F(DialogFocus, ANewLabelsTextAndAGainsValueTypedAtOnceReplaceTheOldOnes) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    AnswerQuickly();
    QString typed;
    act = [&](QDialog& dialog) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_EQ(focus->window(), &dialog);
        QTest::keyClicks(focus, typed);
        QTest::keyClick(focus, Qt::Key_Return);
    };

    auto* textTool = form->findChild<QToolButton*>(QStringLiteral("ToolButton15"));
    ASSERT_NE(textTool, nullptr);
    QTest::mouseClick(textTool, Qt::LeftButton);
    typed = QStringLiteral("Hallo");
    QTest::mouseClick(Port(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
    TText* label = nullptr;
    for (const auto& object : Board().Objects) {
        if (auto* t = dynamic_cast<TText*>(object.get())) label = t;
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->LabelText, "Hallo");

    TIOBauteil* gain = PasteByName("TBTGain");
    ASSERT_NE(gain, nullptr);
    ASSERT_EQ(static_cast<TBTGain*>(gain)->Value, 1.0L);
    typed = QStringLiteral("5");
    ASSERT_NO_FATAL_FAILURE(MenuCommand(*gain, "Eigenschaften"));
    ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
    EXPECT_EQ(static_cast<TBTGain*>(gain)->Value, 5.0L);
    typed = QStringLiteral("7");
    Open(*gain);
    EXPECT_EQ(static_cast<TBTGain*>(gain)->Value, 7.0L);
    handler = nullptr;
}

// Tab walks every class's property dialog over controls a user sees, around to where it started;
// a click on a row's caption leaves the keys with a field. A driver's pin dialog, through the pin
// button, and every other dialog that comes up with a grid let Tab and Shift+Tab out of it.
TEST_F(DialogFocus, TabMeetsOnlyShownControlsACaptionKeepsTheKeysInAFieldAndTabLeavesGrids) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    test::TQuietMachine machine;
    test::ScopedErrorReports errors;
    AnswerQuickly();
    std::string name;
    std::vector<std::string> wrong;
    int walked = 0;
    int grids = 0;
    act = [&](QDialog& dialog) {
        for (QTableView* grid : dialog.findChildren<QTableView*>()) {
            if (!grid->isVisible()) continue;
            ++grids;
            const bool hexCells = grid->objectName() == QLatin1String("HexGrid");
            for (const std::string& w : TabOutOfGrid(dialog, *grid, name + " " + Named(&dialog).toStdString(), !hexCells))
                wrong.push_back(w);
        }
        auto* form = qobject_cast<TDefault_Dlg*>(&dialog);
        if (form == nullptr) return;
        ++walked;
        // The Tab walk, around to the first stop.
        QWidget* start = QApplication::focusWidget();
        if (!SeenControl(dialog, start)) wrong.push_back(name + ": the first focus is on " + Named(start).toStdString());
        bool around = false;
        for (int i = 0; i < 400 && !around; ++i) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : form, Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!SeenControl(dialog, now)) {
                wrong.push_back(name + ": Tab stops at " + Named(now).toStdString());
                break;
            }
            around = now == start;
        }
        if (!around) wrong.push_back(name + ": Tab does not come around to " + Named(start).toStdString());
        // A click on each caption (of a row whose caption does nothing itself), then a key.
        for (TProp* row : form->Model().Page().Rows()) {
            TPropRowWidget* widget = form->RowWidget(*row);
            if (widget == nullptr || !widget->isVisible() || row->HasEdit()) continue;
            if (!widget->NamePanel->isVisible() || widget->NamePanel->width() < 4) continue;
            form->Page()->ensureWidgetVisible(widget->NamePanel, 0, 0);
            QWidget* before = QApplication::focusWidget();
            QTest::mouseClick(widget->NamePanel, Qt::LeftButton, Qt::NoModifier, QPoint(3, widget->NamePanel->height() / 2));
            QWidget* after = QApplication::focusWidget();
            const std::string caption = name + ", caption \"" + row->Caption() + "\"";
            if (after != before && !widget->isAncestorOf(after)) {
                wrong.push_back(caption + ": the focus went from " + Named(before).toStdString() + " to " +
                                Named(after).toStdString());
                continue;
            }
            if (!SeenControl(dialog, after)) {
                wrong.push_back(caption + ": the keys go to " + Named(after).toStdString());
                continue;
            }
            if (const std::optional<QString> text = TextOf(after)) {
                QTest::keyClick(after, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(after, QStringLiteral("1"));
                if (TextOf(after) == text && text != QStringLiteral("1")) wrong.push_back(caption + ": a key typed does not reach " + Named(after).toStdString());
            }
        }
        // The pin dialog of a driver, as its button opens it.
        if (form->PinBtn->isVisible() && form->PinBtn->isEnabled()) {
            QTest::mouseClick(form->PinBtn, Qt::LeftButton);
        }
    };
    for (const std::string& each : test::PlaceableClasses()) {
        if (each == "TBoardTestGate" || each == "TBoardTestLamp") continue;  // the fixture's own
        name = each;
        SCOPED_TRACE(name);
        TIOBauteil* component = PasteByName(name);
        ASSERT_NE(component, nullptr);
        Open(*component);
        Remove(component);
    }
    handler = nullptr;
    EXPECT_EQ(wrong, std::vector<std::string>{});
    EXPECT_GT(walked, 250);
    EXPECT_GT(grids, 50);
}

// The dialogs with a grid that the row links and buttons of other dialogs open: Tab and Shift+Tab
// leave each grid, from a cell being edited as well.
TEST_F(DialogFocus, TabAndShiftTabLeaveTheGridOfEveryDialogThatHasOne) {
    test::ScopedLanguage german(0);
    struct TCase {
        const char* name;
        std::function<std::unique_ptr<QDialog>(std::shared_ptr<void>& keep)> make;
        std::function<QTableView*(QDialog&)> grid;
        bool cellText = true;
    };
    const TCase cases[] = {
        {"slide projector",
         [](std::shared_ptr<void>&) {
             auto dialog = std::make_unique<TProjektor_Dlg>();
             dialog->List = {"a.png", "b.png", "c.png"};
             dialog->RefreshGrid();
             return std::unique_ptr<QDialog>(std::move(dialog));
         },
         [](QDialog& d) -> QTableView* { return static_cast<TProjektor_Dlg&>(d).Grid; }},
        {"byte sequences",
         [](std::shared_ptr<void>&) { return std::unique_ptr<QDialog>(std::make_unique<TByte_Dlg>()); },
         [](QDialog& d) -> QTableView* { return static_cast<TByte_Dlg&>(d).Grid; }},
        {"correction table",
         [](std::shared_ptr<void>& keep) {
             auto model = std::make_shared<TKorrekturtabelleDlg>();
             model->Caption = "Linear";
             model->FormShow();
             auto form = std::make_unique<TKorrekturtabelleForm>(*model);
             form->ShowModel();
             keep = model;
             return std::unique_ptr<QDialog>(std::move(form));
         },
         [](QDialog& d) -> QTableView* { return static_cast<TKorrekturtabelleForm&>(d).Grid(); }},
        {"memory editor",
         [](std::shared_ptr<void>& keep) {
             auto editor = std::make_shared<THexEditor>();
             editor->FormCreate();
             editor->Caption = "ROM";
             auto form = std::make_unique<THexEditorForm>(*editor);
             form->ShowModel();
             keep = editor;
             return std::unique_ptr<QDialog>(std::move(form));
         },
         [](QDialog& d) -> QTableView* { return d.findChild<QTableView*>(QStringLiteral("HexGrid")); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<void> keep;
        std::unique_ptr<QDialog> dialog = c.make(keep);
        QTableView* grid = c.grid(*dialog);
        ASSERT_NE(grid, nullptr);
        dialog->show();
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(SpinUntil([&] { return Ready(dialog.get()); }, 30000));
        EXPECT_EQ(TabOutOfGrid(*dialog, *grid, c.name, c.cellText), std::vector<std::string>{});
        dialog->hide();
    }
}

}  // namespace dialogfocus
}  // namespace nemrix
