// The widget property dialog offscreen: a page of every row kind changed through its editors and
// confirmed; cancel; folding; sizing; the sync, frame and pin dialogs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "common/TestSupport.h"
#include "common/WheelAt.h"
#include "common/WindowKeys.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/Dlg_Frame.h"
#include "core/ui/Dlg_PinPort.h"
#include "core/ui/Dlg_Sync.h"
#include "core/ui/PropRowViews.h"
#include "core/ui/QMXButton.h"
#include "uikit/KitBitmapList.h"
#include "uikit/ui/KitFileOpenEdit.h"
#include "uikit/ui/KitFileSaveEdit.h"
#include "uikit/ui/KitFontComboBox.h"
#include "uikit/ui/KitImageComboBox.h"
#include "uikit/ui/KitSpinEdit.h"
#include "uikit/ui/KitBaseEdit.h"

using namespace nemrix;

namespace {

// Installs the widget dialogs with fake colour and format dialogs for one test.
struct TWidgetDialogs {
    // Both members are copied before the constructor body runs, so they hold the services and the
    // presenter from before InstallPropertyDialogs(). Moving either assignment into the body after
    // that call would save the test's own setup and the destructor would restore nothing.
    TPropServices saved = PropServices();
    TPropDialogPresenter* savedPresenter = PropDialogPresenter();
    TWidgetDialogs() {
        // The table is built when none exists yet, so tests that follow one another in the same
        // process share it.
        if (!TranslationTableExists()) BuildTranslationTable();
        InstallPropertyDialogs();
        // The fake picker ignores the colour it is given. A row that reaches it therefore ends on
        // exactly 0x00336699, which the tests can tell from the start value 0xFF.
        PropServices().PickColor = [](int) { return 0x00336699; };
        // Returning true counts as a confirmed format dialog. The two values come back as
        // v.format.Flags 0x20 and v.format.Digits 6, and the row's label then reads "Hexadezimal".
        PropServices().EditFormat = [](const QString&, TFormatDlgValues& v) {
            v.Flags = 0x20;
            v.Stellen = 6;
            return true;
        };
    }
    ~TWidgetDialogs() {
        // The hooks set by the tests capture local variables by reference, so the hook has to go
        // with the test; a dialog shown later would otherwise run it on variables that no longer
        // exist.
        SetDefaultDlgAfterShow(nullptr);
        PropServices() = saved;
        SetPropDialogPresenter(savedPresenter);
    }
};

// Stands in for the form behind a dialog row. ShowModal() returns 1 at once without a window, and
// that result is what the row stores in v.dialog.
class TFakeForm : public TPropForm {
public:
    void SetFormCaption(const QString&) override {}
    int ShowModal() override { return 1; }
};

// Fetches control i of a row, counted in the order of Controls(), and checks its class on the way.
// In the hotkey row, for example, 0 is the key list, 1 the Ctrl button and 4 the action list. The
// checks are EXPECT_* because ASSERT_* cannot be used in a function that returns a value.
template <class W>
W* Control(TDefault_Dlg& dlg, const TProp* row, std::size_t i) {
    TPropRowWidget* w = dlg.RowWidget(*row);
    EXPECT_NE(w, nullptr);
    EXPECT_LT(i, w->Controls().size());
    W* c = qobject_cast<W*>(w->Controls()[i]);
    EXPECT_NE(c, nullptr);
    return c;
}

// Runs f on the modal dialog that opens next (inside its own event loop).
template <class D>
void WhenModalOpens(std::function<void(D&)> f) {
    // Call this before the step that opens the dialog: that step blocks until the dialog closes,
    // and the zero timer fires inside the dialog's own event loop. f is captured by copy because
    // this function has returned by then. f must close the dialog, or the blocked step does not
    // return.
    QTimer::singleShot(0, [f] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        f(*d);
    });
}

// Sends a press and a release straight to the widget, which suits labels and caption panels that
// have no click() of their own. The release names the left button but passes Qt::NoButton as the
// held buttons, since nothing is down any more at that point.
void ClickRelease(QWidget* w) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// One value for each row that Fill() adds, with start values that differ from what the tests
// enter. The rows write back into these members, so an object of this type must outlive the dialog
// model it fills; the tests declare it before the model for that reason.
struct TAllRows {
    int colour = 0xFF;
    QFont font{QStringLiteral("DejaVu Sans"), 10};
    struct { uint16_t Key = 0; uint8_t ShiftState = 0; int32_t Action = 0; } hotkey;
    std::vector<std::string> actions{" ---", "= RUN", "= STP"};
    std::vector<std::string> items{"eins", "zwei", "drei"};
    int combo = 0, imageCombo = 0, spin = 1, dialog = 0;
    std::string editCombo = "eins", edit = "alt", file = "a.grf", saveFile = "b.smp";
    std::vector<std::string> memo{"x"};
    bool check = false;
    std::string low = "0", high = "1";
    double time = 0.0;
    TFormat format;
    std::string sync = "$0D";
    std::string prefix = "A", suffix = "B";
    TKitBitmapList images;
    TFakeForm form;
    std::vector<TProp*> rows;

    TAllRows() {
        // Three pictures, one for each entry of items, since the image drop-down uses both lists
        // side by side.
        QImage img(24, 16, QImage::Format_RGB32);
        img.fill(Qt::blue);
        for (int i = 0; i < 3; ++i) images.Add(img);
    }
    // Adds the rows in a fixed order, and the tests address them by position: 0 is the section
    // caption, 5 the drop-down, 13 the spin and 19 the frame row. A row inserted in the middle
    // shifts the indexes in all tests that use v.rows, including the steps table of the wheel
    // test. The list is cleared first so that a second Fill() does not keep pointers to rows of an
    // earlier page.
    void Fill(TPropScrollbox& box) {
        rows.clear();
        auto add = [&](TProp* r) { rows.push_back(r); };
        add(box.AddCaptionRow("Erster Abschnitt"));
        add(box.AddColorRow("Farbe", colour));
        // Some Add functions return the editor instead of the row, hence the ->Prop() here and on
        // similar lines; the list holds rows throughout.
        add(&box.AddFontNameRow("Schriftart", font)->Prop());
        add(&box.AddFontStyleRow("Stil", font)->Prop());
        add(box.AddHotkeyRow("Hotkey", hotkey, &actions));
        add(&box.AddComboRow("Auswahl", combo, items, 80)->Prop());
        add(box.AddImageComboRow("Typ", imageCombo, items, 60, &images));
        add(box.AddEditComboRow("Eingabe", editCombo, items, 90));
        add(box.AddEditRow("Name", edit, 20, 120));
        add(&box.AddMemoRow("Zeilen", memo, 120, 40)->Prop());
        add(box.AddCheckRow("Aktivieren", check));
        add(box.AddFileRow("Datei", file, 0, 150, "Graph (*.GRF)|*.GRF", "GRF"));
        add(box.AddSaveFileRow("Ziel", saveFile, 0, 150, "Sample (*.smp)|*.smp", "SMP"));
        add(&box.AddSpinRow("Anzahl", spin, 1, 50, 64)->Prop());
        add(box.AddRangeRow("Bereich", low, high));
        add(box.AddDayTimeRow("Zeit", time));
        add(box.AddFormatRow("Format", format));
        add(box.AddSyncRow("Trennzeichen", sync));
        add(box.AddDialogRow("Dialog", dialog, &form));
        add(box.AddFrameRow("Rahmen", prefix, suffix));
    }
};

}  // namespace

// The hook works the dialog while ShowModal() is still running: it changes the rows through their
// controls and clicks OK. The bound values are compared after ShowModal() has returned, when the
// rows have written back.
TEST(DefaultDlg, EveryRowKindThroughItsEditorsAndOK) {
    TWidgetDialogs dialogs;
    TAllRows v;
    TPropDialog model;
    model.Caption = QStringLiteral("Test");
    v.Fill(model.Page());
    bool hookRan = false;
    SetDefaultDlgAfterShow([&](TDefault_Dlg& dlg) {
        hookRan = true;
        const auto& r = v.rows;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Test"));
        // The colour row's swatch: a click as the user makes it opens the colour picker.
        QTest::mouseClick(Control<TQMXButton>(dlg, r[1], 0), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        // The font row shows the element's face and size, without the type symbols.
        auto* fonts = Control<TKitFontComboBox>(dlg, r[2], 0);
        EXPECT_EQ(fonts->GetFontName(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(Control<TKitFontSizeComboBox>(dlg, r[2], 1)->GetFontSize(), 10);
        EXPECT_FALSE(fonts->Options() & foDisplaySymbol);
        EXPECT_EQ(fonts->ExampleFontSize, 20);
        fonts->SetFontName(QStringLiteral("DejaVu Serif"));
        Control<TKitFontSizeComboBox>(dlg, r[2], 1)->SetFontSize(16);
        Control<QToolButton>(dlg, r[3], 1)->click();  // ITALIC
        Control<QComboBox>(dlg, r[4], 0)->setCurrentIndex(11);  // " < A >"
        // Checking this button sets the bit 0x04 that is expected in hotkey.ShiftState below.
        Control<QToolButton>(dlg, r[4], 1)->click();  // Ctrl
        Control<QComboBox>(dlg, r[4], 4)->setCurrentIndex(2);
        auto* combo = Control<QComboBox>(dlg, r[5], 0);
        combo->setCurrentIndex(2);
        // QComboBox sends activated() for a choice made by the user and not for setCurrentIndex(),
        // so the signal is emitted by hand to make the change look like a user's.
        Q_EMIT combo->activated(2);
        Control<TKitImageComboBox>(dlg, r[6], 0)->SetItemIndex(1);
        Control<QComboBox>(dlg, r[7], 0)->setEditText(QStringLiteral("frei"));
        Control<QLineEdit>(dlg, r[8], 0)->setText(QStringLiteral("neu"));
        // The text ends with a line break, yet the stored memo must have two lines, "a" and "b",
        // without an empty third one.
        Control<QPlainTextEdit>(dlg, r[9], 0)->setPlainText(QStringLiteral("a\nb\n"));
        Control<QCheckBox>(dlg, r[10], 0)->click();
        Control<TKitFileOpenEdit>(dlg, r[11], 0)->SetText(QStringLiteral("c.grf"));
        Control<TKitFileSaveEdit>(dlg, r[12], 0)->SetText(QStringLiteral("d.smp"));
        Control<TKitSpinEdit>(dlg, r[13], 0)->SetValue(33);
        Control<QLineEdit>(dlg, r[14], 0)->setText(QStringLiteral("-5"));
        Control<QLineEdit>(dlg, r[14], 1)->setText(QStringLiteral("5"));
        Control<TKitSpinEdit>(dlg, r[15], 0)->SetValue(8);
        Control<TKitSpinEdit>(dlg, r[15], 1)->SetValue(30);
        Control<TKitSpinEdit>(dlg, r[15], 2)->SetValue(15);
        dlg.RowWidget(*r[16])->ChangeBtn->click();  // format: fake dialog
        EXPECT_EQ(Control<QLabel>(dlg, r[16], 0)->text(), QStringLiteral("Hexadezimal"));
        // The handler is queued before the click because ChangeBtn opens the dialog modally and
        // click() returns once that dialog is closed. The label can therefore be checked right
        // after the click.
        WhenModalOpens<TSync_Dlg>([](TSync_Dlg& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Trennzeichen"));
            EXPECT_EQ(d.SynchronEdit->text(), QStringLiteral("$0D"));
            d.SynchronEdit->setText(QStringLiteral("$0D $0A"));
            d.Button2->click();
        });
        dlg.RowWidget(*r[17])->ChangeBtn->click();
        EXPECT_EQ(Control<QLabel>(dlg, r[17], 0)->text(), QStringLiteral("$0D $0A"));
        ClickRelease(Control<QLabel>(dlg, r[18], 0));  // the dialog row's link label
        WhenModalOpens<TFrame_Dlg>([](TFrame_Dlg& d) {
            d.PrefixEdit->setText(QStringLiteral("$02"));
            d.SuffixEdit->setText(QStringLiteral("$03"));
            d.Button2->click();
        });
        dlg.RowWidget(*r[19])->ChangeBtn->click();
        // The frame row shows both texts in one label, prefix first, joined by " // ".
        EXPECT_EQ(Control<QLabel>(dlg, r[19], 0)->text(), QStringLiteral("$02 // $03"));
        // Keeps the event loop running until the click on the link label has taken effect, for at
        // most two seconds. The result is not checked here; if the wait runs out, the check of
        // v.dialog after the dialog reports it.
        test::SpinUntil([&] { return v.dialog == 1; }, 2000);
        dlg.OKBtn->click();
    });
    EXPECT_EQ(model.ShowModal(), 1);
    // All checks inside the hook count for nothing if it did not run, so this is asserted before
    // the values are looked at.
    ASSERT_TRUE(hookRan);

    EXPECT_EQ(v.colour, 0x00336699);
    EXPECT_EQ(v.font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(v.font.pointSize(), 16);
    EXPECT_TRUE(v.font.italic());
    EXPECT_EQ(v.hotkey.Key, 'A');
    EXPECT_EQ(v.hotkey.ShiftState, 0x04);
    EXPECT_EQ(v.hotkey.Action, 2);
    EXPECT_EQ(v.combo, 2);
    EXPECT_EQ(v.imageCombo, 1);
    EXPECT_EQ(v.editCombo, "frei");
    EXPECT_EQ(v.edit, "neu");
    EXPECT_EQ(v.memo, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(v.check);
    EXPECT_EQ(v.file, "c.grf");
    EXPECT_EQ(v.saveFile, "d.smp");
    EXPECT_EQ(v.spin, 33);
    EXPECT_EQ(v.low, "-5");
    EXPECT_EQ(v.high, "5");
    // The three spins were set to 8, 30 and 15. The row stores the time as a fraction of a day:
    // 28800 + 1800 + 15 = 30615 seconds, divided by 86400, is about 0.35434.
    EXPECT_DOUBLE_EQ(v.time, (8 * 3600 + 30 * 60 + 15) / 86400.0);
    EXPECT_EQ(v.format.Flags, 0x20);
    EXPECT_EQ(v.format.Digits, 6);
    EXPECT_EQ(v.sync, "$0D $0A");
    EXPECT_EQ(v.dialog, 1);
    EXPECT_EQ(v.prefix, "$02");
    EXPECT_EQ(v.suffix, "$03");
    // The page is empty once the confirmed dialog has closed, so row pointers taken from it, such
    // as those in v.rows, must not be used after this point.
    EXPECT_TRUE(model.Page().Rows().empty());
}

TEST(DefaultDlg, CancelFoldingPinButtonAndSize) {
    TWidgetDialogs dialogs;
    TAllRows v;
    TPropDialog model;
    model.PinBtnVisible = true;
    v.Fill(model.Page());
    QString pinCaption;
    SetDefaultDlgAfterShow([&](TDefault_Dlg& dlg) {
        const auto& r = v.rows;
        EXPECT_TRUE(dlg.PinBtn->isVisible());
        // The pin button shows the pin dialog with this dialog's caption.
        WhenModalOpens<TPinPortDlg>([&](TPinPortDlg& d) {
            pinCaption = d.windowTitle();
            d.OKBtn->click();
        });
        // The caption is set while the dialog is already open. The pin dialog can show "Treiber"
        // only if the caption is read at the click and not when the dialog was built.
        model.Caption = QStringLiteral("Treiber");
        dlg.PinBtn->click();

        // The first control that takes the focus has it.
        test::SpinUntil([&] { return QApplication::focusWidget() != nullptr; }, 500);
        // Folding the first section hides its rows and shrinks the dialog.
        const int before = dlg.height();
        ClickRelease(dlg.RowWidget(*r[0])->PropPanel);
        // The fold is waited for with the event loop running, so the height is compared after the
        // rows have gone.
        ASSERT_TRUE(test::SpinUntil([&] { return !dlg.RowWidget(*r[1])->isVisibleTo(&dlg); }, 2000));
        // A folded section is marked by three dots appended to its caption.
        EXPECT_EQ(r[0]->Caption(), "Erster Abschnitt...");
        EXPECT_LT(dlg.height(), before);
        // Row 0 is the one caption row on the page, so rows 1 to 19 all belong to its section and
        // have to disappear with it.
        for (int i = 1; i < 20; ++i) EXPECT_FALSE(dlg.RowWidget(*r[static_cast<std::size_t>(i)])->isVisibleTo(&dlg)) << i;

        // The controls still exist while their rows are folded away, so they can be changed here.
        // Cancel must then leave v.edit and v.check at their start values.
        Control<QLineEdit>(dlg, r[8], 0)->setText(QStringLiteral("verworfen"));
        Control<QCheckBox>(dlg, r[10], 0)->click();
        dlg.RowWidget(*r[16])->ChangeBtn->click();  // confirmed at once
        dlg.CancelBtn->click();
    });
    // ShowModal() gives 1 for OK and 2 for Cancel.
    EXPECT_EQ(model.ShowModal(), 2);
    EXPECT_EQ(pinCaption, QStringLiteral("Treiber"));
    EXPECT_EQ(v.edit, "alt");
    EXPECT_FALSE(v.check);
    EXPECT_EQ(v.format.Flags, 0x20);  // the format row wrote when its dialog was confirmed
    // The request for the pin button holds for one showing; a caller that wants the button again
    // has to set the flag again before the next ShowModal().
    EXPECT_FALSE(model.PinBtnVisible);
}

// Esc closes the dialog as "Abbrechen" does, wherever the focus is: on every control of every row
// kind (number fields included) and on the buttons.
TEST(DefaultDlg, EscClosesTheDialogWhereverTheFocusIs) {
    TWidgetDialogs dialogs;
    TAllRows v;
    TPropDialog model;
    v.Fill(model.Page());
    // The controls that take the focus, by name and place in the dialog's tree of children.
    std::vector<QString> stops;
    SetDefaultDlgAfterShow([&](TDefault_Dlg& dlg) {
        for (QWidget* w : dlg.findChildren<QWidget*>()) {
            // A widget with a focus proxy passes the focus on to another widget, so it is left out
            // here and the proxy is counted in its own right.
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(&dlg) && w->focusProxy() == nullptr) {
                stops.push_back(QString::fromLatin1(w->metaObject()->className()));
            }
        }
        dlg.CancelBtn->click();
    });
    ASSERT_EQ(model.ShowModal(), 2);
    ASSERT_GT(stops.size(), 20u);
    for (std::size_t i = 0; i < stops.size(); ++i) {
        SCOPED_TRACE(stops[i].toStdString() + " #" + std::to_string(i));
        bool closedByEsc = false;
        SetDefaultDlgAfterShow([&](TDefault_Dlg& dlg) {
            std::size_t n = 0;
            for (QWidget* w : dlg.findChildren<QWidget*>()) {
                if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(&dlg) &&
                    w->focusProxy() == nullptr && n++ == i) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
            // If no widget gets the focus there is nothing to send the key to. The dialog still
            // has to be cancelled, or ShowModal() would keep the test waiting.
            if (!test::SpinUntil([&] { return QApplication::focusWidget() != nullptr; }, 5000)) {
                ADD_FAILURE() << "no focus";
                dlg.CancelBtn->click();
                return;
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            closedByEsc = !dlg.isVisible();
            // The result is noted before this fallback runs. Without the fallback a dialog that
            // ignores Esc would hang the test instead of failing it.
            if (!closedByEsc) dlg.CancelBtn->click();
        });
        EXPECT_EQ(model.ShowModal(), 2);
        EXPECT_TRUE(closedByEsc);
    }
    EXPECT_EQ(v.spin, 1);
    EXPECT_EQ(v.edit, "alt");
}

TEST(DefaultDlg, SizesItselfToItsRowsAndScrollsWhenTooTall) {
    TWidgetDialogs dialogs;
    TPropDialog model;
    bool flags[60] = {};
    model.Page().AddCheckRow("a", flags[0]);
    QSize small, tall;
    int firstRowWidth = 0, scrollMax = 0;
    SetDefaultDlgAfterShow([&](TDefault_Dlg& dlg) {
        small = dlg.size();
        firstRowWidth = model.Page().Rows().front()->Editor().Width();
        dlg.CancelBtn->click();
    });
    model.ShowModal();
    EXPECT_EQ(small.width(), firstRowWidth);
    // One row is 25 pixels high, and the panel with the buttons adds its fixed height below the
    // rows.
    EXPECT_EQ(small.height(), 25 + TPropDialog::kPanelHeight);

    for (bool& f : flags) model.Page().AddCheckRow("Zeile", f);
    SetDefaultDlgAfterShow([&](TDefault_Dlg& dlg) {
        tall = dlg.size();
        firstRowWidth = model.Page().Rows().front()->Editor().Width();
        scrollMax = dlg.Page()->verticalScrollBar()->maximum();
        dlg.CancelBtn->click();
    });
    model.ShowModal();
    const int screenHeight = QGuiApplication::primaryScreen()->size().height();
    // The height stops at three quarters of the screen. The 60 rows need 60 * 25 = 1500 pixels, so
    // the limit is reached on screens up to 2000 pixels high. The subtraction is written as it is
    // because of rounding: 1001 gives 1001 - 250 = 751, while 1001 * 3 / 4 would give 750.
    EXPECT_EQ(tall.height(), screenHeight - screenHeight / 4);
    // Once the rows have to scroll, the dialog is 18 pixels wider than its rows; without
    // scrolling, as in the first half of the test, both widths are equal.
    EXPECT_EQ(tall.width(), firstRowWidth + 18);
    EXPECT_GT(scrollMax, 0);
}

TEST(DefaultDlg, RowsAddedAndShownWhileOpen) {
    TWidgetDialogs dialogs;
    TPropDialog model;
    std::vector<std::string> items{"Eingang", "Ausgang"};
    int choice = 0;
    bool extra = false;
    TComboPropEditor* combo = model.Page().AddComboRow("Richtung", choice, items, 100);
    TCheckProp* dependent = model.Page().AddCheckRow("Nur Ausgang", extra);
    // Hidden before the dialog is built, so the dialog has to respect the state of the editor from
    // the start and not just follow later changes.
    dependent->Editor().SetVisible(false);
    // A driver shows a dependent row when the choice changes.
    combo->OnChange = [&](TComboPropEditor& c) {
        dependent->Editor().SetVisible(c.ItemIndex() == 1);
        model.FitToRows();
    };
    SetDefaultDlgAfterShow([&](TDefault_Dlg& dlg) {
        EXPECT_FALSE(dlg.RowWidget(*dependent)->isVisibleTo(&dlg));
        const int before = dlg.height();
        auto* box = Control<QComboBox>(dlg, &combo->Prop(), 0);
        box->setCurrentIndex(1);
        // setCurrentIndex() alone does not send activated(), and the row has to see a choice made
        // by the user before it calls OnChange.
        Q_EMIT box->activated(1);
        EXPECT_TRUE(dlg.RowWidget(*dependent)->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.height(), before + 25);
        // The caller changes the caption colour and the selection while the dialog is open.
        combo->SetCaptionColor(0x0000FF);
        // The engine keeps colours with red in the lowest byte, so 0x0000FF is pure red and must
        // arrive in Qt as (255, 0, 0).
        EXPECT_EQ(dlg.RowWidget(combo->Prop())->NameLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        combo->SetItemIndex(0);
        EXPECT_EQ(box->currentIndex(), 0);
        // A row added while the dialog is open gets its editor.
        bool late = true;
        TCheckProp* added = model.Page().AddCheckRow("Neu", late);
        model.FitToRows();
        ASSERT_NE(dlg.RowWidget(*added), nullptr);
        EXPECT_TRUE(Control<QCheckBox>(dlg, added, 0)->isChecked());
        dlg.OKBtn->click();
    });
    EXPECT_EQ(model.ShowModal(), 1);
    // Entry 1 was chosen first and the caller then set entry 0. OK writes what the editor holds
    // last.
    EXPECT_EQ(choice, 0);
}

TEST(DefaultDlg, SyncAndFrameDialogsKeepLongTextsAndLimitTyping) {
    std::string text(250, 'x');
    WhenModalOpens<TSync_Dlg>([](TSync_Dlg& d) {
        EXPECT_EQ(d.SynchronEdit->text().size(), 250);  // a longer stored text is not cut
        d.Button2->click();
    });
    // Execute() blocks until the queued handler clicks Button2, and returns true because the
    // dialog was confirmed. The 250 characters have to come back in full.
    EXPECT_TRUE(TSync_Dlg::Execute(QStringLiteral("S"), text));
    EXPECT_EQ(text.size(), 250u);

    std::string prefix = "p", suffix = "s";
    WhenModalOpens<TFrame_Dlg>([](TFrame_Dlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("F"));
        d.PrefixEdit->setText(QStringLiteral("changed"));
        d.Button1->click();  // cancel
    });
    // After Cancel, Execute() returns false and the text typed into the dialog stays out of the
    // caller's string.
    EXPECT_FALSE(TFrame_Dlg::Execute(QStringLiteral("F"), prefix, suffix));
    EXPECT_EQ(prefix, "p");
}

TEST(DefaultDlg, DialogRowShowsAWidgetDialogAsItsForm) {
    QDialog form;
    // The adapter lets an ordinary QDialog serve where a dialog row expects a TPropForm. The
    // dialog gets the row's caption as its window title, and its result code becomes the row's
    // value.
    TDialogForm adapter(&form);
    int value = 0;
    TPropScrollbox box;
    TDialogProp* row = box.AddDialogRow("Kennlinie", value, &adapter);
    int before = 0;
    row->OnBeforeShow = [&](TDialogProp&) { ++before; };
    WhenModalOpens<QDialog>([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Kennlinie"));
        d.done(1);
    });
    // Edit() calls OnBeforeShow once, runs the form modally and stores the result of done(1) in
    // value. The row works here in a page of its own, without a property dialog around it.
    row->Edit();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(before, 1);
}

// ---- a kind of row the program does not have, added by the test alone

namespace {

// A level 0..10 chosen with a slider.
class TLevelPropEditor : public TPropEditor {
public:
    using TPropEditor::TPropEditor;
    int Level() const { return level_; }
    // Values outside the range are pulled to the nearest end, so 15 becomes 10. StateChanged()
    // comes after the assignment because the view reads Level() when it refreshes and would
    // otherwise show the old level.
    void SetLevel(int level) {
        level_ = std::clamp(level, 0, 10);
        StateChanged();
    }
    // The same 4 and 100 that TLevelRowView::Build() passes for the slider; change both places
    // together.
    int ControlsExtent() const override { return 4 + 100; }

private:
    int level_ = 0;
};

// Binds the editor to a caller's int. The int is held by reference and must outlive the row. The
// editor carries the level while the dialog is open, and WriteBack() copies it to the int, so a
// dialog that is not confirmed can leave the int alone.
class TLevelProp : public TProp {
public:
    TLevelProp(TPropScrollbox& box, const std::string& caption, int& value) : TProp(box, caption), value_(value) {
        // The editor has to be installed first, since Level() is a cast of Editor(). That cast is
        // valid because this constructor installs a TLevelPropEditor.
        SetEditor(std::make_unique<TLevelPropEditor>(*this));
        Level().SetLevel(value);
    }
    TPropKind Kind() const override { return TPropKind::Custom; }
    TLevelPropEditor& Level() const { return static_cast<TLevelPropEditor&>(Editor()); }
    void WriteBack() override { value_ = Level().Level(); }

private:
    int& value_;
};

class TLevelRowView : public TPropRowView {
public:
    void Build(TPropRowWidget& row) override {
        auto& e = static_cast<TLevelPropEditor&>(row.Row().Editor());
        slider_ = row.Add(new QSlider(Qt::Horizontal), 4, 1, 100, 20);
        slider_->setRange(0, 10);
        // With &row as the context object, Qt drops the connection when the row widget is
        // destroyed, so the lambda does not run with a dead row.
        QObject::connect(slider_, &QSlider::valueChanged, &row, [&e, &row](int v) {
            // Refresh() sets the slider from the editor, and that also sends valueChanged().
            // Without this check the value would go back into SetLevel(), which reports a change
            // again while the refresh is still running.
            if (!row.Refreshing()) e.SetLevel(v);
        });
    }
    void Refresh(TPropRowWidget& row) override {
        slider_->setValue(static_cast<TLevelPropEditor&>(row.Row().Editor()).Level());
    }

private:
    QSlider* slider_ = nullptr;
};

}  // namespace

TEST(DefaultDlg, ARowKindOfItsOwnShowsThroughItsRegisteredView) {
    TWidgetDialogs dialogs;
    // The view is registered for the editor's type, and this has to happen before ShowModal()
    // builds the row widgets.
    RegisterPropRowView<TLevelPropEditor, TLevelRowView>();
    int level = 3;
    bool check = false;
    TPropDialog model;
    // AddRow() takes over the row and hands back a pointer to the base class. The cast is valid
    // because the object was created as a TLevelProp in the same statement.
    auto* row = static_cast<TLevelProp*>(model.Page().AddRow(std::make_unique<TLevelProp>(model.Page(), "Pegel", level)));
    model.Page().AddCheckRow("Aktivieren", check);
    SetDefaultDlgAfterShow([&](TDefault_Dlg& dlg) {
        auto* slider = Control<QSlider>(dlg, row, 0);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->value(), 3);
        EXPECT_EQ(dlg.RowWidget(*row)->NameLabel->text(), QStringLiteral("Pegel"));
        // The engine's state reaches the slider, and the slider's the engine.
        row->Level().SetLevel(8);
        EXPECT_EQ(slider->value(), 8);
        slider->setValue(6);
        EXPECT_EQ(row->Level().Level(), 6);
        dlg.OKBtn->click();
    });
    EXPECT_EQ(model.ShowModal(), 1);
    // The level went from 3 to 8 through the engine and then to 6 through the slider; the last one
    // is written on OK.
    EXPECT_EQ(level, 6);
}

TEST(DefaultDlg, EnterOnASpinRowStillShowingAnOutOfRangeNumberWritesTheBound) {
    TWidgetDialogs dialogs;
    int months = 3;
    double time = 0.0;
    TPropDialog model;
    TProp* spinRow = &model.Page().AddSpinRow("Monat", months, 1, 12, 64)->Prop();
    TProp* timeRow = model.Page().AddDayTimeRow("Zeit", time);
    bool hookRan = false;
    SetDefaultDlgAfterShow([&](TDefault_Dlg& dlg) {
        hookRan = true;
        auto* spin = Control<TKitSpinEdit>(dlg, spinRow, 0);
        EXPECT_EQ(spin->GetText(), QStringLiteral("3"));
        spin->setFocus();
        // With the whole text selected, the first digit replaces the "3"; otherwise the digits
        // would be added to it.
        spin->SelectAll();
        for (const char* key : {"5", "0"}) {
            // The character doubles as the key code, which works for digits because Qt::Key_0 to
            // Qt::Key_9 have the values of the ASCII digits.
            QKeyEvent press(QEvent::KeyPress, key[0], Qt::NoModifier, QString::fromLatin1(key));
            QApplication::sendEvent(spin, &press);
        }
        // While typing, the field may show a number beyond its maximum of 12; it is brought into
        // range later, when the dialog is confirmed.
        EXPECT_EQ(spin->GetText(), QStringLiteral("50"));
        // The day-time row's spins step and stay in their bounds.
        auto* hours = Control<TKitSpinEdit>(dlg, timeRow, 0);
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        // Thirty steps up from 0 would pass midnight. The field has to stop at 23 and must not
        // wrap round to 0.
        for (int i = 0; i < 30; ++i) QApplication::sendEvent(hours, &up);
        EXPECT_EQ(hours->GetText(), QStringLiteral("23"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Enter goes to the spin while it still shows 50. This hook clicks no button, so the key
        // itself has to confirm the dialog, and the month is then stored as 12.
        QApplication::sendEvent(spin, &enter);
    });
    EXPECT_EQ(model.ShowModal(), 1);
    ASSERT_TRUE(hookRan);
    EXPECT_EQ(months, 12);
    // The hours stopped at 23 with minutes and seconds at 0, so the stored time is 82800 / 86400,
    // about 0.9583.
    EXPECT_DOUBLE_EQ(time, 23 * 3600 / 86400.0);
}

// A spin row bound to a value beyond its bounds shows the nearest bound; confirmed without a
// change the value stays, while what the user steps or types to is taken within the bounds.
TEST(DefaultDlg, ASpinRowLeftAloneKeepsAValueBeyondItsBounds) {
    TWidgetDialogs dialogs;
    struct TCase {
        const char* name;
        std::function<void(TKitSpinEdit*)> user;
        int expected;
    };
    // Builds a user action that clicks into the field, selects everything and types the digits.
    // The returned lambda keeps just the pointer, which is fine for the string literals passed
    // below because they live as long as the program.
    const auto type = [](const char* digits) {
        return [digits](TKitSpinEdit* spin) {
            QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, QPoint(5, spin->height() / 2));
            QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(spin, QString::fromLatin1(digits));
        };
    };
    // The bound value is 20 and the range 0 to 10, so the field starts at 10. Left alone or merely
    // focused, 20 survives. One step down counts from the 10 shown and gives 9, a typed 7 is taken
    // as it is, and a typed 50 is cut to 10.
    const TCase cases[] = {
        {"untouched", [](TKitSpinEdit*) {}, 20},
        {"focused and left", [](TKitSpinEdit* spin) { QTest::mouseClick(spin, Qt::LeftButton); }, 20},
        {"one step down", [](TKitSpinEdit* spin) { QTest::keyClick(spin, Qt::Key_Down); }, 9},
        {"typed 7", type("7"), 7},
        {"typed 50", type("50"), 10},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        int inertia = 20;
        TPropDialog model;
        // Captions are single-byte text, with 0xE4 for the umlaut. The escape ends before the g,
        // which is not a hexadecimal digit; a letter from a to f in that place would be read as
        // part of the number.
        TProp* row = &model.Page().AddSpinRow("Tr\xE4gheit", inertia, 0, 10, 64)->Prop();
        bool hookRan = false;
        SetDefaultDlgAfterShow([&](TDefault_Dlg& dlg) {
            hookRan = true;
            auto* spin = Control<TKitSpinEdit>(dlg, row, 0);
            EXPECT_EQ(spin->GetText(), QStringLiteral("10"));
            c.user(spin);
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        });
        EXPECT_EQ(model.ShowModal(), 1);
        ASSERT_TRUE(hookRan);
        EXPECT_EQ(inertia, c.expected);
    }
}

namespace {

// What every control of the dialog shows, in row order.
QStringList ShownValues(TDefault_Dlg& dlg, const std::vector<TProp*>& rows) {
    QStringList values;
    for (TProp* row : rows) {
        for (QWidget* c : dlg.RowWidget(*row)->Controls()) {
            if (auto* combo = qobject_cast<QComboBox*>(c)) {
                // Index and text are both recorded: an editable drop-down can change its text
                // while the index stays, and two entries may share a text.
                values << QString::number(combo->currentIndex()) + QLatin1Char(' ') + combo->currentText();
            } else if (auto* kit = qobject_cast<TKitBaseEdit*>(c)) {
                values << kit->GetText();
            } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
                values << edit->text();
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(c)) {
                values << memo->toPlainText();
            } else if (auto* button = qobject_cast<QAbstractButton*>(c)) {
                values << QString::number(button->isChecked());
            } else if (auto* swatch = qobject_cast<TQMXButton*>(c)) {
                values << swatch->Color().name();
            } else if (auto* label = qobject_cast<QLabel*>(c)) {
                values << label->text();
            } else {
                // A control of another class is recorded by its class name. It keeps its place in
                // the list, but a change of its value does not show in the comparison.
                values << QString::fromLatin1(c->metaObject()->className());
            }
        }
    }
    return values;
}

// Everything the rows write back.
std::string BoundValues(const TAllRows& v) {
    std::string s;
    const auto add = [&s](const std::string& part) { s += part + "|"; };
    add(std::to_string(v.colour));
    // QFont::toString() holds family, size and style together, so one string covers both font
    // rows.
    add(v.font.toString().toStdString());
    add(std::to_string(v.hotkey.Key) + "," + std::to_string(v.hotkey.ShiftState) + "," + std::to_string(v.hotkey.Action));
    add(std::to_string(v.combo) + "," + std::to_string(v.imageCombo) + "," + std::to_string(v.spin));
    add(v.editCombo + "," + v.edit + "," + v.file + "," + v.saveFile + "," + v.low + "," + v.high);
    for (const std::string& line : v.memo) add(line);
    // std::to_string() writes six decimals. One second is about 0.000012 of a day, so even a
    // single step of the seconds field changes the text.
    add(std::to_string(v.check) + "," + std::to_string(v.time));
    return s;
}

}  // namespace

// The wheel over every control of every row kind, the page scrolled so that the control is in its
// middle: without the focus nothing changes and the page scrolls, and a dialog confirmed after
// that writes what an untouched one writes; with the focus a drop-down or spin steps (the page
// stays), and any other control still lets the page scroll.
TEST(DefaultDlg, TheWheelStepsOnlyAFocusedDropDownOrSpinAndElseScrollsThePage) {
    TWidgetDialogs dialogs;
    TAllRows v;
    bool fillers[120] = {};
    // The controls the wheel steps while they have the focus (row, control), and the notch that
    // steps each from its value: a drop-down from its first entry down, a spin from its minimum up.
    struct TStep {
        std::size_t row, control;
        int delta;
    };
    const TStep steps[] = {
        {2, 0, -120}, {2, 1, -120},                // font name and size
        {4, 0, -120}, {4, 4, -120},                // hotkey: key and action
        {5, 0, -120},                              // drop-down list
        {6, 0, -120},                              // image drop-down
        {7, 0, -120},                              // editable drop-down
        {13, 0, 120},                              // spin
        {15, 0, 120}, {15, 1, 120}, {15, 2, 120},  // time of day
    };
    // A null result marks a control that the wheel must leave alone even when it has the focus.
    // The return type is spelled out because &s and nullptr would be deduced as different types.
    const auto stepOf = [&](std::size_t row, std::size_t control) -> const TStep* {
        for (const TStep& s : steps)
            if (s.row == row && s.control == control) return &s;
        return nullptr;
    };
    // A page taller than the dialog on any screen: rows above and below the row kinds.
    const auto fill = [&](TPropDialog& model) {
        for (int i = 0; i < 60; ++i) model.Page().AddCheckRow("Davor", fillers[i]);
        v.Fill(model.Page());
        for (int i = 60; i < 120; ++i) model.Page().AddCheckRow("Danach", fillers[i]);
    };

    // Confirmed untouched: what the rows write.
    std::string untouched;
    {
        TPropDialog model;
        fill(model);
        SetDefaultDlgAfterShow([&](TDefault_Dlg& dlg) { QTest::mouseClick(dlg.OKBtn, Qt::LeftButton); });
        ASSERT_EQ(model.ShowModal(), 1);
        // Taken after a confirmed dialog and not from the start values, so that anything a plain
        // OK may rewrite is not put down to the wheel.
        untouched = BoundValues(v);
    }

    // The unfocused pass has to come first. It must leave v as the untouched dialog did, while the
    // focused pass changes the values for good.
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "focused" : "not focused");
        TPropDialog model;
        fill(model);
        int stepped = 0;
        SetDefaultDlgAfterShow([&](TDefault_Dlg& dlg) {
            // Focus changes take effect in the active window, so the dialog is made active before
            // any control is asked to take the focus.
            ASSERT_TRUE(test::MakeActive(&dlg));
            TScrollBoxEx* page = dlg.Page();
            QScrollBar* bar = page->verticalScrollBar();
            for (std::size_t r = 0; r < v.rows.size(); ++r) {
                const std::vector<QWidget*>& controls = dlg.RowWidget(*v.rows[r])->Controls();
                for (std::size_t c = 0; c < controls.size(); ++c) {
                    QWidget* control = controls[c];
                    if (control->isHidden()) continue;
                    SCOPED_TRACE(testing::Message() << "row " << r << " control " << c << " "
                                                    << control->metaObject()->className());
                    const TStep* step = stepOf(r, c);
                    // A control that cannot take the focus has no focused case; it is covered by
                    // the first pass.
                    if (focused && control->focusPolicy() == Qt::NoFocus) continue;
                    // In the unfocused pass the OK button holds the focus, because it belongs to
                    // none of the rows under the wheel.
                    QWidget* holder = focused ? control : static_cast<QWidget*>(dlg.OKBtn);
                    holder->setFocus(Qt::OtherFocusReason);
                    const auto holdsFocus = [&] {
                        QWidget* f = QApplication::focusWidget();
                        // A control made of several widgets may hand the focus to an inner one,
                        // such as its text field, so a child of the holder counts as well.
                        return f != nullptr && (f == holder || holder->isAncestorOf(f));
                    };
                    ASSERT_TRUE(test::SpinUntil(holdsFocus));
                    // The page scrolled so that the control is in its middle.
                    bar->setValue(control->mapTo(page->widget(), QPoint(0, control->height() / 2)).y() -
                                  page->viewport()->height() / 2);
                    const int top = bar->value();
                    // The bar limits what it is set to, so its real position was read back. It
                    // must lie strictly between the ends; at either end a notch could not move the
                    // page and the checks below would say nothing.
                    ASSERT_GT(top, bar->minimum());
                    ASSERT_LT(top, bar->maximum());
                    const QStringList before = ShownValues(dlg, v.rows);
                    if (focused && step != nullptr) {
                        ASSERT_TRUE(test::WheelOver(control, step->delta));
                        EXPECT_NE(ShownValues(dlg, v.rows), before) << "a focused control steps";
                        EXPECT_EQ(bar->value(), top);
                        ++stepped;
                    } else {
                        // Down first and then up by the same notch, so that the page is back at
                        // its old position and the next control starts from a known state.
                        ASSERT_TRUE(test::WheelOver(control, -120));
                        EXPECT_EQ(ShownValues(dlg, v.rows), before);
                        EXPECT_GT(bar->value(), top) << "the page scrolls down";
                        ASSERT_TRUE(test::WheelOver(control, 120));
                        EXPECT_EQ(ShownValues(dlg, v.rows), before);
                        EXPECT_EQ(bar->value(), top) << "and up again";
                    }
                    EXPECT_TRUE(holdsFocus()) << "the focus stays where it was";
                }
            }
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        });
        ASSERT_EQ(model.ShowModal(), 1);
        if (focused) {
            // Shows that all eleven entries of the table were reached; a control skipped as hidden
            // or unable to take the focus would otherwise go unnoticed.
            EXPECT_EQ(stepped, static_cast<int>(std::size(steps)));
            EXPECT_NE(BoundValues(v), untouched);
            EXPECT_EQ(v.combo, 1);
            EXPECT_EQ(v.imageCombo, 1);
            EXPECT_EQ(v.editCombo, "zwei");
            EXPECT_EQ(v.spin, 2);
            EXPECT_EQ(v.hotkey.Action, 1);
            // Hours, minutes and seconds each went up by one from 0, giving 01:01:01 or 3661
            // seconds.
            EXPECT_DOUBLE_EQ(v.time, (3600 + 60 + 1) / 86400.0);
        } else {
            EXPECT_EQ(BoundValues(v), untouched);
        }
    }
}
