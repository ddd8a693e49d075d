// The instruments' printouts as a user makes them on a front panel, read back from the PDF files
// they produce: the page holds headline and comment at the size the preview shows them, a print
// by hotkey goes where the preview's print goes (the PDF file and the page size chosen there) with
// the headline on the page, also when the printout was never previewed, a print that cannot be
// made is said in full, and the X/Y recorder's last x label is whole on the screen and on paper.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/MenuClicks.h"
#include "common/PdfReadBack.h"
#include "common/TestSupport.h"
#include "common/WindowKeys.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/FP_Analyser.h"
#include "frontpanel/instruments/ui/FP_Oszillograph.h"
#include "frontpanel/instruments/ui/FP_Stiftplotter.h"
#include "frontpanel/instruments/ui/FP_XY_Schreiber.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/instruments/ui/Logikanalyser.h"
#include "frontpanel/instruments/ui/Oszillograph.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/Frontpl.h"

namespace nemrix {
namespace {

// The action of a menu whose text starts so (null when none).
QAction* MenuAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith(text)) return action;
    }
    return nullptr;
}

// An instrument on the panel as the tests use it: how the user opens its print preview, the
// hotkey that prints it at once with its print action, and the headline it prints.
struct TInstrument {
    const char* name;
    TFP_Element* element;
    std::function<void()> openPreview;
    int printAction;
    std::function<void(const std::string&)> setHeadline;
};

class PrintoutsAsPreviewed : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::HasPoppler()) GTEST_SKIP() << "no poppler tools";
        RegisterInstrumentElements();
        RegisterInstrumentComponents();
        ASSERT_TRUE(dir_.isValid());
        printers_.SetHasPrinter(false);
        printers_.Setup = [this](QPrinter& printer) {
            // The user picks printing into a file, names it and picks the paper.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(chosen_);
            printer.setPageSize(QPageSize(chosenPaper_));
            return true;
        };
        SetPrinterService(&printers_);
        PrintFailureBox() = [this](QWidget*, const std::string& caption, const std::string& text) {
            said_.push_back(caption + "|" + text);
        };
        FrontPanelState().ShowMessage = [this](const std::string& caption, const std::string& text) {
            said_.push_back(caption + "|" + text);
        };
        panel_ = std::make_unique<TFrontplatte>();
        panel_->SetRootPage(&root_);
        panel_->resize(1200, 900);
        panel_->show();
        // A run is on: the elements are operated, not edited.
        panel_->SetRunning(true);
    }
    void TearDown() override {
        PreviewExecHook() = nullptr;
        panel_.reset();
        PrintFailureBox() = savedBox_;
        SetPrinterService(nullptr);
        FrontPanelState() = savedState_;
    }

    template <class T>
    T* Place(QRect bounds) {
        auto element = std::make_unique<T>();
        T* placed = element.get();
        root_.AddElement(std::move(element));
        placed->setGeometry(bounds);
        placed->show();
        return placed;
    }

    // The five instruments that print, side by side on the panel.
    std::vector<TInstrument> PlaceInstruments() {
        std::vector<TInstrument> all;
        auto* yt = Place<TFPGraf>(QRect(10, 10, 500, 300));
        all.push_back({"Y(t) recorder", yt, [yt] {
                           // The tool row is opened first when it is closed.
                           if (!yt->Controls->isVisible()) QTest::mouseClick(yt->ToggleButton, Qt::LeftButton);
                           QTest::mouseClick(yt->Controls->SB_Print, Qt::LeftButton);
                       }, 5,
                       [yt](const std::string& h) { yt->Chart->Headline = h; }});
        auto* xy = Place<TFPXY>(QRect(520, 10, 500, 300));
        all.push_back({"X/Y recorder", xy, [xy] { EXPECT_TRUE(test::ChooseFromContextMenu(xy, MenuAction(xy->Popup, QStringLiteral("Drucken")))); },
                       TFPXY::kActionPrint, [xy](const std::string& h) { xy->Chart->Headline = h; }});
        auto* plotter = Place<TStiftplotter>(QRect(10, 320, 202, 202));
        all.push_back({"pen plotter", plotter,
                       [plotter] {
                           EXPECT_TRUE(test::ChooseFromContextMenu(plotter, MenuAction(plotter->Popup, QStringLiteral("Drucken"))));
                       },
                       TStiftplotter::kActionPrint, [plotter](const std::string& h) { plotter->Print.Headline = h; }});
        auto* scopeElement = Place<TFP_Scope>(QRect(220, 320, 400 + TOscillograph::kToolsWidth + 2, 202));
        auto* scope = new TOscillograph(scopeElement);
        scopeElement->DockWindow(scope);
        scopeElement->resize(400 + TOscillograph::kToolsWidth + 2, 202);
        all.push_back({"oscilloscope", scopeElement, [scope] { QTest::mouseClick(scope->PrintBtn, Qt::LeftButton); },
                       10, [scope](const std::string& h) { scope->Print.Headline = h; }});
        auto* analyserElement = Place<TFP_Analyser>(QRect(10, 540, 400 + TMyAnalyser::kToolsWidth + 2, 202));
        auto* analyser = new TMyAnalyser(analyserElement);
        analyserElement->DockWindow(analyser);
        analyserElement->resize(400 + TMyAnalyser::kToolsWidth + 2, 202);
        all.push_back({"logic analyser", analyserElement,
                       [analyser] { QTest::mouseClick(analyser->PrintBtn, Qt::LeftButton); }, 9,
                       [analyser](const std::string& h) { analyser->Print.Headline = h; }});
        QApplication::processEvents();
        return all;
    }

    // The preview as the user works it on a screen of that size: "&Setup..." when asked (the
    // file and the paper chosen there), the paper as the screen shows it, then "Drucken" or "&OK".
    std::function<int(TPreviewDlg&)> UserAtThePreview(QSize screen, bool setup, bool print) {
        return [this, screen, setup, print](TPreviewDlg& dialog) {
            dialog.setWindowState(Qt::WindowNoState);
            dialog.resize(screen);
            dialog.show();
            QApplication::processEvents();
            if (setup) QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
            QApplication::processEvents();
            paper_ = dialog.grab(QRect(dialog.pvPaintBox->mapTo(&dialog, QPoint(0, 0)), dialog.pvPaintBox->size()))
                         .toImage()
                         .convertToFormat(QImage::Format_RGB32);
            QTest::mouseClick(print ? dialog.OK : dialog.BitBtn2, Qt::LeftButton);
            return dialog.result();
        };
    }

    // The key typed into the panel window as the user types it during the run.
    void TypeDuringARun(Qt::Key key) {
        test::TypeInto(panel_.get(), key);
        QApplication::processEvents();
    }

    test::ScopedLanguage german_{0};
    QTemporaryDir dir_;
    TPdfPrinterService printers_{dir_.path(), QStringList{}};
    QString chosen_ = dir_.path() + QStringLiteral("/Ausdruck.pdf");
    QPageSize::PageSizeId chosenPaper_ = QPageSize::A4;
    QImage paper_;
    std::vector<std::string> said_;
    TDesign root_;
    std::unique_ptr<TFrontplatte> panel_;

private:
    std::function<void(QWidget*, const std::string&, const std::string&)> savedBox_ = PrintFailureBox();
    TFrontPanelState savedState_ = FrontPanelState();
};

// Where the ink of a word lies in a picture of the page: in the word's box from the PDF, scaled to
// the picture, with some room around it.
QRect WordInk(const QImage& picture, const test::TPdfPage& page, const test::TPdfWord& word) {
    const double k = picture.width() / page.Size.width();
    const QRectF box(word.Box.topLeft() * k, word.Box.bottomRight() * k);
    const double room = box.height() * 0.3;
    return test::InkBounds(picture, box.adjusted(-room, -room, room, room).toAlignedRect());
}

TEST_F(PrintoutsAsPreviewed, RecordersPageHoldsHeadlineAndCommentAsThePreviewShowsThem) {
    const std::vector<TInstrument> instruments = PlaceInstruments();
    for (TGraf* chart : {static_cast<TFPGraf*>(instruments[0].element)->Chart,
                         static_cast<TFPXY*>(instruments[1].element)->Chart}) {
        chart->CommentLines = {"Kommentar zur Messung"};
    }
    for (const QSize screen : {QSize(1920, 1080), QSize(1366, 768)}) {
        for (std::size_t i = 0; i < 2; ++i) {
            const TInstrument& recorder = instruments[i];
            SCOPED_TRACE(std::string(recorder.name) + " at " + std::to_string(screen.width()));
            recorder.setHeadline("Zeitverlauf");
            QFile::remove(chosen_);
            PreviewExecHook() = UserAtThePreview(screen, true, true);
            recorder.openPreview();
            EXPECT_TRUE(said_.empty());
            ASSERT_TRUE(QFile::exists(chosen_));
            const test::TPdfPage page = test::PdfFirstPage(chosen_);
            ASSERT_FALSE(page.Size.isEmpty());
            const QImage printed = test::RenderedPdfPage(chosen_, paper_.size());
            ASSERT_EQ(printed.size(), paper_.size());
            for (const char* text : {"Zeitverlauf", "Kommentar", "Messung"}) {
                SCOPED_TRACE(text);
                const test::TPdfWord* word = page.Find(QLatin1String(text));
                ASSERT_NE(word, nullptr);
                const QRect onPaper = WordInk(printed, page, *word);
                const QRect inPreview = WordInk(paper_, page, *word);
                ASSERT_FALSE(onPaper.isEmpty());
                ASSERT_FALSE(inPreview.isEmpty());
                // The same size at the same place on the page (the preview's fonts come in whole pixels).
                EXPECT_NEAR(inPreview.height(), onPaper.height(), std::max(2.0, 0.2 * onPaper.height()));
                EXPECT_NEAR(inPreview.width(), onPaper.width(), std::max(3.0, 0.15 * onPaper.width()));
                EXPECT_NEAR(inPreview.top(), onPaper.top(), 3);
                EXPECT_NEAR(inPreview.left(), onPaper.left(), 3);
            }
        }
    }
}

TEST_F(PrintoutsAsPreviewed, PrintByHotkeyGoesIntoThePdfFileAndPaperChosenInThePreview) {
    const std::vector<TInstrument> instruments = PlaceInstruments();
    const char* headlines[] = {"Zeitverlauf", "Kennlinie", "Zeichnung", "Messung", "Logikpegel"};
    const Qt::Key keys[] = {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E};
    chosenPaper_ = QPageSize::A5;
    const QSizeF a5 = QPageSize(QPageSize::A5).size(QPageSize::Point);
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        const TInstrument& instrument = instruments[i];
        SCOPED_TRACE(instrument.name);
        instrument.setHeadline(headlines[i]);
        THotkey& hotkey = *instrument.element->Hotkeys[0];
        hotkey.Key = static_cast<uint16_t>('A' + i);
        hotkey.Action = instrument.printAction;
        // The file and the paper are chosen in the preview, which is left with "&OK".
        QFile::remove(chosen_);
        PreviewExecHook() = UserAtThePreview(QSize(1366, 768), true, false);
        instrument.openPreview();
        EXPECT_FALSE(QFile::exists(chosen_));
        said_.clear();
        TypeDuringARun(keys[i]);
        EXPECT_TRUE(said_.empty()) << (said_.empty() ? std::string() : said_.front());
        ASSERT_TRUE(QFile::exists(chosen_));
        const test::TPdfPage page = test::PdfFirstPage(chosen_);
        EXPECT_NEAR(page.Size.width(), a5.width(), 1.0);
        EXPECT_NEAR(page.Size.height(), a5.height(), 1.0);
        const test::TPdfWord* headline = page.Find(QLatin1String(headlines[i]));
        ASSERT_NE(headline, nullptr);
        EXPECT_GE(headline->Box.top(), 0.0);
        EXPECT_LE(headline->Box.bottom(), page.Size.height());
        hotkey.Key = 0;
    }
}

TEST_F(PrintoutsAsPreviewed, PrintByHotkeyNeverPreviewedHasItsHeadlineOnThePage) {
    printers_.SetHasPrinter(true);
    const std::vector<TInstrument> instruments = PlaceInstruments();
    const char* headlines[] = {"Zeitverlauf", "Kennlinie", "Zeichnung", "Messung", "Logikpegel"};
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        const TInstrument& instrument = instruments[i];
        SCOPED_TRACE(instrument.name);
        instrument.setHeadline(headlines[i]);
        THotkey& hotkey = *instrument.element->Hotkeys[0];
        hotkey.Key = 'P';
        hotkey.Action = instrument.printAction;
        const qsizetype before = printers_.Files.size();
        said_.clear();
        TypeDuringARun(Qt::Key_P);
        EXPECT_TRUE(said_.empty());
        ASSERT_EQ(printers_.Files.size(), before + 1);
        const test::TPdfPage page = test::PdfFirstPage(printers_.Files.back());
        ASSERT_FALSE(page.Size.isEmpty());
        const test::TPdfWord* headline = page.Find(QLatin1String(headlines[i]));
        ASSERT_NE(headline, nullptr);
        EXPECT_GE(headline->Box.top(), 0.0);
        EXPECT_LE(headline->Box.bottom(), page.Size.height());
        EXPECT_GE(headline->Box.left(), 0.0);
        EXPECT_LE(headline->Box.right(), page.Size.width());
        hotkey.Key = 0;
    }
}

TEST_F(PrintoutsAsPreviewed, PrintByHotkeyThatCannotPrintIsSaidInFull) {
    const std::vector<TInstrument> instruments = PlaceInstruments();
    for (const TInstrument& instrument : instruments) {
        SCOPED_TRACE(instrument.name);
        THotkey& hotkey = *instrument.element->Hotkeys[0];
        hotkey.Key = 'P';
        hotkey.Action = instrument.printAction;
        said_.clear();
        TypeDuringARun(Qt::Key_P);
        ASSERT_EQ(said_.size(), 1u);
        const std::string& text = said_.front();
        EXPECT_EQ(text.rfind(Translate("Drucken") + "|", 0), 0u) << text;
        EXPECT_NE(text.find("Es ist kein Drucker installiert."), std::string::npos) << text;
        hotkey.Key = 0;
    }
}

TEST_F(PrintoutsAsPreviewed, XyRecordersLastXLabelIsWholeOnTheScreenAndOnPaper) {
    auto* xy = Place<TFPXY>(QRect(10, 10, 500, 300));
    QApplication::processEvents();
    // On the screen: the label at the range's end ("10") keeps inside the scale; a label cut by
    // the scale's edge leaves ink in its last column.
    const QImage strip = xy->Chart->XStrip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(xy->Chart->XScale->geometry(), xy->Chart->XStrip->rect());
    const QColor back = xy->Chart->XStrip->palette().color(QPalette::Window);
    const auto ink = [&](int x) {
        for (int y = 0; y < strip.height(); ++y) {
            const QColor c = strip.pixelColor(x, y);
            if (std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) + std::abs(c.blue() - back.blue()) > 90)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(ink(strip.width() - 1));
    bool labelNearTheEnd = false;
    for (int x = strip.width() - 20; x < strip.width() - 1; ++x) labelNearTheEnd = labelNearTheEnd || ink(x);
    EXPECT_TRUE(labelNearTheEnd);

    // On paper: "10" under the x axis, the last of the labels on its line.
    xy->Chart->Headline = "Kennlinie";
    PreviewExecHook() = UserAtThePreview(QSize(1920, 1080), true, true);
    ASSERT_TRUE(test::ChooseFromContextMenu(xy, MenuAction(xy->Popup, QStringLiteral("Drucken"))));
    ASSERT_TRUE(QFile::exists(chosen_));
    const test::TPdfPage page = test::PdfFirstPage(chosen_);
    const test::TPdfWord* ten = page.Find(QStringLiteral("10"));
    ASSERT_NE(ten, nullptr);
    QStringList line;
    for (const test::TPdfWord& w : page.Words) {
        if (std::abs(w.Box.center().y() - ten->Box.center().y()) < 1.0) {
            line.push_back(w.Text);
            EXPECT_LE(w.Box.right(), ten->Box.right());
        }
    }
    EXPECT_TRUE(line.contains(QStringLiteral("8"))) << line.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("0"))) << line.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
}  // namespace nemrix
