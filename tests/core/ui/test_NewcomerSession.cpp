// What a newcomer meets around the circuit: the front-panel window stays where the user put it
// and on the screen, the run shows wire values under the mouse, hints go with what they describe,
// and a new project's panel remembers its last settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include "common/TestSupport.h"
#include "components/analog/BT_Festwert.h"
#include "components/digital/Bt_And.h"
#include "core/board/Segment.h"
#include "core/files/ProjectFile.h"
#include "core/run/Netze.h"
#include "core/text/PinValueText.h"
#include "core/ui/BoardView.h"
#include "core/ui/Hintbox.h"
#include "core/ui/MainFormFixture.h"
#include "core/ui/ScreenFit.h"

namespace nemrix {
namespace {

using test::SpinUntil;

class NewcomerSession : public test::MainFormTest {};

TEST(WindowPlacement, StoredBoundsComeBackOntoTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int w = screen.width(), h = screen.height();
    const struct {
        const char* what;
        QRect stored;
        bool maximised;
        QRect expected;
    } cases[] = {
        {"inside", QRect(screen.x() + 20, screen.y() + 30, w / 2, h / 2), false,
         QRect(screen.x() + 20, screen.y() + 30, w / 2, h / 2)},
        {"partly off to the right and below", QRect(screen.right() - 99, screen.bottom() - 49, 300, 200), false,
         QRect(screen.right() + 1 - 300, screen.bottom() + 1 - 200, 300, 200)},
        {"wholly off (a monitor that is gone)", QRect(screen.x() - 5000, screen.y() + 4000, 300, 200), false,
         QRect(screen.x(), screen.bottom() + 1 - 200, 300, 200)},
        {"larger than the screen (scale factor 2)", QRect(screen.x() - 10, screen.y() - 10, 2 * w, 2 * h), false,
         screen},
        {"maximised, stored off the screen", QRect(screen.x() + 3 * w, screen.y(), 300, 200), true,
         QRect(screen.right() + 1 - 300, screen.y(), 300, 200)},
    };
    for (const auto& c : cases) {
        QWidget window(nullptr, Qt::Window);
        window.setGeometry(c.stored);
        if (c.maximised) window.setWindowState(Qt::WindowMaximized);
        KeepWindowOnScreen(window);
        const QRect normal = c.maximised ? window.normalGeometry() : window.geometry();
        EXPECT_EQ(normal, c.expected) << c.what;
        EXPECT_EQ(window.isMaximized(), c.maximised) << c.what;
    }
}

// A window placed before it has a frame of its own (hidden, or just given new flags) keeps room
// for the frame its owner has, so its title bar does not end up above the screen.
TEST(WindowPlacement, AWindowWithoutAFrameYetCountsItsOwnersFrame) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner(nullptr, Qt::Window);
    owner.setGeometry(screen.adjusted(40, 40, -40, -40));
    owner.show();
    ASSERT_TRUE(SpinUntil([&] { return owner.frameGeometry() != owner.geometry(); }));
    const QRect ownerFrame = owner.frameGeometry(), ownerClient = owner.geometry();
    const QMargins margins(ownerClient.left() - ownerFrame.left(), ownerClient.top() - ownerFrame.top(),
                           ownerFrame.right() - ownerClient.right(), ownerFrame.bottom() - ownerClient.bottom());
    const struct {
        const char* what;
        Qt::WindowFlags flags;
        QRect stored;
        QRect expected;
    } cases[] = {
        {"at the top left corner", Qt::Window, QRect(screen.topLeft(), QSize(300, 200)),
         QRect(screen.topLeft() + QPoint(margins.left(), margins.top()), QSize(300, 200))},
        {"as tall as the screen", Qt::Window, QRect(screen.x() + 50, screen.y(), 300, screen.height()),
         QRect(screen.x() + 50, screen.y() + margins.top(), 300, screen.height() - margins.top() - margins.bottom())},
        {"without a frame", Qt::Window | Qt::FramelessWindowHint, QRect(screen.topLeft(), QSize(300, 200)),
         QRect(screen.topLeft(), QSize(300, 200))},
    };
    for (const auto& c : cases) {
        QWidget window(&owner, c.flags);
        window.setGeometry(c.stored);
        KeepWindowOnScreen(window);
        EXPECT_EQ(window.geometry(), c.expected) << c.what;
    }
    // The program's first windows: the owner has no frame yet either; the title bar still fits.
    QWidget hiddenOwner(nullptr, Qt::Window);
    QWidget window(&hiddenOwner, Qt::Window);
    window.setGeometry(QRect(screen.topLeft(), QSize(300, screen.height())));
    KeepWindowOnScreen(window);
    EXPECT_GE(window.geometry().top(), screen.top() + window.style()->pixelMetric(QStyle::PM_TitleBarHeight));
    EXPECT_LE(window.geometry().bottom(), screen.bottom());
}

TEST_F(NewcomerSession, RunStartAndStopLeaveThePanelWhereTheUserPutIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    // A new project's panel remembers its last settings and offers them while running.
    EXPECT_TRUE(panel->Options.AutoSave);
    EXPECT_TRUE(panel->Options.OpenBtn);
    EXPECT_TRUE(panel->Options.SaveBtn);
    ASSERT_NE(Paste<TBTAnd>(1000, 1000), nullptr);
    const QRect placed(60, 90, 700, 420);
    panel->setGeometry(placed);
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    EXPECT_EQ(panel->geometry(), placed);
    StopRunByKey();
    EXPECT_EQ(panel->geometry(), placed);
    // The second run reads the window keys the first one stored: still the same place.
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    EXPECT_EQ(panel->geometry(), placed);
    StopRunByKey();
    EXPECT_EQ(panel->geometry(), placed);
}

// Minimising the main window does not take the front panel away for good: it is still there
// while the main window is down and after it is restored; hiding the main window (at the end)
// hides it.
TEST_F(NewcomerSession, ThePanelOutlivesAMinimisedMainWindow) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->show();
    ASSERT_TRUE(panel->isVisible());
    form->showMinimized();
    ASSERT_TRUE(SpinUntil([&] { return form->isMinimized(); }));
    QApplication::processEvents();
    EXPECT_TRUE(panel->isVisible());
    form->showNormal();
    ASSERT_TRUE(SpinUntil([&] { return !form->isMinimized(); }));
    QApplication::processEvents();
    EXPECT_TRUE(panel->isVisible());
    form->hide();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(NewcomerSession, WireValueBesideTheMouseWithinOneDisplayTick) {
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* source = Paste<TBTFest>(1000, 1000);
    auto* gate = Paste<TBTAnd>(1600, 1000);
    ASSERT_TRUE(source != nullptr && gate != nullptr);
    source->Value = 3.5L;
    const TBauteilPin& out = *source->Outputs[0];
    const TBauteilPin& in = *gate->Inputs[0];
    Board().CreateSegment(QPoint(out.StubX, out.StubY), QPoint(in.StubX, in.StubY));
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    Panel()->hide();  // nothing over the board
    TSegment* wire = nullptr;
    for (TSegment* s : test::Wires(Board())) {
        if (WireDriver(*s) == source->Outputs[0].get()) wire = s;
    }
    ASSERT_NE(wire, nullptr);
    const QPoint device = Board().BoardToDevice(QPoint((wire->X + wire->X2) / 2, (wire->Y + wire->Y2) / 2));
    ASSERT_NE(form->BoardView().Editor().WireDriverAt(device), nullptr);
    const QPoint global = form->BoardView().viewport()->mapToGlobal(device);
    QCursor::setPos(global);
    THintBox& hint = form->HintBox();
    // The fixed value's output has no label: the hint names the component as the board shows it.
    ASSERT_TRUE(out.PinLabel.empty());
    const std::string expected = source->Label() + " = " + ValueToText(3.5L);
    EXPECT_TRUE(SpinUntil([&] { return hint.isVisible() && hint.HintText() == expected; }, 30000)) << hint.HintText();
    const QPoint beside = form->mapFromGlobal(global) + QPoint(22, -6);
    if (beside.x() + hint.width() + 10 <= form->width()) {
        EXPECT_EQ(hint.pos(), beside);
    }
    // Off the wire, and after the run, the box goes.
    QCursor::setPos(form->BoardView().viewport()->mapToGlobal(QPoint(2, 2)));
    EXPECT_TRUE(SpinUntil([&] { return hint.isHidden(); }, 30000));
    QCursor::setPos(global);
    EXPECT_TRUE(SpinUntil([&] { return hint.isVisible(); }, 30000));
    StopRunByKey();
    EXPECT_TRUE(hint.isHidden());
}

TEST_F(NewcomerSession, HintsGoWithTheirObjectAndBoard) {
    ASSERT_NO_FATAL_FAILURE(Start());
    THintBox& hint = form->HintBox();
    ASSERT_NE(Paste<TBTAnd>(1000, 1000), nullptr);
    const auto showHint = [&] {
        form->BoardView().ShowHintText("AND1");
        return hint.isVisible();
    };
    // The hovered object is deleted.
    ASSERT_TRUE(showHint());
    Board().SelectAll(true);
    form->DeleteCommand();
    EXPECT_TRUE(Board().Objects.empty());
    EXPECT_TRUE(hint.isHidden());
    // The board is cleared ("Datei > Neu").
    ASSERT_NE(Paste<TBTAnd>(1000, 1000), nullptr);
    ASSERT_TRUE(showHint());
    form->Projects().NewProject();
    EXPECT_TRUE(hint.isHidden());
}

}  // namespace
}  // namespace nemrix
