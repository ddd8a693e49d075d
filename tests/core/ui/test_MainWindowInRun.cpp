// The main window during a run, driven as the user drives it: the board takes no edits, but the
// mouse over it acts as over the board area (a rectangle selects, a right click zooms out, the
// wheel zooms); the keys that leave the circuit as it is act (help, front panel, select all,
// copy), those that would change it stay locked with the boards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>
#include <vector>

#include "core/board/BoardTestSupport.h"
#include "core/editor/BoardEditor.h"
#include "core/ui/BoardView.h"
#include "core/ui/MainFormFixture.h"
#include "platform/Help.h"

namespace nemrix {
namespace {

using test::SpinUntil;
using namespace test;

class RecordingHelp : public platform::HelpService {
public:
    void ShowContext(const QString&, int context) override { contexts.push_back(context); }
    std::vector<int> contexts;
};

class MainWindowInRun : public test::MainFormTest {
protected:
    // Types the key into the widget that has the keys (the window itself when none has).
    static void Type(QWidget& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus != nullptr && focus->window() == &window ? focus : &window;
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        QApplication::processEvents();
    }
    // The main window active again, as after a click on its title.
    void ActivateMain() {
        form->raise();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }, 30000));
    }
    // The run started with F9 typed into the main window.
    void StartRunWithF9() {
        Type(*form, Qt::Key_F9);
        ASSERT_TRUE(SpinUntil([&] { return form->Run().Running(); }, 30000));
        ASSERT_NO_FATAL_FAILURE(ActivateMain());
    }
    // The widget of the main window under a point of the board view.
    QWidget* Under(QPoint viewPoint) {
        QWidget* port = form->BoardView().viewport();
        return form->childAt(port->mapTo(form.get(), viewPoint));
    }
    QPoint DeviceOf(QPoint boardPoint) { return Board().BoardToDevice(boardPoint); }
    // A drag with the left button from one point of the board view to another.
    void Drag(QPoint from, QPoint to) {
        QWidget* port = form->BoardView().viewport();
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(port, to);
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, to);
    }
    // A drag from just beyond one corner of the object to just beyond the other.
    void DragAround(TBauteil& object) {
        TRect outer;
        object.GetOuterRect(outer);
        Drag(DeviceOf(QPoint(outer.Left, outer.Top)) - QPoint(8, 8), DeviceOf(QPoint(outer.Right, outer.Bottom)) + QPoint(8, 8));
    }
    void Wheel(QPoint at, int delta) {
        QWidget* target = Under(at);
        ASSERT_NE(target, nullptr);
        const QPoint local = target->mapFromGlobal(form->BoardView().viewport()->mapToGlobal(at));
        QWheelEvent wheel(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }
};

TEST_F(MainWindowInRun, TheBoardAreasMouseRulesCoverTheBoard) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TBauteil* left = PlaceComponent<TBoardTestGate>(Board(), 400, 400);
    TBauteil* right = PlaceComponent<TBoardTestGate>(Board(), 1400, 400);
    form->BoardView().Editor().ZoomToObjects(false);
    ASSERT_NO_FATAL_FAILURE(StartRunWithF9());
    QWidget* port = form->BoardView().viewport();

    // A drag around the left gate selects it alone.
    TRect outer;
    left->GetOuterRect(outer);
    const QPoint from = DeviceOf(QPoint(outer.Left, outer.Top)) - QPoint(8, 8);
    const QPoint to = DeviceOf(QPoint(outer.Right, outer.Bottom)) + QPoint(8, 8);
    ASSERT_EQ(Under(from), port);
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(port, to);
    EXPECT_TRUE(form->BoardView().Editor().SelectorActive());
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_FALSE(form->BoardView().Editor().SelectorActive());
    EXPECT_TRUE(left->GetSelected());
    EXPECT_FALSE(right->GetSelected());

    // The wheel zooms by 1.1 about the pointer, a right click zooms out by 1.4 and opens no menu.
    const QPoint middle(port->width() / 2, port->height() / 2);
    const double zoom = Board().Zoom;
    ASSERT_NO_FATAL_FAILURE(Wheel(middle, 120));
    EXPECT_NEAR(Board().Zoom, zoom * 1.1, 1e-9);
    ASSERT_NO_FATAL_FAILURE(Wheel(middle, -120));
    EXPECT_NEAR(Board().Zoom, zoom, 1e-9);
    QTest::mouseClick(port, Qt::RightButton, Qt::NoModifier, middle);
    EXPECT_NEAR(Board().Zoom, zoom / 1.4, 1e-9);
    EXPECT_FALSE(form->findChild<QMenu*>(QStringLiteral("BauteilMenu"))->isVisible());

    // Nothing moves: a drag that starts on a gate draws a rectangle, the gate stays.
    TRect before;
    right->GetOuterRect(before);
    const QPoint onRight = DeviceOf(QPoint((before.Left + before.Right) / 2, (before.Top + before.Bottom) / 2));
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, onRight);
    QTest::mouseMove(port, onRight + QPoint(60, 40));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, onRight + QPoint(60, 40));
    TRect after;
    right->GetOuterRect(after);
    EXPECT_EQ(after.Left, before.Left);
    EXPECT_EQ(after.Top, before.Top);
    EXPECT_TRUE(right->GetSelected());

    Type(*form, Qt::Key_Escape);
    ASSERT_TRUE(SpinUntil([&] { return !form->Run().Running(); }, 30000));
    form->Projects().NewProject();
}

TEST_F(MainWindowInRun, HelpAndFrontPanelKeysActTheEditingKeysStayLocked) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RecordingHelp help;
    platform::ScopedHelpService scoped(help);
    auto* gate = PlaceComponent<TBoardTestGate>(Board(), 400, 400);
    gate->HelpContext = 4711;
    PlaceComponent<TBoardTestGate>(Board(), 1400, 400);
    form->BoardView().Editor().ZoomToObjects(false);
    const std::size_t objects = Board().Objects.size();
    ASSERT_NO_FATAL_FAILURE(StartRunWithF9());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);

    // F12 brings back the front panel the user minimised.
    panel->showMinimized();
    ASSERT_TRUE(SpinUntil([&] { return panel->isMinimized(); }, 30000));
    ASSERT_NO_FATAL_FAILURE(ActivateMain());
    Type(*form, Qt::Key_F12);
    EXPECT_TRUE(SpinUntil([&] { return panel->isVisible() && !panel->isMinimized(); }, 30000));

    // F1: the help's contents, or the help of the one component selected.
    ASSERT_NO_FATAL_FAILURE(ActivateMain());
    Type(*form, Qt::Key_F1);
    EXPECT_EQ(help.contexts, std::vector<int>{0});
    DragAround(*gate);
    ASSERT_EQ(Board().SelectedCount(), 1);
    Type(*form, Qt::Key_F1);
    EXPECT_EQ(help.contexts, (std::vector<int>{0, 4711}));

    // Cut, paste, duplicate and delete change nothing.
    Type(*form, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(Board().ClipboardFilled());
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
    } locked[] = {{Qt::Key_X, Qt::ControlModifier},
                  {Qt::Key_V, Qt::ControlModifier},
                  {Qt::Key_D, Qt::ControlModifier},
                  {Qt::Key_Delete, Qt::NoModifier}};
    for (const auto& k : locked) {
        SCOPED_TRACE(k.key);
        Type(*form, k.key, k.modifiers);
        EXPECT_EQ(Board().Objects.size(), objects);
        EXPECT_NE(Board().EditMode, TPlatine::kModePlace);
    }
    // Ctrl+A selects every object.
    Type(*form, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Board().SelectedCount(), static_cast<int>(objects));

    Type(*form, Qt::Key_Escape);
    ASSERT_TRUE(SpinUntil([&] { return !form->Run().Running(); }, 30000));
    form->Projects().NewProject();
}

}  // namespace
}  // namespace nemrix
