// Every print path tells the user, once per attempt and in the program's language, that nothing
// was printed and why: no printer at all, or a printer that refused the job; a print started by a
// hotkey at run time too.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "core/stream/Codepage.h"
#include "core/ui/DLG_Stueckliste.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"

namespace nemrix {
namespace {

class PrintFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedBox_ = PrintFailureBox();
        PrintFailureBox() = [this](QWidget*, const std::string& caption, const std::string& text) {
            boxes.push_back(caption + "|" + text);
        };
        PreviewExecHook() = [](TPreviewDlg&) { return TPreviewDlg::kPrint; };
    }
    void TearDown() override {
        PreviewExecHook() = nullptr;
        PrintFailureBox() = savedBox_;
        SetPrinterService(nullptr);
    }

    std::vector<std::string> boxes;

private:
    std::function<void(QWidget*, const std::string&, const std::string&)> savedBox_;
};

TEST_F(PrintFailureTest, EveryPrintPathSaysOnceThatNothingWasPrinted) {
    QTemporaryDir dir;
    struct Outcome {
        const char* name;
        TPrintOutcome outcome;
        std::function<std::unique_ptr<TPdfPrinterService>()> service;
    };
    const Outcome outcomes[] = {
        {"no printer", TPrintOutcome::NoPrinter,
         [&] {
             auto s = std::make_unique<TPdfPrinterService>(dir.path(), QStringList{});
             s->SetHasPrinter(false);
             return s;
         }},
        // A printer whose output cannot be opened refuses the job.
        {"printer refuses", TPrintOutcome::Refused,
         [&] { return std::make_unique<TPdfPrinterService>(dir.path() + "/missing/folder", QStringList{"Laser"}); }},
    };
    TFPGraf recorder;
    recorder.show();
    TFrontplatte panel;
    TSList partsList;
    struct Path {
        const char* name;
        bool statusLine;
        std::function<void()> run;
        TPrintOutcome onlyFor;  // Printed: every outcome
    };
    const Path paths[] = {
        {"recorder: preview, Drucken", false, [&] { recorder.Command(6); }, TPrintOutcome::Printed},
        // Said in full: the status line is too short for it.
        {"recorder: hotkey = PRT", false,
         [&] {
             recorder.Hotkeys[0]->Action = 5;
             recorder.HotkeyRelease(recorder.Hotkeys[0].get());
         },
         TPrintOutcome::Printed},
        {"front panel: preview, Drucken", false, [&] { panel.ShowPrintPreview(QImage(20, 20, QImage::Format_RGB32)); },
         TPrintOutcome::Printed},
        // The parts list asks for the printer in the platform's dialog; without any it says so first.
        {"parts list", false, [&] { partsList.SB_PrintClick(); }, TPrintOutcome::NoPrinter},
    };
    for (const int language : {0, 1, 2}) {
        test::ScopedLanguage scoped(language);
        for (const Outcome& o : outcomes) {
            const std::unique_ptr<TPdfPrinterService> service = o.service();
            SetPrinterService(service.get());
            const std::string text = PrintFailureText(o.outcome);
            for (const Path& path : paths) {
                if (path.onlyFor != TPrintOutcome::Printed && path.onlyFor != o.outcome) continue;
                SCOPED_TRACE(std::string(path.name) + ", " + o.name + ", language " + std::to_string(language));
                boxes.clear();
                recorder.ShowStatus("STOP", 0);
                path.run();
                if (path.statusLine) {
                    EXPECT_TRUE(boxes.empty());
                    EXPECT_EQ(ToCp1252(recorder.Controls->StatusLabel->text()), text);
                } else {
                    EXPECT_EQ(boxes, std::vector<std::string>{Translate("Drucken") + "|" + text});
                }
            }
        }
    }
    // The texts in the three languages.
    {
        test::ScopedLanguage german(0);
        EXPECT_EQ(PrintFailureText(TPrintOutcome::NoPrinter), "Es wurde nichts gedruckt: Es ist kein Drucker installiert.");
        EXPECT_EQ(PrintFailureText(TPrintOutcome::Printed), "");
    }
    {
        test::ScopedLanguage english(1);
        EXPECT_EQ(PrintFailureText(TPrintOutcome::Refused), "Nothing was printed: the printer refused the job.");
    }
    {
        test::ScopedLanguage french(2);
        EXPECT_EQ(PrintFailureText(TPrintOutcome::NoPrinter),
                  "Rien n'a \xE9t\xE9 imprim\xE9 : aucune imprimante n'est install\xE9" "e.");
    }
}

// A printer that opens prints and says nothing.
TEST_F(PrintFailureTest, APrintedPageIsNotReported) {
    QTemporaryDir dir;
    TPdfPrinterService service(dir.path(), QStringList{"Laser"});
    SetPrinterService(&service);
    TFPGraf recorder;
    recorder.Command(6);
    recorder.Hotkeys[0]->Action = 5;
    recorder.ShowStatus("STOP", 0);
    recorder.HotkeyRelease(recorder.Hotkeys[0].get());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(recorder.Controls->StatusLabel->text(), QStringLiteral("STOP"));
    EXPECT_EQ(service.Titles.count(QStringLiteral("Plot")), 2);  // and the preview's own printer
}

}  // namespace
}  // namespace nemrix
