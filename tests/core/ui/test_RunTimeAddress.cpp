// A network box given another port during a run, the user's way: F9, the front panel's
// configuration button opens the configuration window, a double click on the box's entry opens
// its property dialog, the new port is typed into its row, OK is pressed and the window closed.
// The next requests go to the new address: an SNMP box between two loopback agents, the
// AVR-NET-IO between two loopback boards. A host that does not resolve is refused when it is
// confirmed, naming the box and the host, and the run goes on; a component that does not start
// again when the panel's windows close is reported and the run goes on with the others. The main
// window's "Konfiguration > Anwendung..." (Ctrl+I) takes the same road as the panel's button: a COM
// port or a host changed through either is where the driver works from then on, or is reported.
// What a driver tells the user when the run starts (no road to its ports, no OPC DA, no maker's
// driver or library) comes once per run, also when the panel's windows stop and start the
// components again inside the run.
#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QComboBox>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/stream/IniFile.h"
#include "core/ui/Dlg_Default.h"
#include "core/model/ClassRegistry.h"
#include "core/model/ValueScope.h"
#include "core/ui/Dlg_Tree.h"
#include "core/ui/BoardView.h"
#include "core/ui/MainFormFixture.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/DRV_Com.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/IO_TVicPort.h"
#include "hardware/framework/IO_srial.h"
#include "hardware/modules/HygroSensUsbCommon.h"
#include "hardware/modules/IO_USB_CompuLab.h"
#include "hardware/protocols/IO_ModbusTCP.h"
#include "hardware/protocols/IO_NetAVR.h"
#include "hardware/protocols/IO_OPC.h"
#include "hardware/protocols/IO_TCP_Pure.h"
#include "hardware/protocols/io_TCP.h"
#include "hardware/protocols/IO_Teracom.h"
#include "hardware/protocols/SnmpCodec.h"
#include "platform/FakeSerialDevice.h"
#include "platform/PortAccess.h"
#include "platform/ShellOpen.h"
#include "platform/VendorLibrary.h"

namespace nemrix {
namespace {

using test::SpinUntil;

// A peer on 127.0.0.1 that answers by itself (in the test's event loop) and counts the requests.
class TPeer {
public:
    virtual ~TPeer() = default;
    virtual uint16_t Port() const = 0;
    int Requests() const { return requests_; }

protected:
    int requests_ = 0;
};

// An SNMP agent: every Get is answered with the value for each object asked.
class TAgent : public TPeer {
public:
    explicit TAgent(std::string value) : value_(std::move(value)) {
        EXPECT_TRUE(socket_.bind(QHostAddress::LocalHost, 0));
        QObject::connect(&socket_, &QUdpSocket::readyRead, [this] { Answer(); });
    }
    uint16_t Port() const override { return socket_.localPort(); }

private:
    void Answer() {
        while (socket_.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket_.receiveDatagram();
            std::optional<TSnmpMessage> reply = DecodeSnmpMessage(datagram.data());
            if (!reply) continue;
            ++requests_;
            reply->PduType = snmp::kGetResponse;
            for (TSnmpBinding& binding : reply->Bindings) {
                binding.Value = value_;
                binding.Type = snmp::kInteger;
            }
            if (std::optional<QByteArray> data = EncodeSnmpMessage(*reply)) {
                socket_.writeDatagram(*data, datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()));
            }
        }
    }

    std::string value_;
    QUdpSocket socket_;
};

// An AVR-NET-IO board: splits the command stream by its grammar and answers each command with a
// line (the converter count for "GETADC", the level for "GETPORT").
class TBoard : public TPeer {
public:
    explicit TBoard(std::string count) : count_(std::move(count)) {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Answer(*socket); });
            }
        });
    }
    uint16_t Port() const override { return server_.serverPort(); }

private:
    void Answer(QTcpSocket& socket) {
        std::string& buffer = buffers_[&socket];
        buffer += socket.readAll().toStdString();
        for (;;) {
            std::size_t size = 0;
            if (buffer.rfind("SETPORT ", 0) == 0) size = 11;
            else if (buffer.rfind("GETPORT ", 0) == 0) size = 9;
            else if (buffer.rfind("GETADC ", 0) == 0) size = 8;
            if (size == 0 || buffer.size() < size) return;
            const std::string command = buffer.substr(0, size);
            buffer.erase(0, size);
            ++requests_;
            const std::string reply = command[3] == 'A' ? count_ : command[0] == 'G' ? "1" : "ACK";
            socket.write((reply + "\r\n").c_str());
        }
    }

    std::string count_;
    QTcpServer server_;
    std::map<QTcpSocket*, std::string> buffers_;
};

// Types the text into the control of the dialog's row with that caption (clicked into, its text
// selected with Ctrl+A) and presses OK.
bool TypeIntoRowAndConfirm(QWidget* modal, const QString& caption, const QString& text);

// A window the user acts in: shown, on the screen and the one that has the keys. A modal window's
// activation may still be on its way when it first shows; the user waits for it.
bool Ready(QWidget* window) {
    return window->isVisible() && window->windowHandle() != nullptr && window->windowHandle()->isExposed() &&
           window->isActiveWindow();
}

class RunTimeAddress : public test::MainFormTest {
protected:
    // Opens the configuration window the way given, double-clicks its one entry, types the text
    // into the row of the entry's dialog, presses OK and closes the window with its button.
    void EditInConfigurationWindow(const QString& row, const QString& text, const std::function<void()>& open) {
        EditInConfigurationWindow([&](QWidget* modal) { return TypeIntoRowAndConfirm(modal, row, text); }, open);
    }
    // The same with the entry's dialog edited and confirmed by `edit`.
    void EditInConfigurationWindow(const std::function<bool(QWidget* modal)>& edit, const std::function<void()>& open) {
        int stage = 0;
        int entries = -1;
        handler = [&](QWidget* modal) {
            if (auto* tree = qobject_cast<TObjektliste*>(modal)) {
                entries = tree->VTree()->topLevelItemCount();
                if (stage == 0 && !Ready(tree)) return true;
                if (stage == 0 && entries == 1) {
                    stage = 1;
                    QWidget* view = tree->VTree()->viewport();
                    const QPoint at = tree->VTree()->visualItemRect(tree->VTree()->topLevelItem(0)).center();
                    QTimer::singleShot(0, tree, [view, at] {
                        QTest::mouseClick(view, Qt::LeftButton, {}, at);
                        QTest::mouseDClick(view, Qt::LeftButton, {}, at);
                        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
                    });
                } else if (stage == 2) {
                    stage = 3;
                    QTimer::singleShot(0, tree, [tree] { QTest::mouseClick(tree->Button1(), Qt::LeftButton); });
                }
                return true;
            }
            if (stage != 1) return false;
            if (!Ready(modal)) return true;
            stage = 2;
            return edit(modal);
        };
        open();
        const bool closed = SpinUntil([&] { return stage == 3 && QApplication::activeModalWidget() == nullptr; }, 30000);
        handler = nullptr;
        ASSERT_TRUE(closed) << "stage " << stage << ", entries " << entries;
    }

    // A click on a button of the shown panel window, which takes the keys as the user's click gives
    // them (there is no window manager to do it here).
    void ClickInPanel(QToolButton& button) {
        QWidget& window = *button.window();
        EXPECT_TRUE(SpinUntil([&] { return button.isVisible(); }, 30000));
        window.raise();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(SpinUntil([&] { return Ready(&window); }, 30000));
        QTest::mouseClick(&button, Qt::LeftButton);
    }

    // A hardware component with the driver of that class, as a paste brings it.
    TBTHardware* PasteDriver(const std::string& name) {
        QWidget* port = form->BoardView().viewport();
        const QPoint middle = Board().DeviceToBoard(QPoint(port->width() / 2, port->height() / 2));
        TPlatine source;
        std::unique_ptr<TBauteil> object = CreateComponentByName(name);
        if (object == nullptr) return nullptr;
        object->MoveBy(middle.x() - object->X, middle.y() - object->Y);
        source.AppendObject(std::move(object));
        test::ReadBlockFromMemory(Board(), test::WriteBlockToMemory(source));
        Board().SelectAll(false);
        return dynamic_cast<TBTHardware*>(Board().Objects.back().get());
    }
};

bool TypeIntoRowAndConfirm(QWidget* modal, const QString& caption, const QString& text) {
    auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
    if (dialog == nullptr) return false;
    for (TPropRowWidget* row : dialog->findChildren<TPropRowWidget*>()) {
        if (row->NameLabel == nullptr || row->NameLabel->text() != caption || row->Controls().empty()) continue;
        QWidget* control = row->Controls().front();
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
        QWidget* typing = QApplication::focusWidget();
        EXPECT_TRUE(typing == control || control->isAncestorOf(typing));
        if (typing == nullptr) return false;
        QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typing, text);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        return true;
    }
    ADD_FAILURE() << "no row " << caption.toStdString();
    return false;
}

TEST_F(RunTimeAddress, APortConfirmedDuringARunTakesTheNextRequestsThere) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    const struct {
        const char* driver;
        const char* portRow;
        std::function<std::unique_ptr<TPeer>(bool first)> peer;
        std::function<void(TIOInterface&, uint16_t)> address;
    } cases[] = {
        {"TCW100", "SNMP Port",
         [](bool first) { return std::make_unique<TAgent>(first ? "1" : "0"); },
         [](TIOInterface& driver, uint16_t port) {
             auto& box = dynamic_cast<TCW100&>(driver);
             box.Client->Host = "127.0.0.1";
             box.Client->Port = port;
             box.RequestDelay = 1;
         }},
        {"TNetAVRTCP", "Port [TCP]",
         [](bool first) { return std::make_unique<TBoard>(first ? "1023" : "0"); },
         [](TIOInterface& driver, uint16_t port) {
             auto& board = dynamic_cast<TNetAVRTCP&>(driver);
             board.Host = "127.0.0.1";
             board.Port = port;
             board.RequestDelay = 30;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        const std::unique_ptr<TPeer> first = c.peer(true);
        const std::unique_ptr<TPeer> second = c.peer(false);
        TBTHardware* hardware = PasteDriver(c.driver);
        ASSERT_NE(hardware, nullptr);
        ASSERT_NE(hardware->Driver, nullptr);
        c.address(*hardware->Driver, first->Port());
        hardware->RuntimeAdjustable = true;
        Panel()->Options.InternalBtn = true;
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return first->Requests() >= 3; }, 30000));

        auto* configuration = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
        ASSERT_NE(configuration, nullptr);
        ASSERT_TRUE(SpinUntil([&] { return configuration->isVisible(); }, 30000));
        ASSERT_NO_FATAL_FAILURE(EditInConfigurationWindow(QString::fromLatin1(c.portRow),
                                                          QString::number(second->Port()),
                                                          [&] { ClickInPanel(*configuration); }));
        EXPECT_TRUE(form->Run().Running());

        ASSERT_TRUE(SpinUntil([&] { return second->Requests() >= 1; }, 30000));
        const int firstAsked = first->Requests();
        ASSERT_TRUE(SpinUntil([&] { return second->Requests() >= 10; }, 30000));
        EXPECT_EQ(first->Requests(), firstAsked);
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        Board().RemoveObject(hardware);
        Panel()->Options.InternalBtn = false;
    }
}

// A value the dialog refuses, confirmed in the configuration window, is reported; what it
// refused stays as it was and the window stays open.
TEST_F(RunTimeAddress, AValueRefusedInTheConfigurationWindowIsReported) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    TBTHardware* hardware = PasteDriver("TNetAVRTCP");
    ASSERT_NE(hardware, nullptr);
    auto& board = dynamic_cast<TNetAVRTCP&>(*hardware->Driver);
    board.Port = 4000;
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }, 30000));
    ASSERT_NO_FATAL_FAILURE(EditInConfigurationWindow(QStringLiteral("Port [TCP]"), QStringLiteral("70000"), [&] {
        QTest::keyClick(form.get(), Qt::Key_I, Qt::ControlModifier);
    }));
    EXPECT_EQ(errors.Texts.size(), 1u);
    EXPECT_EQ(board.Port, 4000);
}

// A peer on 127.0.0.1 that takes TCP connections and says nothing.
class TListener {
public:
    TListener() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections_;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
            }
        });
    }
    uint16_t Port() const { return server_.serverPort(); }
    int Connections() const { return connections_; }

private:
    QTcpServer server_;
    int connections_ = 0;
};

// A neighbour of the box under test: a TCW100 asked by the run all along.
struct TNeighbour {
    TAgent agent{"1"};
    TCW100* box = nullptr;
};

// Each network box whose host is confirmed during a run (the "$TCP" component shows its host in the
// editor only), the user's way (the panel's configuration
// button, a double click on the box's entry, the host typed, OK, the window closed): a host that
// does not resolve is refused with a report naming the box and the host, the box keeps its host
// and runs on, and so does its neighbour. No resolver is asked: names in the domain "invalid"
// never resolve.
TEST_F(RunTimeAddress, AHostThatDoesNotResolveIsRefusedNamingTheBoxAndTheRunGoesOn) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    const QString badHost = QStringLiteral("no-such-host.invalid");
    struct TCase {
        const char* driver;
        const char* hostRow;
        // Points the box at its loopback peer; its host then.
        std::function<void(TIOInterface&, uint16_t udp, uint16_t tcp)> address;
        std::function<std::string(TIOInterface&)> host;
    };
    const auto snmp = [](TIOInterface& driver, uint16_t udp, uint16_t) {
        auto& box = dynamic_cast<TSNMPC&>(driver);
        box.Client->Host = "127.0.0.1";
        box.Client->Port = udp;
        box.RequestDelay = 1;
    };
    const auto snmpHost = [](TIOInterface& driver) { return dynamic_cast<TSNMPC&>(driver).Client->Host; };
    const auto pure = [](TIOInterface& driver, uint16_t, uint16_t tcp) {
        auto& box = dynamic_cast<TPureTCP&>(driver);
        box.Host = "127.0.0.1";
        box.Port = tcp;
    };
    const auto pureHost = [](TIOInterface& driver) { return dynamic_cast<TPureTCP&>(driver).Host; };
    const std::vector<TCase> cases = {
        {"TCW100", "IP", snmp, snmpHost},
        {"TCW110", "IP", snmp, snmpHost},
        {"TCW180", "IP", snmp, snmpHost},
        {"TCW121", "IP", snmp, snmpHost},
        {"TNetAVRTCP", "Host [IP]", pure, pureHost},
        {"TModbus_ReadRegs", "Host [IP]", pure, pureHost},
        {"TModbus_WriteCoils", "Host [IP]", pure, pureHost},
        {"TTCP", "Host",
         [](TIOInterface& driver, uint16_t, uint16_t tcp) {
             auto& box = dynamic_cast<TTCP&>(driver);
             box.Host = "127.0.0.1";
             box.Port = tcp;
             box.Type = 0;
         },
         [](TIOInterface& driver) { return dynamic_cast<TTCP&>(driver).Host; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.driver);
        TNeighbour neighbour;
        TBTHardware* first = PasteDriver("TCW100");
        ASSERT_NE(first, nullptr);
        neighbour.box = &dynamic_cast<TCW100&>(*first->Driver);
        snmp(*neighbour.box, neighbour.agent.Port(), 0);
        TAgent agent("1");
        TListener listener;
        TBTHardware* hardware = PasteDriver(c.driver);
        ASSERT_NE(hardware, nullptr);
        ASSERT_NE(hardware->Driver, nullptr);
        TIOInterface& box = *hardware->Driver;
        c.address(box, agent.Port(), listener.Port());
        hardware->RuntimeAdjustable = true;
        Panel()->Options.InternalBtn = true;
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return neighbour.agent.Requests() >= 2; }, 30000));

        test::ScopedErrorReports errors;
        auto* configuration = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
        ASSERT_NE(configuration, nullptr);
        ASSERT_TRUE(SpinUntil([&] { return configuration->isVisible(); }, 30000));
        // Two entries: the box under test is found by its label.
        int stage = 0;
        handler = [&](QWidget* modal) {
            if (auto* tree = qobject_cast<TObjektliste*>(modal)) {
                if (stage == 0 && !Ready(tree)) return true;
                if (stage == 0) {
                    stage = 1;
                    QWidget* view = tree->VTree()->viewport();
                    QTreeWidgetItem* item = nullptr;
                    const QString label = QStringLiteral("(%1%2)").arg(QString::fromStdString(hardware->TypeTag)).arg(hardware->Number);
                    for (int i = 0; i < tree->VTree()->topLevelItemCount(); ++i) {
                        QTreeWidgetItem* candidate = tree->VTree()->topLevelItem(i);
                        if (candidate->text(0).endsWith(label)) item = candidate;
                    }
                    EXPECT_NE(item, nullptr);
                    if (item == nullptr) return false;
                    const QPoint at = tree->VTree()->visualItemRect(item).center();
                    QTimer::singleShot(0, tree, [view, at] {
                        QTest::mouseClick(view, Qt::LeftButton, {}, at);
                        QTest::mouseDClick(view, Qt::LeftButton, {}, at);
                        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
                    });
                } else if (stage == 2) {
                    stage = 3;
                    QTimer::singleShot(0, tree, [tree] { QTest::mouseClick(tree->Button1(), Qt::LeftButton); });
                }
                return true;
            }
            if (stage != 1) return false;
            if (!Ready(modal)) return true;
            stage = 2;
            return TypeIntoRowAndConfirm(modal, QString::fromLatin1(c.hostRow), badHost);
        };
        ClickInPanel(*configuration);
        const bool closed = SpinUntil([&] { return stage == 3 && QApplication::activeModalWidget() == nullptr; }, 30000);
        handler = nullptr;
        ASSERT_TRUE(closed) << "stage " << stage;

        // Refused once, naming the box and the host; the box keeps its host and runs on.
        ASSERT_EQ(errors.Texts.size(), 1u);
        EXPECT_EQ(errors.Texts[0], box.Name + ": Host konnte nicht gefunden werden: no-such-host.invalid");
        EXPECT_EQ(c.host(box), "127.0.0.1");
        EXPECT_TRUE(form->Run().Running());
        EXPECT_TRUE(box.Running);
        EXPECT_TRUE(neighbour.box->Running);
        const int asked = neighbour.agent.Requests();
        EXPECT_TRUE(SpinUntil([&] { return neighbour.agent.Requests() >= asked + 2; }, 30000));
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        Board().RemoveObject(hardware);
        Board().RemoveObject(first);
        Panel()->Options.InternalBtn = false;
    }
}

// The panel's two buttons that stop the components of a run around a window (the configuration
// and the hardware window): when the window closes each component starts again on its own. One
// that fails to start (here a box whose host stopped resolving meanwhile) is reported, named as
// the configuration window names it, and stays stopped; the run goes on with the others. The
// control: the box that starts is asked before and after.
TEST_F(RunTimeAddress, AComponentThatDoesNotStartAgainIsReportedAndTheRunGoesOnWithTheOthers) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    const struct {
        const char* button;
        bool (*window)(QWidget* modal);
    } roads[] = {
        {"InternalBtn", [](QWidget* modal) { return qobject_cast<TObjektliste*>(modal) != nullptr; }},
        {"HWBtn", [](QWidget* modal) { return qobject_cast<QDialog*>(modal) != nullptr; }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.button);
        TAgent goodAgent("1");
        TAgent lostAgent("1");
        TBTHardware* good = PasteDriver("TCW100");
        TBTHardware* lost = PasteDriver("TCW110");
        ASSERT_NE(good, nullptr);
        ASSERT_NE(lost, nullptr);
        auto& goodBox = dynamic_cast<TSNMPC&>(*good->Driver);
        auto& lostBox = dynamic_cast<TSNMPC&>(*lost->Driver);
        for (auto [box, agent] : {std::pair{&goodBox, &goodAgent}, std::pair{&lostBox, &lostAgent}}) {
            box->Client->Host = "127.0.0.1";
            box->Client->Port = agent->Port();
            box->RequestDelay = 1;
        }
        Panel()->Options.InternalBtn = true;
        Panel()->Options.HWBtn = true;
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return goodAgent.Requests() >= 2 && lostAgent.Requests() >= 2; }, 30000));

        test::ScopedErrorReports errors;
        auto* button = Panel()->findChild<QToolButton*>(QLatin1String(road.button));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(SpinUntil([&] { return button->isVisible(); }, 30000));
        bool shown = false;
        QPointer<QWidget> closing;
        handler = [&](QWidget* modal) {
            // The window stays up while its close starts the components again (a host looked up
            // takes long on a busy machine): it is left to close.
            if (modal == closing) return true;
            if (shown || !road.window(modal)) return false;
            if (!Ready(modal)) return true;
            shown = true;
            closing = modal;
            lostBox.Client->Host = "no-such-host.invalid";
            QTimer::singleShot(0, modal, [modal] { modal->close(); });
            return true;
        };
        ClickInPanel(*button);
        const bool closed = SpinUntil([&] { return shown && QApplication::activeModalWidget() == nullptr; }, 30000);
        handler = nullptr;
        ASSERT_TRUE(closed);

        ASSERT_EQ(errors.Texts.size(), 1u);
        const std::string named = lostBox.Name + " (" + lost->TypeTag + std::to_string(lost->Number) + ")";
        EXPECT_EQ(errors.Texts[0], named + ": Host konnte nicht gefunden werden: no-such-host.invalid");
        EXPECT_TRUE(form->Run().Running());
        EXPECT_TRUE(goodBox.Running);
        EXPECT_FALSE(lostBox.Running);
        const int goodAsked = goodAgent.Requests();
        const int lostAsked = lostAgent.Requests();
        EXPECT_TRUE(SpinUntil([&] { return goodAgent.Requests() >= goodAsked + 3; }, 30000));
        EXPECT_EQ(lostAgent.Requests(), lostAsked);
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        Board().RemoveObject(good);
        Board().RemoveObject(lost);
        Panel()->Options.InternalBtn = false;
        Panel()->Options.HWBtn = false;
    }
}

// Picks the entry `index` of the dialog's row with that caption with the keys (tabbed to, Home, then
// Down) and presses OK.
bool PickInRowAndConfirm(QWidget* modal, const QString& caption, int index) {
    auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
    if (dialog == nullptr) return false;
    QComboBox* combo = nullptr;
    for (TPropRowWidget* row : dialog->findChildren<TPropRowWidget*>()) {
        if (row->NameLabel != nullptr && row->NameLabel->text() == caption) combo = row->findChild<QComboBox*>();
    }
    EXPECT_NE(combo, nullptr) << "no row " << caption.toStdString();
    if (combo == nullptr) return false;
    test::PickWithKeys(modal, combo, index);
    QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    return true;
}

// The two roads to the configuration window, the front panel's button and the main window's
// "Konfiguration > Anwendung..." (Ctrl+I), are one command, in one table with what is changed
// there: a COM port (the modem-line driver and the COM control, which set their lines in every
// step, moved from a port without a device to one with modem lines) and an SNMP box's host (one
// that does not resolve). The panel's button acts during a run: the components stop around the
// window and start again, so the driver works on the new port at once, and a host refused is
// reported naming the box while the run goes on. The main window is locked during a run, its menu
// and tool button with it (Ctrl+I and "tb_Config" open nothing then); its road takes the same
// change between runs: the next run works on the new port, or reports the host, naming the box,
// and goes on.
TEST_F(RunTimeAddress, BothRoadsToTheConfigurationWindowTakeAChangedPortOrReportAHost) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    constexpr int kOldCom = 5;
    constexpr int kNewCom = 6;
    const std::string newPath = "/nemrix-test/configuration-road";
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        TIniFile ini((dir.path() + QStringLiteral("/NEMRIX.INI")).toStdString());
        ASSERT_TRUE(ini.WriteString(kComPortsSection, "COM" + std::to_string(kOldCom), "/nemrix-test/no-device"));
        ASSERT_TRUE(ini.WriteString(kComPortsSection, "COM" + std::to_string(kNewCom), newPath));
        LoadComDevices(ini);
    }
    auto* configuration = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
    ASSERT_NE(configuration, nullptr);
    const auto ctrlI = [&] {
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(SpinUntil([&] { return Ready(form.get()); }, 30000));
        QTest::keyClick(form.get(), Qt::Key_I, Qt::ControlModifier);
    };
    const struct {
        const char* name;
        bool duringRun;
        std::function<void()> open;
    } roads[] = {
        {"the panel's button", true,
         [&] {
             EXPECT_TRUE(SpinUntil([&] { return configuration->isVisible(); }, 30000));
             ClickInPanel(*configuration);
         }},
        {"Ctrl+I in the main window", false, ctrlI},
    };
    const QString badHost = QStringLiteral("no-such-host.invalid");
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        Panel()->Options.InternalBtn = true;
        // A COM port.
        for (const char* name : {"TCOM_D", "TComControl"}) {
            SCOPED_TRACE(name);
            test::ScopedErrorReports errors;
            TBTHardware* hardware = PasteDriver(name);
            ASSERT_NE(hardware, nullptr);
            TIOInterface& driver = *hardware->Driver;
            if (auto* serial = dynamic_cast<TSerialInterface*>(&driver)) {
                serial->SetComPort(kOldCom);
            } else {
                driver.BaseAddress = kOldCom;
                driver.UpdatePorts();
            }
            hardware->RuntimeAdjustable = true;
            platform::ScopedFakeSerialDevice device(newPath);
            ASSERT_NO_FATAL_FAILURE(StartRunByKey());
            if (!road.duringRun) {
                // Locked with the main window: nothing opens, the run goes on.
                bool opened = false;
                handler = [&](QWidget*) { return opened = true; };
                ctrlI();
                auto* tool = form->findChild<QToolButton*>(QStringLiteral("tb_Config"));
                ASSERT_NE(tool, nullptr);
                EXPECT_FALSE(tool->isEnabled());
                QTest::mouseClick(tool, Qt::LeftButton);
                handler = nullptr;
                EXPECT_FALSE(opened);
                EXPECT_TRUE(form->Run().Running());
                ASSERT_NO_FATAL_FAILURE(StopRunByKey());
            }
            ASSERT_NO_FATAL_FAILURE(EditInConfigurationWindow(
                [&](QWidget* modal) { return PickInRowAndConfirm(modal, QStringLiteral("COM"), kNewCom); }, road.open));
            EXPECT_TRUE(errors.Texts.empty());
            if (!road.duringRun) {
                ASSERT_NO_FATAL_FAILURE(StartRunByKey());
            }
            EXPECT_TRUE(form->Run().Running());
            // The lines of the new port are set in the steps that follow.
            ASSERT_TRUE(SpinUntil([&] { return device.Device() != nullptr; }, 30000));
            device.Device()->ClearEscapeCalls();
            EXPECT_TRUE(SpinUntil([&] { return device.Device()->EscapeCalls().size() >= 6; }, 30000));
            EXPECT_TRUE(driver.Running);
            ASSERT_NO_FATAL_FAILURE(StopRunByKey());
            Board().RemoveObject(hardware);
        }
        // A host that does not resolve.
        {
            TAgent agent("1");
            TBTHardware* hardware = PasteDriver("TCW100");
            ASSERT_NE(hardware, nullptr);
            auto& box = dynamic_cast<TSNMPC&>(*hardware->Driver);
            box.Client->Host = "127.0.0.1";
            box.Client->Port = agent.Port();
            box.RequestDelay = 1;
            hardware->RuntimeAdjustable = true;
            if (road.duringRun) {
                ASSERT_NO_FATAL_FAILURE(StartRunByKey());
                ASSERT_TRUE(SpinUntil([&] { return agent.Requests() >= 2; }, 30000));
            }
            test::ScopedErrorReports errors;
            ASSERT_NO_FATAL_FAILURE(EditInConfigurationWindow(QStringLiteral("IP"), badHost, road.open));
            const std::string notFound = ": Host konnte nicht gefunden werden: no-such-host.invalid";
            if (road.duringRun) {
                // Refused at once: the box keeps its host and is asked on.
                ASSERT_EQ(errors.Texts.size(), 1u);
                EXPECT_EQ(errors.Texts[0], box.Name + notFound);
                EXPECT_EQ(box.Client->Host, "127.0.0.1");
                EXPECT_TRUE(box.Running);
                const int asked = agent.Requests();
                EXPECT_TRUE(SpinUntil([&] { return agent.Requests() >= asked + 3; }, 30000));
            } else {
                // Taken between runs: the next run's start reports it, naming the box, and goes
                // on without it.
                EXPECT_TRUE(errors.Texts.empty());
                EXPECT_EQ(box.Client->Host, badHost.toStdString());
                ASSERT_NO_FATAL_FAILURE(StartRunByKey());
                ASSERT_TRUE(SpinUntil([&] { return !errors.Texts.empty(); }, 30000));
                EXPECT_EQ(errors.Texts[0], box.Name + notFound);
                EXPECT_FALSE(box.Running);
            }
            EXPECT_TRUE(form->Run().Running());
            ASSERT_NO_FATAL_FAILURE(StopRunByKey());
            Board().RemoveObject(hardware);
        }
        Panel()->Options.InternalBtn = false;
    }
    ResetComDevices();
}


// The drivers whose run start tells the user something on this machine: every port-I/O driver
// (no road to its ports: "Port access failed!", the vendor's page with a Kolter card's), the OPC
// clients with a server set (no OPC DA), the CompuLAB USB with a device chosen (no maker's driver)
// and the HYGROSENS USB boards (no library). Each alone on the board, the user's way: F9, the
// panel's configuration or hardware button, the window closed with its button (twice), Esc, F9
// again. Each run tells it once, in a box the user closes: the stop and start of the components
// around the window are no new run. A driver whose start goes wrong only in a restart (a device
// chosen while the window was open) is told then, once.
TEST_F(RunTimeAddress, WhatARunStartTellsComesOncePerRunAlsoAfterThePanelsWindows) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    // No road to the ports, no library, no browser.
    platform::FakePortIoDevice device;
    device.openResult = platform::kPortDeviceNotOpen;
    const platform::ScopedPortIoDevice deviceScope(device);
    SetDirectPortAccess(false);
    QTemporaryDir libraries;
    ASSERT_TRUE(libraries.isValid());
    platform::SetVendorLibraryFolder(libraries.path().toStdString());
    platform::FakeShellOpener opener;
    const platform::ScopedShellOpener openerScope(opener);
    const TScopeExit restore([] {
        platform::SetVendorLibraryFolder(std::string());
        SetDirectPortAccess(false);
        FreeTVicPortLibrary();
    });

    struct TCase {
        std::string driver;
        std::function<void(TIOInterface&)> prepare;  // before the run
        bool chosenInWindow = false;                // the device is chosen while the window is open
    };
    std::vector<TCase> cases;
    for (const TClassInfo* cls : ClassRegistry().Classes()) {
        if (cls->CanCreate() && cls->InheritsFrom(TTVicInterface::ClassInfo())) cases.push_back({cls->Name(), {}});
    }
    ASSERT_GE(cases.size(), 20u);
    const auto opcServer = [](TIOInterface& driver) { dynamic_cast<TOPC_DA2_Client&>(driver).Server = "Nemrix.Test.1"; };
    const auto deviceOne = [](TIOInterface& driver) {
        driver.BaseAddress = 1;
        driver.UpdatePorts();
    };
    cases.push_back({"TOPC_DA2_ReadClient", opcServer});
    cases.push_back({"TOPC_DA2_WriteClient", opcServer});
    cases.push_back({"TCompulab_USB", deviceOne});
    cases.push_back({"TCompulab_USB", {}, true});
    for (const char* board : {"THT_USB_REL", "THT_USB_32In32Out", "THT_USB_8841"}) cases.push_back({board, {}});

    // The boxes told, as "caption | text"; each is closed with its button.
    std::vector<std::string> told;
    std::vector<QPointer<QMessageBox>> seen;
    const auto answerBox = [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return false;
        if (std::find(seen.begin(), seen.end(), box) != seen.end()) return true;
        if (!Ready(box)) return true;
        seen.emplace_back(box);
        told.push_back(ToCp1252(box->windowTitle()) + " | " + ToCp1252(box->text()));
        QPushButton* ok = qobject_cast<QPushButton*>(box->button(QMessageBox::Ok));
        EXPECT_NE(ok, nullptr);
        QTimer::singleShot(0, box, [box, ok] {
            if (ok != nullptr) {
                QTest::mouseClick(ok, Qt::LeftButton);
            } else {
                box->close();
            }
        });
        return true;
    };
    const struct {
        const char* button;
        std::function<QPushButton*(QWidget* modal)> close;
    } roads[] = {
        {"InternalBtn",
         [](QWidget* modal) {
             auto* tree = qobject_cast<TObjektliste*>(modal);
             return tree != nullptr ? tree->Button1() : nullptr;
         }},
        {"HWBtn",
         [](QWidget* modal) {
             return qobject_cast<QDialog*>(modal) != nullptr ? modal->findChild<QPushButton*>(QStringLiteral("BtnOK"))
                                                             : nullptr;
         }},
    };
    Panel()->Options.InternalBtn = true;
    Panel()->Options.HWBtn = true;
    for (const TCase& c : cases) {
        for (const auto& road : roads) {
            // The hardware window's OK sets every device as the window shows it: a device is
            // chosen behind its back only in the configuration window.
            if (c.chosenInWindow && road.button != std::string("InternalBtn")) continue;
            SCOPED_TRACE(c.driver + (c.chosenInWindow ? " (chosen in the window)" : "") + ", " + road.button);
            test::ScopedErrorReports errors;
            told.clear();
            opener.opened.clear();
            TBTHardware* hardware = PasteDriver(c.driver);
            ASSERT_NE(hardware, nullptr);
            ASSERT_NE(hardware->Driver, nullptr);
            TIOInterface& driver = *hardware->Driver;
            if (c.prepare) c.prepare(driver);
            const bool kolter = driver.InheritsFrom(TKolterPortInterface::ClassInfo());
            handler = answerBox;
            ASSERT_NO_FATAL_FAILURE(StartRunByKey());
            ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 30000));
            const std::size_t atStart = c.chosenInWindow ? 0u : 1u;
            ASSERT_EQ(told.size(), atStart) << (told.empty() ? std::string() : told.back());
            const std::vector<std::string> first = told;
            EXPECT_EQ(opener.opened.size(), kolter ? 1u : 0u);

            // The window, closed untouched with its button (or with the device chosen meanwhile),
            // twice in the run.
            auto* button = Panel()->findChild<QToolButton*>(QLatin1String(road.button));
            ASSERT_NE(button, nullptr);
            for (int time = 1; time <= 2; ++time) {
                SCOPED_TRACE("window " + std::to_string(time));
                ASSERT_TRUE(SpinUntil([&] { return button->isVisible(); }, 30000));
                bool closed = false;
                handler = [&](QWidget* modal) {
                    if (answerBox(modal)) return true;
                    QPushButton* close = road.close(modal);
                    if (close == nullptr) return false;
                    if (closed) return true;
                    if (!Ready(modal)) return true;
                    closed = true;
                    if (c.chosenInWindow) deviceOne(driver);
                    QTimer::singleShot(0, close, [close] { QTest::mouseClick(close, Qt::LeftButton); });
                    return true;
                };
                ClickInPanel(*button);
                ASSERT_TRUE(SpinUntil([&] { return closed && QApplication::activeModalWidget() == nullptr; }, 30000));
                handler = answerBox;
                EXPECT_TRUE(form->Run().Running());
                if (c.chosenInWindow) {
                    // Told at the first restart, once, as the next run start tells it.
                    EXPECT_EQ(told.size(), 1u);
                } else {
                    EXPECT_EQ(told, first);
                }
                EXPECT_EQ(opener.opened.size(), kolter ? 1u : 0u);
                EXPECT_TRUE(errors.Texts.empty()) << (errors.Texts.empty() ? std::string() : errors.Texts[0]);
            }
            ASSERT_NO_FATAL_FAILURE(StopRunByKey());

            // The next run tells it again, once.
            const std::vector<std::string> before = told;
            ASSERT_NO_FATAL_FAILURE(StartRunByKey());
            ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 30000));
            ASSERT_EQ(told.size(), before.size() + 1);
            EXPECT_EQ(told.back(), before.back());
            EXPECT_EQ(opener.opened.size(), kolter ? 2u : 0u);
            ASSERT_NO_FATAL_FAILURE(StopRunByKey());
            handler = nullptr;
            Board().RemoveObject(hardware);
        }
    }
    Panel()->Options.InternalBtn = false;
    Panel()->Options.HWBtn = false;
}

}  // namespace
}  // namespace nemrix
