// The browse edits: a kit edit with its browse button at the right end; the button's dialog
// (through the kit's dialog runner) puts the chosen folder or file into the text. The display
// form shows a shorter form of the full name while the edit is not focused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <string>
#include <vector>

#include "uikit/KitColors.h"
#include "uikit/ui/KitBrowseEdit.h"
#include "uikit/ui/KitDialogRunner.h"
#include "uikit/ui/KitFileOpenEdit.h"
#include "uikit/ui/KitFileSaveEdit.h"
#include "uikit/ui/KitSBtn.h"

using namespace nemrix;

namespace {

// Drives the folder and file browse edits with hand-made mouse and key events and checks the
// resulting text, event order and dialog settings. A test installs a runner through RunnerScope
// that stands in for running the dialog: Click on the browse button reaches the runner, which
// inspects the dialog, answers it and returns a result code before Click comes back. The fixtures
// hook the edits' events and append a word to a log, so a test clears the log after its setup and
// compares the whole sequence. What an edit shows can depend on focus, so the fixtures keep a
// second edit to move it to.
void Click(QWidget* w) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt reports the buttons still held after the event, so a release of the left button
        // carries NoButton while the press carries LeftButton.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(4, 4), QPointF(w->mapToGlobal(QPoint(4, 4))), Qt::LeftButton, held,
                      Qt::NoModifier);
        // sendEvent delivers before it returns, which lets the event live on the stack and lets
        // callers check results right after Click.
        QCoreApplication::sendEvent(w, &e);
    }
}

// Sends a press without a release, straight to the widget. An edit takes its character from the
// text argument, so a printable key needs both the key code and the text.
void Key(QWidget* w, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
}

// The recording dialog runner for one test.
struct RunnerScope {
    // The runner usually captures the test's locals by reference, so the scope must end before
    // they do. The destructor installs an empty runner rather than the previous one, so scopes
    // must not be nested.
    explicit RunnerScope(TKitDialogRunner runner) { SetKitDialogRunner(std::move(runner)); }
    ~RunnerScope() { SetKitDialogRunner({}); }
};

// Returns the path of the tree's current item. A missing tree gives a marker text, so the
// comparison in the test fails with a readable message. The cast relies on the tree using a
// QFileSystemModel directly, with no proxy model between.
QString SelectedInTree(QDialog& dialog) {
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("FolderTree"));
    if (tree == nullptr) return QStringLiteral("<no tree>");
    return static_cast<QFileSystemModel*>(tree->model())->filePath(tree->currentIndex());
}

// Needs a button box named "Buttons" with an Ok button. The click is handled before this returns,
// so the caller can read dialog.result() next; a disabled button ignores it and the result stays
// Rejected.
void ClickOk(QDialog& dialog) {
    dialog.findChild<QDialogButtonBox*>(QStringLiteral("Buttons"))->button(QDialogButtonBox::Ok)->click();
}

// Holds two browse edits in one window, both owned by the window as its children. The handlers sit
// on the first edit; the second serves as a place for the focus to go.
class KitBrowseEditTest : public ::testing::Test {
protected:
    KitBrowseEditTest() {
        KitLoadClassicColors();
        // The folders must really exist, because the dialog's tree reads the file system and can
        // select only what it finds there.
        QDir(root.path()).mkpath(QStringLiteral("old"));
        QDir(root.path()).mkpath(QStringLiteral("macros"));
        window.resize(300, 100);
        edit = new TKitBrowseEdit(&window);
        edit->setGeometry(10, 10, 200, 21);
        other = new TKitBrowseEdit(&window);
        other->setGeometry(10, 40, 200, 21);
        window.show();
        edit->OnChange = [this](QObject* sender) {
            EXPECT_EQ(sender, edit);
            log.push_back("change");
        };
        edit->OnDlgChange = [this](QObject* sender) {
            EXPECT_EQ(sender, edit);
            log.push_back("dialog");
        };
        // Must fire before the other dialog events: it stores the dialog in "executed", which the
        // handlers below compare with their sender and the runners use to set the answer.
        edit->OnExecute = [this](QObject* sender, TKitBrowseDlg* dialog) {
            EXPECT_EQ(sender, edit);
            executed = dialog;
            log.push_back("execute");
        };
        edit->OnBeforeBrowse = [this](QObject* sender) {
            EXPECT_EQ(sender, executed);
            log.push_back("before");
        };
        // One browse raises this event twice, first with the dialog as sender and then with the
        // edit. The two words keep them apart in the log.
        edit->OnBrowse = [this](QObject* sender) {
            if (sender == edit) log.push_back("browse:edit");
            else {
                EXPECT_EQ(sender, executed);
                log.push_back("browse:dialog");
            }
        };
    }
    QString In(const char* name) const { return root.path() + QLatin1Char('/') + QLatin1String(name); }

    QTemporaryDir root;
    QWidget window;
    TKitBrowseEdit* edit = nullptr;
    TKitBrowseEdit* other = nullptr;
    TKitBrowseDlg* executed = nullptr;
    std::vector<std::string> log;
};

TEST_F(KitBrowseEditTest, TheButtonSitsAtTheRightEndOfTheEdit) {
    ASSERT_EQ(edit->CustomButtons()->Count(), 1);
    TKitSpeedButton* button = edit->BrowseButton();
    EXPECT_EQ(button, edit->CustomButtons()->Item(0)->Button());
    EXPECT_EQ(button->width(), 18);
    EXPECT_EQ(button->geometry().left(), edit->TextArea().Right + 1);
    EXPECT_FALSE(edit->CustomButtons()->Item(0)->CtlXP());
    // The folder glyph stands in place of the "..." caption.
    EXPECT_EQ(edit->CustomButtons()->Item(0)->Glyph(), KitLoadBuiltinGlyph(3));
    EXPECT_TRUE(edit->CustomButtons()->Item(0)->Caption().isEmpty());
}

TEST_F(KitBrowseEditTest, AChosenFolderBecomesTheText) {
    // One row is one browse. An empty selectedAtStart means the tree is not asked for its
    // selection, as in the row that does not start with the last folder.
    struct Case {
        bool startWithLast;
        QString before, answer;  // an empty answer cancels
        QString selectedAtStart, after;
        std::vector<std::string> events;
    };
    // The second row answers with a trailing slash, "macros/", and expects the text to end in
    // "macros", so the separator is dropped on the way into the edit.
    const std::vector<Case> cases = {
        {false, In("old"), In("macros"), "", In("macros"),
         {"execute", "before", "change", "dialog", "browse:dialog", "browse:edit"}},
        {true, In("old"), In("macros") + "/", In("old"), In("macros"),
         {"execute", "before", "change", "dialog", "browse:dialog", "browse:edit"}},
        // Cancelled: the text stays, no change event, the browse event twice all the same.
        {true, In("old"), "", In("old"), In("old"), {"execute", "before", "browse:dialog", "browse:edit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString() + (c.startWithLast ? " from the last" : ""));
        edit->StartWithLast = c.startWithLast;
        edit->SetText(c.before);
        // Cleared after SetText, so that a change caused by the setup does not count as one caused
        // by the dialog.
        log.clear();
        QString selectedAtStart;
        RunnerScope runner([&](QDialog& dialog) {
            selectedAtStart = c.selectedAtStart.isEmpty() ? QString() : SelectedInTree(dialog);
            // The cast keeps both return statements at type int, which the lambda's deduced return
            // type requires.
            if (c.answer.isEmpty()) return int(QDialog::Rejected);
            // The folder is set first and then confirmed through the real Ok button, so the
            // dialog's own accept path produces the result returned below.
            executed->SetSelectedFolder(c.answer);
            ClickOk(dialog);
            return dialog.result();
        });
        Click(edit->BrowseButton());
        EXPECT_EQ(selectedAtStart, c.selectedAtStart);
        EXPECT_EQ(edit->GetText(), c.after);
        EXPECT_EQ(log, c.events);
    }
}

TEST_F(KitBrowseEditTest, TheDialogTakesTheEditsSettings) {
    edit->Options = doReturnFileSysDirs | doEnableOK;
    edit->StartFolder = TKitSystemFolders::bfoMyComputer;
    edit->Title = QStringLiteral("Macro folder");
    // Stays null if the runner is not called. Without the check at the end, the expectations
    // inside the runner would be skipped and the test would still pass.
    TKitBrowseDlg* seen = nullptr;
    RunnerScope runner([&](QDialog& dialog) {
        seen = executed;
        EXPECT_EQ(executed->Dialog(), &dialog);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Macro folder"));
        EXPECT_EQ(executed->Options, doReturnFileSysDirs | doEnableOK);
        EXPECT_EQ(executed->StartFolder, TKitSystemFolders::bfoMyComputer);
        return int(QDialog::Rejected);
    });
    Click(edit->BrowseButton());
    EXPECT_NE(seen, nullptr);
}

TEST_F(KitBrowseEditTest, TypingIntoTheEditChangesThePath) {
    edit->SetText(QStringLiteral("/data"));
    edit->setFocus();
    // Caret positions count from 1: "/data" has five characters, so 6 is the place after the last
    // one and the typed slash is appended.
    edit->SetCaretPos(6);
    log.clear();
    Key(edit, Qt::Key_Slash, QStringLiteral("/"));
    EXPECT_EQ(edit->GetText(), QStringLiteral("/data/"));
    EXPECT_EQ(log, (std::vector<std::string>{"change"}));
}

TEST_F(KitBrowseEditTest, AMinimizedPathShowsShortenedWhileUnfocused) {
    const QString full = QStringLiteral("/data/measurements/laboratory-two/long-running-series/2026/december/run-17");
    // A widget gets real keyboard focus only in the active window, so this comes before the focus
    // changes that switch between the short and full form.
    QApplication::setActiveWindow(&window);
    other->setFocus();
    edit->SetMinimizeName(true);
    edit->SetPath(full);
    const QString shown = edit->GetText();
    EXPECT_NE(shown, full);
    EXPECT_TRUE(shown.contains(QChar(0x2026)));  // the ellipsis in the middle
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/data")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("run-17")));
    // The short form must fit the text rectangle when measured in the edit's own font, so a
    // different font or width may give a different short form.
    EXPECT_LE(QFontMetrics(edit->font()).horizontalAdvance(shown), edit->TextRect().Width());
    EXPECT_EQ(edit->Path(), full);

    // Focusing shows the full path; leaving shortens it again with the caret at 1.
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->GetText(), full);
    // Puts the caret at the far end first, so that finding it at 1 later proves that leaving the
    // edit moved it.
    edit->SetCaretPos(full.size() + 1);
    other->setFocus();
    EXPECT_EQ(edit->GetText(), shown);
    EXPECT_EQ(edit->CaretPos(), 1);
    EXPECT_EQ(edit->ScrollOffset(), 0);

    // The shortened form set as the text keeps the full path; another text is the new full path.
    edit->SetText(QStringLiteral("/x"));
    // The path is "/x" here, so this text is not the short form of the current path and is taken
    // literally, ellipsis included. After SetPath(full) the same text matches the short form and
    // the full path survives.
    edit->SetText(shown);
    EXPECT_EQ(edit->Path(), shown);
    edit->SetPath(full);
    edit->SetText(shown);
    EXPECT_EQ(edit->Path(), full);
    edit->SetText(QStringLiteral("/other"));
    EXPECT_EQ(edit->Path(), QStringLiteral("/other"));

    // Switching MinimizeName off shows the full path.
    edit->SetPath(full);
    edit->SetMinimizeName(false);
    EXPECT_EQ(edit->GetText(), full);
}

// ---- the file edits

class KitFileEditTest : public ::testing::Test {
protected:
    KitFileEditTest() {
        KitLoadClassicColors();
        window.resize(300, 100);
        open = new TKitFileOpenEdit(&window);
        open->setGeometry(10, 10, 200, 21);
        save = new TKitFileSaveEdit(&window);
        save->setGeometry(10, 40, 200, 21);
        window.show();
        QApplication::setActiveWindow(&window);
        // The casts give both pointers the common base type, which the braced list needs in order
        // to have a single element type.
        for (TKitCustomFileEdit* e : {static_cast<TKitCustomFileEdit*>(open), static_cast<TKitCustomFileEdit*>(save)}) {
            e->OnChange = [this](QObject*) { log.push_back("change"); };
            e->OnDlgChange = [this](QObject*) { log.push_back("dialog"); };
            e->OnBeforeBrowse = [this](QObject* sender) {
                EXPECT_NE(qobject_cast<QFileDialog*>(sender), nullptr);
                log.push_back("before");
            };
            e->OnBrowse = [this, e](QObject* sender) {
                // An unexpected sender logs "?", which makes the comparison of the sequence fail
                // instead of passing unnoticed.
                log.push_back(sender == e ? "browse:edit" : qobject_cast<QFileDialog*>(sender) ? "browse:dialog" : "?");
            };
        }
    }
    QTemporaryDir root;
    QWidget window;
    TKitFileOpenEdit* open = nullptr;
    TKitFileSaveEdit* save = nullptr;
    std::vector<std::string> log;
};

TEST_F(KitFileEditTest, TheEditsSettingsReachTheDialogAndAChosenFileBecomesTheText) {
    EXPECT_FALSE(open->CustomButtons()->Item(0)->Glyph().isNull());
    EXPECT_NE(open->CustomButtons()->Item(0)->Glyph(), save->CustomButtons()->Item(0)->Glyph());
    open->Title = QStringLiteral("Load graph");
    open->InitialDir = root.path();
    open->Filter = QStringLiteral("Graph (*.GRF)|*.GRF");
    open->DefaultExt = QStringLiteral("GRF");
    const QString chosen = root.path() + QStringLiteral("/curve.GRF");
    {
        RunnerScope runner([&](QDialog& d) {
            auto& dialog = dynamic_cast<QFileDialog&>(d);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Load graph"));
            EXPECT_EQ(dialog.directory().absolutePath(), QDir(root.path()).absolutePath());
            // The part after the bar supplies the patterns, and a lower-case twin is added: "Graph
            // (*.GRF)|*.GRF" becomes "Graph (*.GRF *.grf)".
            EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("Graph (*.GRF *.grf)")});
            EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("GRF"));
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
            EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);  // ofFileMustExist is not set
            dialog.selectFile(chosen);
            // The chosen file is not created on disk. Returning Accepted directly, without the
            // dialog's Open button, bypasses the dialog's own check of the name.
            return int(QDialog::Accepted);
        });
        Click(open->BrowseButton());
    }
    EXPECT_EQ(open->GetText(), chosen);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "change", "dialog", "browse:dialog", "browse:edit"}));

    // Cancelled: nothing changes, the browse events come all the same.
    log.clear();
    {
        RunnerScope runner([&](QDialog&) { return int(QDialog::Rejected); });
        Click(open->BrowseButton());
    }
    EXPECT_EQ(open->GetText(), chosen);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "browse:dialog", "browse:edit"}));
}

TEST_F(KitFileEditTest, TheOptionsWithACounterpartTakeEffect) {
    struct Case {
        TOpenOptions options;
        bool saveEdit;
        QFileDialog::FileMode mode;
        bool confirmOverwrite;
    };
    const std::vector<Case> cases = {
        {ofHideReadOnly, false, QFileDialog::AnyFile, false},
        {ofHideReadOnly | ofFileMustExist, false, QFileDialog::ExistingFile, false},
        {ofHideReadOnly, true, QFileDialog::AnyFile, false},
        {ofOverwritePrompt, true, QFileDialog::AnyFile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.options) + (c.saveEdit ? " save" : " open"));
        TKitCustomFileEdit* e = c.saveEdit ? static_cast<TKitCustomFileEdit*>(save) : open;
        // Replaces the whole option set, so nothing carries over from an earlier row that used the
        // same edit.
        e->Options = c.options;
        RunnerScope runner([&](QDialog& d) {
            auto& dialog = dynamic_cast<QFileDialog&>(d);
            EXPECT_EQ(dialog.fileMode(), c.mode);
            EXPECT_EQ(dialog.acceptMode(), c.saveEdit ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            // Qt's option is the negative one, hence the "!": without ofOverwritePrompt the edit
            // has to set DontConfirmOverwrite, for the open dialog too.
            EXPECT_EQ(!dialog.testOption(QFileDialog::DontConfirmOverwrite), c.confirmOverwrite);
            return int(QDialog::Rejected);
        });
        Click(e->BrowseButton());
    }
}

TEST_F(KitFileEditTest, EnterInTheSaveEditRemembersTheFolder) {
    save->setFocus();
    ASSERT_TRUE(save->hasFocus());
    save->SetText(QStringLiteral("/data/run/out.csv"));
    log.clear();
    Key(save, Qt::Key_Return);
    // The folder is the part before the last slash, and it is remembered without having to exist.
    // The text itself stays whole.
    EXPECT_EQ(save->LastFolder(), QStringLiteral("/data/run"));
    EXPECT_EQ(save->GetText(), QStringLiteral("/data/run/out.csv"));
    EXPECT_EQ(save->Filename(), QStringLiteral("/data/run/out.csv"));
    EXPECT_TRUE(log.empty());

    // The remembered folder starts the dialog when the text names no existing folder.
    QDir(root.path()).mkpath(QStringLiteral("series"));
    save->SetText(root.path() + QStringLiteral("/series/a.csv"));
    // Key_Enter is the keypad key and Key_Return the main one, so between them the two halves of
    // the test cover both.
    Key(save, Qt::Key_Enter);
    // No Enter follows, so the remembered folder stays ".../series". "b.csv" has no folder part of
    // its own, and the dialog falls back to the remembered one.
    save->SetText(QStringLiteral("b.csv"));
    QString started;
    RunnerScope runner([&](QDialog& d) {
        started = dynamic_cast<QFileDialog&>(d).directory().absolutePath();
        return int(QDialog::Rejected);
    });
    Click(save->BrowseButton());
    EXPECT_EQ(started, QDir(root.path() + QStringLiteral("/series")).absolutePath());
}

TEST_F(KitFileEditTest, FilenameOnlyShowsTheNamePartAfterLeaving) {
    open->SetFilenameOnly(true);
    open->setFocus();
    ASSERT_TRUE(open->hasFocus());
    open->SetText(QStringLiteral("/data/lab/main.prj"));
    EXPECT_EQ(open->GetText(), QStringLiteral("/data/lab/main.prj"));
    save->setFocus();
    EXPECT_EQ(open->GetText(), QStringLiteral("main.prj"));
    // Filename() follows the shortened text here, yet the edit still keeps the full name
    // internally, as switching the option off shows.
    EXPECT_EQ(open->Filename(), QStringLiteral("main.prj"));
    // Switching it off shows the whole name again.
    open->SetFilenameOnly(false);
    EXPECT_EQ(open->GetText(), QStringLiteral("/data/lab/main.prj"));
}

}  // namespace
