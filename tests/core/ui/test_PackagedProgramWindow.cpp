// The packaged program started as a user starts it, on a display with a window manager (a virtual
// X display and a small window manager of their own): its front-panel window comes onto the
// screen, mapped by the window manager and painted, whatever its components do at the run's start.
// The offscreen screen of the other tests maps every window at once, so only a window system
// with a window manager of its own shows what the user sees.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/AppServices.h"
#include "app/ProjectPackage.h"
#include "common/ChildProcess.h"
#include "common/CircuitHarness.h"
#include "components/digital/Bt_And.h"
#include "components/digital/Bt_rom.h"
#include "components/system/BT_FileRead.h"
#include "core/board/BoardTestSupport.h"
#include "core/files/ProjectFile.h"
#include "core/files/Startup.h"
#include "core/run/RetainedStates.h"
#include "core/stream/Codepage.h"

namespace nemrix {
namespace {

#ifdef NEMRIX_EXECUTABLE

bool WriteFile(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(name).path());
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Polls until `done` holds or the time is up (a generous limit: the program starts on a busy
// machine too).
bool WaitFor(const std::function<bool()>& done, int limitMs = 60000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// What the X server says of one top-level window of a program.
struct TShownWindow {
    xcb_window_t id = 0;
    bool viewable = false;     // mapped, and every window above it up to the root too
    bool managed = false;      // the window manager's WM_STATE says NormalState
    int distinctPixels = 0;    // colours in its picture on the screen: more than one once painted
};

// A connection to the virtual display, and what it shows.
class TDisplay {
public:
    explicit TDisplay(const std::string& name) : connection_(xcb_connect(name.c_str(), nullptr)) {}
    ~TDisplay() {
        if (connection_ != nullptr) xcb_disconnect(connection_);
    }
    TDisplay(const TDisplay&) = delete;
    TDisplay& operator=(const TDisplay&) = delete;

    bool Connected() const { return connection_ != nullptr && xcb_connection_has_error(connection_) == 0; }
    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root; }

    // A window manager is at work (it names its check window on the root window).
    bool WindowManagerRuns() { return !Property(Root(), Atom("_NET_SUPPORTING_WM_CHECK")).empty(); }

    // Every window of the process `pid` titled `title`, wherever the window manager put it.
    std::vector<TShownWindow> WindowsOf(uint32_t pid, const std::string& title) {
        std::vector<TShownWindow> found;
        Walk(Root(), [&](xcb_window_t window) {
            const std::string pidBytes = Property(window, Atom("_NET_WM_PID"));
            if (pidBytes.size() < 4) return;
            uint32_t owner = 0;
            std::memcpy(&owner, pidBytes.data(), 4);
            if (owner != pid || Property(window, Atom("_NET_WM_NAME")) != title) return;
            TShownWindow shown;
            shown.id = window;
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
            if (attributes != nullptr) {
                shown.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(attributes);
            }
            const std::string state = Property(window, Atom("WM_STATE"));
            uint32_t value = 0;
            if (state.size() >= 4) std::memcpy(&value, state.data(), 4);
            shown.managed = value == 1;  // NormalState
            if (shown.viewable) shown.distinctPixels = DistinctPixels(window);
            found.push_back(shown);
        });
        return found;
    }

private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    std::string Property(xcb_window_t window, xcb_atom_t atom) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        std::string bytes;
        if (reply != nullptr) {
            bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        return bytes;
    }

    void Walk(xcb_window_t window, const std::function<void(xcb_window_t)>& visit) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        if (tree == nullptr) return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const std::vector<xcb_window_t> list(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
        for (const xcb_window_t child : list) {
            visit(child);
            Walk(child, visit);
        }
    }

    int DistinctPixels(xcb_window_t window) {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        if (geometry == nullptr) return 0;
        const uint16_t width = geometry->width, height = geometry->height;
        std::free(geometry);
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u),
            nullptr);
        if (image == nullptr) return 0;
        std::set<uint32_t> colours;
        const uint8_t* data = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        for (int i = 0; i + 4 <= length && colours.size() < 16; i += 4) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, data + i, 4);
            colours.insert(pixel & 0xFFFFFF);
        }
        std::free(image);
        return static_cast<int>(colours.size());
    }

    xcb_connection_t* connection_;
};

class PackagedProgramWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterAllClasses();
        test::RegisterBoardTestClasses();
    }

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path() + QStringLiteral("/");
        QDir().mkpath(root_ + QStringLiteral("home"));
        // The virtual display (it names its number when it is ready) and the window manager.
        ASSERT_TRUE(xserver_.Start("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}))
            << "Xvfb (scripts/install-deps.sh installs it): " << std::strerror(xserver_.error());
        const std::string number = xserver_.FirstLine(60000);
        ASSERT_FALSE(number.empty()) << xserver_.Errors();
        display_ = ":" + number;
        ASSERT_TRUE(windowManager_.Start("/usr/bin/icewm", {}, Surroundings(), (root_ + QStringLiteral("home")).toStdString()))
            << "icewm (scripts/install-deps.sh installs it): " << std::strerror(windowManager_.error());
        screen_ = std::make_unique<TDisplay>(display_);
        ASSERT_TRUE(screen_->Connected());
        ASSERT_TRUE(WaitFor([&] { return screen_->WindowManagerRuns() || !windowManager_.Running(); }))
            << windowManager_.Errors();
        ASSERT_TRUE(windowManager_.Running()) << windowManager_.Errors();
    }

    std::vector<std::string> Surroundings() const {
        return {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "HOME=" + (root_ + QStringLiteral("home")).toStdString(),
                "XDG_RUNTIME_DIR=", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
    }

    // The package of the project that `build` makes, built as "Compilieren" builds it, in its own folder.
    QString Package(const QString& name, const std::function<void(test::CircuitHarness&, TPlatine&)>& build) {
        TProjectFiles files;
        test::CircuitHarness h;
        build(h, files.MainBoard());
        TProjectPackager packager(files, QStringLiteral(NEMRIX_EXECUTABLE),
                                  TSettingsLocation(ToCp1252(root_ + QStringLiteral("program/")),
                                                    ToCp1252(root_ + QStringLiteral("user/")), true));
        const QString folder = root_ + name + QStringLiteral("/");
        EXPECT_EQ(packager.BuildPackage(folder, name), folder + name);
        EXPECT_TRUE(packager.StatusLines().filter(QStringLiteral("FEHLER")).isEmpty())
            << packager.StatusLines().join(QLatin1Char('\n')).toStdString();
        return folder;
    }

    QTemporaryDir dir_;
    QString root_;
    std::string display_;
    test::ChildProcess xserver_;
    test::ChildProcess windowManager_;
    std::unique_ptr<TDisplay> screen_;
};

// The run's start of each project does other work: none, files read at the start (a memory's
// automatic load and a byte reader),
// a box said at the start. Every start shows the front-panel window, mapped by the window manager
// and painted, and the box beside it where there is one.
TEST_F(PackagedProgramWindow, ThePanelWindowComesOntoTheScreenWhateverTheRunsStartDoes) {
    const QString data = root_ + QStringLiteral("data/");
    ASSERT_TRUE(WriteFile(data + QStringLiteral("ROM.HEX"), ":01000000807F\r\n:00000001FF\r\n"));
    ASSERT_TRUE(WriteFile(data + QStringLiteral("BYTES.TXT"), "Hallo"));
    const auto memoryAndReader = [&](test::CircuitHarness& h, TPlatine& board) {
        TBTROM& rom = h.AddOn<TBTROM>(board);
        rom.FileName = ToCp1252(data + QStringLiteral("ROM.HEX"));
        rom.AutoLoad = true;
        h.AddOn<TBTFileRead>(board).FileName = ToCp1252(data + QStringLiteral("BYTES.TXT"));
    };
    struct TCase {
        const char* what;
        std::function<void(test::CircuitHarness&, TPlatine&)> build;
        // After packaging: the package changed as the case needs it.
        std::function<void(const QString& folder)> change;
        bool box;  // a box is said at the run's start
    };
    const std::vector<TCase> cases = {
        {"a gate", [](test::CircuitHarness& h, TPlatine& board) { h.AddOn<TBTAnd>(board); }, {}, false},
        {"an automatic load and a byte reader", memoryAndReader, {}, false},
        {"a refused hardware settings file, said in a box", memoryAndReader,
         [](const QString& folder) {
             const QString ini = FromCp1252(HardwareIniName(ToCp1252(folder)));
             QFile::remove(ini);
             ASSERT_TRUE(WriteFile(folder + QStringLiteral("elsewhere.ini"), "[1.X]\r\n"));
             ASSERT_TRUE(QFile::link(folder + QStringLiteral("elsewhere.ini"), ini));
         },
         true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("pkg%1").arg(i);
        const QString folder = Package(name, c.build);
        if (c.change) c.change(folder);
        test::ChildProcess program;
        ASSERT_TRUE(program.Start((folder + name).toStdString(), {}, Surroundings(), folder.toStdString()))
            << std::strerror(program.error());
        const auto pid = static_cast<uint32_t>(program.pid());
        // On the screen: mapped by the window manager, which manages it, and painted.
        const auto onScreen = [&](const std::string& title) {
            const std::vector<TShownWindow> windows = screen_->WindowsOf(pid, title);
            return std::any_of(windows.begin(), windows.end(), [](const TShownWindow& w) {
                return w.viewable && w.managed && w.distinctPixels > 1;
            });
        };
        EXPECT_TRUE(WaitFor([&] { return onScreen("Frontplatte") || !program.Running(); })) << program.Errors();
        EXPECT_TRUE(onScreen("Frontplatte")) << program.Errors();
        if (c.box) {
            EXPECT_TRUE(WaitFor([&] { return onScreen("Tessoran"); })) << program.Errors();
        }
        // The main window never comes onto the screen.
        for (const TShownWindow& w : screen_->WindowsOf(pid, "Tessoran Vardex 4.0 - [" + (folder + "comp.mod").toStdString() + "]")) {
            EXPECT_FALSE(w.viewable);
        }
        program.Signal(SIGTERM);
        if (!program.WaitForExit(20000)) program.Kill();
    }
}

#endif

}  // namespace
}  // namespace nemrix
