// The program's save dialogs: every one adds its default suffix to a name typed without one before
// it asks whether to replace an existing file, so typing "daten" never replaces "daten.TXT"
// unasked.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <string>
#include <vector>

#include "core/ui/DLG_Stueckliste.h"
#include "core/files/ProjectFile.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/instruments/ui/FP_Stiftplotter.h"
#include "frontpanel/instruments/ui/FP_TABELLE.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "uikit/ui/KitDialogRunner.h"
#include "uikit/ui/KitFileDialog.h"

namespace nemrix {
namespace {

// The dialog runner for one test: what each dialog was set up to do, then the answer.
class DialogLooker {
public:
    struct TSeen {
        bool Save = false;
        QString Suffix;
        bool AsksBeforeReplacing = false;
    };
    explicit DialogLooker(std::function<int(QFileDialog&)> answer = {}) : answer_(std::move(answer)) {
        SetKitDialogRunner([this](QDialog& dialog) {
            auto* files = dynamic_cast<QFileDialog*>(&dialog);
            if (files == nullptr) return int(QDialog::Rejected);
            seen.push_back({files->acceptMode() == QFileDialog::AcceptSave, files->defaultSuffix(),
                            !files->testOption(QFileDialog::DontConfirmOverwrite)});
            return answer_ ? answer_(*files) : int(QDialog::Rejected);
        });
    }
    ~DialogLooker() { SetKitDialogRunner({}); }

    std::vector<TSeen> seen;

private:
    std::function<int(QFileDialog&)> answer_;
};

class SaveDialogs : public test::MainFormTest {};

TEST_F(SaveDialogs, ANameTypedWithoutSuffixAsksBeforeReplacingTheFileWithTheSuffix) {
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("daten.TXT"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    for (const QMessageBox::StandardButton reply : {QMessageBox::No, QMessageBox::Yes}) {
        QString question;
        DialogLooker looker([&](QFileDialog& dialog) {
            dialog.setDirectory(folder.path());
            dialog.selectFile(QStringLiteral("daten"));
            // The question comes up inside accept(); it is answered as the user would.
            QTimer::singleShot(0, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    question = box->text();
                    box->button(reply)->click();
                }
            });
            static_cast<QDialog&>(dialog).accept();  // the file dialog's own accept, as its button calls it
            return dialog.result();
        });
        const QString chosen = TKitFileDialog::SaveFileName(nullptr, QString(), QString(),
                                                            QStringLiteral("Text (*.TXT)"), QStringLiteral(".TXT"));
        EXPECT_TRUE(question.contains(QStringLiteral("daten.TXT"))) << question.toStdString();
        EXPECT_EQ(chosen, reply == QMessageBox::Yes ? existing : QString());
    }
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
}

TEST_F(SaveDialogs, EverySaveCommandSetsItsSuffixBeforeTheQuestion) {
    Start();
    struct TCase {
        const char* command;
        std::function<void()> run;
        const char* suffix;
    };
    TTabelle table;
    TStiftplotter plotter;
    TFPGraf recorder;
    TSList partsList;
    const TCase cases[] = {
        {"table export", [&] { table.ExportTextFile(); }, "TXT"},
        {"plotter as JPEG",
         [&] {
             plotter.ExportFormat = TStiftplotter::kJpeg;
             plotter.SaveAs();
         },
         "JPG"},
        {"plotter as bitmap",
         [&] {
             plotter.ExportFormat = TStiftplotter::kBitmap;
             plotter.SaveAs();
         },
         "BMP"},
        {"recorder file", [&] { recorder.Command(7); }, "GRF"},
        {"parts list", [&] { partsList.SB_SaveClick(); }, "TXT"},
        {"panel settings",
         [&] {
             // The window's save button is there during a run when the project shows it.
             Panel()->Options.SaveBtn = true;
             Panel()->SetRunning(true);
             Panel()->SaveBtnClick();
             Panel()->SetRunning(false);
         },
         "EST"},
        {"project", [&] { form->Projects().SaveAsCommand(); }, "prj"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.command);
        DialogLooker looker;
        c.run();
        ASSERT_EQ(looker.seen.size(), 1u);
        EXPECT_TRUE(looker.seen[0].Save);
        EXPECT_EQ(looker.seen[0].Suffix, QString::fromLatin1(c.suffix));
        EXPECT_TRUE(looker.seen[0].AsksBeforeReplacing);
    }
}

}  // namespace
}  // namespace nemrix
