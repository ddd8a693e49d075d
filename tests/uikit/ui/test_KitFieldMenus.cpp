// The context menu of every kind of the kit's fields, opened with a right click and used through
// the real popup: the menu and its items act on the field's selection, and only a real move of the
// focus elsewhere leaves the field (runs its leave steps once).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "common/FieldMenuWalk.h"
#include "common/TestSupport.h"
#include "uikit/KitColors.h"
#include "uikit/ui/KitBrowseEdit.h"
#include "uikit/ui/KitCustomEdit.h"
#include "uikit/ui/KitCustomListBox.h"
#include "uikit/ui/KitFileOpenEdit.h"
#include "uikit/ui/KitFontComboBox.h"
#include "uikit/ui/KitSpinEdit.h"
#include "uikit/ui/KitFontFixture.h"

using namespace nemrix;

namespace {

struct TFieldKind {
    const char* name;
    // Makes the field in the window; the walk's view of it.
    std::function<test::TMenuField(QWidget& window, int& leaves)> make;
};

// A kit edit: its leave steps end in OnAfterExit.
template <typename T>
test::TMenuField KitEdit(const char* name, QWidget& window, int& leaves) {
    auto* e = new T(&window);
    e->OnAfterExit = [&leaves](QObject*) { ++leaves; };
    return {name, e, [e] { return e->GetText(); }, [&leaves] { return leaves; }};
}

const TFieldKind kFieldKinds[] = {
    {"plain", [](QWidget& w, int& n) { return KitEdit<TKitEdit>("plain", w, n); }},
    {"file", [](QWidget& w, int& n) { return KitEdit<TKitFileOpenEdit>("file", w, n); }},
    {"browse", [](QWidget& w, int& n) { return KitEdit<TKitBrowseEdit>("browse", w, n); }},
    {"spin", [](QWidget& w, int& n) { return KitEdit<TKitSpinEdit>("spin", w, n); }},
    // The size field's leave takes the typed size, which fires its change event.
    {"size field",
     [](QWidget& w, int& n) {
         auto* sizes = new TKitFontSizeComboBox(&w);
         sizes->SetFontName(QStringLiteral("Liberation Sans"));
         sizes->SetFontSize(10);
         sizes->OnChange = [&n](TKitFontSizeComboBox*) { ++n; };
         return test::TMenuField{"size field", sizes, [sizes] { return sizes->currentText(); }, [&n] { return n; }};
     }},
};

TEST(KitFieldMenus, AFieldsMenuActsOnItsSelectionAndOnlyARealMoveOfTheFocusLeavesIt) {
    KitLoadClassicColors();
    test::TKitFontFixture fonts;
    for (const TFieldKind& kind : kFieldKinds) {
        SCOPED_TRACE(kind.name);
        QWidget window;
        window.resize(480, 120);
        int leaves = 0;
        const test::TMenuField field = kind.make(window, leaves);
        field.field->setGeometry(10, 10, 200, 24);
        auto* next = new QPushButton(QStringLiteral("Next"), &window);
        next->setGeometry(370, 10, 100, 30);  // beside the field, clear of its menu
        window.show();
        window.activateWindow();
        ASSERT_TRUE(test::SpinUntil([&] { return QApplication::activeWindow() == &window; }));
        ASSERT_NO_FATAL_FAILURE(test::WalkFieldMenu(field, *next));
    }
}

// A focus that goes nowhere (the window's activation lost to a popup that closed already or to
// another application) and comes back is no leaving of any kind of field; another control clicked
// meanwhile or another window activated leaves it once. The list box's in-place editor is one of
// them: leaving it ends the editing.
TEST(KitFieldMenus, AFocusThatGoesNowhereAndComesBackIsNoLeaving) {
    KitLoadClassicColors();
    test::TKitFontFixture fonts;
    for (const TFieldKind& kind : kFieldKinds) {
        SCOPED_TRACE(kind.name);
        QWidget window;
        window.resize(480, 120);
        int leaves = 0;
        const test::TMenuField field = kind.make(window, leaves);
        field.field->setGeometry(10, 10, 200, 24);
        auto* next = new QPushButton(QStringLiteral("Next"), &window);
        next->setGeometry(370, 10, 100, 30);
        window.show();
        ASSERT_NO_FATAL_FAILURE(test::WalkFocusNowhere(field, *next));
    }

    SCOPED_TRACE("list box editor");
    QWidget window;
    window.resize(480, 160);
    auto* list = new TKitExtListBox(&window);
    list->setGeometry(10, 10, 200, 120);
    list->SetItems({QStringLiteral("eins"), QStringLiteral("zwei")});
    list->SetEditOptions(lboAllowEdit);
    int hides = 0;
    list->OnEditHide = [&hides](TKitCustomListBox*) { ++hides; };
    auto* next = new QPushButton(QStringLiteral("Next"), &window);
    next->setGeometry(370, 10, 100, 30);
    window.show();
    // A click on the first item, F2, and "34" typed over its text.
    const auto edit = [&](test::TMenuField& f) {
        test::ClickThroughWindow(*list, list->visualRect(list->model()->index(0, 0)).center());
        ASSERT_TRUE(test::SpinUntil([&] { return list->hasFocus(); }));
        ASSERT_NO_FATAL_FAILURE(test::KeyToFocus(Qt::Key_F2));
        TKitCustomListBoxEdit* editor = list->Editor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(test::SpinUntil([&] { return editor->hasFocus(); }));
        ASSERT_NO_FATAL_FAILURE(test::KeyToFocus(Qt::Key_A, Qt::ControlModifier));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("34"));
        ASSERT_EQ(editor->toPlainText(), QStringLiteral("34"));
        f = {"list box editor", editor, [editor] { return editor->toPlainText(); }, [&hides] { return hides; }};
    };
    ASSERT_NO_FATAL_FAILURE(test::WalkFocusNowhere(edit, *next));
}

// The size field's own list dropped open over it is no leaving either: the typed size is taken
// neither when the list opens nor when Esc closes it, and once by the Tab that leaves the field.
TEST(KitFieldMenus, ADropDownsOwnListOpenOverItIsNoLeaving) {
    KitLoadClassicColors();
    test::TKitFontFixture fonts;
    QWidget window;
    window.resize(480, 300);
    int changes = 0;
    auto* sizes = new TKitFontSizeComboBox(&window);
    sizes->SetFontName(QStringLiteral("Liberation Sans"));
    sizes->SetFontSize(10);
    sizes->OnChange = [&changes](TKitFontSizeComboBox*) { ++changes; };
    sizes->setGeometry(10, 10, 200, 24);
    auto* next = new QPushButton(QStringLiteral("Next"), &window);
    next->setGeometry(370, 10, 100, 30);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::SpinUntil([&] { return QApplication::activeWindow() == &window; }));
    const test::TMenuField field{"size field", sizes, [sizes] { return sizes->currentText(); },
                                 [&changes] { return changes; }};
    ASSERT_NO_FATAL_FAILURE(test::TypeAndSelect(field));
    const int before = changes;
    // A click on the arrow drops the list open.
    test::ClickThroughWindow(*sizes, QPoint(sizes->width() - 6, sizes->height() / 2));
    QWidget* list = sizes->view()->window();
    ASSERT_TRUE(test::WaitForShownPopup(list));
    EXPECT_EQ(changes, before);
    EXPECT_EQ(sizes->currentText(), QStringLiteral("34"));
    ASSERT_NO_FATAL_FAILURE(test::KeyToFocus(Qt::Key_Escape));
    ASSERT_TRUE(test::SpinUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
    QApplication::processEvents();
    EXPECT_TRUE(test::FocusIsIn(*sizes));
    EXPECT_EQ(changes, before);
    EXPECT_EQ(sizes->currentText(), QStringLiteral("34"));
    ASSERT_NO_FATAL_FAILURE(test::KeyToFocus(Qt::Key_Tab));
    ASSERT_TRUE(test::SpinUntil([&] { return next->hasFocus(); }));
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(sizes->GetFontSize(), 34);
}

}  // namespace
