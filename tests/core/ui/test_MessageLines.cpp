// The program's messages of more than one line, each brought up as the user brings it up: the box
// shows every line break of the message as a line break (the messages write it as a carriage
// return, which a box shows as nothing).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/board/BT_Makro.h"
#include "core/board/BoardTestSupport.h"
#include "core/ui/BoardClickFixture.h"
#include "frontpanel/ui/Frontpl.h"

namespace nemrix {
namespace {

using test::SpinUntil;

class MessageLines : public test::BoardClickTest {
protected:
    // A click on the button once this turn of the watch is over (a click that opens a modal
    // window runs that window's loop, in which the watch must go on answering).
    static void ClickLater(QAbstractButton* button) {
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    }
};

TEST_F(MessageLines, EveryLineOfAMessageIsALineOfItsBox) {
    test::ScopedLanguage german(0);
    ASSERT_NO_FATAL_FAILURE(Start());

    struct TCase {
        const char* what;
        // Brings the box up as the user does; returns once everything it opened is closed again.
        std::function<void()> road;
        // Acts in the windows of the road other than the box (nullptr: there are none); true when
        // the window is the road's.
        std::function<bool(QWidget* modal, bool answered)> step;
        // The boxes' texts, and each box's answer.
        QStringList said;
        std::vector<QMessageBox::StandardButton> answers;
    };

    // The memory editor's "Füllen", asked and cancelled; then the editor is closed.
    bool fillAsked = false, editorClosed = false;
    const auto memoryEditor = [&](QWidget* modal, bool answered) {
        if (modal->objectName() != QStringLiteral("HexEditor")) return false;
        if (!fillAsked) {
            fillAsked = true;
            ClickLater(modal->findChild<QPushButton*>(QStringLiteral("Button5")));
        } else if (answered && !editorClosed) {
            editorClosed = true;
            ClickLater(modal->findChild<QPushButton*>(QStringLiteral("Button2")));
        }
        return true;
    };
    // The packaging dialog with a target folder a package built before left: "Compilieren", the
    // question answered No; then the dialog is closed.
    bool compiled = false, compilerClosed = false;
    const auto packaging = [&](QWidget* modal, bool answered) {
        if (modal->objectName() != QStringLiteral("Compiler")) return false;
        if (!compiled) {
            compiled = true;
            EXPECT_TRUE(QDir().mkpath(modal->findChild<QLineEdit*>(QStringLiteral("CompilePath"))->text()));
            ClickLater(modal->findChild<QPushButton*>(QStringLiteral("CompileBtn")));
        } else if (answered && !compilerClosed) {
            compilerClosed = true;
            ClickLater(modal->findChild<QPushButton*>(QStringLiteral("CancelBtn")));
        }
        return true;
    };
    // A settings file of another project loaded in the running panel (F3): the file dialog gets
    // the file's name typed and its Open clicked.
    QTemporaryDir folder;
    const QString settingsFile = folder.path() + QStringLiteral("/anderes.est");
    bool fileOpened = false;
    const auto fileDialog = [&](QWidget* modal, bool) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) return false;
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* open = buttons == nullptr ? nullptr : buttons->button(QDialogButtonBox::Open);
        if (edit == nullptr || open == nullptr || !dialog->isVisible()) return true;
        if (edit->text() != QFileInfo(settingsFile).fileName()) {
            dialog->setDirectory(folder.path());
            edit->selectAll();
            QTest::keyClicks(edit, QFileInfo(settingsFile).fileName());
        }
        if (open->isEnabled() && !fileOpened) {
            fileOpened = true;
            ClickLater(open);
        }
        return true;
    };
    const auto loadSettings = [&] {
        QFile file(settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Tessoran]\r\nProject=Anderes\r\n[Fremd]\r\nWert=1\r\n");
        file.close();
        StartRunByKey();
        TFrontplatte* panel = Panel();
        ASSERT_NO_FATAL_FAILURE(Activate(*panel));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr && focus->window() == panel ? focus : panel, Qt::Key_F3);
        StopRunByKey();
    };
    const auto saveAsMacro = [&] {
        test::ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("MakroSpeichern1")));
    };

    const std::vector<TCase> cases = {
        {"the memory editor's fill",
         [&] {
             TIOBauteil* memory = PasteByName("TBTROM");
             DoubleClick(*memory);
             Remove(memory);
         },
         memoryEditor,
         {QString::fromUtf8("Soll der gesamte Inhalt gefüllt werden?\nDer alte Inhalt geht dabei verloren.")},
         {QMessageBox::Cancel}},
        {"the DAC-4's settings",
         [&] {
             // (Removed again: a run would try its port.)
             TIOBauteil* card = PasteByName("TDAC4");
             DoubleClick(*card);
             Remove(card);
         },
         nullptr,
         {QString::fromUtf8("4 Analogausgänge\nAusgangsspannung: -10V..+10V\nAuflösung: 12 Bit\n"
                            "Basisadresse:   $300 (fest)")},
         {QMessageBox::Ok}},
        {"saving as a macro without macro pins", saveAsMacro, nullptr,
         {QString::fromUtf8("Diese Schaltung hat keine Pins für Makros definiert.\nWechseln Sie evt. in das "
                            "Innenleben eines Makros\num dieses zu ändern und zu speichern.")},
         {QMessageBox::Ok}},
        {"saving as a macro with two front panels",
         [&] {
             test::PlaceComponent<TBTPin>(Board(), 400, 400);
             Panel()->NewPanel();
             saveAsMacro();
         },
         nullptr,
         {QString::fromUtf8("Diese Schaltung verwendet mehr als eine Frontplatte.\nDies ist für Makros nicht "
                            "erlaubt. Setzen Sie alle Bedienungs-\nelemente des Makros nur auf eine Frontplatte.")},
         {QMessageBox::Ok}},
        {"packaging into a folder that exists",
         [&] { test::ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("Compilieren"))); }, packaging,
         {QString::fromUtf8("Das Zielerzeichnis existiert schon. Darin enthaltene Dateien werden überschrieben.\n"
                            "Möchten Sie das Projekt trotzdem compilieren?")},
         {QMessageBox::No}},
        {"loading the settings of another project", loadSettings, fileDialog,
         {QString::fromUtf8("Die Einstellungsdatei stimmt nicht mit dem Projekt überein.\nDas Laden kann zu "
                            "unerwarteten Einstellungen führen.\n\nMöchten Sie die Einstellung trotzdem laden?"),
          QString::fromUtf8("Bitte überprüfen Sie die Einstellungen und\nspeichern Sie die Einstellungsdatei neu ab.")},
         {QMessageBox::Yes, QMessageBox::Ok}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QPointer<QMessageBox>> seen;
        QStringList said;
        bool answered = false;
        handler = [&](QWidget* modal) {
            if (!modal->isVisible()) return true;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (std::find(seen.begin(), seen.end(), box) != seen.end()) return true;
                seen.emplace_back(box);
                said << box->text();
                EXPECT_LE(said.size(), int(c.answers.size()));
                if (said.size() > int(c.answers.size())) return false;
                QAbstractButton* button = box->button(c.answers[said.size() - 1]);
                EXPECT_NE(button, nullptr);
                if (button == nullptr) return false;
                QTimer::singleShot(0, box, [button, &answered] {
                    QTest::mouseClick(button, Qt::LeftButton);
                    answered = true;
                });
                return true;
            }
            return c.step && c.step(modal, answered);
        };
        c.road();
        EXPECT_TRUE(SpinUntil([&] { return said.size() >= c.said.size() && QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(said, c.said);
        handler = nullptr;
    }
    EXPECT_TRUE(editorClosed);
    EXPECT_TRUE(compilerClosed);
    EXPECT_TRUE(fileOpened);
    form->Projects().NewProject();
}

}  // namespace
}  // namespace nemrix
