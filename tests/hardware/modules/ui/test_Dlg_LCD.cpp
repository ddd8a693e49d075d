// The LCD screen editor and its format form: the lists and texts by language, the program list's
// selection after adding and deleting, the controls each kind uses, the digits limit, the format
// form's inverted leading-zeros box, the preview's panel and picture, and the hand-over of the
// screens between a driver and the one shared editor (OK, cancel of the property dialog, cancel of
// the editor itself), and real double clicks on lines not selected in the editor's lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/TestSupport.h"
#include "core/stream/Codepage.h"
#include "hardware/modules/PortCardFixture.h"
#include "hardware/modules/ui/DLG_LCDFormat.h"
#include "hardware/modules/ui/Dlg_LCD.h"
#include "uikit/ui/KitSpinEdit.h"

namespace nemrix::hwtest {
namespace {

using LcdDialogTest = PortCardTest;

TInsert Kind(uint8_t kind) {
    TInsert insert;
    insert.Kind = kind;
    return insert;
}

QString Q(const char* cp1252) { return FromCp1252(cp1252); }

TEST_F(LcdDialogTest, TextsAndListsInEachLanguage) {
    const struct {
        int language;
        const char* screen10;
        const char* input3;
        const char* program;
        const char* clear;
        const char* cancel;
        const char* digits;
        const char* zeros;
    } cases[] = {
        {0, "Schirm 10 ($0A)", "Eingang 3", "Programm", "Anzeige bei Stop l\xF6schen", "&Abbrechen", "Stellen:",
         "F\xFChrende &Nullen unterdr\xFC" "cken"},
        {1, "Screen 10 ($0A)", "Input 3", "Program", "Clear display on stop", "&Cancel", "Digits", "No leading &zero"},
        {2, "\xC9" "cran 10 ($0A)", "Entr\xE9" "e 3", "Programme", "Affichage clair sur l\xB4" "arr\xEAt", "&Annuler",
         "Chiffres", "Aucun &z\xE9ro principal"},
    };
    for (const auto& c : cases) {
        test::ScopedLanguage language(c.language);
        TLCDDlg dialog;
        EXPECT_EQ(dialog.cbScreen->count(), 256);
        EXPECT_EQ(dialog.cbScreen->itemText(10), Q(c.screen10));
        EXPECT_EQ(dialog.cbScreen->itemText(255).right(5), QStringLiteral("($FF)"));
        EXPECT_EQ(dialog.cbKanal->itemText(3), Q(c.input3));
        EXPECT_EQ(dialog.gbProgramm->title(), Q(c.program));
        EXPECT_EQ(dialog.cb_clearOnStop->text(), Q(c.clear));
        EXPECT_EQ(dialog.CancelBtn->text(), Q(c.cancel));
        TLCDFormatDLG format;
        EXPECT_EQ(format.StellenLabel->text(), Q(c.digits));
        EXPECT_EQ(format.cbNullen->text(), Q(c.zeros));
        EXPECT_EQ(format.CancelBtn->text(), Q(c.cancel));
    }
    TLCDDlg dialog;
    ASSERT_EQ(dialog.TypeCombo->count(), 13);
    EXPECT_EQ(dialog.TypeCombo->itemText(2), QStringLiteral("8+8"));
    EXPECT_EQ(dialog.TypeCombo->itemText(12), QStringLiteral("4x20"));
    ASSERT_EQ(dialog.lbInsertType->count(), 12);
    EXPECT_EQ(dialog.lbInsertType->item(8)->text(), QStringLiteral("%BAR"));
}

TEST_F(LcdDialogTest, ProgramListSelectionAfterAddingAndDeleting) {
    TLCDDlg dialog;
    dialog.Screen(3).Inserts = {Kind(ikText), Kind(ikInt), Kind(ikTime)};
    dialog.SetScreenIndex(3);
    dialog.FormShow();
    ASSERT_EQ(dialog.lbProgramm->count(), 3);
    EXPECT_EQ(dialog.lbProgramm->currentRow(), 0);
    EXPECT_EQ(dialog.lbProgramm->item(1)->text(), QStringLiteral("INT(IN0)"));
    EXPECT_TRUE(dialog.AddBtn->isEnabled());

    // Deleting the first line leaves no selection; the refresh selects the new first line.
    dialog.DeleteSelectedInsert();
    EXPECT_EQ(dialog.lbProgramm->currentRow(), -1);
    EXPECT_EQ(dialog.Screen(3).Inserts.size(), 2u);
    dialog.Refresh();
    EXPECT_EQ(dialog.lbProgramm->currentRow(), 0);
    EXPECT_EQ(dialog.SelectedInsert(), &dialog.Screen(3).Inserts[0]);

    // Deleting a later line selects the one above it.
    dialog.lbProgramm->setCurrentRow(1);
    dialog.DelBtnClick();
    EXPECT_EQ(dialog.lbProgramm->currentRow(), 0);
    EXPECT_EQ(dialog.lbProgramm->count(), 1);

    // Adding appends the selected kind and selects it; editing its place and input shows in the list.
    dialog.lbInsertType->setCurrentRow(ikBin);
    dialog.AddBtnClick();
    ASSERT_EQ(dialog.lbProgramm->count(), 2);
    EXPECT_EQ(dialog.lbProgramm->currentRow(), 1);
    dialog.cbKanal->setCurrentIndex(6);
    Q_EMIT dialog.cbKanal->activated(6);
    dialog.seZeile->SetValue(4);
    dialog.seSpalte->SetValue(9);
    const TInsert& added = dialog.Screen(3).Inserts[1];
    EXPECT_EQ(added.Kind, ikBin);
    EXPECT_EQ(added.Input, 6);
    EXPECT_EQ(added.Line, 4);
    EXPECT_EQ(added.Column, 9);
    EXPECT_EQ(dialog.lbProgramm->item(1)->text(), QStringLiteral("BIN(IN6)"));

    // A literal typed in goes into the TEXT insert.
    dialog.lbInsertType->setCurrentRow(ikText);
    dialog.AddBtnClick();
    dialog.TextEdit->setText(QStringLiteral("Hallo"));
    Q_EMIT dialog.TextEdit->textEdited(QStringLiteral("Hallo"));
    EXPECT_EQ(dialog.lbProgramm->item(2)->text(), QStringLiteral("TEXT(\"Hallo\")"));
}

TEST_F(LcdDialogTest, ControlsFollowTheKind) {
    TLCDDlg dialog;
    dialog.show();
    dialog.Screen(0).Inserts.clear();
    for (int kind = 0; kind < kInsertKindCount; ++kind) dialog.Screen(0).Inserts.push_back(Kind(static_cast<uint8_t>(kind)));
    dialog.SetTypeIndex(7);  // 2x16
    dialog.FormShow();
    for (int kind = 0; kind < kInsertKindCount; ++kind) {
        dialog.lbProgramm->setCurrentRow(kind);
        const bool usesInput = kind != ikText && kind != ikTime && kind != ikDate;
        EXPECT_EQ(dialog.cbKanal->isVisible(), usesInput) << kind;
        EXPECT_EQ(dialog.TextEdit->isVisible(), !usesInput) << kind;
        EXPECT_EQ(dialog.FormatBtn->isEnabled(), usesInput) << kind;

        TLCDFormatDLG format;
        format.ShowInsert(dialog.Screen(0).Inserts[static_cast<std::size_t>(kind)], 16);
        const int digitsMax = kind == ikBar || kind == ikString ? 16 : 8;
        EXPECT_EQ(format.StellenEdit->MaxValue(), digitsMax) << kind;
        EXPECT_EQ(format.NachkommaEdit->isEnabled(), kind == ikFixed) << kind;
        EXPECT_EQ(format.HTextEdit->isEnabled(), kind == ikBool || kind == ikBin) << kind;
        EXPECT_EQ(format.cbNullen->isEnabled(), kind >= ikInt && kind <= ikFloat) << kind;
        EXPECT_EQ(format.cbRechtsbuendig->isEnabled(), (kind >= ikInt && kind <= ikExp) || kind == ikBar) << kind;
    }
    dialog.hide();
}

TEST_F(LcdDialogTest, FormatFormWritesTheInsertBackOnlyOnOk) {
    TLCDDlg dialog;
    dialog.SetTypeIndex(7);
    dialog.Screen(0).Inserts = {Kind(ikBar)};
    dialog.FormShow();
    for (int result : {2, 1}) {
        dialog.FormatBtnClick([&](TLCDFormatDLG& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("%BAR(IN0)"));
            EXPECT_TRUE(form.cbNullen->isChecked());  // no leading zeros: the box is set
            form.StellenEdit->SetValue(40);            // held at the display's 16 columns
            form.cbNullen->setChecked(false);
            form.cbRechtsbuendig->setChecked(false);
            return result;
        });
        const TInsert& insert = dialog.Screen(0).Inserts[0];
        EXPECT_EQ(insert.Digits, result == 1 ? 16 : 5);
        EXPECT_EQ(insert.LeadingZeros, result == 1);
        EXPECT_EQ(insert.FlushRight, result != 1);
    }
}

TEST_F(LcdDialogTest, PreviewPanelAndPicture) {
    TLCDDlg dialog;
    dialog.show();
    TInsert bar = Kind(ikBar);
    bar.Digits = 3;
    bar.Column = 7;  // its third block lies past the 8 columns
    dialog.Screen(0).Inserts = {bar};
    const struct { int type; int width; int height; } cases[] = {{5, 72, 36}, {12, 168, 68}, {4, 328, 20}};
    for (const auto& c : cases) {
        dialog.SetTypeIndex(c.type);
        dialog.FormShow();
        EXPECT_EQ(dialog.Display->size(), QSize(c.width, c.height)) << c.type;
        EXPECT_NEAR(2 * dialog.Display->x() + c.width, dialog.gbDisplay->width(), 1) << c.type;
    }
    dialog.SetTypeIndex(5);  // 2x8
    dialog.FormShow();
    const QImage picture = dialog.PaintBox1->grab().toImage();
    ASSERT_EQ(picture.size(), QSize(64, 32));
    const QColor background = QColor::fromRgb(TLCDDlg::kPreviewColor);
    EXPECT_EQ(picture.pixelColor(2, 2), background);
    EXPECT_EQ(picture.pixelColor(6 * 8 + 3, 8), QColor(Qt::black));  // the block in column 7
    EXPECT_EQ(picture.pixelColor(7 * 8 + 3, 8), QColor(Qt::black));  // and in column 8
    EXPECT_EQ(picture.pixelColor(7 * 8 + 3, 24), background);        // nothing in row 2
    dialog.hide();
}

// A double click as the list gets it from the user: press and release, then the second press (the
// double click) and its release, on the line's place in the list's viewport.
void DoubleClickLine(QListWidget& list, int row) {
    QWidget* port = list.viewport();
    const QPoint at = list.visualItemRect(list.item(row)).center();
    QTest::mouseClick(port, Qt::LeftButton, {}, at);
    QTest::mouseDClick(port, Qt::LeftButton, {}, at);
    QTest::mouseRelease(port, Qt::LeftButton, {}, at);
}

// Every list of the editor whose selection change fills the program list again: a double click on
// a line that is not selected acts at once (its first press changes the selection, and the list
// filled again keeps the line the double click meets). A program line opens its format form,
// which is found while it is open and closed with its own button; a kind adds its insert.
TEST_F(LcdDialogTest, ADoubleClickOnALineNotSelectedActsAtOnce) {
    const struct Case {
        const char* name;
        std::function<QListWidget*(TLCDDlg&)> list;
        int row;
        const char* formCaption;  // the format form's caption, or nullptr: no form opens
        std::function<void(TLCDDlg&)> check;
    } cases[] = {
        {"program line", [](TLCDDlg& d) { return d.lbProgramm; }, 2, "FIXED(IN0)",
         [](TLCDDlg& d) {
             EXPECT_EQ(d.lbProgramm->currentRow(), 2);
             EXPECT_EQ(d.Screen(0).Inserts.size(), 3u);
         }},
        {"insert kind", [](TLCDDlg& d) { return d.lbInsertType; }, ikHex, nullptr,
         [](TLCDDlg& d) {
             ASSERT_EQ(d.Screen(0).Inserts.size(), 4u);
             EXPECT_EQ(d.Screen(0).Inserts.back().Kind, ikHex);
             EXPECT_EQ(d.lbProgramm->currentRow(), 3);
             EXPECT_EQ(d.lbProgramm->item(3)->text(), QStringLiteral("HEX(IN0)"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLCDDlg dialog;
        dialog.Screen(0).Inserts = {Kind(ikInt), Kind(ikText), Kind(ikFixed)};
        dialog.SetScreenIndex(0);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QListWidget& list = *c.list(dialog);
        ASSERT_NE(list.currentRow(), c.row);

        // The format form, found while it is open and cancelled with its button.
        QString caption;
        int forms = 0;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* form = qobject_cast<TLCDFormatDLG*>(QApplication::activeModalWidget());
            if (form == nullptr || !form->isVisible()) return;
            ++forms;
            caption = form->windowTitle();
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        });
        closer.start();
        DoubleClickLine(list, c.row);
        if (c.formCaption != nullptr) {
            EXPECT_TRUE(test::SpinUntil([&] { return forms > 0 && QApplication::activeModalWidget() == nullptr; }, 30000));
        }
        closer.stop();
        EXPECT_EQ(forms, c.formCaption != nullptr ? 1 : 0);
        if (c.formCaption != nullptr) {
            EXPECT_EQ(caption, QString::fromLatin1(c.formCaption));
        }
        EXPECT_EQ(list.currentRow(), c.row);
        c.check(dialog);
        dialog.hide();
    }
}

TEST_F(LcdDialogTest, DriverAndSharedEditor) {
    InstallLcdDialogs();
    ASSERT_EQ(LcdScreenForm(), LCDDlg());
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TLCD> bench;
    bench.driver().Screens[9].Inserts.front().Text = "nine";
    bench.driver().SelectedScreen = 9;

    for (int result : {2, 1}) {
        presenter.script = [&](TPropDialog& dialog) {
            TLCDDlg* editor = LCDDlg();
            EXPECT_EQ(editor->ScreenIndex(), 9);
            EXPECT_EQ(editor->TypeIndex(), 11);
            EXPECT_EQ(editor->Screen(9).Inserts.front().Text, "nine");
            // The editor's cancel puts its screens back as they were shown.
            QTimer::singleShot(0, [editor] {
                editor->lbInsertType->setCurrentRow(ikDate);
                editor->AddBtnClick();
                editor->CancelBtn->click();
            });
            auto* config = dynamic_cast<TDialogProp*>(FindRow(dialog.Page(), "Konfiguration"));
            EXPECT_NE(config, nullptr);
            if (config == nullptr) return 2;
            config->Edit();
            EXPECT_EQ(editor->Screen(9).Inserts.size(), 1u);
            // Edits the editor keeps (as after its OK).
            editor->Screen(9).Inserts.front().Text = "edited";
            editor->SetTypeIndex(2);
            editor->SetClearOnStopChecked(true);
            return result;
        };
        EXPECT_EQ(bench.hardware->EditProperties(), result);
        EXPECT_EQ(bench.driver().Screens[9].Inserts.front().Text, result == 1 ? "edited" : "nine");
        EXPECT_EQ(bench.driver().DisplayType(), result == 1 ? 2 : 11);
        EXPECT_EQ(bench.driver().ClearOnStop, result == 1);
    }
    SetLcdScreenFormMaker(nullptr);
}

}  // namespace
}  // namespace nemrix::hwtest
