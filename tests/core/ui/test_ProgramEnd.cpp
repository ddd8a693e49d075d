// Every road to the program's end while a run goes on with network links open (an AVR-NET-IO, a
// "$TCP" client and a TCP value channel, connected to loopback peers; the "$TCP" client has a peer
// of its own, as the AVR-NET-IO would share its connection to the same address): the main window freed, the window closed,
// the end signal, and the exit handlers reached with the window and the run still there. The links
// are closed (the peer sees both go) and the program ends. Each road in a child process, bounded by
// an alarm: a program that hung would be ended by it and fail the test.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "app/TerminationClose.h"
#include "core/ui/MainFormFixture.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/protocols/IO_NetAVR.h"
#include "hardware/protocols/IO_TCP_Pure.h"
#include "hardware/protocols/io_TCP.h"

namespace nemrix {
namespace {

using test::SpinUntil;

// A peer on 127.0.0.1 that takes connections, reads what comes and counts the links open.
class TPeer {
public:
    TPeer() {
        ok_ = server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++open_;
                ++taken_;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    --open_;
                    socket->deleteLater();
                });
            }
        });
    }
    bool Listening() const { return ok_; }
    uint16_t Port() const { return server_.serverPort(); }
    int Open() const { return open_; }
    int Taken() const { return taken_; }

private:
    QTcpServer server_;
    bool ok_ = false;
    int open_ = 0;
    int taken_ = 0;
};

enum class Road { WindowFreed, WindowClosed, EndSignal, ExitHandlers };

class ProgramEnd : public test::MainFormTest {
protected:
    TBTHardware* Paste(const std::string& name, int x) {
        TPlatine source;
        std::unique_ptr<TBauteil> object = CreateComponentByName(name);
        if (object == nullptr) return nullptr;
        object->MoveBy(x - object->X, 100 - object->Y);
        source.AppendObject(std::move(object));
        test::ReadBlockFromMemory(Board(), test::WriteBlockToMemory(source));
        Board().SelectAll(false);
        return dynamic_cast<TBTHardware*>(Board().Objects.back().get());
    }

    // The child's whole course; ends the process with 0 when the road ended as it must.
    [[noreturn]] void Walk(Road road) {
        ::alarm(60);
        // Whether to save the changed project: No.
        handler = [](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr || box->button(QMessageBox::No) == nullptr) return false;
            box->button(QMessageBox::No)->click();
            return true;
        };
        Start();
        TPeer peer;
        TPeer textPeer;
        if (!peer.Listening() || !textPeer.Listening()) std::_Exit(2);
        TBTHardware* board = Paste("TNetAVRTCP", 100);
        TBTHardware* text = Paste("TPureTCP", 300);
        TBTHardware* channel = Paste("TTCP", 500);
        if (board == nullptr || text == nullptr || channel == nullptr) std::_Exit(2);
        auto& avr = dynamic_cast<TNetAVRTCP&>(*board->Driver);
        avr.Host = "127.0.0.1";
        avr.Port = peer.Port();
        auto& pure = dynamic_cast<TPureTCP&>(*text->Driver);
        pure.Type = 0;
        pure.Host = "127.0.0.1";
        pure.Port = textPeer.Port();
        auto& tcp = dynamic_cast<TTCP&>(*channel->Driver);
        tcp.Type = 0;
        tcp.Host = "127.0.0.1";
        tcp.Port = peer.Port();
        StartRunByKey();
        if (!form->Run().Running() || !SpinUntil([&] { return peer.Open() == 2 && textPeer.Open() == 1; }, 30000)) {
            std::_Exit(3);
        }

        switch (road) {
            case Road::WindowFreed:
                form.reset();
                break;
            case Road::WindowClosed:
                form->close();
                if (!SpinUntil([&] { return !form->isVisible(); }, 30000)) std::_Exit(4);
                form.reset();
                break;
            case Road::EndSignal:
                InstallTerminationClose();
                SetTerminationTarget(form.get());
                std::raise(SIGTERM);
                if (!SpinUntil([&] { return !form->isVisible(); }, 30000)) std::_Exit(4);
                RemoveTerminationClose();
                form.reset();
                break;
            case Road::ExitHandlers:
                // The exit handlers free the links before the network thread ends.
                std::exit(0);
        }
        // The links were closed, in order, before the window was gone.
        if (!SpinUntil([&] { return peer.Open() == 0 && textPeer.Open() == 0; }, 30000) || peer.Taken() != 2 ||
            textPeer.Taken() != 1) {
            std::_Exit(5);
        }
        std::exit(0);
    }
};

TEST_F(ProgramEnd, EveryRoadClosesTheLinksOfARunAndEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* what;
        Road road;
    } roads[] = {
        {"window freed", Road::WindowFreed},
        {"window closed", Road::WindowClosed},
        {"end signal", Road::EndSignal},
        {"exit handlers", Road::ExitHandlers},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.what);
        EXPECT_EXIT(Walk(r.road), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace nemrix
