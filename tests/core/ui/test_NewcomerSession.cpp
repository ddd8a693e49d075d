// What a newcomer meets around the circuit: the front-panel window stays where the user put it
// and on the screen, the run shows wire values under the mouse, hints go with what they describe,
// and a new project's panel remembers its last settings.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include "common/TestSupport.h"
#include "components/analog/BT_Festwert.h"
#include "components/system/BT_EXE.h"
#include "components/digital/Bt_And.h"
#include "core/board/BT_Textlabel.h"
#include "core/board/Segment.h"
#include "core/files/ProjectFile.h"
#include "core/run/Netze.h"
#include "core/stream/IniFile.h"
#include "core/text/PinValueText.h"
#include "core/ui/BoardView.h"
#include "core/ui/Hintbox.h"
#include "core/ui/MainFormFixture.h"
#include "core/ui/OutsideActionsDialog.h"
#include "core/ui/ScreenFit.h"
#include "platform/ProjectTrust.h"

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

// The front-panel window's place beside or over the main window on the screens a newcomer has:
// 1920 x 1080, 1366 x 768 and 1920 x 1080 at scale factor 2 (960 x 540). Over a maximised main
// window it goes as far to the lower right as it can without covering the menu, the palette's
// switch and quick search or a board text, smaller when it has to be.
TEST(WindowPlacement, APanelGoesBesideTheMainWindowOrWhereItCoversNothingToKeepClear) {
    const QRect full(0, 0, 1920, 1080), laptop(0, 0, 1366, 768), scale2(0, 0, 960, 540);
    const QSize panel(540, 440), smallest(330, 270);
    const std::vector<QRect> none;
    // A maximised main window's menu and palette switch (with the magnifier beside it).
    const std::vector<QRect> bar{QRect(0, 0, 1920, 22), QRect(40, 60, 170, 24)};
    const auto with = [](std::vector<QRect> a, std::initializer_list<QRect> more) {
        a.insert(a.end(), more);
        return a;
    };
    const struct {
        const char* what;
        QRect main, area;
        std::vector<QRect> keepClear;
        QRect expected;
    } cases[] = {
        {"room right of the main window", QRect(0, 0, 1200, 800), full, bar, QRect(1200, 0, 540, 440)},
        {"room left of it only", QRect(600, 100, 1300, 900), full, bar, QRect(60, 100, 540, 440)},
        {"room below it only", QRect(0, 0, 1920, 600), full, bar, QRect(1380, 600, 540, 440)},
        {"maximised: its lower right", full, full, bar, QRect(1380, 640, 540, 440)},
        {"maximised, a text at the lower right: above the text", full, full,
         with(bar, {QRect(1500, 1000, 300, 40)}), QRect(1380, 560, 540, 440)},
        {"maximised on 1366 x 768, a text across the bottom: beside it", laptop, laptop,
         with(bar, {QRect(200, 700, 900, 30)}), QRect(826, 260, 540, 440)},
        {"nothing to keep clear", laptop, laptop, none, QRect(826, 328, 540, 440)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlaceClearOf(panel, c.main, c.area, c.keepClear, smallest), c.expected) << c.what;
    }

    // Scale 2: the texts leave no place for the whole panel; it becomes smaller, no smaller than
    // the least size, and covers none of them.
    const std::vector<QRect> crowded{QRect(0, 0, 960, 11), QRect(20, 30, 85, 12), QRect(150, 50, 300, 20),
                                     QRect(150, 480, 400, 20)};
    const QRect placed = PlaceClearOf(panel, scale2, scale2, crowded, smallest);
    EXPECT_TRUE(scale2.contains(placed)) << placed.x() << "," << placed.y();
    EXPECT_LT(placed.width(), panel.width());
    EXPECT_GE(placed.width(), smallest.width());
    EXPECT_GE(placed.height(), smallest.height());
    for (const QRect& k : crowded) EXPECT_FALSE(placed.intersects(k)) << k.x() << "," << k.y();
    // Where even the least size meets something everywhere: the lower right, whole.
    const std::vector<QRect> everywhere{QRect(0, 0, 960, 540)};
    EXPECT_EQ(PlaceClearOf(panel, scale2, scale2, everywhere, smallest), QRect(420, 100, 540, 440));
    // A panel larger than the screen is cut to it.
    EXPECT_EQ(PlaceClearOf(QSize(2000, 900), scale2, scale2, none, smallest), scale2);
}

// 1366 x 768 at scale factor 2 (683 x 384) with the main window filling the screen: the panel
// of a fresh start (1280 x 704 pixels, 640 x 352 here) and of "Schalter und LED" (520 x 371) find
// no room beside the window nor clear of the board's borders; they become smaller, down to the
// panel's least size, and never cover the title bar, the menu, the tool bar, the run buttons or
// the palette.
TEST(WindowPlacement, AtScale2OnALaptopThePanelLeavesTheMainWindowsControlsFree) {
    const QRect screen(0, 0, 683, 384);
    // Title bar, menu and two tool bar rows; the palette and the run buttons beside the board.
    const std::vector<QRect> controls{QRect(0, 0, 683, 86), QRect(0, 86, 150, 268), QRect(655, 86, 28, 268)};
    std::vector<QRect> keepClear = controls;
    keepClear.push_back(QRect(0, 354, 683, 30));   // the board tabs and the status line
    keepClear.push_back(QRect(200, 120, 260, 14));  // a text on the board
    const QSize least(250, 120), smallest(330, 270);
    for (const QSize panel : {QSize(640, 352), QSize(520, 371)}) {
        const QRect placed = PlaceClearOf(panel, screen, screen, keepClear, smallest, controls, least);
        SCOPED_TRACE(std::to_string(panel.width()) + " x " + std::to_string(panel.height()));
        EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
        for (const QRect& c : controls) EXPECT_FALSE(placed.intersects(c)) << c.x() << "," << c.y();
        EXPECT_GE(placed.width(), least.width());
        EXPECT_GE(placed.height(), least.height());
        EXPECT_LE(placed.width(), panel.width());
    }
    // A board too narrow for the panel's tools: the tools keep their width, clear of the menu.
    const std::vector<QRect> narrow{QRect(0, 0, 683, 86), QRect(0, 86, 500, 298)};
    const QRect placed = PlaceClearOf(QSize(640, 352), screen, screen, narrow, smallest, narrow, least);
    EXPECT_EQ(placed.width(), least.width());
    EXPECT_FALSE(placed.intersects(narrow[0]));
}

// The main window at 683 x 384 (1366 x 768 at scale 2) hands over the places it keeps: the
// panel placed by them leaves the menu, tool bar, run buttons and palette free.
TEST_F(NewcomerSession, ThePanelAtScale2LeavesTheControlsFree) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    form->setGeometry(0, 0, 683, 384);
    QApplication::processEvents();
    const std::vector<QRect> controls = form->ControlAreas();
    ASSERT_GE(controls.size(), 2u);
    const QWidget* board = &form->BoardView();
    const QRect boardRect(board->mapToGlobal(QPoint(0, 0)), board->size());
    for (const QRect& c : controls) EXPECT_FALSE(c.intersects(boardRect));
    const QSize least = panel->minimumSizeHint().expandedTo(panel->minimumSize());
    const QRect screen = form->frameGeometry().united(form->geometry());
    for (const QSize size : {QSize(640, 352), QSize(520, 371)}) {
        const QRect placed = PlaceClearOf(size, screen, screen, form->KeepClearAreas(), QSize(320, 240).expandedTo(least),
                                          controls, least);
        for (const QRect& c : controls) EXPECT_FALSE(placed.intersects(c)) << size.width();
        EXPECT_GE(placed.width(), least.width());
    }
    // As a window manager shows it at 1366 x 768 at scale 2: the main window maximised, the board
    // from y = 92 and right of the palette (x = 256) to the screen's right edge, the board tabs from
    // y = 354, the panel's frame one pixel a side with a title bar of 10 above. The panel with its
    // least width fits beside the palette (its tools go on in a second row) and goes there,
    // covering neither the controls nor the board tabs, and as a board with a text in its upper
    // right corner leaves it a low strip only, a wide, low window there.
    const QRect laptop(0, 0, 683, 384);
    const QMargins frame(1, 10, 1, 3);
    const std::vector<QRect> laptopControls{QRect(0, 0, 683, 92), QRect(0, 92, 256, 262)};
    std::vector<QRect> laptopKeepClear = laptopControls;
    laptopKeepClear.push_back(QRect(0, 354, 683, 30));
    const QSize outerLeast = least.grownBy(frame);
    EXPECT_LE(outerLeast.width(), laptop.right() - laptopControls[1].right());
    const QRect placed = PlaceClearOf(QSize(640, 352).grownBy(frame), laptop, laptop, laptopKeepClear,
                                      QSize(320, 240).grownBy(frame).expandedTo(outerLeast), laptopControls, outerLeast);
    for (const QRect& c : laptopKeepClear) EXPECT_FALSE(placed.intersects(c)) << c.x() << "," << c.y();
    EXPECT_GE(placed.width(), outerLeast.width());
    EXPECT_GE(placed.height(), outerLeast.height());
    laptopKeepClear.push_back(QRect(400, 92, 283, 60));  // a text block: 202 pixels of board below it
    const QRect strip = PlaceClearOf(QSize(640, 352).grownBy(frame), laptop, laptop, laptopKeepClear,
                                     QSize(320, 240).grownBy(frame).expandedTo(outerLeast), laptopControls, outerLeast);
    EXPECT_EQ(strip, QRect(256, 152, 427, 202)) << outerLeast.width() << " x " << outerLeast.height();
}

// The window manager gives the main window its place and size after the start has placed the
// panel (here: maximised on a screen of 1366 x 768 at scale 2): until the user's first key or
// click the panel follows it, clear of its controls; after that it stays where it is.
TEST_F(NewcomerSession, AtTheStartThePanelFollowsTheMainWindowUntilTheFirstKeyOrClick) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    const auto clear = [&] {
        const QRect outer = OuterGeometry(*panel);
        return std::none_of(form->ControlAreas().begin(), form->ControlAreas().end(),
                            [&](const QRect& c) { return c.intersects(outer); });
    };
    form->setGeometry(0, 0, 683, 384);
    EXPECT_TRUE(SpinUntil(clear, 30000));
    const QRect followed = panel->geometry();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(&form->BoardView(), &key);
    form->setGeometry(0, 0, 1000, 700);
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    EXPECT_EQ(panel->geometry(), followed);
}

// A project from elsewhere (made on another screen; what it reaches outside the program is
// unknown here), opened and run, allowed or refused, is as unchanged as the author's own copy:
// Ctrl+N asks nothing. The places the windows take here on opening are no change.
TEST_F(NewcomerSession, AProjectFromElsewhereOpenedAndRunIsNoChange) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    auto* exe = Paste<TBTEXE>(1000, 1000);
    ASSERT_NE(exe, nullptr);
    exe->File = "/bin/true";
    ASSERT_NE(Paste<TBTAnd>(1600, 1000), nullptr);
    QTemporaryDir dir;
    const std::string own = Folder(dir) + "Eigen.prj";
    const std::string elsewhere = Folder(dir) + "Fremd.prj";
    ASSERT_TRUE(form->Projects().SaveProject(own).Ok);
    // Its panel stood where this screen has no room (a larger screen's lower right).
    const QRect here = panel->geometry();
    panel->setGeometry(QRect(QPoint(2600, 1500), here.size()));
    ASSERT_TRUE(form->Projects().SaveProject(elsewhere).Ok);
    panel->setGeometry(here);
    const struct {
        const char* whose;
        bool elsewhere;
        bool allow;
    } cases[] = {{"the author's own copy", false, true},
                 {"from elsewhere, allowed", true, true},
                 {"from elsewhere, refused", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.whose);
        const std::string file = c.elsewhere ? elsewhere : own;
        if (c.elsewhere) platform::SetProjectTrusts(platform::ProjectTrust());
        int asked = 0;
        handler = [&](QWidget* modal) {
            auto* question = qobject_cast<TOutsideActionsDialog*>(modal);
            if (question == nullptr) return false;
            ++asked;
            if (c.allow) {
                question->accept();
            } else {
                question->reject();
            }
            return true;
        };
        form->Projects().NewProject();
        ASSERT_TRUE(form->Projects().OpenProject(file).Ok);
        EXPECT_EQ(asked, c.elsewhere ? 1 : 0);
        EXPECT_FALSE(form->Projects().Changed());
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
        StopRunByKey();
        EXPECT_FALSE(form->Projects().Changed());
        EXPECT_TRUE(form->Projects().AskSaveChanges());  // no question: the watchdog fails on any
    }
    handler = nullptr;
    platform::SetProjectTrusts(platform::ProjectTrust());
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
    // Made larger for its elements between two runs, the panel keeps its new size in the run
    // (the window keys of the last stop hold the smaller one) and after it.
    const QRect larger(40, 60, 740, 500);
    panel->setGeometry(larger);
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    EXPECT_EQ(panel->geometry(), larger);
    StopRunByKey();
    EXPECT_EQ(panel->geometry(), larger);
    // Untouched since the stop, the panel takes the bounds the default settings hold.
    {
        TIniFile ini(TFrontplatte::DefaultSettingsFileName(form->Projects().ProjectFileName()), false);
        ini.WriteInteger("Tessoran", "Left", 70);
        ini.WriteInteger("Tessoran", "Top", 80);
        ini.WriteInteger("Tessoran", "Width", 640);
        ini.WriteInteger("Tessoran", "Height", 300);
        ini.UpdateFile();
    }
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    EXPECT_EQ(panel->geometry(), QRect(70, 80, 640, 300));
    StopRunByKey();
}

// The front-panel window is shown at the start and with every opened project (also one without
// elements). With one of the program's examples it goes out of the main window's way (here below
// it, where the screen has room), covering neither the palette's switch and quick search nor a
// board text; a project of the user's keeps the place stored in it; a new project leaves the
// window where it is.
TEST_F(NewcomerSession, ThePanelOpensClearOfThePaletteSwitchAndTheBoardTexts) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    const auto coversNothing = [&] {
        const QRect outer = OuterGeometry(*panel);
        const std::vector<QRect> keep = form->KeepClearAreas();
        return std::none_of(keep.begin(), keep.end(), [&](const QRect& k) { return k.intersects(outer); });
    };
    EXPECT_TRUE(SpinUntil([&] { return panel->isVisible(); }));

    // A main window that leaves room below it; a board text, and the panel stored over the
    // palette's switch: as an example and as a project of the user's.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    form->setGeometry(screen.x(), screen.y(), screen.width() - 10, screen.height() / 2);
    auto text = NewObject<TText>();
    text->X = 1000;
    text->Y = 1000;
    text->LabelText = "Was hier zu sehen ist";
    Board().AppendObject(std::move(text));
    QWidget* paletteBar = form->findChild<QWidget*>(QStringLiteral("BiboPanel"));
    ASSERT_NE(paletteBar, nullptr);
    const QRect overPalette(paletteBar->mapToGlobal(QPoint(10, 5)), QSize(640, 260));
    panel->setGeometry(overPalette);
    ASSERT_FALSE(coversNothing());
    ASSERT_TRUE(QDir().mkpath(program.path() + QStringLiteral("/Beispiele")));
    const std::string example = Folder(program) + "Beispiele/Platz.prj";
    QTemporaryDir dir;
    const std::string own = Folder(dir) + "Platz.prj";
    ASSERT_TRUE(form->Projects().SaveProject(example).Ok);
    ASSERT_TRUE(form->Projects().SaveProject(own).Ok);

    ASSERT_TRUE(form->Projects().OpenProject(example).Ok);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(coversNothing());
    EXPECT_EQ(panel->size(), overPalette.size());
    EXPECT_EQ(panel->SavedBounds, panel->geometry());

    ASSERT_TRUE(form->Projects().OpenProject(own).Ok);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), overPalette);

    // A new project, without elements: the panel stays where it is, and is shown.
    panel->move(overPalette.topLeft() + QPoint(30, 20));
    const QRect moved = panel->geometry();
    form->Projects().NewProject();
    EXPECT_EQ(panel->geometry(), moved);
    EXPECT_TRUE(panel->isVisible());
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
