// The main window on a small screen at a large scale factor (1366 x 768 at scale 2 leaves 683 x 384,
// less the window's frame): the window becomes that small, the tool bar goes on in a second row and
// the run column scrolls, so that every control stays whole and can be reached. The window with
// its frame stays inside the screen, also when it comes back from maximised, and a project opened
// at start shows all its objects at the size the window ends up with. A dialog comes up centred
// over the window it belongs to, its frame inside that window's screen.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <algorithm>
#include <cstdlib>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QToolButton>
#include <string>
#include <vector>

#include "components/digital/Bt_And.h"
#include "core/editor/BoardRender.h"
#include "core/files/ProjectFile.h"
#include "core/ui/BoardView.h"
#include "core/ui/MainFormFixture.h"
#include "core/ui/ScreenFit.h"
#include "uikit/ui/KitSpeedButton.h"

namespace nemrix {
namespace {

class SmallScreen : public test::MainFormTest {
protected:
    // Resizes the window and lets its layouts follow.
    void ResizeTo(QSize size) {
        form->resize(size);
        test::SpinUntil([&] { return form->size() == size; }, 2000);
        QCoreApplication::processEvents();
    }
    QRect InWindow(const QWidget* w) const { return QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()); }

    // The main settings file in the program folder, holding the given main-window keys.
    void StoreWindowKeys(const std::string& keys) {
        ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("Settings")));
        QFile file(program.path() + QStringLiteral("/") + QLatin1String(kMainSettingsName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(("[HAUPTFENSTER]\r\n" + keys).c_str());
    }
    // Lets the window's size and its layouts settle.
    static void Settle() {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // The tool bar's controls (buttons, the step rate with the speed box), each whole inside the
    // bar and the window, none over another; answers the number of rows they take.
    int CheckToolBar() {
        QWidget* bar = form->findChild<QWidget*>(QStringLiteral("ToolBar1"));
        EXPECT_NE(bar, nullptr);
        if (bar == nullptr) return 0;
        const QRect window(QPoint(0, 0), form->size());
        std::vector<QRect> seen;
        std::vector<int> tops;
        for (QWidget* w : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!w->isVisibleTo(form.get())) continue;
            SCOPED_TRACE(w->objectName().toStdString());
            const QRect r = InWindow(w);
            EXPECT_TRUE(window.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            EXPECT_TRUE(bar->rect().contains(w->geometry()));
            for (const QRect& other : seen) EXPECT_FALSE(r.intersects(other));
            seen.push_back(r);
            // Controls of one row share their middle.
            const int middle = w->geometry().center().y();
            if (std::none_of(tops.begin(), tops.end(), [&](int m) { return std::abs(m - middle) <= 2; }))
                tops.push_back(middle);
        }
        EXPECT_GE(seen.size(), 20u);
        // The buttons begin at the left, the step rate and the speed box end at the right.
        const auto* first = bar->findChild<QWidget*>(QStringLiteral("ToolButton1"));
        const auto* speed = bar->findChild<QWidget*>(QStringLiteral("Panel5"));
        EXPECT_TRUE(first != nullptr && first->geometry().left() <= 8);
        EXPECT_TRUE(speed != nullptr && speed->geometry().right() >= bar->width() - 8);
        return static_cast<int>(tops.size());
    }
};

TEST_F(SmallScreen, TheMainWindowFitsAndEveryControlStaysWholeAndReachable) {
    Start();
    // A large window: the tool bar's controls whole, the run column without a scroll bar.
    ResizeTo(QSize(1280, 800));
    CheckToolBar();
    auto* column = form->findChild<QScrollArea*>(QStringLiteral("RunColumnScroll"));
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(column->verticalScrollBar()->isVisible());

    // The small screen's room.
    const QSize small(670, 350);
    ResizeTo(small);
    ASSERT_EQ(form->size(), small);
    EXPECT_GE(CheckToolBar(), 2);
    // The run column: its buttons whole, each brought into view by the scroll bar.
    const QRect window(QPoint(0, 0), form->size());
    EXPECT_TRUE(window.contains(InWindow(column)));
    EXPECT_TRUE(column->verticalScrollBar()->isVisible());
    std::vector<QWidget*> buttons;
    for (QWidget* w : column->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isVisibleTo(form.get())) buttons.push_back(w);
    }
    EXPECT_GE(buttons.size(), 10u);  // Start, Stop, H/L, three modes, three displays, <<<
    for (QWidget* b : buttons) {
        SCOPED_TRACE(b->objectName().toStdString());
        column->ensureWidgetVisible(b, 0, 0);
        QCoreApplication::processEvents();
        const QRect inView(b->mapTo(column->viewport(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(column->viewport()->rect().contains(inView));
        EXPECT_LE(InWindow(b).right(), InWindow(column).right());
    }
}

TEST_F(SmallScreen, TheWindowWithItsFrameLiesInsideTheScreenAlsoWhenItComesBackFromMaximised) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The window's default size (1000 x 700 here) must not fit for the first case to mean anything.
    ASSERT_TRUE(area.width() < 1000 || area.height() < 700) << area.width() << "x" << area.height();
    const auto bounds = [](int x, int y, int w, int h) {
        return "MAX=0\r\nX=" + std::to_string(x) + "\r\nY=" + std::to_string(y) + "\r\nW=" + std::to_string(w) +
               "\r\nH=" + std::to_string(h) + "\r\n";
    };
    const struct {
        const char* what;
        std::string keys;
        bool maximised;
    } cases[] = {
        {"the default size, maximised at start, then un-maximised", "MAX=1\r\n", true},
        {"a stored size larger than the screen", bounds(0, 0, 2048, 1400), false},
        {"a size stored on a larger screen, beyond this one's corner", bounds(1200, 700, 1600, 1000), false},
        {"the whole available area stored as the window's inside", bounds(area.x(), area.y(), area.width(), area.height()),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form.reset();
        StoreWindowKeys(c.keys);
        Start();
        if (c.maximised) {
            ASSERT_TRUE(test::SpinUntil([&] { return form->isMaximized(); }, 5000));
            Settle();
            const QRect normal = form->normalGeometry();
            form->setWindowState(Qt::WindowNoState);
            // A window manager that leaves the window at its maximised size.
            form->setGeometry(area);
            ASSERT_TRUE(test::SpinUntil([&] { return !form->isMaximized(); }, 5000));
            Settle();
            EXPECT_EQ(form->geometry(), normal);
        }
        Settle();
        EXPECT_FALSE(form->isMaximized());
        // Framed (the platform gives the frame once the window is shown), the frame inside the area.
        ASSERT_TRUE(test::SpinUntil([&] { return form->frameGeometry() != form->geometry(); }, 5000));
        const QRect frame = form->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // Not shrunk beyond need: at least half of the area either way.
        EXPECT_GE(form->width(), area.width() / 2);
        EXPECT_GE(form->height(), area.height() / 2);
    }
}

TEST_F(SmallScreen, AProjectOpenedAtStartShowsAllItsObjectsAtTheSizeTheWindowEndsUpWith) {
    Start();
    ASSERT_NE(Paste<TBTAnd>(1000, 1000), nullptr);
    ASSERT_NE(Paste<TBTAnd>(5000, 3000), nullptr);
    const std::string file = Folder(program) + "Zoom.prj";
    ASSERT_TRUE(form->Projects().SaveProject(file).Ok);
    form.reset();
    StoreWindowKeys("MAX=1\r\n");
    Start({file});
    ASSERT_EQ(Board().Objects.size(), 2u);
    ASSERT_TRUE(test::SpinUntil([&] { return form->isMaximized(); }, 5000));
    Settle();
    // All objects are shown, and as large as the board view as it is now allows (zoom steps and
    // the margin left around them take a little).
    const auto expectAllObjectsFillTheView = [&](const char* when) {
        SCOPED_TRACE(when);
        TRect bounds{};
        ASSERT_TRUE(ObjectsBounds(Board(), false, bounds));
        const QRect shown = BoardToDeviceRect(Board(), bounds);
        const QRect view = form->BoardView().viewport()->rect();
        EXPECT_TRUE(view.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                          << shown.height() << " in " << view.width() << "x" << view.height();
        EXPECT_TRUE(shown.width() >= view.width() * 3 / 4 || shown.height() >= view.height() * 3 / 4)
            << shown.width() << "x" << shown.height() << " in " << view.width() << "x" << view.height();
    };
    expectAllObjectsFillTheView("maximised");
    // The window manager gives the window another size later: the board follows.
    form->setWindowState(Qt::WindowNoState);
    form->resize(form->width() * 2 / 3, form->height() * 2 / 3);
    Settle();
    expectAllObjectsFillTheView("resized before the user acted");
    // Once the user has acted on the board, a new size keeps the user's zoom.
    QWidget* viewport = form->BoardView().viewport();
    const QPointF at(4, 4);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    const double zoom = Board().Zoom;
    form->resize(form->width() * 3 / 2, form->height() * 3 / 2);
    Settle();
    EXPECT_DOUBLE_EQ(Board().Zoom, zoom);
}

TEST(DialogPlacement, ADialogIsCentredOverItsOwnerWithItsFrameInsideTheOwnersScreen) {
    const QMargins frame(4, 24, 4, 4);
    const std::vector<QRect> one = {QRect(0, 0, 1366, 768)};
    const std::vector<QRect> two = {QRect(0, 0, 1366, 768), QRect(1366, 0, 1920, 1080)};
    const struct {
        const char* what;
        QRect owner;
        QSize dialog;
        std::vector<QRect> screens;
        QRect placed;  // the dialog's client
    } cases[] = {
        {"owner in the middle", QRect(283, 134, 800, 500), QSize(400, 300), one, QRect(483, 244, 400, 300)},
        {"owner near the lower right corner, partly off", QRect(1100, 600, 400, 300), QSize(400, 300), one,
         QRect(962, 464, 400, 300)},
        {"owner near the upper left corner", QRect(-20, -10, 300, 200), QSize(400, 300), one, QRect(4, 24, 400, 300)},
        {"dialog larger than the screen", QRect(283, 134, 800, 500), QSize(1500, 900), one, QRect(4, 24, 1358, 740)},
        {"owner mostly on the second screen, near its left edge", QRect(1300, 100, 800, 600), QSize(1000, 700), two,
         QRect(1370, 60, 1000, 700)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = PlaceFramedOver(c.dialog, frame, c.owner, c.screens);
        EXPECT_EQ(placed, c.placed) << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    }
}

TEST(DialogPlacement, AShownDialogComesUpOverTheWindowItBelongsToAndInsideTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(QRect(area.topLeft() + QPoint(40, 60), area.size() / 2));
    owner.show();
    ASSERT_TRUE(test::SpinUntil([&] { return owner.frameGeometry() != owner.geometry(); }, 5000));
    const struct {
        const char* what;
        QSize size;
        int listHeight;  // a layout with a list of this least height and a button below, when not 0
    } cases[] = {
        {"small", QSize(200, 120), 0},
        {"larger than the screen", area.size() + QSize(300, 200), 0},
        {"a layout that asks for more height than the screen has", QSize(200, 120), area.height()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog(&owner);
        QPushButton* button = nullptr;
        QListWidget* list = nullptr;
        if (c.listHeight > 0) {
            auto* layout = new QVBoxLayout(&dialog);
            list = new QListWidget(&dialog);
            list->setMinimumHeight(c.listHeight);
            // A text that wraps into several lines at the dialog's width.
            auto* text = new QLabel(QString(QStringLiteral("A long line of text that wraps. ")).repeated(12), &dialog);
            text->setWordWrap(true);
            layout->addWidget(text);
            layout->addWidget(new QLabel(QStringLiteral("Status:"), &dialog));
            layout->addWidget(list, 1);
            button = new QPushButton(QStringLiteral("OK"), &dialog);
            layout->addWidget(button);
            dialog.adjustSize();
        } else {
            dialog.resize(c.size);
        }
        EXPECT_EQ(DialogOwner(dialog), &owner);
        PlaceDialogOverOwner(dialog);
        dialog.show();
        QCoreApplication::processEvents();
        const QRect outer = dialog.geometry().marginsAdded(FrameRoom(dialog));
        EXPECT_TRUE(area.contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
        if (outer.width() < area.width() && outer.height() < area.height()) {
            const QPoint off = outer.center() - owner.frameGeometry().center();
            EXPECT_LE(std::abs(off.x()), 1);
            EXPECT_LE(std::abs(off.y()), 1);
        }
        // Once framed, the dialog's frame stays inside: nothing is moved when it fits.
        ASSERT_TRUE(test::SpinUntil([&] { return dialog.frameGeometry() != dialog.geometry(); }, 5000));
        const QRect before = dialog.geometry();
        EXPECT_FALSE(KeepFramedOnScreen(dialog));
        EXPECT_EQ(dialog.geometry(), before);
        EXPECT_TRUE(area.contains(dialog.frameGeometry()));
        // The list gave way: the button below it lies whole inside the dialog, clear of the list.
        if (button != nullptr) {
            const QRect inDialog(button->mapTo(&dialog, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog.rect().contains(inDialog)) << inDialog.y() << "+" << inDialog.height() << " in "
                                                          << dialog.height();
            EXPECT_LT(list->geometry().bottom(), button->geometry().top());
        }
    }
}

}  // namespace
}  // namespace nemrix
