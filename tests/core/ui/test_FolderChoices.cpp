// The folder dialog on every road that opens it, clicked as the user clicks: the packaging
// dialog's "..." beside its target folder, and the button of the macro folder field below the
// macro palette. A start folder that exists opens chosen with OK enabled, and a click on it and on
// OK take it; one that does not exist opens with no folder chosen and OK disabled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/MainFormFixture.h"
#include "uikit/ui/KitBrowseEdit.h"
#include "uikit/ui/KitDialogRunner.h"
#include "uikit/ui/KitSBtn.h"
#include "uikit/ui/KitSpeedButton.h"

namespace nemrix {
namespace {

using test::SpinUntil;

struct RunnerScope {
    explicit RunnerScope(TKitDialogRunner runner) { SetKitDialogRunner(std::move(runner)); }
    ~RunnerScope() { SetKitDialogRunner({}); }
};

// What the user met in the folder dialog.
struct TMet {
    bool opened = false;
    bool okAtStart = false;
    QString chosenAtStart;  // empty: no folder chosen
    bool okAfterClick = false;
};

QPushButton* Ok(QDialog& dialog) {
    return dialog.findChild<QDialogButtonBox*>(QStringLiteral("Buttons"))->button(QDialogButtonBox::Ok);
}

// The folder dialog as the user operates it: shown and active; with a folder chosen, a click on it
// once it is in sight and a click on OK; without one, a click on the disabled OK and then Cancel.
int Operate(QDialog& dialog, TMet& met) {
    met.opened = true;
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("FolderTree"));
    const auto* files = static_cast<const QFileSystemModel*>(tree->model());
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(SpinUntil([&] { return QApplication::activeWindow() == &dialog; }));
    met.okAtStart = Ok(dialog)->isEnabled();
    // (Kept across the rows the folders' loading inserts before it.)
    const QPersistentModelIndex current = tree->currentIndex();
    met.chosenAtStart = current.isValid() ? files->filePath(current) : QString();
    const auto click = [&](QWidget* widget, QPoint at) {
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(&dialog, at));
    };
    if (!current.isValid()) {
        click(Ok(dialog), Ok(dialog)->rect().center());
        EXPECT_TRUE(dialog.isVisible());
        auto* cancel = dialog.findChild<QDialogButtonBox*>(QStringLiteral("Buttons"))->button(QDialogButtonBox::Cancel);
        click(cancel, cancel->rect().center());
        return dialog.result();
    }
    EXPECT_TRUE(SpinUntil([&] {
        const QRect row = tree->visualRect(current);
        return row.isValid() && tree->viewport()->rect().contains(row.center());
    }));
    click(tree->viewport(), tree->visualRect(current).center());
    met.okAfterClick = Ok(dialog)->isEnabled();
    click(Ok(dialog), Ok(dialog)->rect().center());
    return dialog.result();
}

class FolderChoices : public test::MainFormTest {
protected:
    // The packaging dialog opened from the menu, its target folder made to exist or not (as a
    // package built there before leaves it), its "..." clicked; then it is closed. The target
    // folder before the click and after the folder dialog.
    std::pair<QString, QString> BrowseFromPackaging(bool exists) {
        QString before, after;
        bool done = false;
        handler = [&](QWidget* modal) {
            if (modal->objectName() == QStringLiteral("KitBrowseDlg")) return true;  // the runner's
            if (modal->objectName() != QStringLiteral("Compiler")) return false;
            if (done || !modal->isActiveWindow()) return true;
            done = true;
            auto* path = modal->findChild<QLineEdit*>(QStringLiteral("CompilePath"));
            before = path->text();
            if (exists) { EXPECT_TRUE(QDir().mkpath(before)); }
            // The clicks come after this turn of the watch, which the folder dialog's own turns
            // need.
            QTimer::singleShot(0, modal, [modal, path, &after] {
                QTest::mouseClick(modal->findChild<QToolButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
                after = path->text();
                QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("CancelBtn")), Qt::LeftButton);
            });
            return true;
        };
        test::ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("Compilieren")));
        EXPECT_TRUE(SpinUntil([&] { return done && QApplication::activeModalWidget() == nullptr; }));
        return {before, after};
    }
};

TEST_F(FolderChoices, AStartFolderThatExistsIsChosenAlreadyOnEveryRoad) {
    test::ScopedLanguage german(0);
    ASSERT_NO_FATAL_FAILURE(Start());
    QTemporaryDir elsewhere;
    const QString missing = elsewhere.path() + QStringLiteral("/not-there");

    struct TRoad {
        const char* what;
        bool exists;
        // Opens the folder dialog; answers the folder it started at and the folder the road's field
        // shows afterwards.
        std::function<std::pair<QString, QString>()> open;
        // The field's text that a folder chosen in the dialog gives.
        std::function<QString(const QString& chosen, const QString& before)> taken;
    };
    TKitBrowseEdit* field = nullptr;
    const auto macroRoad = [&](bool exists) {
        return [&, exists]() -> std::pair<QString, QString> {
            if (field == nullptr) {
                if (!test::ChooseInPaletteMenu(*form, "Makros1")) return {};
                field = form->findChild<TKitBrowseEdit*>(QStringLiteral("MakroPathEdit"));
                if (field == nullptr || !field->isVisible()) return {};
            }
            if (!exists) {
                // The user puts a folder that is not there into the field: clicks into it, selects
                // its text and pastes the folder's name.
                QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(8, field->height() / 2));
                EXPECT_TRUE(field->hasFocus());
                QApplication::clipboard()->setText(missing);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
                EXPECT_EQ(field->Path(), missing);
            }
            const QString before = field->Path();
            QTest::mouseClick(field->CustomButtons()->Item(0)->Button(), Qt::LeftButton);
            return {before, field->Path()};
        };
    };
    const auto withoutSlash = [](QString folder) {
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
        return folder;
    };
    const std::vector<TRoad> roads = {
        {"the packaging dialog's ..., a new target folder", false, [&] { return BrowseFromPackaging(false); }, {}},
        {"the packaging dialog's ..., an existing target folder", true, [&] { return BrowseFromPackaging(true); },
         [&](const QString& chosen, const QString& before) {
             return chosen + QLatin1Char('/') + QDir(withoutSlash(before)).dirName() + QLatin1Char('/');
         }},
        {"the macro folder field's button, the macro folder", true, macroRoad(true),
         [](const QString& chosen, const QString&) { return chosen; }},
        {"the macro folder field's button, a typed folder that is not there", false, macroRoad(false), {}},
    };
    // The folder dialog is the runner's to operate.
    const auto folderDialog = [](QWidget* modal) { return modal->objectName() == QStringLiteral("KitBrowseDlg"); };
    for (const TRoad& road : roads) {
        SCOPED_TRACE(road.what);
        handler = folderDialog;
        TMet met;
        RunnerScope runner([&](QDialog& dialog) { return Operate(dialog, met); });
        const auto [before, after] = road.open();
        ASSERT_TRUE(met.opened);
        EXPECT_EQ(met.okAtStart, road.exists);
        if (road.exists) {
            EXPECT_EQ(met.chosenAtStart, withoutSlash(before));
            EXPECT_TRUE(met.okAfterClick);
            EXPECT_EQ(after, road.taken(met.chosenAtStart, before));
        } else {
            EXPECT_TRUE(met.chosenAtStart.isEmpty()) << met.chosenAtStart.toStdString();
            EXPECT_EQ(after, before);
        }
    }
}

}  // namespace
}  // namespace nemrix
