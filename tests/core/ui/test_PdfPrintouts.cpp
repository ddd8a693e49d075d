// Every printout of the program goes into the PDF file the user chose, on a machine without any
// printer: chosen with "Setup..." in the print preview, or in the print dialog that "Drucken"
// offers when there is no printer. The file holds a page or more with the printout's text.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/BoardPrint.h"
#include "common/TestSupport.h"
#include "core/board/BT_Textlabel.h"
#include "core/board/Schaltung.h"
#include "core/model/ClassRegistry.h"
#include "core/ui/DLG_Stueckliste.h"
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
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/Frontpl.h"

namespace nemrix {
namespace {

// The text of a PDF file as poppler's pdftotext reads it (empty when it cannot).
QString PdfText(const QString& file) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

class PdfPrintouts : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterInstrumentElements();
        RegisterInstrumentComponents();
        ASSERT_TRUE(dir_.isValid());
        printers_.SetHasPrinter(false);
        printers_.Setup = [this](QPrinter& printer) {
            ++dialogs_;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(chosen_);
            return true;
        };
        SetPrinterService(&printers_);
        savedBox_ = PrintFailureBox();
        PrintFailureBox() = [this](QWidget*, const std::string&, const std::string& text) { failures_.push_back(text); };
        savedMessage_ = FrontPanelState().ShowMessage;
        FrontPanelState().ShowMessage = [this](const std::string&, const std::string& text) {
            failures_.push_back(text);
        };
    }
    void TearDown() override {
        PreviewExecHook() = nullptr;
        PrintFailureBox() = savedBox_;
        FrontPanelState().ShowMessage = savedMessage_;
        SetPrinterService(nullptr);
    }

    test::ScopedLanguage german_{0};
    QTemporaryDir dir_;
    TPdfPrinterService printers_{dir_.path(), QStringList{}};
    QString chosen_ = dir_.path() + QStringLiteral("/Ausdruck.pdf");
    int dialogs_ = 0;
    std::vector<std::string> failures_;

private:
    std::function<void(QWidget*, const std::string&, const std::string&)> savedBox_;
    std::function<void(const std::string&, const std::string&)> savedMessage_;
};

TEST_F(PdfPrintouts, EveryPrintoutGoesIntoTheChosenPdfFileWithoutAPrinter) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";

    TPlatine board;
    auto label = NewObject<TText>();
    label->X = 200;
    label->Y = 200;
    label->LabelText = "Schaltkreis";
    board.AppendObject(std::move(label));

    TFrontplatte panel;
    panel.Block.Headline = "Bedienfeld";
    QImage panelImage(200, 120, QImage::Format_RGB32);
    panelImage.fill(Qt::lightGray);

    TFPGraf yt;
    yt.resize(500, 300);
    yt.show();
    yt.Chart->Headline = "Zeitverlauf";

    TFPXY xy;
    xy.resize(500, 300);
    xy.show();
    xy.Chart->Headline = "Kennlinie";

    TStiftplotter plotter;
    plotter.resize(202, 202);
    plotter.show();
    plotter.Print.Headline = "Zeichnung";

    TFP_Scope scopeElement;
    auto* scope = new TOscillograph(&scopeElement);
    scopeElement.DockWindow(scope);
    scopeElement.resize(400 + TOscillograph::kToolsWidth + 2, 202);
    scopeElement.show();
    scope->Print.Headline = "Messung";

    TFP_Analyser analyserElement;
    auto* analyser = new TMyAnalyser(&analyserElement);
    analyserElement.DockWindow(analyser);
    analyserElement.resize(400 + TMyAnalyser::kToolsWidth + 2, 202);
    analyserElement.show();
    analyser->Print.Headline = "Logikpegel";

    TSList partsList;
    partsList.Memo->setPlainText(QStringLiteral("Bauteilliste\n1 x AND"));

    struct Printout {
        const char* name;
        bool preview;  // printed from the print preview ("Setup..." is there)
        std::function<void()> print;
        const char* text;  // a text the page holds
    };
    const Printout printouts[] = {
        {"circuit", true, [&] { PrintBoardCommand(nullptr, board, QSize(800, 600)); }, "Schaltkreis"},
        {"front panel", true, [&] { panel.ShowPrintPreview(panelImage); }, "Bedienfeld"},
        {"Y(t) recorder", true, [&] { yt.Command(6); }, "Zeitverlauf"},
        {"X/Y recorder", true, [&] { xy.MenuClick(TFPXY::kPrint); }, "Kennlinie"},
        {"pen plotter", true, [&] { plotter.PrintPreview(); }, "Zeichnung"},
        {"oscilloscope", true, [&] { scope->PrintBtnClick(); }, "Messung"},
        {"logic analyser", true, [&] { analyser->PrintBtnClick(); }, "Logikpegel"},
        {"parts list", false, [&] { partsList.SB_PrintClick(); }, "1 x AND"},
    };
    for (const Printout& p : printouts) {
        // Chosen at "Drucken" first: a file chosen once is where the next print of that printout goes
        // without asking again (its preview opens on it, and "Setup..." can choose anew).
        for (const bool setupFirst : {false, true}) {
            if (setupFirst && !p.preview) continue;
            SCOPED_TRACE(std::string(p.name) + (setupFirst ? ", chosen with Setup..." : ", chosen at Drucken"));
            QFile::remove(chosen_);
            failures_.clear();
            dialogs_ = 0;
            PreviewExecHook() = [setupFirst](TPreviewDlg& dialog) {
                // The preview as the user has it before printing: shown, its page painted.
                dialog.show();
                QCoreApplication::processEvents();
                dialog.grab();
                if (setupFirst) dialog.BitBtn1Click();
                return TPreviewDlg::kPrint;
            };
            p.print();
            EXPECT_TRUE(failures_.empty()) << (failures_.empty() ? std::string() : failures_.front());
            EXPECT_EQ(dialogs_, 1);  // the user was asked once where to print
            ASSERT_TRUE(QFileInfo(chosen_).isFile());
            EXPECT_GE(test::PdfPages(chosen_), 1);
            const QString text = PdfText(chosen_);
            EXPECT_TRUE(text.simplified().contains(QLatin1String(p.text))) << text.toStdString();
        }
    }

    // The print dialog closed: nothing is printed, and nothing is said (printouts whose file was
    // not chosen yet).
    panel.PrintTarget = {};
    yt.Chart->Target = {};
    xy.Chart->Target = {};
    plotter.PrintTarget = {};
    scope->PrintTarget = {};
    analyser->PrintTarget = {};
    printers_.Setup = [](QPrinter&) { return false; };
    PreviewExecHook() = [](TPreviewDlg&) { return TPreviewDlg::kPrint; };
    for (const Printout& p : printouts) {
        SCOPED_TRACE(std::string(p.name) + ", dialog closed");
        QFile::remove(chosen_);
        failures_.clear();
        p.print();
        EXPECT_FALSE(QFile::exists(chosen_));
        EXPECT_TRUE(failures_.empty());
    }
}

}  // namespace
}  // namespace nemrix
