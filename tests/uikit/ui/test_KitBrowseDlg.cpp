// The folder browse dialog, driven through the kit's dialog runner: its options, the status line,
// the selection while it is open, the typed names it validates, its placement, and the computer
// choice that stands in for the network neighbourhood.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "common/WheelAt.h"
#include "uikit/KitDraw.h"
#include "uikit/KitUtils.h"
#include "uikit/ui/KitBrowseDlg.h"
#include "uikit/ui/KitDialogRunner.h"

using namespace nemrix;

namespace {

// Execute hands its dialog to the installed runner and takes the returned int as the dialog's
// result, so a lambda can play the user. The destructor installs an empty runner rather than the
// previous one, so scopes must not be nested. Tests declare the scope after the locals their
// lambda captures by reference; it is then destroyed first and no runner outlives them.
struct RunnerScope {
    explicit RunnerScope(TKitDialogRunner runner) { SetKitDialogRunner(std::move(runner)); }
    ~RunnerScope() { SetKitDialogRunner({}); }
};

// The helpers find widgets by object name. A renamed "Buttons", "StatusLabel" or "FolderTree"
// makes findChild return null, and the test then crashes instead of reporting a failed check.
QPushButton* Ok(QDialog& dialog) {
    return dialog.findChild<QDialogButtonBox*>(QStringLiteral("Buttons"))->button(QDialogButtonBox::Ok);
}
QString Status(QDialog& dialog) { return dialog.findChild<QLabel*>(QStringLiteral("StatusLabel"))->text(); }
// The cast holds only while the tree shows a QFileSystemModel directly; a proxy model in between
// would make it invalid. With no current row the path is empty.
QString Selected(QDialog& dialog) {
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("FolderTree"));
    return static_cast<QFileSystemModel*>(tree->model())->filePath(tree->currentIndex());
}

// Each test gets its own temporary folder with two branches, "short" and a nested one. The part of
// deep below the root is 43 characters long by itself, so the full path exceeds the status line's
// 40 characters wherever the temporary folder lies.
class KitBrowseDlgTest : public ::testing::Test {
protected:
    KitBrowseDlgTest() {
        deep = root.path() + QStringLiteral("/measurement-series/laboratory-two/december");
        QDir().mkpath(deep);
        QDir().mkpath(root.path() + QStringLiteral("/short"));
    }
    QTemporaryDir root;
    QString deep;
    TKitBrowseDlg dlg;
};

// Runs the same dialog object twice, without and with doEnableOK, and reads the button before
// anything is selected. The titles and the single OnInit call must hold in both passes.
TEST_F(KitBrowseDlgTest, OkIsEnabledAtTheStartOnlyWithEnableOk) {
    for (const bool enable : {false, true}) {
        SCOPED_TRACE(enable);
        dlg.Options = kKitBrowseDlgDefaultOptions | (enable ? doEnableOK : 0u);
        dlg.CaptionTitle = QStringLiteral("Target folder");
        dlg.Caption = QStringLiteral("Choose the folder of the package");
        int inits = 0;
        // Set again in each pass because it captures that pass's counter by reference.
        dlg.OnInit = [&](QObject* sender) {
            EXPECT_EQ(sender, &dlg);
            ++inits;
        };
        // Starts as the opposite of the expected value, so the check after Execute also fails if
        // the runner is never called.
        bool okAtStart = !enable;
        QString title, caption;
        RunnerScope runner([&](QDialog& dialog) {
            okAtStart = Ok(dialog)->isEnabled();
            title = dialog.windowTitle();
            caption = dialog.findChild<QLabel*>(QStringLiteral("CaptionLabel"))->text();
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(dlg.Execute());
        EXPECT_EQ(okAtStart, enable);
        EXPECT_EQ(title, QStringLiteral("Target folder"));
        EXPECT_EQ(caption, QStringLiteral("Choose the folder of the package"));
        EXPECT_EQ(inits, 1);
        // Dialog() answers the open dialog only during Execute; afterwards it must be null again.
        EXPECT_EQ(dlg.Dialog(), nullptr);
    }
}

// Selects two folders from code while the dialog is open, then confirms. The last selection has to
// reach the tree, the status line, the change handler and, after Execute, the result properties.
TEST_F(KitBrowseDlgTest, SelectingShowsTheShortenedPathAndConfirmingReturnsTheFolder) {
    // Without a path longer than 40 characters the comparison with the shortened text below would
    // prove nothing.
    ASSERT_GT(deep.size(), 40);
    std::vector<QString> changes;
    dlg.OnSelectionChanged = [&](QObject* sender, QDialog* dialog, const QString& path) {
        EXPECT_EQ(sender, &dlg);
        EXPECT_EQ(dialog, dlg.Dialog());
        changes.push_back(path);
    };
    QString status, selected;
    RunnerScope runner([&](QDialog& dialog) {
        // The selection set while the dialog is open moves the tree's selection.
        dlg.SetSelectedFolder(root.path() + QStringLiteral("/short"));
        EXPECT_EQ(Selected(dialog), root.path() + QStringLiteral("/short"));
        // The closing slash must be dropped: the tree's selection and SelectedFolder are both
        // compared with deep, which has none.
        dlg.SetSelectedFolder(deep + QStringLiteral("/"));
        selected = Selected(dialog);
        status = Status(dialog);
        EXPECT_TRUE(Ok(dialog)->isEnabled());
        Ok(dialog)->click();
        // The click has already finished the dialog, so its own result is passed on. If OK had not
        // closed it, this would be Rejected and Execute would return false.
        return dialog.result();
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(selected, deep);
    EXPECT_EQ(status, QString::fromStdString(KitShortenPath(deep.toStdString(), 40)));
    EXPECT_LE(status.size(), 40);
    EXPECT_EQ(dlg.StatusText(), status);
    // One call for "short" and one for deep. A third would mean that opening, confirming or the
    // closing slash reported a change of its own.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes.back(), deep);
    EXPECT_EQ(dlg.SelectedFolder(), deep);
    EXPECT_EQ(dlg.DisplayName(), QStringLiteral("december"));
}

// OnValidate is asked only about a name that leads to no folder. Its cancel flag then decides
// whether the dialog stays open; in neither case is the missing folder confirmed.
TEST_F(KitBrowseDlgTest, ATypedNameThatNamesNoFolderIsValidated) {
    dlg.Options = doReturnFileSysDirs | doAllowEdit | doEnableOK;
    dlg.SetSelectedFolder(root.path());
    struct Case {
        QString typed;
        bool cancel;
        bool closed, confirmed;
        QString folder;
    };
    // "missing" with cancel keeps the dialog open; without cancel it closes but Execute still
    // returns false. " short " is trimmed and resolved below the selected root, and the absolute
    // path loses its closing slash; both are confirmed without validation.
    const std::vector<Case> cases = {
        {QStringLiteral("missing"), true, false, false, QString()},
        {QStringLiteral("missing"), false, true, false, QString()},
        {QStringLiteral(" short "), false, true, true, root.path() + QStringLiteral("/short")},
        {root.path() + QStringLiteral("/measurement-series/"), false, true, true,
         root.path() + QStringLiteral("/measurement-series")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        std::vector<QString> validated;
        dlg.OnValidate = [&](QObject* sender, const QString& path, bool& cancel) {
            EXPECT_EQ(sender, &dlg);
            validated.push_back(path);
            cancel = c.cancel;
        };
        bool closed = false;
        RunnerScope runner([&](QDialog& dialog) {
            // A dialog left open and one closed without confirmation both give the result 0, so
            // only the finished signal tells the first two cases apart.
            QObject::connect(&dialog, &QDialog::finished, [&closed] { closed = true; });
            dialog.findChild<QLineEdit*>(QStringLiteral("FolderEdit"))->setText(c.typed);
            Ok(dialog)->click();
            return dialog.result();
        });
        const bool confirmed = dlg.Execute();
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(confirmed, c.confirmed);
        EXPECT_EQ(validated.size(), c.confirmed ? 0u : 1u);
        if (c.confirmed) { EXPECT_EQ(dlg.SelectedFolder(), c.folder); }
        // A confirmed case leaves its own folder selected. Going back to the root gives the next
        // typed name the same base.
        dlg.SetSelectedFolder(root.path());
    }
}

// With the default options and no start folder the dialog opens with OK disabled: the tree taking
// the focus chooses no folder, so Return takes none; the user's click on a folder enables OK, and
// OK takes that folder.
TEST_F(KitBrowseDlgTest, OkIsEnabledOnlyByTheUsersChoiceOfAFolder) {
    dlg.Options = kKitBrowseDlgDefaultOptions;
    QString clicked;
    // Starts as true so that the later check for false passes only if the runner really tried
    // Return.
    bool returnClosed = true;
    RunnerScope runner([&](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("FolderTree"));
        const auto* files = static_cast<QFileSystemModel*>(tree->model());
        dialog.show();
        dialog.activateWindow();
        // The window system grants activation asynchronously, and key events go to the focus
        // widget, which exists only once the window is active.
        EXPECT_TRUE(test::SpinUntil([&] { return QApplication::activeWindow() == &dialog; }));
        // QFileSystemModel reads folders in a background thread, so the rows arrive some time
        // after the dialog is shown.
        EXPECT_TRUE(test::SpinUntil([&] { return files->rowCount(tree->rootIndex()) > 0; }));
        // The tree takes the focus with its folders there (again, by the keys, when it had it
        // before they were).
        for (int i = 0; i < 6 && !(tree->hasFocus() && i > 0); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(tree->hasFocus());
        EXPECT_FALSE(Ok(dialog)->isEnabled());
        EXPECT_FALSE(tree->currentIndex().isValid());
        // The tree has the focus but no current row. Return must neither close the dialog nor
        // enable OK.
        QTest::keyClick(tree, Qt::Key_Return);
        QApplication::processEvents();
        returnClosed = !dialog.isVisible();
        EXPECT_FALSE(Ok(dialog)->isEnabled());
        // The user's click on the first folder.
        const QModelIndex first = files->index(0, 0, tree->rootIndex());
        clicked = files->filePath(first);
        const QPoint at = tree->viewport()->mapTo(&dialog, tree->visualRect(first).center());
        // The click goes to the native window and not straight to the viewport, so Qt picks the
        // receiving widget by position as for a real mouse. That is why the point is mapped to
        // dialog coordinates.
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(Ok(dialog)->isEnabled());
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          Ok(dialog)->mapTo(&dialog, Ok(dialog)->rect().center()));
        return dialog.result();
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_FALSE(returnClosed);
    EXPECT_FALSE(clicked.isEmpty());
    EXPECT_EQ(dlg.SelectedFolder(), clicked);
}

// Whether the row lies wholly in the tree's view.
bool InView(QTreeView& tree, const QModelIndex& row) {
    // A row that is not shown has an invalid rectangle. QRect's bottom is inclusive: in a viewport
    // 200 high, a row 20 high at 180 ends at 199 and passes, while one at 181 ends at 200 and
    // fails. The centre check adds the horizontal direction.
    const QRect rect = tree.visualRect(row);
    return rect.isValid() && rect.top() >= 0 && rect.bottom() <= tree.viewport()->height() - 1 &&
           tree.viewport()->rect().contains(rect.center());
}

// The start folder as the user meets it: it opens chosen and in view with OK enabled (one that
// does not exist yet, or a file, by the nearest folder above it), also once the tree has the
// focus. An untouched OK or Return answers the start folder as it was given (a file's folder),
// not chosen by the user; a click on the chosen folder and OK or Return answer that folder, and a
// key that moves the choice and OK the folder it moved to, chosen by the user.
TEST_F(KitBrowseDlgTest, AStartFolderOpensChosenAndAnUntouchedOkKeepsIt) {
    const QString shortFolder = root.path() + QStringLiteral("/short");
    QFile file(root.path() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        const char* what;
        QString start;
        QString chosen;     // the folder chosen at the start
        QString untouched;  // what an untouched OK answers
    };
    const QString missing = root.path() + QStringLiteral("/compilation_2");
    const QString missingDeep = root.path() + QStringLiteral("/short/new/compilation_3");
    const std::vector<Case> cases = {
        {"an existing folder", shortFolder, shortFolder, shortFolder},
        {"an existing folder with a closing slash", shortFolder + QStringLiteral("/"), shortFolder, shortFolder},
        {"a deep existing folder", deep, deep, deep},
        {"a missing folder", missing + QStringLiteral("/"), root.path(), missing},
        {"a missing folder below a missing one", missingDeep, shortFolder, missingDeep},
        {"a file", file.fileName(), root.path(), root.path()},
    };
    enum class TAction { Ok, Return, ClickAndOk, ClickAndReturn, KeyAndOk };
    for (const Case& c : cases) {
        for (const TAction action :
             {TAction::Ok, TAction::Return, TAction::ClickAndOk, TAction::ClickAndReturn, TAction::KeyAndOk}) {
            // Bringing the focus to the tree with Tab does not count as a choice; only a click on
            // a row or a key that moves the current row does.
            const bool untouched = action == TAction::Ok || action == TAction::Return;
            SCOPED_TRACE(testing::Message() << c.what << ", action " << int(action));
            // A new object for each run, so neither the folder nor ChosenByUser carries over from
            // the previous action.
            TKitBrowseDlg browse;
            browse.SetSelectedFolder(c.start);
            bool okAtStart = false, okWithFocus = false, inView = false;
            QString chosenAtStart, chosenWithFocus, movedTo;
            RunnerScope runner([&](QDialog& dialog) {
                auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("FolderTree"));
                okAtStart = Ok(dialog)->isEnabled();
                chosenAtStart = tree->currentIndex().isValid() ? Selected(dialog) : QString();
                dialog.show();
                dialog.activateWindow();
                EXPECT_TRUE(test::SpinUntil([&] { return QApplication::activeWindow() == &dialog; }));
                // Persistent, because the model may still insert and sort rows while the dialog is
                // open; a plain QModelIndex would then no longer be reliable.
                const QPersistentModelIndex current = tree->currentIndex();
                inView = InView(*tree, current);
                // The keys bring the focus to the tree.
                for (int i = 0; i < 6 && !tree->hasFocus(); ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_TRUE(tree->hasFocus());
                okWithFocus = Ok(dialog)->isEnabled();
                chosenWithFocus = tree->currentIndex().isValid() ? Selected(dialog) : QString();
                if (action == TAction::ClickAndOk || action == TAction::ClickAndReturn) {
                    const QPoint at = tree->viewport()->mapTo(&dialog, tree->visualRect(current).center());
                    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
                    // The click lands on the folder that is already current, so the current row
                    // does not change; even so it has to count as the user's choice.
                    EXPECT_EQ(tree->currentIndex(), current);
                    EXPECT_TRUE(Ok(dialog)->isEnabled());
                }
                if (action == TAction::KeyAndOk) {
                    QTest::keyClick(tree, Qt::Key_Up);
                    // Guards the step before it: if there were no row above, Up would change
                    // nothing and movedTo would just be the start choice.
                    EXPECT_NE(QModelIndex(tree->currentIndex()), QModelIndex(current));
                    movedTo = Selected(dialog);
                }
                if (action == TAction::Return || action == TAction::ClickAndReturn) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                } else {
                    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                      Ok(dialog)->mapTo(&dialog, Ok(dialog)->rect().center()));
                }
                EXPECT_FALSE(dialog.isVisible());
                return dialog.result();
            });
            EXPECT_TRUE(browse.Execute());
            EXPECT_TRUE(okAtStart);
            EXPECT_TRUE(okWithFocus);
            EXPECT_TRUE(inView);
            EXPECT_EQ(chosenAtStart, c.chosen);
            EXPECT_EQ(chosenWithFocus, c.chosen);
            // For the start "compilation_2/", which does not exist, an untouched OK answers that
            // path without its slash, while a click on the chosen row answers the root above it.
            // Up followed by OK answers the row moved to.
            EXPECT_EQ(browse.SelectedFolder(),
                      untouched ? c.untouched : action == TAction::KeyAndOk ? movedTo : c.chosen);
            EXPECT_EQ(browse.ChosenByUser(), !untouched);
        }
    }
}

// Calls back at each paint of a widget, before the widget paints.
class TPaintWatch : public QObject {
public:
    TPaintWatch(QWidget* widget, std::function<void()> painting) : widget_(widget), painting_(std::move(painting)) {
        // Qt runs the filter installed last first, so this one sees a paint before the filters the
        // scroll area has already placed on its viewport.
        widget->installEventFilter(this);
    }
    // Uses the widget, so the watch must be destroyed before the widget it observes.
    ~TPaintWatch() override { widget_->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painting_();
        // Returning false lets the event go on, so the widget still paints itself.
        return false;
    }

private:
    QWidget* widget_;
    std::function<void()> painting_;
};

// The chosen folder over a crowd of folders that come and go while the dialog opens: it is in
// view whenever the tree is painted, from its first paint on, until the user turns the wheel;
// the view then stays where he put it.
TEST_F(KitBrowseDlgTest, TheChosenFolderStaysInViewWhileItsNeighboursComeAndGo) {
    const QString crowd = root.path() + QStringLiteral("/crowd");
    // Pads the number to three digits: folder('c', 7) ends in "/c007". Name order then equals
    // number order, and the letters a and c sort before "m-chosen", x and z after it.
    const auto folder = [&](char letter, int n) {
        return crowd + QStringLiteral("/%1%2").arg(QLatin1Char(letter)).arg(n, 3, 10, QLatin1Char('0'));
    };
    for (int n = 0; n < 300; ++n) {
        ASSERT_TRUE(QDir().mkpath(folder('c', n)));
        ASSERT_TRUE(QDir().mkpath(folder('x', n)));
    }
    const QString chosen = crowd + QStringLiteral("/m-chosen");
    ASSERT_TRUE(QDir().mkpath(chosen));
    TKitBrowseDlg browse;
    browse.SetSelectedFolder(chosen);
    int paints = 0, outOfView = 0;
    // Two different start values, so the final comparison cannot pass if the runner never measured
    // them.
    int valueAfterWheel = -1, valueAfterMore = -2;
    RunnerScope runner([&](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("FolderTree"));
        const auto* files = static_cast<QFileSystemModel*>(tree->model());
        const QPersistentModelIndex current = tree->currentIndex();
        EXPECT_TRUE(current.isValid());
        bool watching = true;
        // Checks the row's place just before each paint, so a single frame with the folder out of
        // view is counted even if the view is corrected right afterwards.
        const TPaintWatch painted(tree->viewport(), [&] {
            if (!watching) return;
            ++paints;
            if (!InView(*tree, current)) ++outOfView;
        });
        // The crowd as the tree shows it once the folders on the disk are all there.
        const auto settled = [&] {
            const QModelIndex parent = files->index(crowd);
            const int onDisk = int(QDir(crowd).entryList(QDir::AllDirs | QDir::NoDotAndDotDot).size());
            return parent.isValid() && files->rowCount(parent) == onDisk;
        };
        // Folders come before and after the chosen one, and others go, batch by batch.
        int next = 0;
        // Round 0 adds a000 to a019 and z000 to z009 and removes c000 to c009. In name order that
        // is a net ten more rows above the chosen folder per round, which pushes it down unless
        // the view follows.
        const auto churn = [&](int rounds) {
            for (int round = 0; round < rounds; ++round, ++next) {
                for (int k = 0; k < 20; ++k) QDir().mkpath(folder('a', next * 20 + k));
                for (int k = 0; k < 10; ++k) QDir().rmdir(folder('c', (next * 10 + k) % 300));
                for (int k = 0; k < 10; ++k) QDir().mkpath(folder('z', next * 10 + k));
                // Delivers pending model updates and paints between the batches, so the watch sees
                // the states in between and not only the last one.
                QApplication::processEvents();
            }
        };
        dialog.show();
        // Starts before the window is active, so that changes also fall into the first paints.
        churn(5);
        dialog.activateWindow();
        EXPECT_TRUE(test::SpinUntil([&] { return QApplication::activeWindow() == &dialog; }));
        EXPECT_TRUE(InView(*tree, current));
        churn(10);
        EXPECT_TRUE(test::SpinUntil(settled));
        EXPECT_TRUE(InView(*tree, current));
        // From here the chosen folder may leave the view, so later paints must not count as
        // failures.
        watching = false;
        // The user's wheel takes the view over: more folders move the rows, not the view.
        test::WheelOver(tree->viewport(), 120);
        // Taken right after the wheel as the position that the next batches must leave alone.
        valueAfterWheel = tree->verticalScrollBar()->value();
        churn(3);
        EXPECT_TRUE(test::SpinUntil(settled));
        valueAfterMore = tree->verticalScrollBar()->value();
        dialog.reject();
        return dialog.result();
    });
    browse.Execute();
    // Without any paint the count of bad ones would be 0 as well and the next check would mean
    // nothing.
    EXPECT_GT(paints, 0);
    EXPECT_EQ(outOfView, 0) << "of " << paints << " paints";
    EXPECT_EQ(valueAfterMore, valueAfterWheel);
}

// The fake main window has its centre at (320, 280). The dialog must already be placed when the
// runner receives it, since its frame is read there without showing it.
TEST_F(KitBrowseDlgTest, TheDialogIsPlacedByPositionOverTheMainWindow) {
    const TRect main = Rect(20, 30, 620, 530);
    // Answers only kind 2 and returns false for the others. The lambda refers to the local
    // rectangle, so the query has to be removed before the test ends.
    KitSetWindowRectQuery([&](int kind, TRect& r) {
        if (kind != 2) return false;
        r = main;
        return true;
    });
    dlg.Position = TKitDlgPosition::bpCenter;
    dlg.RelatePos = TKitDlgPosRel::brMainForm;
    QRect placed;
    RunnerScope runner([&](QDialog& dialog) {
        placed = dialog.frameGeometry();
        return int(QDialog::Rejected);
    });
    dlg.Execute();
    KitSetWindowRectQuery({});
    // The tolerance of 1 absorbs integer rounding, because the centre of a QRect with an even size
    // falls between two pixels.
    EXPECT_NEAR(placed.center().x(), (main.Left + main.Right) / 2, 1);
    EXPECT_NEAR(placed.center().y(), (main.Top + main.Bottom) / 2, 1);
}

// With doBrowseForComputer the dialog has a name field and no folder tree. A name with a blank is
// refused and leaves the dialog open; "labpc" closes it and comes back as the display name, not as
// a folder.
TEST_F(KitBrowseDlgTest, AComputerIsChosenByItsName) {
    dlg.StartFolder = TKitSystemFolders::bfoNetwork;
    dlg.Options = doBrowseForComputer | doShowPath;
    // Set beforehand so that the empty SelectedFolder after the valid name shows it was cleared,
    // not merely never filled.
    dlg.SetSelectedFolder(QStringLiteral("/somewhere"));
    for (const QString& name : {QStringLiteral("lab pc"), QStringLiteral("labpc")}) {
        SCOPED_TRACE(name.toStdString());
        bool closed = false;
        QString status;
        RunnerScope runner([&](QDialog& dialog) {
            QObject::connect(&dialog, &QDialog::finished, [&closed] { closed = true; });
            EXPECT_EQ(dialog.findChild<QTreeView*>(), nullptr);
            dialog.findChild<QLineEdit*>(QStringLiteral("ComputerEdit"))->setText(name);
            Ok(dialog)->click();
            status = Status(dialog);
            return dialog.result();
        });
        const bool confirmed = dlg.Execute();
        const bool valid = name == QStringLiteral("labpc");
        EXPECT_EQ(confirmed, valid);
        EXPECT_EQ(closed, valid);
        if (valid) {
            EXPECT_TRUE(dlg.SelectedFolder().isEmpty());
            EXPECT_EQ(dlg.DisplayName(), QStringLiteral("labpc"));
        } else {
            EXPECT_FALSE(status.isEmpty());  // the refusal is shown
        }
    }
}

TEST(KitBrowseDlgNames, ComputerNamesAreCheckedForTheirSyntax) {
    // The rejected names each break one rule: a blank, an empty name, a leading hyphen, an
    // underscore, an address part above 255, an empty label, and a label of 64 characters where
    // DNS allows 63.
    const std::vector<std::pair<QString, bool>> cases = {
        {"labpc", true},       {"lab-pc.example.org", true}, {"192.168.1.20", true}, {"::1", true},
        {"lab pc", false},     {"", false},                  {"-lab", false},        {"lab_pc", false},
        {"300.1.2.3", false},  {"a..b", false},              {QString(64, 'a'), false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(KitIsComputerName(name), valid) << name.toStdString();
}

TEST(KitBrowseDlgFolders, StartFoldersLinuxLacksShowTheWholeFileSystem) {
    // These start folders have no counterpart here and must fall back to "/" instead of an empty
    // path.
    for (const TKitSystemFolders f : {TKitSystemFolders::bfoControlPanel, TKitSystemFolders::bfoRecycleBin,
                                      TKitSystemFolders::bfoNetwork, TKitSystemFolders::bfoMyComputer,
                                      TKitSystemFolders::bfoDesktopExpanded})
        EXPECT_EQ(KitSystemFolderPath(f), QStringLiteral("/"));
    // The contrast to the list above: a start folder that does exist on Linux keeps its own path.
    EXPECT_EQ(KitSystemFolderPath(TKitSystemFolders::bfoProfile), QDir::homePath());
}

}  // namespace
