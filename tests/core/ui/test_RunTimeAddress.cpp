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
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "components/analog/BT_Festwert.h"
#include "components/digital/BT_Taktgeber_slow.h"
#include "components/digital/BT_Zaehler_16Bit.h"
#include "components/system/BT_Audio_Trigger.h"
#include "components/system/BT_DDE_Client.h"
#include "components/system/BT_DDE_Server.h"
#include "components/system/BT_FileWrite.h"
#include "components/system/BT_Messwertrekorder.h"
#include "common/PtyPeer.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/ui/Dlg_Default.h"
#include "core/model/ClassRegistry.h"
#include "core/model/ValueScope.h"
#include "core/ui/Dlg_Tree.h"
#include "core/ui/BoardView.h"
#include "core/run/RunWindow.h"
#include "core/ui/MainFormFixture.h"
#include "core/ui/RunWindowTest.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/ui/DLG_Hardware.h"
#include "uikit/ui/KitListBox.h"
#include "hardware/modules/DLL_HygroSens_USB.h"
#include "hardware/framework/IO_Com_D.h"
#include "hardware/framework/DRV_Com.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/IO_TVicPort.h"
#include "hardware/framework/IO_srial.h"
#include "hardware/modules/HygroSensUsbCommon.h"
#include "hardware/modules/IO_USB_CompuLab.h"
#include "hardware/modules/IO_Wetter.h"
#include "hardware/protocols/IO_ModbusRTU.h"
#include "hardware/protocols/IO_ModbusTCP.h"
#include "hardware/protocols/Io_com.h"
#include "hardware/boards/io_TCTEC_Top16.h"
#include "hardware/modules/DLL_EasyBus.h"
#include "hardware/modules/DLL_FTDI_D2XX.h"
#include "hardware/modules/IO_EasyBus.h"
#include "hardware/protocols/IO_NetAVR.h"
#include "hardware/protocols/IO_OPC.h"
#include "hardware/protocols/ui/OPCclientDlg.h"
#include "hardware/protocols/IO_TCP_Pure.h"
#include "hardware/protocols/io_TCP.h"
#include "hardware/protocols/IO_Teracom.h"
#include "hardware/protocols/SnmpCodec.h"
#include "platform/FakeSerialDevice.h"
#include "platform/PortAccess.h"
#include "platform/ShellOpen.h"
#include "platform/VendorLibrary.h"
#include "platform/WaveInput.h"
#include "platform/DdeExchange.h"

namespace nemrix {
namespace {

using test::SpinUntil;

// A peer on 127.0.0.1 that answers by itself (in the test's event loop) and counts the requests.
class TPeer {
public:
    virtual ~TPeer() = default;
    virtual uint16_t Port() const = 0;
    int Requests() const { return requests_; }
    // A request has arrived and is not yet counted.
    virtual bool Waiting() const = 0;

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
    bool Waiting() const override { return socket_.hasPendingDatagrams(); }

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
    bool Waiting() const override {
        if (server_.hasPendingConnections()) return true;
        for (const QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) {
            if (socket->bytesAvailable() > 0) return true;
        }
        return false;
    }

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

using test::Ready;

class RunTimeAddress : public test::RunWindowTest {
protected:
    using RunWindowTest::EditInConfigurationWindow;
    // Opens the configuration window the way given, double-clicks its one entry, types the text
    // into the row of the entry's dialog, presses OK and closes the window with its button.
    void EditInConfigurationWindow(const QString& row, const QString& text, const std::function<void()>& open) {
        EditInConfigurationWindow([&](QWidget* modal) { return TypeIntoRowAndConfirm(modal, row, text); }, open);
    }

    // A component's settings changed in the configuration window during a run, case by case: the
    // components placed, the run started with F9, what the run makes before the window seen, the
    // one to change (the only one with an entry in the window) changed in its dialog with OK and
    // the window closed, what the run makes afterwards seen, nothing reported, the run stopped
    // with Esc, what must hold after the run seen and the components removed.
    struct TChangeCase {
        const char* name;
        // Places the components; returns the one to change.
        std::function<TIOBauteil*()> place;
        // What the run made before the window, true when it is there.
        std::function<bool()> before;
        std::function<bool(QWidget* modal)> change;
        // What the run makes after the window: what it made before is there still, and the new
        // settings are at work.
        std::function<bool()> after;
        // After the run's stop (none: nothing).
        std::function<void()> stopped;
    };
    void ChangeInTheWindow(const std::vector<TChangeCase>& cases) {
        auto* button = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
        ASSERT_NE(button, nullptr);
        Panel()->Options.InternalBtn = true;
        for (const TChangeCase& c : cases) {
            SCOPED_TRACE(c.name);
            test::ScopedErrorReports errors;
            const std::size_t objects = Board().Objects.size();
            TIOBauteil* component = c.place();
            ASSERT_NE(component, nullptr);
            component->RuntimeAdjustable = true;
            ASSERT_NO_FATAL_FAILURE(StartRunByKey());
            ASSERT_TRUE(SpinUntil([&] { return c.before(); }, 30000));
            ASSERT_TRUE(SpinUntil([&] { return button->isVisible(); }, 30000));
            ASSERT_NO_FATAL_FAILURE(EditInConfigurationWindow(c.change, [&] { ClickInPanel(*button); }));
            EXPECT_TRUE(form->Run().Running());
            EXPECT_TRUE(c.after());
            EXPECT_TRUE(errors.Texts.empty()) << (errors.Texts.empty() ? std::string() : errors.Texts[0]);
            ASSERT_NO_FATAL_FAILURE(StopRunByKey());
            if (c.stopped) c.stopped();
            while (Board().Objects.size() > objects) Board().RemoveObject(Board().Objects.back().get());
        }
        Panel()->Options.InternalBtn = false;
    }

    // The panel's hardware window: the first row of the connection kind (of the driver with that
    // name, when one is given) clicked, "Ändern..." clicked, the value typed into the change
    // dialog's row and its OK pressed, then the window's OK (`answer` takes the message boxes that
    // come meanwhile).
    void ChangeInHardwareWindow(const std::string& kind, const QString& value,
                                const std::function<bool(QWidget* modal)>& answer = {},
                                const std::string& name = {}) {
        auto* button = Panel()->findChild<QToolButton*>(QStringLiteral("HWBtn"));
        ASSERT_NE(button, nullptr);
        int stage = 0;
        handler = [&](QWidget* modal) {
            if (answer && answer(modal)) return true;
            if (auto* window = qobject_cast<THardware_Dlg*>(modal)) {
                // The window has the keys again once its change dialog has closed (there is no
                // window manager here to give them back).
                if (stage == 2 && !window->isActiveWindow()) {
                    window->activateWindow();
                    QApplication::setActiveWindow(window);
                }
                if (!Ready(window)) return true;
                if (stage == 0) {
                    int row = -1;
                    for (std::size_t i = 0; i < window->Rows().size() && row < 0; ++i) {
                        if (window->Rows()[i].Kind == kind && (name.empty() || window->Rows()[i].Name == name)) {
                            row = static_cast<int>(i);
                        }
                    }
                    EXPECT_GE(row, 0) << "no row " << kind;
                    if (row < 0) return false;
                    stage = 1;
                    QWidget* view = window->ListBox1->List()->viewport();
                    const QPoint at = window->ListBox1->List()->GetItemRect(row).center();
                    QTimer::singleShot(0, window, [window, view, at, row] {
                        QTest::mouseClick(view, Qt::LeftButton, {}, at);
                        if (!window->ChangeBtn->isEnabled()) {
                            ADD_FAILURE() << "row " << row << " not chosen: selected " << window->ListBox1->Selected(row)
                                          << ", at " << at.x() << "," << at.y();
                            window->close();
                            return;
                        }
                        QTest::mouseClick(window->ChangeBtn, Qt::LeftButton);
                    });
                } else if (stage == 2) {
                    stage = 3;
                    QTimer::singleShot(0, window, [window] { QTest::mouseClick(window->OKBtn, Qt::LeftButton); });
                }
                return true;
            }
            if (stage != 1) return false;
            if (!Ready(modal)) return true;
            stage = 2;
            return TypeIntoRowAndConfirm(modal, QString::fromStdString(kind), value);
        };
        ASSERT_TRUE(SpinUntil([&] { return button->isVisible(); }, 30000));
        ClickInPanel(*button);
        const bool closed = SpinUntil([&] { return stage == 3 && QApplication::activeModalWidget() == nullptr; }, 30000);
        handler = nullptr;
        ASSERT_TRUE(closed) << "stage " << stage;
    }

    // A hardware component with the driver of that class, as a paste brings it (moved by `offset`
    // from the middle of the view).
    TBTHardware* PasteDriver(const std::string& name, QPoint offset = {}) {
        QWidget* port = form->BoardView().viewport();
        const QPoint middle = Board().DeviceToBoard(QPoint(port->width() / 2, port->height() / 2)) + offset;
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

        // A request sent to the old peer before the restart may still be on its way: it is counted
        // once nothing waits there and the new peer has answered requests sent after it.
        ASSERT_TRUE(SpinUntil([&] { return second->Requests() >= 4 && !first->Waiting(); }, 30000));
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
        // A request the stopped box sent before its stop may still be on its way: it is counted
        // once nothing waits at its agent and the good box's agent has answered requests sent
        // after the window closed. From then on the stopped box asks nothing.
        const int goodAsked = goodAgent.Requests();
        EXPECT_TRUE(SpinUntil([&] { return goodAgent.Requests() >= goodAsked + 3 && !lostAgent.Waiting(); }, 30000));
        const int lostAsked = lostAgent.Requests();
        EXPECT_TRUE(SpinUntil([&] { return goodAgent.Requests() >= goodAsked + 6; }, 30000));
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
            // Taken inside the run, the new port opens once: when the driver starts again.
            if (road.duringRun) {
                EXPECT_EQ(device.Opens(), 1);
            }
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


// This machine as one without drivers: the vendor libraries' folder is an empty one, the port
// device does not open (no road to the ports), and a web page opened is only noted.
struct TNoDriversHere {
    TNoDriversHere() {
        device.openResult = platform::kPortDeviceNotOpen;
        SetDirectPortAccess(false);
        EXPECT_TRUE(libraries.isValid());
        platform::SetVendorLibraryFolder(libraries.path().toStdString());
    }
    ~TNoDriversHere() {
        platform::SetVendorLibraryFolder(std::string());
        SetDirectPortAccess(false);
        FreeTVicPortLibrary();
    }
    TNoDriversHere(const TNoDriversHere&) = delete;
    TNoDriversHere& operator=(const TNoDriversHere&) = delete;

    platform::FakePortIoDevice device;
    const platform::ScopedPortIoDevice deviceScope{device};
    QTemporaryDir libraries;
    platform::FakeShellOpener opener;
    const platform::ScopedShellOpener openerScope{opener};
};

// The message boxes a run tells, as "caption | text", each closed with its button as it comes.
struct TToldBoxes {
    std::vector<std::string> told;
    std::vector<QPointer<QMessageBox>> seen;
    // True when the modal window is such a box (taken now, or waiting to be).
    bool Answer(QWidget* modal) {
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
    }
};

// The drivers whose run start tells the user something on this machine: every port-I/O driver
// (no road to its ports: "Port access failed!", the vendor's page with a Kolter card's), the OPC
// clients with a server set (no OPC DA), the CompuLAB USB with a device chosen (no maker's driver)
// and the HYGROSENS USB boards (no library). Each alone on the board, the user's way: F9, the
// panel's configuration or hardware button, the window closed with its button (twice), Esc, F9
// again. Each run tells it once, in a box the user closes: the window is no new run. A driver whose
// start goes wrong only in a restart (a device chosen while the window was open) is told then,
// once. What a driver told is its own, whatever it is called: an OPC client confirmed with OK in
// the window is named after its server and starts again without telling it a second time.
TEST_F(RunTimeAddress, WhatARunStartTellsComesOncePerRunAlsoAfterThePanelsWindows) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    // No road to the ports, no library, no browser.
    TNoDriversHere here;
    platform::FakeShellOpener& opener = here.opener;

    struct TCase {
        std::string driver;
        std::function<void(TIOInterface&)> prepare;  // before the run
        bool chosenInWindow = false;                // the device is chosen while the window is open
        bool confirmedInWindow = false;             // its dialog is confirmed with OK in the window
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
    // Confirmed with OK, an OPC client is named after its server: what it told is its own still.
    cases.push_back({"TOPC_DA2_ReadClient", opcServer, false, true});
    cases.push_back({"TOPC_DA2_WriteClient", opcServer, false, true});
    cases.push_back({"TCompulab_USB", deviceOne});
    cases.push_back({"TCompulab_USB", {}, true});
    for (const char* board : {"THT_USB_REL", "THT_USB_32In32Out", "THT_USB_8841"}) cases.push_back({board, {}});

    TToldBoxes boxes;
    std::vector<std::string>& told = boxes.told;
    const auto answerBox = [&boxes](QWidget* modal) { return boxes.Answer(modal); };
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
            if ((c.chosenInWindow || c.confirmedInWindow) && road.button != std::string("InternalBtn")) continue;
            SCOPED_TRACE(c.driver + (c.chosenInWindow ? " (chosen in the window)" : "") +
                         (c.confirmedInWindow ? " (confirmed in the window)" : "") + ", " + road.button);
            test::ScopedErrorReports errors;
            told.clear();
            opener.opened.clear();
            TBTHardware* hardware = PasteDriver(c.driver);
            ASSERT_NE(hardware, nullptr);
            ASSERT_NE(hardware->Driver, nullptr);
            TIOInterface& driver = *hardware->Driver;
            if (c.prepare) c.prepare(driver);
            hardware->RuntimeAdjustable = c.confirmedInWindow;
            const std::string name = driver.Name;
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
                if (c.confirmedInWindow) {
                    // A double click on its entry, OK in its dialog, the window closed.
                    ASSERT_NO_FATAL_FAILURE(EditInConfigurationWindow(
                        [&](QWidget* modal) {
                            if (answerBox(modal)) return true;
                            auto* dialog = qobject_cast<TOPCclientDlg*>(modal);
                            if (dialog == nullptr) return false;
                            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
                            return true;
                        },
                        [&] { ClickInPanel(*button); }));
                    handler = answerBox;
                    EXPECT_EQ(driver.Name, "Nemrix.Test.1");
                    EXPECT_NE(driver.Name, name);
                    EXPECT_TRUE(form->Run().Running());
                    EXPECT_EQ(told, first);
                    EXPECT_TRUE(errors.Texts.empty()) << (errors.Texts.empty() ? std::string() : errors.Texts[0]);
                    continue;
                }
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
            // A client named after its server in the window tells it under that name.
            const auto text = [](const std::string& box) { return box.substr(box.find(" | ")); };
            EXPECT_EQ(text(told.back()), text(before.back()));
            if (!c.confirmedInWindow) {
                EXPECT_EQ(told.back(), before.back());
            }
            EXPECT_EQ(opener.opened.size(), kolter ? 2u : 0u);
            ASSERT_NO_FATAL_FAILURE(StopRunByKey());
            handler = nullptr;
            Board().RemoveObject(hardware);
        }
    }
    Panel()->Options.InternalBtn = false;
    Panel()->Options.HWBtn = false;
}

// What a component of the run has made and goes on making, watched while the run goes on.
struct TRunWork {
    TRunWork(TIOBauteil* c, std::function<int()> m, std::function<void()> f = {})
        : component(c), made(std::move(m)), feed(std::move(f)) {}
    TIOBauteil* component;                 // the one whose dialog the window opens
    std::function<int()> made;             // how much the run has made so far (lines, bytes, counts)
    std::function<void()> feed;            // what the outside hands it meanwhile (may be empty)
    bool recordIsSettings = true;          // its record holds no state of the run
    std::vector<std::string>* opened = nullptr;  // the devices' log: opened once in the run
};

// The number of lines of a file, or -1 when it is not there.
int LinesOf(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return static_cast<int>(file.readAll().count('\n'));
}

// The file of the folder with that name in any letter case.
QString FileIn(const QString& folder, const QString& name) {
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files)) {
        if (entry.fileName().compare(name, Qt::CaseInsensitive) == 0) return entry.filePath();
    }
    return {};
}

void Wire(TPlatine& board, const TBauteilPin& a, const TBauteilPin& b) {
    board.CreateSegment(QPoint(a.StubX, a.StubY), QPoint(b.StubX, b.StubY));
}

// A window of the run opens and closes without the user changing anything: the configuration
// window closed with its button, or with the entry's dialog confirmed untouched first, and the
// hardware window closed with "Abbrechen" or with OK. Every component whose start or stop opens,
// empties or resets what the run made or uses (a recorder's, a byte writer's file, a counter's
// count, a DDE link, the audio device, an SNMP box's requests) goes on as the run made it: the
// file keeps its earlier lines and grows, the count goes on, the link and the device deliver
// again, the device is opened once in the run, the record is as it was, and nothing is reported.
TEST_F(RunTimeAddress, AWindowOfTheRunKeepsWhatTheRunMadeAndTheRunGoesOn) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    platform::FakeWaveInputSystem sound;
    sound.Names = {QStringLiteral("Mikrofon")};
    const QString data = program.path() + QStringLiteral("/Data");
    QDir().mkpath(data);

    // A clock of 100 ms on the input of the component under test.
    const auto clockInto = [&](const TBauteilPin& input, int x, int y) {
        auto* clock = Paste<TBTTaktgeber>(x, y);
        EXPECT_NE(clock, nullptr);
        if (clock == nullptr) return;
        clock->Interval = 1;
        Wire(Board(), *clock->Outputs[0], input);
    };
    // Changes of a text seen while the test watches it.
    struct TChanges {
        std::string last;
        int count = 0;
        int Seen(const std::string& text) {
            if (text != last) {
                last = text;
                ++count;
            }
            return count;
        }
    };
    // The left level of the frames handed to the audio device last, and how many of them came out.
    struct TFrames {
        int handed = 0;
        int shown = 0;
    };

    struct TCase {
        const char* name;
        std::function<TRunWork()> make;
    };
    std::unique_ptr<TAgent> agent;
    TChanges changes;
    TFrames frames;
    const TCase cases[] = {
        {"measurement recorder",
         [&] {
             auto* recorder = Paste<TBTMesswertRecorder>(3000, 1000);
             recorder->FilePrefix = "Lauf";
             recorder->Overwrite = true;
             clockInto(*recorder->Inputs[static_cast<std::size_t>(recorder->ChannelCount)], 1000, 1000);
             return TRunWork{recorder, [recorder] { return LinesOf(recorder->CurrentFile); }};
         }},
        {"byte writer",
         [&] {
             auto* writer = Paste<TBTFileWrite>(3000, 1000);
             writer->FileName = "DATA\\LAUF.BIN";
             clockInto(*writer->Inputs[TBTFileWrite::kInClock], 1000, 1000);
             return TRunWork{writer, [data] {
                                 const QString file = FileIn(data, QStringLiteral("lauf.bin"));
                                 return file.isEmpty() ? -1 : static_cast<int>(QFileInfo(file).size());
                             }};
         }},
        {"counter",
         [&] {
             auto* counter = Paste<TBTCNT16>(3000, 1000);
             clockInto(*counter->Inputs[0], 1000, 1000);
             TRunWork work{counter, [counter] { return counter->Count; }};
             work.recordIsSettings = false;
             return work;
         }},
        {"DDE client",
         [&] {
             auto* server = Paste<TBT_DDE_Server>(3000, 1000);
             auto* client = Paste<TBT_DDE_Client>(3000, 3000);
             clockInto(*server->Inputs[0], 1000, 1000);
             client->Service = ToCp1252(QString::fromStdString(platform::OwnDdeServiceName()).toUpper());
             client->Topic = "dde";
             client->Item = server->Items.empty() ? std::string() : server->Items[0];
             changes = {};
             return TRunWork{client, [client, &changes] { return changes.Seen(client->Outputs[0]->Text); }};
         }},
        {"audio input",
         [&] {
             auto* audio = Paste<TBTAudioTrigger>(3000, 1000);
             audio->InputSelection = 1;
             sound.Calls.clear();
             frames = {};
             const auto level = [](int k) { return static_cast<int16_t>(1000 + 1000 * (k % 20)); };
             TRunWork work{audio,
                           [audio, &frames, level] {
                               const long double shown = audio->Outputs[TBTAudioTrigger::kOutLeft]->Value;
                               if (frames.handed > frames.shown &&
                                   std::fabs(static_cast<double>(shown) - level(frames.handed) / 32767.0 * 100.0) < 1e-3) {
                                   frames.shown = frames.handed;
                               }
                               return frames.shown;
                           },
                           [&sound, &frames, level] {
                               if (frames.shown < frames.handed) return;
                               ++frames.handed;
                               sound.CaptureFrames(std::vector<std::pair<int16_t, int16_t>>(
                                   TBTAudioTrigger::kBufferFrames, {level(frames.handed), 0}));
                           }};
             work.opened = &sound.Calls;
             return work;
         }},
        {"SNMP box",
         [&] {
             agent = std::make_unique<TAgent>("1");
             TBTHardware* hardware = PasteDriver("TCW100");
             auto& box = dynamic_cast<TCW100&>(*hardware->Driver);
             box.Client->Host = "127.0.0.1";
             box.Client->Port = agent->Port();
             box.RequestDelay = 1;
             return TRunWork{hardware, [&agent] { return agent->Requests(); }};
         }},
    };

    const struct {
        const char* road;
        const char* button;
        const char* close;  // the window's button; none: the entry's dialog confirmed untouched first
    } roads[] = {
        {"configuration window closed", "InternalBtn", "close"},
        {"entry's dialog confirmed untouched", "InternalBtn", nullptr},
        {"hardware window cancelled", "HWBtn", "BtnCancel"},
        {"hardware window confirmed", "HWBtn", "BtnOK"},
    };
    Panel()->Options.InternalBtn = true;
    Panel()->Options.HWBtn = true;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedErrorReports errors;
        const std::size_t objects = Board().Objects.size();
        TRunWork work = c.make();
        ASSERT_NE(work.component, nullptr);
        work.component->RuntimeAdjustable = true;
        // The run makes more; what the outside hands the component comes meanwhile.
        const auto grows = [&](int from, int by) {
            return SpinUntil([&] {
                if (work.feed) work.feed();
                return work.made() >= from + by;
            }, 30000);
        };
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(grows(0, 3)) << work.made();

        for (const auto& road : roads) {
            // A component without a dialog has no entry in the configuration window.
            if (road.close == nullptr && !work.component->HasDialog) continue;
            SCOPED_TRACE(road.road);
            // Its settings: the values a driver's pins take meanwhile are the run's.
            const QByteArray record = TRunWindow::Record(*work.component);
            const int before = work.made();
            auto* button = Panel()->findChild<QToolButton*>(QLatin1String(road.button));
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(SpinUntil([&] { return button->isVisible(); }, 30000));
            if (road.close == nullptr) {
                ASSERT_NO_FATAL_FAILURE(EditInConfigurationWindow(
                    [](QWidget* modal) {
                        auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
                        if (dialog == nullptr) return false;
                        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
                        return true;
                    },
                    [&] { ClickInPanel(*button); }));
            } else {
                bool closed = false;
                handler = [&](QWidget* modal) {
                    QPushButton* close = nullptr;
                    if (auto* tree = qobject_cast<TObjektliste*>(modal)) {
                        close = tree->Button1();
                    } else if (qobject_cast<QDialog*>(modal) != nullptr) {
                        close = modal->findChild<QPushButton*>(QLatin1String(road.close));
                    }
                    if (close == nullptr) return false;
                    if (closed || !Ready(modal)) return true;
                    closed = true;
                    QTimer::singleShot(0, close, [close] { QTest::mouseClick(close, Qt::LeftButton); });
                    return true;
                };
                ClickInPanel(*button);
                ASSERT_TRUE(SpinUntil([&] { return closed && QApplication::activeModalWidget() == nullptr; }, 30000));
                handler = nullptr;
            }
            EXPECT_TRUE(form->Run().Running());
            // What the run made is there still, and the run makes more.
            const int after = work.made();
            EXPECT_GE(after, before);
            EXPECT_TRUE(grows(after, 3)) << work.made();
            if (work.recordIsSettings) {
                EXPECT_EQ(TRunWindow::Record(*work.component), record);
            }
            if (work.opened != nullptr) {
                EXPECT_EQ(std::count(work.opened->begin(), work.opened->end(), "open 0"), 1);
            }
            EXPECT_TRUE(errors.Texts.empty()) << (errors.Texts.empty() ? std::string() : errors.Texts[0]);
        }
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        while (Board().Objects.size() > objects) Board().RemoveObject(Board().Objects.back().get());
    }
    Panel()->Options.InternalBtn = false;
    Panel()->Options.HWBtn = false;
}

// Ticks the check box of the dialog's row with that caption and presses OK.
bool TickRowAndConfirm(QWidget* modal, const QString& caption) {
    auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
    if (dialog == nullptr) return false;
    for (TPropRowWidget* row : dialog->findChildren<TPropRowWidget*>()) {
        if (row->NameLabel == nullptr || row->NameLabel->text() != caption) continue;
        auto* check = row->findChild<QCheckBox*>();
        EXPECT_NE(check, nullptr) << caption.toStdString();
        if (check == nullptr) return false;
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        EXPECT_TRUE(check->isChecked());
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        return true;
    }
    ADD_FAILURE() << "no row " << caption.toStdString();
    return false;
}

// A component whose settings the user changes in its dialog in the configuration window during a
// run starts again with them, and what the run made stays: the data recorder told to record the
// date goes on after the earlier lines of its file and writes the date from then on, the DDE
// client given another item links to it, the audio input given another device opens that one and
// its frames arrive. Nothing is reported and the run goes on.
TEST_F(RunTimeAddress, AComponentChangedInTheWindowTakesItsNewSettingsAndKeepsWhatTheRunMade) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    platform::FakeWaveInputSystem sound;
    sound.Names = {QStringLiteral("Mikrofon"), QStringLiteral("Linie")};
    QDir().mkpath(program.path() + QStringLiteral("/Data"));
    const auto clockInto = [&](const TBauteilPin& input, int x, int y) {
        auto* clock = Paste<TBTTaktgeber>(x, y);
        ASSERT_NE(clock, nullptr);
        clock->Interval = 1;
        Wire(Board(), *clock->Outputs[0], input);
    };
    // The last line of a file.
    const auto lastLine = [](const std::string& path) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) return QByteArray();
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        return lines.isEmpty() ? QByteArray() : lines.back().trimmed();
    };
    int handed = 0;
    const auto level = [](int k) { return static_cast<int16_t>(2000 + 1000 * (k % 20)); };
    const auto frameShown = [&](TBTAudioTrigger& audio) {
        return std::fabs(static_cast<double>(audio.Outputs[TBTAudioTrigger::kOutLeft]->Value) -
                         level(handed) / 32767.0 * 100.0) < 1e-3;
    };
    // Frames handed to the device until one arrives.
    const auto framesArrive = [&](TBTAudioTrigger& audio) {
        ++handed;
        return SpinUntil([&] {
            if (frameShown(audio)) return true;
            sound.CaptureFrames(std::vector<std::pair<int16_t, int16_t>>(TBTAudioTrigger::kBufferFrames, {level(handed), 0}));
            return false;
        }, 30000);
    };

    TBTMesswertRecorder* recorder = nullptr;
    TBT_DDE_Client* client = nullptr;
    TBT_DDE_Server* server = nullptr;
    TBTAudioTrigger* audio = nullptr;
    int linesBefore = 0;
    ChangeInTheWindow({
        {"measurement recorder",
         [&]() -> TIOBauteil* {
             recorder = Paste<TBTMesswertRecorder>(3000, 1000);
             recorder->FilePrefix = "Aenderung";
             clockInto(*recorder->Inputs[static_cast<std::size_t>(recorder->ChannelCount)], 1000, 1000);
             return recorder;
         },
         [&] {
             linesBefore = LinesOf(recorder->CurrentFile);
             return linesBefore >= 3 && lastLine(recorder->CurrentFile).count(';') == 1;
         },
         [](QWidget* modal) { return TickRowAndConfirm(modal, QStringLiteral("Datum aufzeichnen")); },
         [&] {
             return SpinUntil([&] {
                 return LinesOf(recorder->CurrentFile) >= linesBefore + 3 && lastLine(recorder->CurrentFile).count(';') == 2;
             }, 30000);
         }, {}},
        {"DDE client",
         [&]() -> TIOBauteil* {
             server = Paste<TBT_DDE_Server>(3000, 1000);
             client = Paste<TBT_DDE_Client>(3000, 3000);
             auto* fixed = Paste<TBTFest>(1000, 3000);
             fixed->Value = 42.0L;
             server->SetInputCount(2);
             clockInto(*server->Inputs[0], 1000, 1000);
             Wire(Board(), *fixed->Outputs[0], *server->Inputs[1]);
             client->Service = ToCp1252(QString::fromStdString(platform::OwnDdeServiceName()).toUpper());
             client->Topic = "dde";
             client->Item = server->Items.empty() ? std::string() : server->Items[0];
             return client;
         },
         [&] {
             return SpinUntil([&] { return client->Outputs[0]->Text == "5"; }, 30000) &&
                    SpinUntil([&] { return client->Outputs[0]->Text == "0"; }, 30000);
         },
         [&](QWidget* modal) {
             return TypeIntoRowAndConfirm(modal, QStringLiteral("Objekt"),
                                          QString::fromStdString(server->Items.size() > 1 ? server->Items[1] : std::string()));
         },
         [&] { return SpinUntil([&] { return client->Connected && client->Outputs[0]->Text == "42"; }, 30000); }, {}},
        {"audio input",
         [&]() -> TIOBauteil* {
             audio = Paste<TBTAudioTrigger>(3000, 1000);
             audio->InputSelection = 1;
             sound.Calls.clear();
             return audio;
         },
         [&] { return framesArrive(*audio) && std::count(sound.Calls.begin(), sound.Calls.end(), "open 0") == 1; },
         [](QWidget* modal) { return PickInRowAndConfirm(modal, QStringLiteral("Eingang"), 2); },
         [&] {
             return audio->InputSelection == 2 && std::count(sound.Calls.begin(), sound.Calls.end(), "open 1") == 1 &&
                    framesArrive(*audio);
         }, {}},
    });
}

// The calls of the stand-in libraries: every one appends a line to the file the environment names.
class TLibraryCalls {
public:
    TLibraryCalls() : path_((dir_.path() + QStringLiteral("/calls.log")).toStdString()) {
        setenv(kVariable, path_.c_str(), 1);
    }
    ~TLibraryCalls() { unsetenv(kVariable); }
    // The lines since the last Take.
    std::vector<std::string> Take() {
        std::vector<std::string> lines;
        QFile file(QString::fromStdString(path_));
        if (!file.open(QIODevice::ReadOnly)) return lines;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty()) lines.push_back(line.toStdString());
        }
        file.close();
        file.remove();
        return lines;
    }

private:
    static constexpr const char* kVariable = "NEMRIX_FAKE_LIBRARY_LOG";
    QTemporaryDir dir_;
    std::string path_;
};

// A function of a stand-in library the test drives.
template <class F>
F* FakeEntry(void* library, const char* name) {
    return library == nullptr ? nullptr : reinterpret_cast<F*>(dlsym(library, name));
}

// What several drivers share during a run, two of them on one device each time: a COM port
// ("COM Zahl senden" and "COM Zahl empfangen" on one pseudo-terminal, either moved to another COM
// number; two Modbus RTU masters, the writer moved), a TOP16 module (one channel given another
// channel) and an EasyBus bus (one driver given another COM index while a transfer is under way).
// The run is started with F9, one of them is changed in the configuration window (the panel's
// button, a double click on its entry, the row, OK). Afterwards the unchanged one works on the old
// device as before, the changed one with its new settings, and the shared state is what a fresh
// start gives: the COM port the run opened stays open for the one left and is let go by the last
// driver on it at the run's end, each TOP16 channel reads only its own replies and the module is
// neither set up again nor closed, the bus stays open with at most one transfer at a time and
// takes the new COM index.
TEST_F(RunTimeAddress, WhatDriversShareKeepsWorkingWhenOneOfThemIsChangedInTheWindow) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    constexpr int kOldCom = 5;
    constexpr int kNewCom = 6;
    test::PtyPeer oldDevice;
    test::PtyPeer newDevice;
    ASSERT_TRUE(oldDevice.Ok() && newDevice.Ok());
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        TIniFile ini((dir.path() + QStringLiteral("/NEMRIX.INI")).toStdString());
        ASSERT_TRUE(ini.WriteString(kComPortsSection, "COM" + std::to_string(kOldCom), oldDevice.Path()));
        ASSERT_TRUE(ini.WriteString(kComPortsSection, "COM" + std::to_string(kNewCom), newDevice.Path()));
        LoadComDevices(ini);
    }
    TLibraryCalls calls;
    platform::SetVendorLibraryFolder(NEMRIX_SHARED_DEVICES_DIR);
    void* d2xx = dlopen(NEMRIX_SHARED_DEVICES_DIR "libFTD2XX.so", RTLD_NOW);
    void* easyBus = dlopen(NEMRIX_SHARED_DEVICES_DIR "libB32E.so", RTLD_NOW);
    ASSERT_TRUE(d2xx != nullptr && easyBus != nullptr) << dlerror();
    auto* d2xxReset = FakeEntry<void()>(d2xx, "FakeD2xx_Reset");
    auto* d2xxAdd = FakeEntry<void(const char*, const char*)>(d2xx, "FakeD2xx_AddDevice");
    auto* playTop16 = FakeEntry<void(int, int, int)>(d2xx, "FakeD2xx_PlayTop16");
    auto* busReset = FakeEntry<void()>(easyBus, "FakeEasyBus_Reset");
    auto* busHold = FakeEntry<void()>(easyBus, "FakeEasyBus_Hold");
    auto* busRelease = FakeEntry<void()>(easyBus, "FakeEasyBus_Release");
    auto* busEntered = FakeEntry<int()>(easyBus, "FakeEasyBus_Entered");
    auto* busMostAtOnce = FakeEntry<int()>(easyBus, "FakeEasyBus_MostAtOnce");
    ASSERT_TRUE(d2xxReset && d2xxAdd && playTop16 && busReset && busHold && busRelease && busEntered && busMostAtOnce);

    // A clock of 100 ms into the inputs.
    const auto clockInto = [&](std::initializer_list<const TBauteilPin*> inputs) {
        auto* clock = Paste<TBTTaktgeber>(1000, 1000);
        EXPECT_NE(clock, nullptr);
        if (clock == nullptr) return;
        clock->Interval = 1;
        for (const TBauteilPin* input : inputs) Wire(Board(), *clock->Outputs[0], *input);
    };
    // The calls since the window, gathered while the test waits.
    std::vector<std::string> since;
    const auto gather = [&] {
        for (std::string& line : calls.Take()) since.push_back(std::move(line));
    };
    const auto count = [&](const std::string& prefix) {
        return std::count_if(since.begin(), since.end(),
                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };

    // COM port: the sender's number arrives on the device (what came before is dropped first), and
    // a number the device sends reaches the receiver's Z.
    const auto sendsTo = [](test::PtyPeer& device) {
        device.ReceiveAll(0);
        std::string got;
        return SpinUntil([&] {
            got += device.ReceiveAll(0);
            return got.find("25") != std::string::npos && got.find('\n') != std::string::npos;
        }, 30000);
    };
    const auto receivesFrom = [](test::PtyPeer& device, TBTHardware& receiver, const std::string& text,
                                 long double value) {
        device.Send(text);
        return SpinUntil([&] { return receiver.Outputs[1]->Value == value; }, 30000);
    };
    // Two serial drivers placed one above the other, both on the old COM number.
    const auto pairOnOldCom = [&](const char* upper, const char* lower, TBTHardware*& first, TBTHardware*& second) {
        first = PasteDriver(upper);
        second = PasteDriver(lower, QPoint(0, 3000));
        EXPECT_TRUE(first != nullptr && second != nullptr);
        if (first == nullptr || second == nullptr) return false;
        dynamic_cast<TSerialInterface&>(*first->Driver).SetComPort(kOldCom);
        dynamic_cast<TSerialInterface&>(*second->Driver).SetComPort(kOldCom);
        return true;
    };
    TBTHardware* sender = nullptr;
    TBTHardware* receiver = nullptr;
    std::shared_ptr<TCate> runPort;
    const auto placeComPair = [&](bool senderMoves) {
        if (!pairOnOldCom("TComZahlSenden", "TComZahlEmpfangen", sender, receiver)) {
            return static_cast<TBTHardware*>(nullptr);
        }
        auto* number = Paste<TBTFest>(1000, 3000);
        number->Value = 7.25L;
        Wire(Board(), *number->Outputs[0], *sender->Inputs[0]);
        clockInto({sender->Inputs[1].get(), receiver->Inputs[0].get()});
        return senderMoves ? sender : receiver;
    };
    const auto comPairWorks = [&] {
        const bool works = sendsTo(oldDevice) && receivesFrom(oldDevice, *receiver, "12.5\r", 12.5L);
        runPort = SerialPortTable().Entry(kOldCom);
        return works && runPort != nullptr && runPort->IsOpen();
    };
    const auto pickCom = [](int number) {
        return [number](QWidget* modal) { return PickInRowAndConfirm(modal, QStringLiteral("COM"), number); };
    };
    // After the run: the port the run opened is let go by the last driver on it.
    const auto comPortLetGo = [&] {
        EXPECT_FALSE(runPort->IsOpen());
        EXPECT_NE(SerialPortTable().Entry(kOldCom), runPort);
        runPort.reset();
        oldDevice.ReceiveAll(0);
        newDevice.ReceiveAll(0);
    };

    // Weather receivers: the device sends a sensor's frame (STX, code, two data bytes, three zero
    // bytes, ETX) and the receiver of that code shows its value on its first pin.
    TBTHardware* weatherA = nullptr;
    TBTHardware* weatherB = nullptr;
    const auto weatherReceives = [](test::PtyPeer& device, TBTHardware& sensor, int code, uint8_t high, uint8_t low,
                                    long double value) {
        device.Send(std::string{'\x02', static_cast<char>(code), static_cast<char>(high), static_cast<char>(low),
                                '\0', '\0', '\0', '\x03'});
        return SpinUntil([&] { return std::abs(static_cast<double>(sensor.Outputs[0]->Value - value)) < 1e-9; },
                         30000);
    };
    const auto placeWeatherPair = [&] {
        if (!pairOnOldCom("TWettersensor", "TWettersensor", weatherA, weatherB)) return static_cast<TBTHardware*>(nullptr);
        dynamic_cast<TWettersensor&>(*weatherB->Driver).Sensor().SetSensor(1);  // A keeps code 0
        return weatherA;
    };

    // TOP16: the module answers the digital input's reads with line 1 high and the counter's with 5.
    TBTHardware* input = nullptr;
    TBTHardware* counter = nullptr;
    bool inputFell = false;
    const auto top16Channel = [&](int function, int channel) {
        TBTHardware* hardware = PasteDriver("TTop16", QPoint(0, 3000 * channel));
        EXPECT_NE(hardware, nullptr);
        if (hardware == nullptr) return hardware;
        auto& driver = dynamic_cast<TTop16&>(*hardware->Driver);
        driver.Function = function;
        driver.Channel = channel;
        driver.BaseAddress = 1;
        driver.RebuildPins();
        hardware->SetInputCount(driver.InputCount);
        hardware->SetOutputCount(driver.OutputCount());
        hardware->NameInputPins();
        hardware->NameOutputPins();
        return hardware;
    };
    // The input's line stays high and the counter counts 5 a reply, while the counter grows by `by`.
    const auto channelsReadTheirOwnReplies = [&](long double by) {
        const long double from = counter->Outputs[0]->Value;
        const bool grew = SpinUntil([&] {
            gather();
            inputFell = inputFell || input->Outputs[0]->Value != 5.0L;
            return counter->Outputs[0]->Value >= from + by;
        }, 30000);
        const long double total = counter->Outputs[0]->Value;
        EXPECT_TRUE(grew && !inputFell) << "from " << static_cast<double>(from) << " to " << static_cast<double>(total)
                                        << (inputFell ? ", the input fell" : "");
        return grew && !inputFell && std::fmod(static_cast<double>(total), 5.0) == 0.0;
    };

    // EasyBus: both drivers transfer (the bus held once both have, so that one transfer is under
    // way while the window is open).
    TBTHardware* firstBus = nullptr;
    TBTHardware* secondBus = nullptr;
    const auto busDriver = [&](uint16_t address) {
        TBTHardware* hardware = PasteDriver("TEasyBus", QPoint(0, 3000 * address));
        EXPECT_NE(hardware, nullptr);
        if (hardware == nullptr) return hardware;
        auto& driver = dynamic_cast<TEasyBus&>(*hardware->Driver);
        driver.BaseAddress = address;
        driver.ComIndex = 3;
        driver.UpdatePorts();
        return hardware;
    };
    const auto bothTransfer = [&](int times) {
        return SpinUntil([&] {
            gather();
            return count("EBTransmit(1,") >= times && count("EBTransmit(2,") >= times;
        }, 30000);
    };

    // Modbus RTU: a slave on each device answers a register read with 10 in every register and
    // echoes a register write.
    struct TSlave {
        explicit TSlave(test::PtyPeer& peer) : device(peer) {}
        test::PtyPeer& device;
        std::string buffer;
        int reads = 0;
        int writes = 0;
        void Reset() {
            device.ReceiveAll(0);
            buffer.clear();
            reads = writes = 0;
        }
        void Serve() {
            buffer += device.ReceiveAll(0);
            while (buffer.size() >= 8) {
                const std::vector<uint8_t> frame(buffer.begin(), buffer.begin() + 8);
                buffer.erase(0, 8);
                std::vector<uint8_t> answer;
                if (frame[1] == 3) {
                    std::vector<uint8_t> pdu = {3, static_cast<uint8_t>(2 * frame[5])};
                    for (int k = 0; k < frame[5]; ++k) pdu.insert(pdu.end(), {0, 10});
                    answer = ModbusRtuFrame(frame[0], pdu);
                    ++reads;
                } else if (frame[1] == 6) {
                    answer = frame;
                    ++writes;
                }
                device.Send(std::string(answer.begin(), answer.end()));
            }
        }
    };
    TSlave oldSlave(oldDevice);
    TSlave newSlave(newDevice);
    TBTHardware* reader = nullptr;
    TBTHardware* writer = nullptr;
    const auto errorOf = [](TBTHardware& hardware) {
        return dynamic_cast<TModbusRTU&>(*hardware.Driver).StatusPort().Pins[0]->Value;
    };
    // Each has its answers as it goes on working: `reads` and `writes` more answered.
    const auto mastersAnswered = [&](TSlave& readSlave, TSlave& writeSlave, int reads, int writes) {
        return SpinUntil([&] {
            oldSlave.Serve();
            newSlave.Serve();
            return readSlave.reads >= reads && writeSlave.writes >= writes && errorOf(*reader) == 0.0L &&
                   errorOf(*writer) == 0.0L;
        }, 30000);
    };
    const auto fixedInto = [&](long double value, const TBauteilPin& input, int y) {
        auto* fixed = Paste<TBTFest>(1000, y);
        EXPECT_NE(fixed, nullptr);
        if (fixed == nullptr) return;
        fixed->Value = value;
        Wire(Board(), *fixed->Outputs[0], input);
    };

    ChangeInTheWindow({
        {"COM port: the sender moves", [&] { return placeComPair(true); }, comPairWorks, pickCom(kNewCom),
         [&] {
             EXPECT_EQ(SerialPortTable().Entry(kOldCom), runPort);
             return runPort->IsOpen() && receivesFrom(oldDevice, *receiver, "7.25\r", 7.25L) && sendsTo(newDevice);
         },
         comPortLetGo},
        {"COM port: the receiver moves", [&] { return placeComPair(false); }, comPairWorks, pickCom(kNewCom),
         [&] {
             EXPECT_EQ(SerialPortTable().Entry(kOldCom), runPort);
             return runPort->IsOpen() && sendsTo(oldDevice) && receivesFrom(newDevice, *receiver, "7.25\r", 7.25L);
         },
         comPortLetGo},
        {"weather receivers on one COM port: one moves", placeWeatherPair,
         [&] {
             const bool work = weatherReceives(oldDevice, *weatherA, 0, 0x00, 0x64, 10.0L) &&
                               weatherReceives(oldDevice, *weatherB, 1, 0x01, 0x2C, 17.2L);
             runPort = SerialPortTable().Entry(kOldCom);
             return work && runPort != nullptr && runPort->IsOpen();
         },
         pickCom(kNewCom),
         [&] {
             EXPECT_EQ(SerialPortTable().Entry(kOldCom), runPort);
             return runPort->IsOpen() && weatherReceives(oldDevice, *weatherB, 1, 0x00, 0x64, 10.0L) &&
                    weatherReceives(newDevice, *weatherA, 0, 0x01, 0x2C, 17.2L);
         },
         comPortLetGo},
        {"Modbus RTU: the writer moves",
         [&] {
             if (!pairOnOldCom("TModbusRTU_ReadRegs", "TModbusRTU_WriteSingleReg", reader, writer)) {
                 return static_cast<TBTHardware*>(nullptr);
             }
             fixedInto(1.0L, *reader->Inputs[0], 3000);
             fixedInto(2.0L, *writer->Inputs[0], 5000);
             fixedInto(7.0L, *writer->Inputs[2], 7000);
             clockInto({reader->Inputs[1].get(), writer->Inputs[1].get()});
             oldSlave.Reset();
             newSlave.Reset();
             return writer;
         },
         [&] {
             const bool answered = mastersAnswered(oldSlave, oldSlave, 3, 3);
             runPort = SerialPortTable().Entry(kOldCom);
             return answered && runPort != nullptr;
         },
         pickCom(kNewCom),
         [&] {
             const int reads = oldSlave.reads;
             const int writes = oldSlave.writes;
             const bool answered = mastersAnswered(oldSlave, newSlave, reads + 3, 3);
             EXPECT_EQ(oldSlave.writes, writes);
             EXPECT_EQ(SerialPortTable().Entry(kOldCom), runPort);
             return answered && runPort->IsOpen();
         },
         comPortLetGo},
        {"TOP16 module: a channel given another channel",
         [&] {
             d2xxReset();
             d2xxAdd("TCTEC TOP16DIO", "T1");
             playTop16(0, 0x01, 5);
             inputFell = false;
             input = top16Channel(TTop16::DigitalInput, 1);
             counter = top16Channel(TTop16::CounterInput, 2);
             return counter;
         },
         [&] {
             const bool high = SpinUntil([&] { return input->Outputs[0]->Value == 5.0L; }, 30000);
             const bool own = high && channelsReadTheirOwnReplies(50.0L);
             gather();
             since.clear();  // from here on: the calls since the window
             return own;
         },
         [](QWidget* modal) { return TypeIntoRowAndConfirm(modal, QStringLiteral("Kanal"), QStringLiteral("3")); },
         [&] {
             const bool own = channelsReadTheirOwnReplies(100.0L);
             EXPECT_EQ(dynamic_cast<TTop16&>(*counter->Driver).Channel, 3);
             // Neither set up again nor closed.
             EXPECT_EQ(count("FT_ResetDevice"), 0);
             EXPECT_EQ(count("FT_Close"), 0);
             return own;
         },
         [] {}},
        {"EasyBus: a driver given another COM index during a transfer",
         [&] {
             busReset();
             since.clear();
             firstBus = busDriver(1);
             secondBus = busDriver(2);
             if (firstBus == nullptr || secondBus == nullptr) return static_cast<TBTHardware*>(nullptr);
             clockInto({firstBus->Inputs[3].get(), secondBus->Inputs[3].get()});
             return secondBus;
         },
         [&] {
             if (!bothTransfer(2)) return false;
             busHold();
             const int entered = busEntered();
             const bool held = SpinUntil([&] { return busEntered() > entered; }, 30000);
             gather();
             since.clear();  // from here on: the calls since the window
             return held;
         },
         pickCom(4),
         [&] {
             busRelease();
             const bool transfer = bothTransfer(3);
             EXPECT_EQ(dynamic_cast<TEasyBus&>(*secondBus->Driver).ComIndex, 4);
             EXPECT_EQ(count("EBCloseCom"), 0);
             EXPECT_EQ(count("EBOpenCom(4,4800,8)"), 1);
             EXPECT_EQ(busMostAtOnce(), 1);
             return transfer;
         },
         [&] { busRelease(); }},
    });
    SerialPortTable().FreeAll();
    ResetComDevices();
    FreeFTD2XXLibrary();
    FreeEasyBusLibrary();
    platform::SetVendorLibraryFolder("");
    dlclose(easyBus);
    dlclose(d2xx);
}

// A driver that works out something from its settings when the run prepares it (a HYGROSENS USB
// board finds the library's index of its card) and is given another setting during the run, in
// its dialog in the configuration window ("Karte #") or in the hardware window (its "ID" row):
// once the window has closed it holds what a fresh start with the new setting gives it (the same
// circuit stopped and started again with F9). The stand-in libraries list cards 1 and 2 of the
// relay, the 32-channel and the analogue board, in that order.
TEST_F(RunTimeAddress, ADriverChangedInAWindowOfTheRunHoldsWhatAFreshStartGivesIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    platform::SetVendorLibraryFolder(NEMRIX_HYGROSENS_CLOSE_DIR);
    setenv("FAKE_HYGRO_IDS", "0x101,0x102,0x201,0x202,0x401,0x402", 1);
    const TScopeExit restore([] {
        FreeUSB8IOLibrary();
        FreeUSB32IOLibrary();
        USB8IOADD().Library.Unload();
        platform::SetVendorLibraryFolder(std::string());
        unsetenv("FAKE_HYGRO_IDS");
    });
    // What the run's preparation gave the board and its ports.
    const auto prepared = [](TIOInterface& driver) {
        auto& board = dynamic_cast<THygroSensUsbBoard&>(driver);
        std::vector<int> indexes{board.BoardIndex};
        for (auto& port : board.SubPorts) indexes.push_back(static_cast<THygroSensUsbPort&>(*port).BoardIndex);
        return indexes;
    };
    const struct {
        const char* driver;
        int firstIndex;   // card 1
        int secondIndex;  // card 2
    } cases[] = {
        {"THT_USB_REL", 0, 1},
        {"THT_USB_32In32Out", 2, 3},
        {"THT_USB_8841", 4, 5},
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } roads[] = {
        {"configuration window",
         [&] {
             auto* button = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
             ASSERT_NE(button, nullptr);
             ASSERT_TRUE(SpinUntil([&] { return button->isVisible(); }, 30000));
             EditInConfigurationWindow(QStringLiteral("Karte # [0..31]"), QStringLiteral("2"),
                                       [&] { ClickInPanel(*button); });
         }},
        {"hardware window", [&] { ChangeInHardwareWindow("ID", QStringLiteral("0002")); }},
    };
    Panel()->Options.InternalBtn = true;
    Panel()->Options.HWBtn = true;
    for (const auto& c : cases) {
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(c.driver) + ", " + road.name);
            test::ScopedErrorReports errors;
            TBTHardware* hardware = PasteDriver(c.driver);
            ASSERT_NE(hardware, nullptr);
            TIOInterface& driver = *hardware->Driver;
            driver.BaseAddress = 1;
            driver.UpdatePorts();
            hardware->RuntimeAdjustable = true;
            ASSERT_NO_FATAL_FAILURE(StartRunByKey());
            EXPECT_EQ(prepared(driver).front(), c.firstIndex);

            ASSERT_NO_FATAL_FAILURE(road.change());
            EXPECT_TRUE(form->Run().Running());
            EXPECT_TRUE(driver.Running);
            EXPECT_EQ(driver.BaseAddress, 2);
            const std::vector<int> restarted = prepared(driver);
            EXPECT_EQ(restarted.front(), c.secondIndex);

            // The same circuit started afresh.
            ASSERT_NO_FATAL_FAILURE(StopRunByKey());
            ASSERT_NO_FATAL_FAILURE(StartRunByKey());
            EXPECT_EQ(prepared(driver), restarted);
            EXPECT_TRUE(errors.Texts.empty()) << (errors.Texts.empty() ? std::string() : errors.Texts[0]);
            ASSERT_NO_FATAL_FAILURE(StopRunByKey());
            Board().RemoveObject(hardware);
        }
    }
    Panel()->Options.InternalBtn = false;
    Panel()->Options.HWBtn = false;
}

// A driver whose maker's library is missing says so when the run starts, and its stop says so
// again at the run's end. Given another device or name in a window of the run (the hardware
// window's "ID" row for the Phidgets devices and the ELV UDA 7; for every driver class the program
// registers, the configuration window with its name changed meanwhile), it stops and starts again
// and says nothing it said at the run's start; the run goes on.
TEST_F(RunTimeAddress, ADriverStartedAgainInsideTheRunSaysNothingTheRunsStartSaid) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    TNoDriversHere here;
    TToldBoxes boxes;
    std::vector<std::string>& told = boxes.told;
    const auto answerBox = [&boxes](QWidget* modal) { return boxes.Answer(modal); };
    struct TCase {
        std::string driver;
        bool hardwareWindow;  // changed in the hardware window's "ID" row, else renamed meanwhile
    };
    std::vector<TCase> cases;
    for (const char* name : {"TPhidgets_IFK", "TPhidgets_ACCEL", "TPhidgets_TEMP", "TPhidgets_RFID", "TPhidgets_Servo",
                             "TPhidgets_Encoder", "TUDA7"}) {
        cases.push_back({name, true});
    }
    for (const TClassInfo* cls : ClassRegistry().Classes()) {
        if (cls->CanCreate() && cls->InheritsFrom(TIOInterface::ClassInfo()) && cls != &TIOInterface::ClassInfo()) {
            cases.push_back({cls->Name(), false});
        }
    }
    ASSERT_GE(cases.size(), 100u);
    Panel()->Options.InternalBtn = true;
    Panel()->Options.HWBtn = true;
    int restarted = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.driver + (c.hardwareWindow ? ", hardware window" : ", configuration window"));
        // A start that fails without its device is reported apart from the boxes.
        test::ScopedErrorReports errors;
        told.clear();
        TBTHardware* hardware = PasteDriver(c.driver);
        if (hardware == nullptr || hardware->Driver == nullptr) {
            ADD_FAILURE() << "not placed";
            continue;
        }
        TIOInterface& driver = *hardware->Driver;
        handler = answerBox;
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        const std::vector<std::string> atStart = told;
        if (c.hardwareWindow) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find("Treiber des Herstellers erforderlich"), std::string::npos) << told[0];
        }
        // A driver that said nothing has nothing to repeat.
        if (!atStart.empty()) {
            ++restarted;
            const QByteArray record = TRunWindow::Record(*hardware);
            if (c.hardwareWindow) {
                ASSERT_NO_FATAL_FAILURE(ChangeInHardwareWindow("ID", QStringLiteral("0002"), answerBox));
                handler = answerBox;
                EXPECT_EQ(driver.BaseAddress, 2);
            } else {
                auto* button = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
                ASSERT_NE(button, nullptr);
                ASSERT_TRUE(SpinUntil([&] { return button->isVisible(); }, 30000));
                bool closed = false;
                handler = [&](QWidget* modal) {
                    if (answerBox(modal)) return true;
                    auto* tree = qobject_cast<TObjektliste*>(modal);
                    if (tree == nullptr) return false;
                    if (closed || !Ready(tree)) return true;
                    closed = true;
                    driver.Name += "2";
                    QTimer::singleShot(0, tree, [tree] { QTest::mouseClick(tree->Button1(), Qt::LeftButton); });
                    return true;
                };
                ClickInPanel(*button);
                ASSERT_TRUE(SpinUntil([&] { return closed && QApplication::activeModalWidget() == nullptr; }, 30000));
                handler = answerBox;
            }
            // It did start again, and said nothing.
            EXPECT_NE(TRunWindow::Record(*hardware), record);
            EXPECT_TRUE(form->Run().Running());
            EXPECT_EQ(told, atStart);
        }
        // The run's end says it again, as its stop does.
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        if (c.hardwareWindow) {
            EXPECT_EQ(told.size(), 2u);
        }
        handler = nullptr;
        Board().RemoveObject(hardware);
    }
    EXPECT_GE(restarted, 10);
    Panel()->Options.InternalBtn = false;
    Panel()->Options.HWBtn = false;
}


// A server on 127.0.0.1 for the TCP clients of a run (it answers in the test's event loop): it
// counts the connections it took and those still open, cuts each connection's bytes into requests
// and answers each on the connection it came on. Held, it keeps the answers from the first request
// `from` accepts on, in the order they are due, until the test lets them go.
class TLoopServer {
public:
    // One whole request cut from the front of the bytes (false while it is incomplete).
    using TCut = std::function<bool(QByteArray& bytes, QByteArray& request)>;
    // The bytes that answer the request (none: it has no answer); `first` for the first one kept.
    using TAnswer = std::function<QByteArray(const QByteArray& request, bool first)>;
    struct TKept {
        QTcpSocket* socket;
        QByteArray request;
        QByteArray answer;
    };

    TLoopServer(TCut cut, TAnswer answer) : cut_(std::move(cut)), answer_(std::move(answer)) {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                sockets_.push_back(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Take(*socket); });
            }
        });
    }
    uint16_t Port() const { return server_.serverPort(); }
    int Taken() const { return static_cast<int>(sockets_.size()); }
    int Open() const {
        return static_cast<int>(std::count_if(sockets_.begin(), sockets_.end(), [](const QTcpSocket* socket) {
            return socket->state() == QAbstractSocket::ConnectedState;
        }));
    }
    // The first connection anything arrived on (none: nullptr).
    QTcpSocket* Sender() const { return senders_.empty() ? nullptr : senders_.front(); }
    void Send(QTcpSocket* socket, const QByteArray& bytes) {
        if (socket != nullptr) socket->write(bytes);
    }
    void SendToAll(const QByteArray& bytes) {
        for (QTcpSocket* socket : sockets_) {
            if (socket->state() == QAbstractSocket::ConnectedState) socket->write(bytes);
        }
    }
    void Hold(std::function<bool(const QByteArray& request)> from = {}) {
        holding_ = true;
        from_ = std::move(from);
    }
    const std::vector<TKept>& Kept() const { return kept_; }
    // The first answer kept goes out; the others stay kept.
    void ReleaseFirst() {
        if (kept_.empty()) return;
        Send(kept_.front().socket, kept_.front().answer);
        kept_.erase(kept_.begin());
        firstGone_ = true;
    }
    // Every answer kept goes out, and the server answers at once again.
    void ReleaseAll() {
        for (const TKept& kept : kept_) Send(kept.socket, kept.answer);
        kept_.clear();
        holding_ = false;
        firstGone_ = false;
    }

private:
    void Take(QTcpSocket& socket) {
        QByteArray& bytes = buffers_[&socket];
        const QByteArray got = socket.readAll();
        if (got.isEmpty()) return;
        if (std::find(senders_.begin(), senders_.end(), &socket) == senders_.end()) senders_.push_back(&socket);
        bytes += got;
        QByteArray request;
        while (cut_(bytes, request)) {
            const bool keep = holding_ && (!kept_.empty() || firstGone_ || !from_ || from_(request));
            const QByteArray answer = answer_(request, keep && kept_.empty() && !firstGone_);
            if (keep) {
                kept_.push_back({&socket, request, answer});
            } else if (!answer.isEmpty()) {
                socket.write(answer);
            }
        }
    }

    TCut cut_;
    TAnswer answer_;
    QTcpServer server_;
    std::vector<QTcpSocket*> sockets_;  // children of the server
    std::vector<QTcpSocket*> senders_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    bool holding_ = false;
    bool firstGone_ = false;
    std::function<bool(const QByteArray&)> from_;
    std::vector<TKept> kept_;
};

// What clients on one host and port share, two of them on one connection each time: the value
// channel "TCP", "$TCP", a Modbus TCP reader and the AVR-NET-IO, each on a loopback server. The
// run is started with F9 and the client A is changed while the client B waits for an answer on
// the connection: A moved to another port (the configuration window's "Port [TCP]", or for "$TCP"
// the hardware window's host), A moved onto B's host and port, or A given another setting that
// leaves it where it is. B's connection is never cut: the server took no other connection for it
// and it stays open, the answer on its way reaches B, and B goes on receiving; A works where it
// now is, on B's connection when it moved there (no connection of its own opened), and the
// connection A left is closed when A was its last user. The run's end closes them all.
TEST_F(RunTimeAddress, ClientsOnOneTcpConnectionKeepItWhenOneOfThemIsChangedInAWindow) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);

    // The servers' requests and answers. The value channel: 16-byte packets, a request answered
    // with the channel's value (the server's base plus the channel).
    const auto packets = [](QByteArray& bytes, QByteArray& request) {
        if (bytes.size() < kTcpPacketSize) return false;
        request = bytes.left(kTcpPacketSize);
        bytes.remove(0, kTcpPacketSize);
        return true;
    };
    const auto packet = [](long double value, uint8_t channel) {
        const TTcpPacketBytes bytes = EncodeTcpPacket(value, kTcpKindValue, channel);
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), kTcpPacketSize);
    };
    const auto values = [packet](int base) {
        return [packet, base](const QByteArray& request, bool) {
            const TTcpPacket asked = DecodeTcpPacket(reinterpret_cast<const uint8_t*>(request.constData()));
            if (asked.Kind != kTcpKindRequest) return QByteArray();
            return packet(base + asked.Channel, asked.Channel);
        };
    };
    // "$TCP": what arrives is taken as it comes; nothing is answered (the test sends the frames).
    const auto everything = [](QByteArray& bytes, QByteArray& request) {
        if (bytes.isEmpty()) return false;
        request = bytes;
        bytes.clear();
        return true;
    };
    const auto silent = [](const QByteArray&, bool) { return QByteArray(); };
    // Modbus TCP: every register read is answered with the number of the answer (the server's
    // base plus the answers given so far).
    const auto modbusFrames = [](QByteArray& bytes, QByteArray& request) {
        if (bytes.size() < 6) return false;
        const int length = (static_cast<uint8_t>(bytes[4]) << 8) | static_cast<uint8_t>(bytes[5]);
        if (bytes.size() < 6 + length) return false;
        request = bytes.left(6 + length);
        bytes.remove(0, 6 + length);
        return true;
    };
    const auto registers = [](int base) {
        return [base, answered = std::make_shared<int>(0)](const QByteArray& request, bool) {
            if (request.size() < 12 || request[7] != 3) return QByteArray();
            const int quantity = static_cast<uint8_t>(request[11]);
            const int value = base + ++*answered;
            QByteArray answer = request.left(4);
            answer += '\0';
            answer += static_cast<char>(3 + 2 * quantity);
            answer += request[6];
            answer += '\3';
            answer += static_cast<char>(2 * quantity);
            for (int k = 0; k < quantity; ++k) {
                answer += static_cast<char>(value >> 8);
                answer += static_cast<char>(value & 0xFF);
            }
            return answer;
        };
    };
    const auto registerOf = [](const QByteArray& answer) {
        return answer.size() < 11 ? -1 : (static_cast<uint8_t>(answer[9]) << 8) | static_cast<uint8_t>(answer[10]);
    };
    // The AVR-NET-IO: the commands split by their grammar, each answered with a line (the
    // converter count, 777 in the first answer kept).
    const auto commands = [](QByteArray& bytes, QByteArray& request) {
        qsizetype size = 0;
        if (bytes.startsWith("SETPORT ")) size = 11;
        else if (bytes.startsWith("GETPORT ")) size = 9;
        else if (bytes.startsWith("GETADC ")) size = 8;
        if (size == 0 || bytes.size() < size) return false;
        request = bytes.left(size);
        bytes.remove(0, size);
        return true;
    };
    const auto board = [](int count) {
        return [count](const QByteArray& request, bool first) -> QByteArray {
            if (request.startsWith("GETADC ")) return QByteArray::number(first ? 777 : count) + "\r\n";
            return QByteArray(request.startsWith("GETPORT ") ? "1\r\n" : "ACK\r\n");
        };
    };

    struct TPlaced {
        TBTHardware* b = nullptr;
        TBTHardware* a = nullptr;
    };
    const auto clockInto = [&](std::initializer_list<const TBauteilPin*> inputs) {
        auto* clock = Paste<TBTTaktgeber>(1000, 1000);
        EXPECT_NE(clock, nullptr);
        if (clock == nullptr) return;
        clock->Interval = 1;
        for (const TBauteilPin* input : inputs) Wire(Board(), *clock->Outputs[0], *input);
    };
    const auto highInto = [&](std::initializer_list<const TBauteilPin*> inputs) {
        auto* fixed = Paste<TBTFest>(1000, 3000);
        EXPECT_NE(fixed, nullptr);
        if (fixed == nullptr) return;
        fixed->Value = 5.0L;
        for (const TBauteilPin* input : inputs) Wire(Board(), *fixed->Outputs[0], *input);
    };
    const auto pin = [](TIOPort& port, int index) { return port.Pins[static_cast<std::size_t>(index)]->Value; };

    // One class of client: its servers, how its two clients are set up and wired, and what B and
    // A show.
    struct TKind {
        const char* driver;
        std::function<std::unique_ptr<TLoopServer>(bool first)> server;
        // The driver's host, port and the rest (a: the one to change).
        std::function<void(TIOInterface& driver, bool a, const std::string& host, uint16_t port)> setUp;
        std::function<void(const TPlaced& placed)> wire;
        // A works where it is (on `at`, the first server or the second); then B's request is on
        // its way: the first server holds its answer.
        std::function<bool(TLoopServer& first, TLoopServer& at, const TPlaced& placed)> asked;
        // The answer held goes out and reaches B.
        std::function<bool(TLoopServer& first, const TPlaced& placed)> answered;
        // Everything held goes out, and B goes on receiving.
        std::function<bool(TLoopServer& first, const TPlaced& placed)> receives;
        // A works on `at`.
        std::function<bool(TLoopServer& at, bool first, const TPlaced& placed)> works;
        // B's and A's CN.
        std::function<long double(TIOInterface& driver)> connected;
    };

    // ---- the value channel: B on channel 1, A on channel 2, both sending (EN high)
    const auto tcp = [](TIOInterface& driver) -> TTCP& { return dynamic_cast<TTCP&>(driver); };
    const TKind valueChannel{
        "TTCP",
        [&](bool first) {
            auto server = std::make_unique<TLoopServer>(packets, values(first ? 10 : 20));
            if (first) server->Hold();
            return server;
        },
        [&](TIOInterface& driver, bool a, const std::string& host, uint16_t port) {
            tcp(driver).Host = host;
            tcp(driver).Port = port;
            tcp(driver).Channel = a ? 2 : 1;
        },
        [&](const TPlaced& placed) { highInto({placed.b->Inputs[1].get(), placed.a->Inputs[1].get()}); },
        [&](TLoopServer& first, TLoopServer& at, const TPlaced& placed) {
            return SpinUntil([&] {
                const bool aWorks = &at == &first || pin(tcp(*placed.a->Driver).InPort(), 0) == 22.0L;
                return aWorks && std::any_of(first.Kept().begin(), first.Kept().end(), [](const TLoopServer::TKept& kept) {
                           return kept.request[11] == 1 && kept.request[10] == kTcpKindRequest;
                       });
            }, 30000);
        },
        [&](TLoopServer& first, const TPlaced& placed) {
            first.ReleaseAll();
            return SpinUntil([&] { return pin(tcp(*placed.b->Driver).InPort(), 0) == 11.0L; }, 30000);
        },
        [&](TLoopServer& first, const TPlaced& placed) {
            first.SendToAll(packet(55.0L, 1));
            return SpinUntil([&] { return pin(tcp(*placed.b->Driver).InPort(), 0) == 55.0L; }, 30000);
        },
        [&](TLoopServer&, bool first, const TPlaced& placed) {
            const long double value = first ? 12.0L : 22.0L;
            return SpinUntil([&] { return pin(tcp(*placed.a->Driver).InPort(), 0) == value; }, 30000);
        },
        [&](TIOInterface& driver) { return pin(tcp(driver).InPort(), 1); },
    };

    // ---- "$TCP": B sends a carriage return and arms for a frame on every clock edge (its
    // connection is the one the server hears from); A only stays connected
    const auto pure = [](TIOInterface& driver) -> TPureTCP& { return dynamic_cast<TPureTCP&>(driver); };
    const TKind plain{
        "TPureTCP",
        [&](bool) { return std::make_unique<TLoopServer>(everything, silent); },
        [&](TIOInterface& driver, bool a, const std::string& host, uint16_t port) {
            pure(driver).Host = host;
            pure(driver).Port = port;
            if (!a) pure(driver).SuffixText = "13";
        },
        [&](const TPlaced& placed) { clockInto({placed.b->Inputs[1].get(), placed.b->Inputs[2].get()}); },
        [&](TLoopServer& first, TLoopServer&, const TPlaced& placed) {
            return SpinUntil([&] {
                return first.Sender() != nullptr && pin(pure(*placed.b->Driver).ReceivePort(), 2) == 5.0L &&
                       pin(pure(*placed.a->Driver).ReceivePort(), 1) == 5.0L;
            }, 30000);
        },
        [&](TLoopServer& first, const TPlaced& placed) {
            first.Send(first.Sender(), "answer\r");
            return SpinUntil([&] { return pure(*placed.b->Driver).ReceivePort().Pins[0]->TextValue == "answer"; }, 30000);
        },
        [&](TLoopServer& first, const TPlaced& placed) {
            first.Send(first.Sender(), "again\r");
            return SpinUntil([&] { return pure(*placed.b->Driver).ReceivePort().Pins[0]->TextValue == "again"; }, 30000);
        },
        [&](TLoopServer&, bool, const TPlaced& placed) {
            return SpinUntil([&] { return pin(pure(*placed.a->Driver).ReceivePort(), 1) == 5.0L; }, 30000);
        },
        [&](TIOInterface& driver) { return pin(pure(driver).ReceivePort(), 1); },
    };

    // ---- Modbus TCP: two register readers clocked together, B from address 1, A from address 5
    const auto modbus = [](TIOInterface& driver) -> TModbusTCP& { return dynamic_cast<TModbusTCP&>(driver); };
    const auto answeredFrom = [&](TIOInterface& driver, int base) {
        const long double value = pin(modbus(driver).DataPort(), 0);
        return pin(modbus(driver).ReceivePort(), 0) == 0.0L && value > base && value < base + 1000;
    };
    int heldRegister = -1;
    long double aRegister = 0.0L;
    const TKind modbusReader{
        "TModbus_ReadRegs",
        [&](bool first) { return std::make_unique<TLoopServer>(modbusFrames, registers(first ? 1000 : 2000)); },
        [&](TIOInterface& driver, bool a, const std::string& host, uint16_t port) {
            modbus(driver).Host = host;
            modbus(driver).Port = port;
            modbus(driver).StartAddress = a ? 5 : 1;
            modbus(driver).TimeOut = TModbusTCP::kMaxTimeOut;
        },
        [&](const TPlaced& placed) { clockInto({placed.b->Inputs[0].get(), placed.a->Inputs[0].get()}); },
        [&](TLoopServer& first, TLoopServer& at, const TPlaced& placed) {
            if (!SpinUntil([&] {
                    return answeredFrom(*placed.b->Driver, 1000) &&
                           answeredFrom(*placed.a->Driver, &at == &first ? 1000 : 2000);
                }, 30000)) {
                return false;
            }
            aRegister = pin(modbus(*placed.a->Driver).DataPort(), 0);
            first.Hold();
            // Held until the request kept is B's (from address 1).
            return SpinUntil([&] {
                if (first.Kept().empty()) return false;
                const QByteArray& request = first.Kept().front().request;
                if (request[8] == 0 && request[9] == 0) {
                    heldRegister = registerOf(first.Kept().front().answer);
                    return true;
                }
                first.ReleaseAll();
                first.Hold();
                return false;
            }, 30000);
        },
        [&](TLoopServer& first, const TPlaced& placed) {
            // Its registers hold the answer until the next one, which the server holds.
            first.ReleaseFirst();
            return SpinUntil([&] { return pin(modbus(*placed.b->Driver).DataPort(), 0) == heldRegister; }, 30000);
        },
        [&](TLoopServer& first, const TPlaced& placed) {
            first.ReleaseAll();
            return SpinUntil([&] {
                TModbusTCP& b = modbus(*placed.b->Driver);
                return pin(b.DataPort(), 0) > heldRegister && answeredFrom(b, 1000);
            }, 30000);
        },
        [&](TLoopServer&, bool first, const TPlaced& placed) {
            return SpinUntil([&] {
                TModbusTCP& a = modbus(*placed.a->Driver);
                return answeredFrom(a, first ? 1000 : 2000) && pin(a.DataPort(), 0) != aRegister;
            }, 30000);
        },
        [&](TIOInterface& driver) { return pin(modbus(driver).ReceivePort(), 1); },
    };

    // ---- the AVR-NET-IO: B with a reference of 5000 mV, A with 2000 mV (the first server counts
    // 100, the second 200); they serve in turn on one connection
    const auto avr = [](TIOInterface& driver) -> TNetAVRTCP& { return dynamic_cast<TNetAVRTCP&>(driver); };
    const auto volts = [](int count, int32_t reference) {
        return static_cast<long double>(count) * (reference / 1000.0L) / 1023.0L;
    };
    const TKind netIo{
        "TNetAVRTCP",
        [&](bool first) { return std::make_unique<TLoopServer>(commands, board(first ? 100 : 200)); },
        [&](TIOInterface& driver, bool a, const std::string& host, uint16_t port) {
            avr(driver).Host = host;
            avr(driver).Port = port;
            avr(driver).AnalogPort().ReferenceVoltage = a ? 2000 : 5000;
            avr(driver).TimeOut = 600000;  // a reply held by the test is no time-out
        },
        [](const TPlaced&) {},
        [&](TLoopServer& first, TLoopServer& at, const TPlaced& placed) {
            TNetAVRTCP& b = avr(*placed.b->Driver);
            TNetAVRTCP& a = avr(*placed.a->Driver);
            if (!SpinUntil([&] {
                    return pin(b.AnalogPort(), 2) == volts(100, 5000) &&
                           pin(a.AnalogPort(), 2) == volts(&at == &first ? 100 : 200, 2000);
                }, 30000)) {
                return false;
            }
            const auto third = [](const QByteArray& request) { return request == "GETADC 3"; };
            first.Hold(third);
            // Held until the command kept is B's (A on the first server serves only in its turn).
            return SpinUntil([&] {
                if (first.Kept().empty()) return false;
                if (b.Serving() && (&at != &first || !a.Serving())) return true;
                first.ReleaseAll();
                first.Hold(third);
                return false;
            }, 30000);
        },
        [&](TLoopServer& first, const TPlaced& placed) {
            first.ReleaseFirst();
            return SpinUntil([&] { return pin(avr(*placed.b->Driver).AnalogPort(), 2) == volts(777, 5000); }, 30000);
        },
        [&](TLoopServer& first, const TPlaced& placed) {
            first.ReleaseAll();
            return SpinUntil([&] { return pin(avr(*placed.b->Driver).AnalogPort(), 2) == volts(100, 5000); }, 30000);
        },
        [&](TLoopServer&, bool first, const TPlaced& placed) {
            TNetAVRTCP& a = avr(*placed.a->Driver);
            return SpinUntil([&] {
                return pin(a.AnalogPort(), 2) == volts(first ? 100 : 200, a.AnalogPort().ReferenceVoltage);
            }, 30000);
        },
        [&](TIOInterface& driver) { return avr(driver).Client != nullptr && avr(driver).Client->Connection().Connected() ? 5.0L : 0.0L; },
    };

    // The roads of the change.
    auto* configuration = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
    ASSERT_NE(configuration, nullptr);
    const auto typed = [&](const char* row, std::function<QString()> text) {
        return std::function<void()>([&, row, text] {
            EditInConfigurationWindow(QString::fromLatin1(row), text(), [&] { ClickInPanel(*configuration); });
        });
    };
    const auto picked = [&](const char* row, int index) {
        return std::function<void()>([&, row, index] {
            EditInConfigurationWindow(
                [row, index](QWidget* modal) { return PickInRowAndConfirm(modal, QString::fromLatin1(row), index); },
                [&] { ClickInPanel(*configuration); });
        });
    };
    const auto hardware = [&](const char* kind, const char* value) {
        return std::function<void()>([this, kind, value] {
            ChangeInHardwareWindow(kind, QString::fromLatin1(value), {}, "A");
        });
    };
    std::unique_ptr<TLoopServer> first;
    std::unique_ptr<TLoopServer> second;
    const auto firstPort = [&] { return QString::number(first->Port()); };
    const auto secondPort = [&] { return QString::number(second->Port()); };

    // Where A starts and where it is after the change: the first server (B's) or the second; the
    // host A has; what the first server has taken and holds open afterwards; whether the second
    // server's connections are all closed afterwards.
    struct TCase {
        const char* name;
        const TKind& kind;
        bool aStartsOnFirst;
        const char* aHost;
        std::function<void()> change;
        bool aEndsOnFirst;
        int taken;
        int open;
        bool secondClosed;
    };
    const TCase cases[] = {
        {"TCP: A moves to another port", valueChannel, true, "127.0.0.1", typed("Port [TCP]", secondPort), false, 1, 1, false},
        {"TCP: A moves onto B's port", valueChannel, false, "127.0.0.1", typed("Port [TCP]", firstPort), true, 1, 1, true},
        {"TCP: A given another address", valueChannel, true, "127.0.0.1", hardware("PORT", "0D3E"), true, 1, 1, false},
        {"$TCP: A moves to another host", plain, true, "127.0.0.1", hardware("ADDRESS", "127.1"), true, 2, 2, false},
        {"$TCP: A moves onto B's host", plain, true, "127.1", hardware("ADDRESS", "127.0.0.1"), true, 2, 1, false},
        {"$TCP: A given another framing", plain, true, "127.0.0.1", picked("Synchronisation", 1), true, 1, 1, false},
        {"Modbus TCP: A moves to another port", modbusReader, true, "127.0.0.1", typed("Port [TCP]", secondPort), false, 1, 1, false},
        {"Modbus TCP: A moves onto B's port", modbusReader, false, "127.0.0.1", typed("Port [TCP]", firstPort), true, 1, 1, true},
        {"Modbus TCP: A given another start address", modbusReader, true, "127.0.0.1", typed("Start address", [] { return QStringLiteral("6"); }), true, 1, 1, false},
        {"AVR-NET-IO: A moves to another port", netIo, true, "127.0.0.1", typed("Port [TCP]", secondPort), false, 1, 1, false},
        {"AVR-NET-IO: A moves onto B's port", netIo, false, "127.0.0.1", typed("Port [TCP]", firstPort), true, 1, 1, true},
        {"AVR-NET-IO: A given another reference", netIo, true, "127.0.0.1", typed("Vref [mV]", [] { return QStringLiteral("2500"); }), true, 1, 1, false},
    };
    Panel()->Options.InternalBtn = true;
    Panel()->Options.HWBtn = true;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedErrorReports errors;
        const TKind& kind = c.kind;
        first = kind.server(true);
        second = kind.server(false);
        const std::size_t objects = Board().Objects.size();
        TPlaced placed;
        placed.b = PasteDriver(kind.driver);
        placed.a = PasteDriver(kind.driver, QPoint(0, 3000));
        ASSERT_TRUE(placed.b != nullptr && placed.a != nullptr && placed.b->Driver != nullptr && placed.a->Driver != nullptr);
        kind.setUp(*placed.b->Driver, false, "127.0.0.1", first->Port());
        kind.setUp(*placed.a->Driver, true, c.aHost, c.aStartsOnFirst ? first->Port() : second->Port());
        placed.a->Driver->Name = "A";
        placed.a->RuntimeAdjustable = true;
        kind.wire(placed);

        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(kind.asked(*first, c.aStartsOnFirst ? *first : *second, placed));
        const int takenBefore = first->Taken();
        ASSERT_NO_FATAL_FAILURE(c.change());
        EXPECT_TRUE(form->Run().Running());
        EXPECT_TRUE(errors.Texts.empty()) << (errors.Texts.empty() ? std::string() : errors.Texts[0]);

        // B's answer on its way reaches it, and B goes on receiving on its connection.
        EXPECT_TRUE(kind.answered(*first, placed));
        EXPECT_TRUE(kind.receives(*first, placed));
        // A works where it is now.
        EXPECT_TRUE(kind.works(c.aEndsOnFirst ? *first : *second, c.aEndsOnFirst, placed));
        EXPECT_EQ(kind.connected(*placed.b->Driver), 5.0L);
        EXPECT_EQ(kind.connected(*placed.a->Driver), 5.0L);
        // No connection was cut or opened for B; A opened one only where it did not join B.
        EXPECT_EQ(first->Taken(), c.taken) << "before the window: " << takenBefore;
        EXPECT_TRUE(SpinUntil([&] { return first->Open() == c.open; }, 30000)) << first->Open();
        if (c.secondClosed) {
            EXPECT_TRUE(SpinUntil([&] { return second->Open() == 0; }, 30000)) << second->Open();
        }

        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        EXPECT_TRUE(SpinUntil([&] { return first->Open() == 0 && second->Open() == 0; }, 30000));
        while (Board().Objects.size() > objects) Board().RemoveObject(Board().Objects.back().get());
        first.reset();
        second.reset();
    }
    Panel()->Options.InternalBtn = false;
    Panel()->Options.HWBtn = false;
}

}  // namespace
}  // namespace nemrix
