// The print preview dialog, its text dialog, the caller protocol and the printer service's
// selection rule; printing goes to PDF files.
#include <gtest/gtest.h>

#include <QTimer>

#include <QPrintDialog>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QApplication>

#include "common/TestSupport.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/ui/DLG_Ausdruck_Beschriften.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"

namespace nemrix {
namespace {

// The expected texts below are written as Windows-1252 bytes, such as "\xF6" for the o with
// umlaut; they become a QString here so that they compare with what the widgets hold.
QString Q(const std::string& text) { return FromCp1252(text); }

// sendEvent delivers at once, so the widget's handler has finished when this returns and a check
// may follow directly. As in Qt's own events, a move names no button of its own and a release no
// longer counts the left button as held. A move sent here reports the left button held even when
// no press came before it.
void Mouse(QWidget* widget, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
void Press(QWidget* w, QPoint at) { Mouse(w, QEvent::MouseButtonPress, at); }
void Move(QWidget* w, QPoint at) { Mouse(w, QEvent::MouseMove, at); }
void Release(QWidget* w, QPoint at) { Mouse(w, QEvent::MouseButtonRelease, at); }

TEST(PrintPreview, PaperFitsThePageShape) {
    struct Case {
        QSize page, panel;
        QRect paper;
    };
    // The cases pin a margin of 5 pixels, the tighter side filling the panel and the other side
    // rounded to the nearest pixel. In the first, the height is 379 - 10 = 369, the width 369 *
    // 1000 / 1414 = 260.96, so 261, and the left edge (481 - 261) / 2 = 110. In the second, the
    // width is 290 and the height 205, and the top edge (600 - 205) / 2 = 197.5 drops to 197.
    for (const Case& c : {Case{{1000, 1414}, {481, 379}, {110, 5, 261, 369}},    // portrait, by height
                          Case{{1414, 1000}, {300, 600}, {5, 197, 290, 205}},    // landscape, by width
                          Case{{1000, 1414}, {200, 600}, {5, 165, 190, 269}},    // portrait too wide: by width
                          Case{{1414, 1000}, {600, 200}, {165, 5, 269, 190}}}) {  // landscape too tall
        EXPECT_EQ(TPreviewDlg::FitPaper(c.page, c.panel), c.paper) << c.page.width() << " in " << c.panel.width();
    }
}

TEST(PrintPreview, ZoomScaleAndPrinterSelection) {
    // The size bar runs backwards and by ratio: at these points each 100 steps divide the scale by
    // ten, with 1:1 in the middle of the bar's range of 0 to 200.
    EXPECT_DOUBLE_EQ(ZoomToScale(0), 10.0);
    EXPECT_DOUBLE_EQ(ZoomToScale(100), 1.0);
    EXPECT_DOUBLE_EQ(ZoomToScale(200), 0.1);
    struct Case {
        int stored, count, selected;
    };
    // An index is kept only from 0 to count - 1. Index 2 of two printers is one past the end and
    // gives -1, as do negative values and index 0 when there is no printer at all.
    for (const Case& c : {Case{0, 2, 0}, Case{1, 2, 1}, Case{2, 2, -1}, Case{5, 2, -1}, Case{-1, 2, -1},
                          Case{-7, 2, -1}, Case{0, 0, -1}}) {
        EXPECT_EQ(SelectPrinterIndex(c.stored, c.count), c.selected) << c.stored << " of " << c.count;
    }
}

TEST(PrintPreview, TextsInThreeLanguages) {
    QPrinter printer;
    struct Case {
        int language;
        const char *form, *group, *print, *cancel, *centre, *text, *finished;
    };
    // The literal with \xDF is split before its "e" because a hex escape takes every hex digit
    // that follows; unsplit, it would read as \xDFe, which is too large for a char.
    for (const Case& c :
         {Case{0, "Schreiber-Druckvorschau", "Gr\xF6\xDF" "e", "Drucken", "&Abbrechen", "Seitenmitte",
               "Ausdruck beschriften...", "Beschriftung fertigstellen"},
          Case{1, "Preview", "Size", "&Print", "&Cancel", "&Center", "Inscription for printout", "&Finished"},
          Case{2, "Vue pr\xE9liminaire", "Dimensions", "&Imprimer", "&Annuler", "&Centrer",
               "Inscription pour sortie imprimante", "&Terminer"}}) {
        // Declared before the dialog, so the language is set while the dialog builds its texts and
        // is restored only after the dialog is gone.
        test::ScopedLanguage language(c.language);
        TPreviewDlg dialog(nullptr, printer);
        EXPECT_EQ(dialog.windowTitle(), Q(c.form));
        EXPECT_EQ(dialog.GroupBox1->title(), Q(c.group));
        EXPECT_EQ(dialog.OK->text(), Q(c.print));
        EXPECT_EQ(dialog.CancelBtn->text(), Q(c.cancel));
        EXPECT_EQ(dialog.CB_Mitte->text(), Q(c.centre));
        // The expected text comes from the translator itself, so this checks the "&" and the
        // lookup key, not the wording in each language.
        EXPECT_EQ(dialog.cb_Hintergrund->text(), Q("&" + Translate("Hintergrund")));
        EXPECT_EQ(dialog.TextDlg->windowTitle(), Q(c.text));
        EXPECT_EQ(dialog.TextDlg->OKBtn->text(), Q(c.finished));
        EXPECT_EQ(dialog.minimumSize(), QSize(300, 300));
        EXPECT_TRUE(dialog.CB_Mitte->isChecked());
        EXPECT_FALSE(dialog.CB_SW->isChecked());
        EXPECT_EQ(dialog.ZoomScroller->minimum(), 0);
        EXPECT_EQ(dialog.ZoomScroller->maximum(), 200);
    }
}

TEST(PrintPreview, TextDialogResultsAndHeadlineLength) {
    TprTextDlg dialog;
    // A headline keeps its first 40 characters; the 10 beyond them are dropped.
    dialog.SetHeadline(std::string(50, 'h'));
    EXPECT_EQ(dialog.Headline(), std::string(40, 'h'));
    dialog.SetLines({"one", "t\xE4gig"});
    EXPECT_EQ(dialog.Lines(), (std::vector<std::string>{"one", "t\xE4gig"}));
    // No lines must read back as an empty list, not as a list holding one empty line.
    dialog.SetLines({});
    EXPECT_TRUE(dialog.Lines().empty());
    // open() shows the dialog without waiting for its end, so the test itself can click and close
    // it in the next statements.
    dialog.open();
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), 1);
    dialog.open();
    dialog.close();
    // Closing by the window gives 2, not Qt's QDialog::Rejected, which is 0; code that compares
    // with Rejected would miss it.
    EXPECT_EQ(dialog.result(), 2);
}

// A caller that keeps its settings and records what the dialog asks of it.
class PreviewProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Two printers make 0 and 1 the only valid indexes for the tests below.
        service = std::make_unique<TPdfPrinterService>(dir.path(), QStringList{"Laser", "Ink"});
        SetPrinterService(service.get());
        handlers.Paint = [this](TPreviewDlg& dialog, QPainter& painter, QSize box) {
            ++paints;
            // While centring is checked, each paint sets the offset anew from the box, whatever it
            // was before; unchecked, the offset stays as the dialog has it.
            if (dialog.CB_Mitte->isChecked()) dialog.Offset = QPoint(box.width() / 4, box.height() / 4);
            painter.fillRect(QRect(dialog.Offset, QSize(10, 10)), Qt::black);
        };
        handlers.TextChanged = [this](TPreviewDlg& dialog) { headlineSeen = dialog.TextDlg->Headline(); };
        handlers.ZoomChanged = [this](TPreviewDlg& dialog) { scale = ZoomToScale(dialog.ZoomScroller->value()); };
    }
    void TearDown() override {
        // The hook's lambda captures the fixture and the registered service is owned by it, so
        // both are taken back before the fixture is destroyed.
        PreviewExecHook() = nullptr;
        SetPrinterService(nullptr);
    }
    // The dialog as the user leaves it: size bar at 0, headline and comment changed, dragged.
    int RunWith(int result) {
        // The hook stands in for the modal run: it works the dialog without showing it, and the
        // number it returns is the result the caller gets.
        PreviewExecHook() = [this, result](TPreviewDlg& dialog) {
            // isHidden() tells whether the box itself was hidden; isVisible() would be false for
            // every child here, as the dialog is never shown.
            shownSW = !dialog.CB_SW->isHidden();
            dialog.ZoomScroller->setValue(0);
            dialog.TextDlg->SetHeadline("Head");
            dialog.TextDlg->SetLines({"c1", "c2"});
            dialog.resize(600, 500);
            // Qt holds back the resize event of a widget that is not shown, so the layout step is
            // called by hand.
            dialog.FormResize();
            Press(dialog.pvPaintBox, QPoint(10, 10));
            Move(dialog.pvPaintBox, QPoint(30, 20));
            Release(dialog.pvPaintBox, QPoint(30, 20));
            dialog.RenderPaintBox();
            return result;
        };
        return RunPrintPreview(nullptr, settings, hide, handlers);
    }

    QTemporaryDir dir;
    std::unique_ptr<TPdfPrinterService> service;
    TPreviewHandlers handlers;
    TPreviewSettings settings;
    bool hide = false;
    bool shownSW = false;
    int paints = 0;
    double scale = 0;
    std::string headlineSeen;
};

TEST_F(PreviewProtocolTest, OkKeepsTheChangesCancelDropsThem) {
    settings.PreviewOffset = QPoint(7, 8);
    settings.Centred = false;
    settings.Zoom = 150;
    // This hook only looks at the dialog as it is handed over: scale can hold the value for 150
    // only if ZoomChanged has already run.
    PreviewExecHook() = [this](TPreviewDlg& dialog) {
        // The zoom handler ran once before showing, with the stored size.
        EXPECT_DOUBLE_EQ(scale, ZoomToScale(150));
        EXPECT_EQ(dialog.Offset, QPoint(7, 8));
        EXPECT_FALSE(dialog.CB_Mitte->isChecked());
        return 2;
    };
    EXPECT_EQ(RunPrintPreview(nullptr, settings, false, handlers), 2);

    // The same edits as in the accepted run below, ended with 2: the settings must still hold the
    // values from before.
    EXPECT_EQ(RunWith(2), 2);
    EXPECT_EQ(settings.Zoom, 150);
    EXPECT_EQ(settings.Headline, "");
    EXPECT_EQ(settings.PreviewOffset, QPoint(7, 8));

    EXPECT_EQ(RunWith(1), 1);
    EXPECT_EQ(settings.Zoom, 0);
    EXPECT_DOUBLE_EQ(scale, 10.0);
    EXPECT_EQ(settings.Headline, "Head");
    EXPECT_EQ(settings.CommentLines, (std::vector<std::string>{"c1", "c2"}));
    // The drag from (10, 10) to (30, 20) adds (20, 10) to the stored (7, 8). Centring is off, so
    // the paint handler does not replace the sum.
    EXPECT_EQ(settings.PreviewOffset, QPoint(27, 18));
    EXPECT_FALSE(settings.Centred);
    EXPECT_TRUE(service->Files.size() >= 3u);  // one printer per preview, none printed
    EXPECT_TRUE(shownSW);
}

TEST_F(PreviewProtocolTest, DraggingUnchecksCentringAndCentringOverwritesTheOffset) {
    PreviewExecHook() = [](TPreviewDlg& dialog) {
        dialog.resize(600, 500);
        dialog.FormResize();
        dialog.RenderPaintBox();
        const QPoint centred = dialog.Offset;
        EXPECT_EQ(centred, QPoint(dialog.pvPaintBox->width() / 4, dialog.pvPaintBox->height() / 4));
        Press(dialog.pvPaintBox, QPoint(50, 50));
        // The press alone unchecks centring, before any movement; otherwise the next paint would
        // overwrite the dragged offset.
        EXPECT_FALSE(dialog.CB_Mitte->isChecked());
        EXPECT_TRUE(dialog.Dragging);
        Move(dialog.pvPaintBox, QPoint(45, 60));
        // The offset moves by the pointer's way since the press: 45 - 50 = -5 and 60 - 50 = 10.
        EXPECT_EQ(dialog.Offset, centred + QPoint(-5, 10));
        Release(dialog.pvPaintBox, QPoint(45, 60));
        EXPECT_FALSE(dialog.Dragging);
        // This move still reports the left button held, so only the ended drag can keep the offset
        // from changing.
        Move(dialog.pvPaintBox, QPoint(100, 100));
        EXPECT_EQ(dialog.Offset, centred + QPoint(-5, 10));
        dialog.CB_Mitte->click();
        // The paint handler works the offset out afresh from the box, so the first centred value
        // returns exactly, with nothing left of the drag.
        dialog.RenderPaintBox();
        EXPECT_EQ(dialog.Offset, centred);
        return 1;
    };
    EXPECT_EQ(RunPrintPreview(nullptr, settings, false, handlers), 1);
    EXPECT_TRUE(settings.Centred);
}

TEST_F(PreviewProtocolTest, PrinterIndexAndHiddenBoxes) {
    struct Case {
        int stored;
        QString selected;
        int kept;
    };
    hide = true;
    // The index kept afterwards is the one in effect, not the one stored before: with two
    // printers, 5 and -7 both come back as -1. The result 6 is passed through unchanged.
    for (const Case& c : {Case{1, "Ink", 1}, Case{5, "", -1}, Case{-7, "", -1}}) {
        settings.PrinterIndex = c.stored;
        EXPECT_EQ(RunWith(6), 6);
        EXPECT_EQ(service->Selected.back(), c.selected) << c.stored;
        EXPECT_EQ(settings.PrinterIndex, c.kept) << c.stored;
        EXPECT_FALSE(shownSW);
    }
}

// Without an installed printer there is no name for the caption: the dialog keeps its own (an
// empty caption would show the program file's name in the title bar).
TEST_F(PreviewProtocolTest, WithoutAPrinterTheCaptionStaysTheDialogs) {
    TPdfPrinterService none(dir.path(), QStringList{});
    SetPrinterService(&none);
    test::ScopedLanguage german(0);
    PreviewExecHook() = [](TPreviewDlg& dialog) {
        // The caption is set when the form shows, and the hook does not show it, so the step is
        // called directly.
        dialog.FormShow();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Schreiber-Druckvorschau"));
        return 2;
    };
    EXPECT_EQ(RunPrintPreview(nullptr, settings, false, handlers), 2);
    // The local service ends with this test, so the fixture's is registered again before that.
    SetPrinterService(service.get());
}

TEST_F(PreviewProtocolTest, SetupChangesThePrinterAndOrientation) {
    settings.PrinterIndex = 0;
    // Replaces the set-up dialog: it picks the second printer, turns the page and reports
    // acceptance.
    service->Setup = [this](QPrinter& printer) {
        service->SelectIndex(printer, 1);
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    PreviewExecHook() = [](TPreviewDlg& dialog) {
        dialog.resize(600, 500);
        dialog.FormShow();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Laser"));
        // A copy, so it keeps the upright shape after the set-up has changed the paper.
        const QRect portrait = dialog.Paper->geometry();
        EXPECT_LT(portrait.width(), portrait.height());
        // The click handler must refresh caption and paper by itself; nothing else is called
        // before the checks.
        dialog.BitBtn1Click();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ink"));
        EXPECT_GT(dialog.Paper->width(), dialog.Paper->height());
        return 1;
    };
    EXPECT_EQ(RunPrintPreview(nullptr, settings, false, handlers), 1);
    EXPECT_EQ(settings.PrinterIndex, 1);
    // 1 is the value of QPageLayout::Landscape.
    EXPECT_EQ(settings.Orientation, 1);
}

// "&Setup..." on the system's printers: the platform's printer dialog (which printer), then its
// page dialog; cancelling the first ends the set-up.
TEST(PrinterSetup, AsksForThePrinterThenForThePage) {
    for (const bool acceptPrinter : {true, false}) {
        std::vector<std::string> shown;
        QTimer answer;
        // RunSetup blocks in the modal dialogs' own event loops. A timer with interval 0 fires in
        // those loops too, so it can answer each dialog from inside the call.
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (modal == nullptr) return;
            shown.emplace_back(modal->metaObject()->className());
            // Only the printer dialog is ever rejected; any other dialog is accepted, so a page
            // dialog that wrongly followed a cancel would be recorded and show up in the count.
            if (qobject_cast<QPrintDialog*>(modal) != nullptr && !acceptPrinter) {
                modal->reject();
            } else {
                modal->accept();
            }
        });
        answer.start();
        TPrinterService system;
        const std::unique_ptr<QPrinter> printer = system.CreatePrinter(-1, 0);
        EXPECT_EQ(system.RunSetup(*printer, nullptr), acceptPrinter);
        // Stops the test here if no dialog came up, since front() on an empty vector is undefined.
        ASSERT_FALSE(shown.empty());
        EXPECT_NE(shown.front().find("PrintDialog"), std::string::npos) << shown.front();
        // Read after the set-up, because the format decides whether a page dialog is due: one
        // dialog for PDF output, two otherwise.
        if (acceptPrinter && printer->outputFormat() == QPrinter::PdfFormat) {
            EXPECT_EQ(shown.size(), 1u);  // a PDF file has no page dialog of its own
        } else if (acceptPrinter) {
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_NE(shown.back().find("PageSetupDialog"), std::string::npos) << shown.back();
        } else {
            EXPECT_EQ(shown.size(), 1u);
        }
    }
}

}  // namespace
}  // namespace nemrix
