// The program's examples as a newcomer opens them on the screens newcomers have (1920 x 1080 and
// 1366 x 768, the main window maximised): what each example's text names lies inside the board's
// visible area and outside the front-panel window, and the panel shows its elements whole. On a
// screen too small for that (1366 x 768 at scale 2) the panel opens at its least size, clear of
// what the text names wherever the board leaves it room, and every element of the panel's page can
// be reached by scrolling.
// A screen's size is the platform's to tell: each screen runs in a child process of this binary
// on an offscreen screen of that size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/Examples.h"
#include "common/TestSupport.h"
#include "core/editor/BoardRender.h"
#include "core/model/Iobt.h"
#include "core/ui/BoardView.h"
#include "core/ui/MainFormFixture.h"
#include "core/ui/ScreenFit.h"

namespace nemrix {
namespace {

using test::SpinUntil;

// The screen a child process checks on: "<width>x<height>@<scale>".
constexpr char kScreenVariable[] = "NEMRIX_EXAMPLE_SCREEN";

// The height of a window manager's title bar.
constexpr int kTitleBar = 30;

struct TScreen {
    int width, height, scale;
};

// (At scale 2 on 1366 x 768 the board is narrower than the panel's editing tools: there the panel
// cannot leave an example's components in view beside it.)
const TScreen kScreens[] = {{1920, 1080, 1}, {1366, 768, 1}, {1366, 768, 2}};
const TScreen kCrowded = {1366, 768, 2};

std::string ScreenName(const TScreen& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height) + "@" + std::to_string(s.scale);
}

// What the text on each example's board names: the components a newcomer looks for.
const std::map<std::string, std::vector<std::string>> kNamed = {
    {"Gatter.prj", {"INV1", "INV2", "AND1", "OR1"}},
    {"PI-Regelkreis.prj", {"FW1", "PI-1", "PT1-1", "M1"}},
    {"Makro.prj", {"MCR1"}},
    {"Schalter und LED.prj", {"S1", "S2", "LED1"}},
    {"Drehknopf PT1.prj", {"PT1", "PT1-1", "M1", "YT1"}},
    {"Zaehler Siebensegment.prj", {"ZBIN1", "7Seg1"}},
    {"PID-Regelkreis.prj", {"SR1", "PID-1", "PT1-1", "YT1"}},
    {"Makro mit Frontplatte.prj", {"MCR1"}},
};

std::string Text(const QRect& r) {
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
}

class ExampleLayout : public test::MainFormTest {};

// The child's part, on the screen this process has: the main window maximised as at the first
// start, each example opened as "Beispiele..." opens it.
TEST_F(ExampleLayout, OnThisScreenWhatTheTextNamesIsInViewAndClearOfThePanel) {
    const QByteArray wanted = qgetenv(kScreenVariable);
    if (wanted.isEmpty()) GTEST_SKIP() << "run by ExampleLayoutScreens with a screen of its own";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const int scale = qRound(screen->devicePixelRatio());
    ASSERT_EQ(wanted.toStdString(), ScreenName({screen->geometry().width() * scale, screen->geometry().height() * scale, scale}));
    const bool crowded = wanted.toStdString() == ScreenName(kCrowded);
    ASSERT_NO_FATAL_FAILURE(Start());
    form->showMaximized();
    ASSERT_TRUE(SpinUntil([&] { return form->frameGeometry().width() >= screen->availableGeometry().width() - 4; }));
    QString error;
    const std::string folder = Folder(program) + "Beispiele";
    ASSERT_TRUE(WriteExampleProjects(folder, &error)) << error.toStdString();
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    for (const std::string& name : ExampleProjectNames()) {
        SCOPED_TRACE(name);
        ASSERT_EQ(kNamed.count(name), 1u);
        ASSERT_TRUE(form->Projects().OpenProject(folder + "/" + name).Ok);
        for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(panel->isVisible());
        TPlatine& board = form->MainBoard();
        QWidget* viewport = form->BoardView().viewport();
        const QRect view(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
        // The panel with its frame; a window manager's title bar is taller than the offscreen
        // platform's frame.
        QRect outer = OuterGeometry(*panel);
        outer.setTop(std::min(outer.top(), panel->y() - kTitleBar));
        std::map<std::string, QRect> shown;
        for (const auto& object : board.Objects) {
            const auto* c = dynamic_cast<const TIOBauteil*>(object.get());
            if (c == nullptr) continue;
            TRect r{};
            c->GetOuterRect(r);
            const QRect device = BoardToDeviceRect(board, r);
            shown[c->Label()] = QRect(viewport->mapToGlobal(device.topLeft()), device.size());
        }
        for (const std::string& label : kNamed.at(name)) {
            if (shown.count(label) == 0) {
                ADD_FAILURE() << "no " << label;
                continue;
            }
            const QRect r = shown[label];
            EXPECT_TRUE(view.contains(r)) << label << " " << Text(r) << " outside the board's view " << Text(view);
            if (!crowded) {
                EXPECT_FALSE(outer.intersects(r)) << label << " " << Text(r) << " under the panel " << Text(outer);
            }
        }
        if (crowded) {
            // The panel at its least size: as narrow as its layout allows, its tool rows wrapped.
            QSize least = panel->minimumSizeHint().expandedTo(panel->minimumSize());
            if (panel->layout() != nullptr && panel->layout()->hasHeightForWidth()) {
                least.setHeight(std::max(least.height(), panel->layout()->minimumHeightForWidth(least.width())));
            }
            EXPECT_EQ(panel->size(), least) << "the panel at " << Text(panel->geometry());
            // Where the board (with its tabs and the status line below it) has room for the panel
            // so framed, what the text names stays free.
            const QRect below(view.topLeft(), QPoint(view.right(), screen->availableGeometry().bottom()));
            bool room = false;
            for (int y = below.top(); !room && y + outer.height() - 1 <= below.bottom(); ++y) {
                for (int x = below.left(); !room && x + outer.width() - 1 <= below.right(); ++x) {
                    const QRect place(QPoint(x, y), outer.size());
                    room = std::none_of(kNamed.at(name).begin(), kNamed.at(name).end(), [&](const std::string& label) {
                        return shown.count(label) != 0 && shown[label].intersects(place);
                    });
                }
            }
            if (room) {
                for (const std::string& label : kNamed.at(name)) {
                    if (shown.count(label) == 0) continue;
                    EXPECT_FALSE(outer.intersects(shown[label]))
                        << label << " " << Text(shown[label]) << " under the panel " << Text(outer)
                        << " though the board has room for it";
                }
            }
        }
        // The panel lies on the screen and shows every element of its page whole; on the crowded
        // screen each can be scrolled into view: its page holds them all.
        EXPECT_TRUE(screen->availableGeometry().contains(outer)) << Text(outer);
        auto* scroll = panel->findChild<QScrollArea*>(QStringLiteral("ScrollBox"));
        ASSERT_NE(scroll, nullptr);
        QWidget* page = scroll->widget();
        ASSERT_NE(page, nullptr);
        const QRect seen(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
        for (QWidget* element : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (element->isHidden()) continue;
            if (crowded) {
                EXPECT_TRUE(page->rect().contains(element->geometry()))
                    << "element " << element->metaObject()->className() << " " << Text(element->geometry())
                    << " beyond the page " << Text(page->rect()) << ", which scrolls no further";
                continue;
            }
            const QRect r(element->mapToGlobal(QPoint(0, 0)), element->size());
            EXPECT_TRUE(seen.contains(r)) << "element " << element->metaObject()->className() << " " << Text(r)
                                          << " outside the panel's view " << Text(seen);
        }
    }
    form->Projects().NewProject();
}

// Each screen in a child process: the offscreen platform reads its screens from a file at start.
TEST(ExampleLayoutScreens, OnEveryScreenWhatTheTextNamesIsInViewAndClearOfThePanel) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const TScreen& s : kScreens) {
        SCOPED_TRACE(ScreenName(s));
        const QString config = dir.path() + QStringLiteral("/screen.json");
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                                  "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                       .arg(s.width)
                       .arg(s.height)
                       .toUtf8());
        file.close();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        environment.insert(QLatin1String(kScreenVariable), QString::fromStdString(ScreenName(s)));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(s.scale));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ExampleLayout.OnThisScreen*")});
        ASSERT_TRUE(child.waitForStarted(30000));
        ASSERT_TRUE(child.waitForFinished(240000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    }
}

}  // namespace
}  // namespace nemrix
