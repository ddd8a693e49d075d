// An element on a page being edited looks as it does on the panel out of the editor: its own
// widgets (a label, arrow buttons, tool buttons, lists) keep their look, while the page takes
// every mouse event over them and none of them takes the focus, a key or the wheel. Every element
// kind: its picture in the editor equals its picture in a run and after the run has stopped, with
// nothing changed between; clicks, double clicks, the wheel and Tab through the window, as the
// user makes them, over each widget of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "frontpanel/ui/DrawnWidget.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/PanelWindowFixture.h"
#include "frontpanel/ui/Sizer.h"
#include "platform/Clock.h"

namespace nemrix {
namespace {

// The kinds that mark their place with a black dotted line inside their frame while their page
// edits, where out of the editor the line takes the panel's colour.
const std::set<std::string> kMarkedWhileEdited = {"TProjektor", "TMediPlayer", "TFP_Browser"};
// The kinds that open no dialog: the bare element and the hotkey elements of other tests.
const std::set<std::string> kWithoutDialog = {"TFP_Element", "TTenKeys", "TFiveKeys"};

// The widgets of the element inside its window (not the windows of its own, a list that pops up).
std::vector<QWidget*> WidgetsOf(TFP_Element& element) {
    std::vector<QWidget*> widgets{&element};
    for (QWidget* w : element.findChildren<QWidget*>()) {
        if (w->window() == element.window()) widgets.push_back(w);
    }
    return widgets;
}

std::vector<Qt::FocusPolicy> FocusPolicies(TFP_Element& element) {
    std::vector<Qt::FocusPolicy> policies;
    for (QWidget* w : WidgetsOf(element)) policies.push_back(w->focusPolicy());
    return policies;
}

// Whether the focus lies on the element or on a widget of it.
bool FocusIn(TFP_Element& element) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == &element || element.isAncestorOf(focus));
}

class EditedLook : public test::PanelWindowTest {
protected:
    void SetUp() override {
        PanelWindowTest::SetUp();
        window->resize(1200, 800);
        window->SetRunning(false);
    }

    test::ScopedLanguage german{0};
    // The clocks among the elements show a time that stands still.
    platform::FakeClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30))};
    platform::ScopedClock useClock{clock};

    void Activate() {
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(test::SpinUntil([&] { return window->isActiveWindow(); }, 30000));
    }

    // The pixels of the dotted line a marked kind draws inside its frame.
    static std::function<bool(int, int)> MarkLine(const TFP_Element& element) {
        const int inset = element.FrameInset();
        const int right = element.width() - inset - 1;
        const int bottom = element.height() - inset - 1;
        return [=](int x, int y) {
            const bool across = x >= inset && x <= right;
            const bool down = y >= inset && y <= bottom;
            return (across && (y == inset || y == bottom)) || (down && (x == inset || x == right));
        };
    }
};

TEST_F(EditedLook, EveryKindLooksInTheEditorAsInARunAndAfterIt) {
    const std::vector<std::string> kinds = test::RegisteredElementKinds();
    ASSERT_GT(kinds.size(), 40u);
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        // The same kind placed on a page that does not edit: the focus its widgets take.
        TDesign running;
        running.SetisEditing(false);
        TFP_Element* reference = running.AddElement(kind);
        ASSERT_NE(reference, nullptr);
        running.show();  // its widgets polished, as shown ones are
        QApplication::processEvents();
        const std::vector<Qt::FocusPolicy> ownPolicies = FocusPolicies(*reference);

        TFP_Element* element = root.AddElement(kind);
        ASSERT_NE(element, nullptr);
        element->move(20, 20);
        element->show();
        element->raise();
        // The transparent ones take what lies under them, as after every edit of the page.
        root.UpdateTransparentElements();
        const std::function<bool(int, int)> skipped =
            kMarkedWhileEdited.count(kind) != 0 ? MarkLine(*element) : std::function<bool(int, int)>{};
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "placed" : "after a run");
            const QImage edited = test::ElementPicture(*element);
            EXPECT_TRUE(element->isEnabled());
            for (QWidget* w : WidgetsOf(*element)) {
                // (A widget that hands its focus on to another one leaves its policy to that one.)
                if (w->focusProxy() == nullptr) {
                    EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->metaObject()->className();
                }
            }
            window->SetRunning(true);
            EXPECT_EQ(test::DifferentPixels(edited, test::ElementPicture(*element), skipped), 0) << "in the run";
            EXPECT_EQ(FocusPolicies(*element), ownPolicies);
            EXPECT_FALSE(element->testAttribute(Qt::WA_TransparentForMouseEvents));
            window->SetRunning(false);
            EXPECT_EQ(test::DifferentPixels(edited, test::ElementPicture(*element)), 0) << "after the run";
        }
        root.DeleteElement(element);
        QApplication::processEvents();
    }
}

// Over every widget of every element kind on the page being edited: a click selects the element,
// a wheel turn changes nothing, Tab leads the focus into none of its widgets, and a double click
// opens the element's dialog.
TEST_F(EditedLook, ThePageTakesTheMouseOverEveryWidgetOfEveryKind) {
    FrontPanelState().GridStep = 1;
    ASSERT_NO_FATAL_FAILURE(Activate());
    QWindow* handle = window->windowHandle();
    std::set<std::string> over;
    int dialogs = 0;
    int rows = 0;
    for (const std::string& kind : test::RegisteredElementKinds()) {
        SCOPED_TRACE(kind);
        TFP_Element* element = root.AddElement(kind);
        ASSERT_NE(element, nullptr);
        element->move(96, 96);
        element->show();
        element->raise();
        const QImage placed = test::ElementPicture(*element);
        const std::map<QWidget*, QPoint> under = test::WidgetsUnderThePointer(*element, *window);
        ASSERT_FALSE(under.empty());
        for (const auto& [widget, point] : under) {
            SCOPED_TRACE(widget->metaObject()->className());
            over.insert(widget->metaObject()->className());
            ++rows;
            const QPoint at = element->mapTo(window.get(), point);
            // The wheel over it: nothing turns, nothing scrolls.
            const QPointF global = window->mapToGlobal(QPointF(at));
            for (const int delta : {120, -120, -120}) {
                QWheelEvent wheel(QPointF(at), global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(handle, &wheel);
            }
            EXPECT_EQ(test::DifferentPixels(placed, test::ElementPicture(*element)), 0) << "after the wheel";
            // A click selects it; the focus stays out of it, and so does Tab.
            QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, at);
            ASSERT_EQ(root.Selection.size(), 1u);
            EXPECT_EQ(root.Selection[0]->Element(), element);
            EXPECT_FALSE(FocusIn(*element));
            for (int i = 0; i < 4; ++i) {
                QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window.get(),
                                Qt::Key_Tab);
                EXPECT_FALSE(FocusIn(*element)) << "Tab " << i;
            }
            root.Deselect(-1);
            QApplication::processEvents();
        }
        // A double click on a widget of its own (the element itself where it holds none) opens
        // its dialog (closed at once).
        QPoint onWidget = under.begin()->second;
        for (const auto& [widget, point] : under) {
            if (widget != element) onWidget = point;
        }
        int opened = 0;
        QPointer<QWidget> answered;
        QTimer answer;
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == answered) return;
            answered = modal;
            ++opened;
            modal->close();
        });
        answer.start();
        const QPoint at = element->mapTo(window.get(), onWidget);
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(test::SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        answer.stop();
        EXPECT_EQ(opened, kWithoutDialog.count(kind) != 0 ? 0 : 1);
        dialogs += opened;
        EXPECT_FALSE(FocusIn(*element));
        root.Deselect(-1);
        root.DeleteElement(element);
        QApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(Activate());
    }
    // Widgets of their own lay under the pointer: labels, lists, fields and buttons.
    for (const char* kind : {"QComboBox", "nemrix::TKitEdit", "QToolButton", "QLabel", "nemrix::TKitSpeedButton"}) {
        EXPECT_EQ(over.count(kind), 1u) << kind << " among " << ::testing::PrintToString(over);
    }
    EXPECT_GT(dialogs, 40);
    EXPECT_GT(rows, 80);
}

// What the element creates while its page edits (a dialog adds widgets to it) lets the page take
// the mouse and takes no focus either; out of the editor it takes the focus as its kind does.
TEST_F(EditedLook, WidgetsAddedInTheEditorFollowTheEditor) {
    TFP_Element* element = root.AddElement("TFP_Element");
    ASSERT_NE(element, nullptr);
    element->move(40, 40);
    element->show();
    auto* field = new QLineEdit(element);
    field->setGeometry(2, 2, 40, 20);
    auto* inner = new QPushButton(field);
    inner->setGeometry(0, 0, 10, 10);
    field->show();
    QApplication::processEvents();
    EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(inner->focusPolicy(), Qt::NoFocus);
    // Its own code gives it the focus: the focus leaves it at once, and keys do not reach it.
    Activate();
    field->setFocus();
    EXPECT_NE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, "abc");
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(test::DrawnWidgetAt(*window, field->mapTo(window.get(), QPoint(20, 15))), field);
    EXPECT_EQ(window->childAt(field->mapTo(window.get(), QPoint(20, 15))), &root);

    // A shortcut it gets meanwhile (a button's caption with a mnemonic) acts out of the editor only.
    int shortcuts = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_K), inner);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++shortcuts; });
    QTest::keyClick(window.get(), Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(shortcuts, 0);

    window->SetRunning(true);
    QTest::keyClick(window.get(), Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(shortcuts, 1);
    EXPECT_EQ(field->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(inner->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(window->childAt(field->mapTo(window.get(), QPoint(20, 15))), field);
    // The focus a run left in it goes when the page edits again.
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    window->SetRunning(false);
    EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(FocusIn(*element));
}

// A page placed on the page (a macro's panel) shown in the window takes the mouse itself, and its
// own elements let it take it; back on the page that holds it, that page takes the mouse over it
// again.
TEST_F(EditedLook, APageShownOnItsOwnAndBackOnItsHolder) {
    ASSERT_NO_FATAL_FAILURE(Activate());
    auto* nested = dynamic_cast<TDesign*>(root.AddNestedPage());
    ASSERT_NE(nested, nullptr);
    nested->resize(240, 120);
    nested->move(60, 60);
    TFP_Element* inner = nested->AddElement("TSchalter");
    ASSERT_NE(inner, nullptr);
    inner->move(10, 10);
    nested->ShowWhenHoldingElements();
    window->SetRunning(true);
    window->SetRunning(false);
    QWindow* handle = window->windowHandle();
    const auto clickOn = [&](TFP_Element& element) {
        const QPoint at = element.mapTo(window.get(), QPoint(5, 5));
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    };
    ASSERT_TRUE(nested->EditedOnPage());
    clickOn(*inner);
    ASSERT_EQ(root.Selection.size(), 1u);
    EXPECT_EQ(root.Selection[0]->Element(), nested);
    root.Deselect(-1);

    window->ShowDesign(nested);
    QApplication::processEvents();
    EXPECT_FALSE(nested->EditedOnPage());
    EXPECT_TRUE(inner->EditedOnPage());
    clickOn(*inner);
    ASSERT_EQ(nested->Selection.size(), 1u);
    EXPECT_EQ(nested->Selection[0]->Element(), inner);
    nested->Deselect(-1);

    window->ShowDesign(&root);
    QApplication::processEvents();
    EXPECT_TRUE(nested->EditedOnPage());
    clickOn(*inner);
    ASSERT_EQ(root.Selection.size(), 1u);
    EXPECT_EQ(root.Selection[0]->Element(), nested);
    EXPECT_TRUE(nested->Selection.empty());
    root.Deselect(-1);
}

}  // namespace
}  // namespace nemrix
