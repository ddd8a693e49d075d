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
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "uikit/KitDraw.h"
#include "uikit/KitUtils.h"
#include "uikit/ui/KitBrowseDlg.h"
#include "uikit/ui/KitDialogRunner.h"

using namespace nemrix;

namespace {

struct RunnerScope {
    explicit RunnerScope(TKitDialogRunner runner) { SetKitDialogRunner(std::move(runner)); }
    ~RunnerScope() { SetKitDialogRunner({}); }
};

QPushButton* Ok(QDialog& dialog) {
    return dialog.findChild<QDialogButtonBox*>(QStringLiteral("Buttons"))->button(QDialogButtonBox::Ok);
}
QString Status(QDialog& dialog) { return dialog.findChild<QLabel*>(QStringLiteral("StatusLabel"))->text(); }
QString Selected(QDialog& dialog) {
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("FolderTree"));
    return static_cast<QFileSystemModel*>(tree->model())->filePath(tree->currentIndex());
}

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

TEST_F(KitBrowseDlgTest, OkIsEnabledAtTheStartOnlyWithEnableOk) {
    for (const bool enable : {false, true}) {
        SCOPED_TRACE(enable);
        dlg.Options = kKitBrowseDlgDefaultOptions | (enable ? doEnableOK : 0u);
        dlg.CaptionTitle = QStringLiteral("Target folder");
        dlg.Caption = QStringLiteral("Choose the folder of the package");
        int inits = 0;
        dlg.OnInit = [&](QObject* sender) {
            EXPECT_EQ(sender, &dlg);
            ++inits;
        };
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
        EXPECT_EQ(dlg.Dialog(), nullptr);
    }
}

TEST_F(KitBrowseDlgTest, SelectingShowsTheShortenedPathAndConfirmingReturnsTheFolder) {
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
        dlg.SetSelectedFolder(deep + QStringLiteral("/"));
        selected = Selected(dialog);
        status = Status(dialog);
        EXPECT_TRUE(Ok(dialog)->isEnabled());
        Ok(dialog)->click();
        return dialog.result();
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(selected, deep);
    EXPECT_EQ(status, QString::fromStdString(KitShortenPath(deep.toStdString(), 40)));
    EXPECT_LE(status.size(), 40);
    EXPECT_EQ(dlg.StatusText(), status);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes.back(), deep);
    EXPECT_EQ(dlg.SelectedFolder(), deep);
    EXPECT_EQ(dlg.DisplayName(), QStringLiteral("december"));
}

TEST_F(KitBrowseDlgTest, ATypedNameThatNamesNoFolderIsValidated) {
    dlg.Options = doReturnFileSysDirs | doAllowEdit | doEnableOK;
    dlg.SetSelectedFolder(root.path());
    struct Case {
        QString typed;
        bool cancel;
        bool closed, confirmed;
        QString folder;
    };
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
        dlg.SetSelectedFolder(root.path());
    }
}

// With the default options the dialog opens with OK disabled, also on a start folder that does
// not exist (the package's proposed new folder): the tree taking the focus chooses no folder, so
// Return takes none; the user's click on a folder enables OK, and OK takes that folder.
TEST_F(KitBrowseDlgTest, OkIsEnabledOnlyByTheUsersChoiceOfAFolder) {
    dlg.Options = kKitBrowseDlgDefaultOptions;
    dlg.SetSelectedFolder(root.path() + QStringLiteral("/compilation_1"));
    QString clicked;
    bool returnClosed = true;
    RunnerScope runner([&](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("FolderTree"));
        const auto* files = static_cast<QFileSystemModel*>(tree->model());
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(test::SpinUntil([&] { return QApplication::activeWindow() == &dialog; }));
        EXPECT_TRUE(test::SpinUntil([&] { return files->rowCount(tree->rootIndex()) > 0; }));
        // The tree takes the focus with its folders there (again, by the keys, when it had it
        // before they were).
        for (int i = 0; i < 6 && !(tree->hasFocus() && i > 0); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(tree->hasFocus());
        EXPECT_FALSE(Ok(dialog)->isEnabled());
        EXPECT_FALSE(tree->currentIndex().isValid());
        QTest::keyClick(tree, Qt::Key_Return);
        QApplication::processEvents();
        returnClosed = !dialog.isVisible();
        EXPECT_FALSE(Ok(dialog)->isEnabled());
        // The user's click on the first folder.
        const QModelIndex first = files->index(0, 0, tree->rootIndex());
        clicked = files->filePath(first);
        const QPoint at = tree->viewport()->mapTo(&dialog, tree->visualRect(first).center());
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

// The start folder as the user meets it: one that exists opens chosen with OK enabled, also once
// the tree has the focus, and a click on it followed by OK takes it; one that does not exist, or a
// file, opens with no folder chosen and OK disabled.
TEST_F(KitBrowseDlgTest, AStartFolderThatExistsOpensChosenAndIsTakenByAClickAndOk) {
    const QString shortFolder = root.path() + QStringLiteral("/short");
    QFile file(root.path() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        const char* what;
        QString start;
        QString chosen;  // empty: none
    };
    const std::vector<Case> cases = {
        {"an existing folder", shortFolder, shortFolder},
        {"an existing folder with a closing slash", shortFolder + QStringLiteral("/"), shortFolder},
        {"a deep existing folder", deep, deep},
        {"a missing folder", root.path() + QStringLiteral("/compilation_2/"), QString()},
        {"a file", file.fileName(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKitBrowseDlg browse;
        browse.SetSelectedFolder(c.start);
        bool okAtStart = false, okWithFocus = false, okAfterClick = false;
        QString chosenAtStart, chosenWithFocus;
        RunnerScope runner([&](QDialog& dialog) {
            auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("FolderTree"));
            okAtStart = Ok(dialog)->isEnabled();
            chosenAtStart = tree->currentIndex().isValid() ? Selected(dialog) : QString();
            dialog.show();
            dialog.activateWindow();
            EXPECT_TRUE(test::SpinUntil([&] { return QApplication::activeWindow() == &dialog; }));
            // The keys bring the focus to the tree.
            for (int i = 0; i < 6 && !tree->hasFocus(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_TRUE(tree->hasFocus());
            okWithFocus = Ok(dialog)->isEnabled();
            chosenWithFocus = tree->currentIndex().isValid() ? Selected(dialog) : QString();
            if (c.chosen.isEmpty()) {
                QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  Ok(dialog)->mapTo(&dialog, Ok(dialog)->rect().center()));
                EXPECT_TRUE(dialog.isVisible());  // a disabled OK takes nothing
                dialog.reject();
                return dialog.result();
            }
            // The user clicks the chosen folder once it is in sight, then OK.
            // (Kept across the rows the folders' loading inserts before it.)
            const QPersistentModelIndex current = tree->currentIndex();
            EXPECT_TRUE(test::SpinUntil([&] {
                const QRect row = tree->visualRect(current);
                return row.isValid() && tree->viewport()->rect().contains(row.center());
            }));
            const QPoint at = tree->viewport()->mapTo(&dialog, tree->visualRect(current).center());
            QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            okAfterClick = Ok(dialog)->isEnabled();
            EXPECT_EQ(tree->currentIndex(), current);
            QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              Ok(dialog)->mapTo(&dialog, Ok(dialog)->rect().center()));
            return dialog.result();
        });
        const bool confirmed = browse.Execute();
        const bool chosen = !c.chosen.isEmpty();
        EXPECT_EQ(okAtStart, chosen);
        EXPECT_EQ(okWithFocus, chosen);
        EXPECT_EQ(chosenAtStart, c.chosen);
        EXPECT_EQ(chosenWithFocus, c.chosen);
        EXPECT_EQ(confirmed, chosen);
        if (chosen) {
            EXPECT_TRUE(okAfterClick);
            EXPECT_EQ(browse.SelectedFolder(), c.chosen);
        }
    }
}

TEST_F(KitBrowseDlgTest, TheDialogIsPlacedByPositionOverTheMainWindow) {
    const TRect main = Rect(20, 30, 620, 530);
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
    EXPECT_NEAR(placed.center().x(), (main.Left + main.Right) / 2, 1);
    EXPECT_NEAR(placed.center().y(), (main.Top + main.Bottom) / 2, 1);
}

TEST_F(KitBrowseDlgTest, AComputerIsChosenByItsName) {
    dlg.StartFolder = TKitSystemFolders::bfoNetwork;
    dlg.Options = doBrowseForComputer | doShowPath;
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
    const std::vector<std::pair<QString, bool>> cases = {
        {"labpc", true},       {"lab-pc.example.org", true}, {"192.168.1.20", true}, {"::1", true},
        {"lab pc", false},     {"", false},                  {"-lab", false},        {"lab_pc", false},
        {"300.1.2.3", false},  {"a..b", false},              {QString(64, 'a'), false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(KitIsComputerName(name), valid) << name.toStdString();
}

TEST(KitBrowseDlgFolders, StartFoldersLinuxLacksShowTheWholeFileSystem) {
    for (const TKitSystemFolders f : {TKitSystemFolders::bfoControlPanel, TKitSystemFolders::bfoRecycleBin,
                                      TKitSystemFolders::bfoNetwork, TKitSystemFolders::bfoMyComputer,
                                      TKitSystemFolders::bfoDesktopExpanded})
        EXPECT_EQ(KitSystemFolderPath(f), QStringLiteral("/"));
    EXPECT_EQ(KitSystemFolderPath(TKitSystemFolders::bfoProfile), QDir::homePath());
}

}  // namespace
