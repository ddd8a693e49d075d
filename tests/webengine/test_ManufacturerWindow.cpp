// The manufacturer information window with the program's web view, against pages served on
// loopback: the first link the user entered opens when the window shows, a link button opens its
// page in the window, and an empty link or one that is no web address opens nothing, neither in
// the window nor on the desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QWindow>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "common/TestSupport.h"
#include "core/stream/IniFile.h"
#include "core/ui/ScreenFit.h"
#include "hardware/framework/Io_ports.h"
#include "hardware/framework/ui/Dlg_Hersteller40.h"
#include "platform/ShellOpen.h"
#include "platform/ui/WebView.h"
#include "platform/ui/webengine/EngineWebView.h"

namespace nemrix {
namespace {

// A driver whose links the window shows.
class TLinkedDriver : public TIOInterface {
    NEMRIX_CLASS(TLinkedDriver, TIOInterface)

public:
    TLinkedDriver() { Name = "Messger\xE4t"; }
};

// Serves "/datenblatt" and "/handbuch", each titled by its name; notes the pages asked for.
class LinkPages {
public:
    LinkPages() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Serve(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString Url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QLatin1String(path));
    }

    std::vector<QByteArray> Requests;

private:
    void Serve(QTcpSocket* socket) {
        QByteArray& head = heads_[socket];
        head += socket->readAll();
        if (!head.contains("\r\n\r\n")) return;
        const QByteArray path = head.split(' ').value(1);
        heads_.erase(socket);
        if (path != "/favicon.ico") Requests.push_back(path);
        QByteArray body;
        if (path == "/datenblatt") body = "<html><head><title>Datenblatt</title></head><body>D</body></html>";
        if (path == "/handbuch") body = "<html><head><title>Handbuch</title></head><body>H</body></html>";
        if (body.isEmpty()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        }
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> heads_;
};

// Chromium starts and loads in its own time on a busy machine: long waits that end at once.
bool ViewReaches(const std::function<bool()>& done) { return test::SpinUntil(done, 30000); }

class ManufacturerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        platform::InstallEngineWebView();
        ini = std::make_unique<TIniFile>((dir.path() + QStringLiteral("/HardwareLinks.ini")).toStdString());
        SetHardwareLinksIni(ini.get());
    }
    void TearDown() override {
        SetManufacturerDlgAfterShow(nullptr);
        SetHardwareLinksIni(nullptr);
        platform::SetWebViewFactory({});
    }

    QTemporaryDir dir;
    std::unique_ptr<TIniFile> ini;
    LinkPages pages;
    platform::FakeShellOpener desktop;
    platform::ScopedShellOpener desktopScope{desktop};
};

TEST_F(ManufacturerWindowTest, TheWindowShowsTheLinkedPagesItself) {
    ini->WriteString("TLinkedDriver", "Link1", "");
    ini->WriteString("TLinkedDriver", "Link2", pages.Url("/datenblatt").toStdString());
    ini->WriteString("TLinkedDriver", "Link3", pages.Url("/handbuch").toStdString());
    TLinkedDriver driver;
    bool checked = false;
    SetManufacturerDlgAfterShow([&](THerstellerDlg& dialog) {
        ASSERT_NE(dialog.Browser, nullptr);
        EXPECT_EQ(dialog.NoBrowserNote, nullptr);
        platform::WebView& view = *dialog.Browser;
        // A maximised window, its frame inside the screen's free area; the view fills it below the
        // links.
        EXPECT_TRUE(dialog.windowState() & Qt::WindowMaximized);
        // So it is for the window system too, also with the window the view draws into.
        ASSERT_NE(dialog.windowHandle(), nullptr);
        EXPECT_TRUE(test::SpinUntil([&] { return (dialog.windowHandle()->windowStates() & Qt::WindowMaximized) != 0; },
                                    30000));
        const QRect area = dialog.screen()->availableGeometry();
        EXPECT_TRUE(area.contains(dialog.geometry().marginsAdded(FrameRoom(dialog))));
        EXPECT_GE(dialog.width(), area.width() - 40);
        EXPECT_GE(dialog.height(), area.height() - 80);
        EXPECT_TRUE(view.Widget()->isVisible());
        const QRect shown(view.Widget()->mapTo(&dialog, QPoint(0, 0)), view.Widget()->size());
        EXPECT_GT(shown.top(), dialog.LinkBox->geometry().bottom());
        EXPECT_GT(shown.height(), dialog.height() / 2);
        EXPECT_GT(shown.width(), dialog.width() * 9 / 10);

        // Link 1 is empty: link 2's page is shown.
        ASSERT_TRUE(ViewReaches([&] { return view.LocationTitle() == QStringLiteral("Datenblatt") && !view.Busy(); }));
        EXPECT_EQ(view.LocationUrl(), pages.Url("/datenblatt"));

        // "Link 3" shows its page in the window.
        QTest::mouseClick(dialog.Link3Btn, Qt::LeftButton);
        ASSERT_TRUE(ViewReaches([&] { return view.LocationTitle() == QStringLiteral("Handbuch") && !view.Busy(); }));
        EXPECT_EQ(view.LocationUrl(), pages.Url("/handbuch"));

        // An empty link, and links that are no web addresses, open nothing: the next page the
        // view loads is the one "Link 3" asks for again, and its title stays.
        const std::size_t requests = pages.Requests.size();
        QTest::mouseClick(dialog.Link1Btn, Qt::LeftButton);
        dialog.LinkEdit2->setText(QStringLiteral("file:///etc/passwd"));
        QTest::mouseClick(dialog.Link2Btn, Qt::LeftButton);
        dialog.LinkEdit2->setText(QStringLiteral("javascript:document.title='X'"));
        QTest::mouseClick(dialog.Link2Btn, Qt::LeftButton);
        QTest::mouseClick(dialog.Link3Btn, Qt::LeftButton);
        ASSERT_TRUE(ViewReaches([&] { return pages.Requests.size() > requests && !view.Busy(); }));
        EXPECT_EQ(pages.Requests, (std::vector<QByteArray>{"/datenblatt", "/handbuch", "/handbuch"}));
        EXPECT_EQ(view.LocationUrl(), pages.Url("/handbuch"));
        EXPECT_EQ(view.LocationTitle(), QStringLiteral("Handbuch"));
        checked = true;
        dialog.close();
    });
    EXPECT_EQ(ShowManufacturerInfo(driver), 1);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_EQ(ini->ReadString("TLinkedDriver", "Link2", ""), "javascript:document.title='X'");
}

// Counts the presses of the mouse that reach a window.
class PressCount : public QObject {
public:
    explicit PressCount(QWidget& window) { window.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) ++count;
        return false;
    }
};

// Opened with the main window and the front panel on the screen: once the page has loaded the
// window is still the program's modal window, in front of the window it was opened from, and a
// click into the front panel does not reach the panel. (On a display where the view draws through
// the graphics card, X11 under Xvfb, the window was made anew with its first page and lost its
// modality; the offscreen platform never makes it anew.)
TEST_F(ManufacturerWindowTest, TheWindowStaysModalOnceItsPageHasLoaded) {
    ini->WriteString("TLinkedDriver", "Link1", pages.Url("/datenblatt").toStdString());
    QWidget mainWindow;
    mainWindow.resize(400, 300);
    QWidget panel(&mainWindow, Qt::Window);
    panel.resize(300, 200);
    mainWindow.show();
    panel.show();
    QApplication::setActiveWindow(&mainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    PressCount presses(panel);
    TLinkedDriver driver;
    bool checked = false;
    int winIds = 0;
    SetManufacturerDlgAfterShow([&](THerstellerDlg& dialog) {
        ASSERT_NE(dialog.Browser, nullptr);
        test::EventCounter ids(&dialog, QEvent::WinIdChange);
        platform::WebView& view = *dialog.Browser;
        ASSERT_TRUE(ViewReaches([&] { return view.LocationTitle() == QStringLiteral("Datenblatt") && !view.Busy(); }));
        winIds = ids.count;
        EXPECT_TRUE(ViewReaches([&] { return QGuiApplication::modalWindow() == dialog.windowHandle(); }));
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        ASSERT_NE(dialog.windowHandle(), nullptr);
        EXPECT_EQ(dialog.windowHandle()->modality(), Qt::ApplicationModal);
        EXPECT_EQ(QGuiApplication::modalWindow(), dialog.windowHandle());
        // In front of the window it was opened from.
        EXPECT_NE(dialog.windowHandle()->transientParent(), nullptr);
        // Never made anew for the page.
        EXPECT_EQ(winIds, 0);
        QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
        QApplication::processEvents();
        EXPECT_EQ(presses.count, 0);
        checked = true;
        dialog.close();
    });
    EXPECT_EQ(ShowManufacturerInfo(driver), 1);
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace nemrix
