// The folder dialog on every road that opens it, operated as the user operates it: the packaging
// dialog's "..." beside its target folder, and the button of the macro folder field below the
// macro palette. The dialog opens with its start folder chosen and in view (the packaging dialog's
// at the folder that holds the target; a folder that does not exist yet by its nearest folder
// that does) with OK enabled: an untouched OK or Return leaves the road's field as it was, a
// click on the chosen folder and OK or Return take that folder, whichever folder it is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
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
    bool inViewAtStart = false;
    QString chosenAtStart;  // empty: no folder chosen
    bool closed = false;
};

// How the user ends the folder dialog.
enum class TEnd { Ok, Return, ClickAndOk, ClickAndReturn };

QPushButton* Ok(QDialog& dialog) {
    return dialog.findChild<QDialogButtonBox*>(QStringLiteral("Buttons"))->button(QDialogButtonBox::Ok);
}

// The folder dialog as the user operates it: shown and active, then OK or Return untouched, or a
// click on the chosen folder (where he sees it) and on OK or Return.
int Operate(QDialog& dialog, TMet& met, TEnd end) {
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
    const QRect row = tree->visualRect(current);
    met.inViewAtStart = row.isValid() && tree->viewport()->rect().contains(row);
    const auto click = [&](QWidget* widget, QPoint at) {
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(&dialog, at));
    };
    const bool clicked = end == TEnd::ClickAndOk || end == TEnd::ClickAndReturn;
    if (clicked && current.isValid()) click(tree->viewport(), tree->visualRect(current).center());
    if (end == TEnd::Return || end == TEnd::ClickAndReturn) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
        click(Ok(dialog), Ok(dialog)->rect().center());
    }
    met.closed = !dialog.isVisible();
    if (!met.closed) dialog.reject();
    return dialog.result();
}

QString WithoutSlash(QString folder) {
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder;
}

// A text put into a field as the user puts it there: a click into the field, its text selected
// and the text pasted.
void PasteInto(QWidget* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(8, field->height() / 2));
    EXPECT_TRUE(field->hasFocus());
    QApplication::clipboard()->setText(text);
    if (QApplication::focusWidget() == nullptr) return;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
}

// How the packaging dialog's target folder is before the user clicks its "...": the proposed one
// (made to exist or not), one typed below a folder that is not there, or one of another name than
// the package's typed into the proposed folder's place.
enum class TTarget { Existing, New, TypedBelowAMissingFolder, OtherName };

class FolderChoices : public test::MainFormTest {
protected:
    // The packaging dialog opened from the menu, its target folder made to exist or not (as a
    // package built there before leaves it) or typed by the user below `missing`, its "..."
    // clicked; then it is closed. The target folder before the click and after the folder dialog.
    std::pair<QString, QString> BrowseFromPackaging(TTarget target, const QString& missing) {
        QString before, after;
        bool done = false;
        handler = [&](QWidget* modal) {
            if (modal->objectName() == QStringLiteral("KitBrowseDlg")) return true;  // the runner's
            if (modal->objectName() != QStringLiteral("Compiler")) return false;
            if (done || !modal->isActiveWindow()) return true;
            done = true;
            auto* path = modal->findChild<QLineEdit*>(QStringLiteral("CompilePath"));
            proposed = path->text();
            if (target == TTarget::Existing) { EXPECT_TRUE(QDir().mkpath(path->text())); }
            // The clicks come after this turn of the watch, which the folder dialog's own turns
            // need.
            QTimer::singleShot(0, modal, [=, &before, &after] {
                if (target == TTarget::TypedBelowAMissingFolder) {
                    // The user puts a target below a folder that is not there into the field:
                    // clicks into it, selects its text and pastes it, the package's folder name
                    // kept.
                    const QString typed = missing + QLatin1Char('/') + QDir(WithoutSlash(path->text())).dirName() +
                                          QLatin1Char('/');
                    PasteInto(path, typed);
                    EXPECT_EQ(path->text(), typed);
                }
                if (target == TTarget::OtherName) {
                    const QString typed = QFileInfo(WithoutSlash(path->text())).path() + QStringLiteral("/other/");
                    PasteInto(path, typed);
                    EXPECT_EQ(path->text(), typed);
                }
                before = path->text();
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

    // The target folder the packaging dialog proposed when it opened last.
    QString proposed;
};

TEST_F(FolderChoices, AStartFolderIsChosenInViewAndAnUntouchedOkKeepsTheFieldOnEveryRoad) {
    test::ScopedLanguage german(0);
    ASSERT_NO_FATAL_FAILURE(Start());
    QTemporaryDir elsewhere;
    const QString missing = elsewhere.path() + QStringLiteral("/not-there");

    struct TRoad {
        const char* what;
        // Opens the folder dialog; answers the road's field before and after it.
        std::function<std::pair<QString, QString>()> open;
        // The folder chosen when the dialog opens, for the field before it.
        std::function<QString(const QString& before)> chosen;
        // The field that a click on the chosen folder and OK give.
        std::function<QString(const QString& chosen, const QString& before)> taken;
    };
    TKitBrowseEdit* field = nullptr;
    const auto macroRoad = [&](bool exists) {
        return [&, exists]() -> std::pair<QString, QString> {
            // The user goes on once the main window is back in front.
            EXPECT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }));
            if (field == nullptr) {
                if (!test::ChooseInPaletteMenu(*form, "Makros1")) return {};
                field = form->findChild<TKitBrowseEdit*>(QStringLiteral("MakroPathEdit"));
                if (field == nullptr || !field->isVisible()) return {};
            }
            if (!exists) {
                // The user puts a folder that is not there into the field: clicks into it, selects
                // its text and pastes the folder's name.
                PasteInto(field, missing);
                EXPECT_EQ(field->Path(), missing);
            } else {
                EXPECT_TRUE(QFileInfo(field->Path()).isDir()) << field->Path().toStdString();
            }
            const QString before = field->Path();
            QTest::mouseClick(field->CustomButtons()->Item(0)->Button(), Qt::LeftButton);
            return {before, field->Path()};
        };
    };
    const auto holder = [](const QString& before) { return QFileInfo(WithoutSlash(before)).path(); };
    const auto intoTheFolderName = [](const QString& chosen, const QString& before) {
        return chosen + QLatin1Char('/') + QDir(WithoutSlash(before)).dirName() + QLatin1Char('/');
    };
    const std::vector<TRoad> roads = {
        {"the packaging dialog's ..., an existing target folder",
         [&] { return BrowseFromPackaging(TTarget::Existing, missing); }, holder, intoTheFolderName},
        {"the packaging dialog's ..., a new target folder", [&] { return BrowseFromPackaging(TTarget::New, missing); },
         holder, intoTheFolderName},
        {"the packaging dialog's ..., a typed target below a folder that is not there",
         [&] { return BrowseFromPackaging(TTarget::TypedBelowAMissingFolder, missing); },
         [&](const QString&) { return elsewhere.path(); }, intoTheFolderName},
        {"the packaging dialog's ..., a typed target of another name in the proposed one's folder",
         [&] { return BrowseFromPackaging(TTarget::OtherName, missing); }, holder,
         [&](const QString& chosen, const QString&) {
             return chosen + QLatin1Char('/') + QDir(WithoutSlash(proposed)).dirName() + QLatin1Char('/');
         }},
        {"the macro folder field's button, the macro folder", macroRoad(true),
         [](const QString& before) { return WithoutSlash(before); },
         [](const QString&, const QString& before) { return before; }},
        {"the macro folder field's button, a typed folder that is not there", macroRoad(false),
         [&](const QString&) { return elsewhere.path(); }, [](const QString& chosen, const QString&) { return chosen; }},
    };
    // The folder dialog is the runner's to operate.
    const auto folderDialog = [](QWidget* modal) { return modal->objectName() == QStringLiteral("KitBrowseDlg"); };
    for (const TRoad& road : roads) {
        for (const TEnd end : {TEnd::Ok, TEnd::Return, TEnd::ClickAndOk, TEnd::ClickAndReturn}) {
            SCOPED_TRACE(testing::Message() << road.what << ", end " << int(end));
            handler = folderDialog;
            TMet met;
            RunnerScope runner([&](QDialog& dialog) { return Operate(dialog, met, end); });
            const auto [before, after] = road.open();
            ASSERT_TRUE(met.opened);
            EXPECT_TRUE(met.okAtStart);
            EXPECT_TRUE(met.inViewAtStart);
            EXPECT_TRUE(met.closed);
            const QString chosen = road.chosen(before);
            EXPECT_EQ(met.chosenAtStart.toStdString(), chosen.toStdString());
            const bool clicked = end == TEnd::ClickAndOk || end == TEnd::ClickAndReturn;
            EXPECT_EQ(after.toStdString(), (clicked ? road.taken(chosen, before) : before).toStdString());
        }
    }
}

}  // namespace
}  // namespace nemrix
