// The DDE server, client and poke client on boards: item names, the shared turn of the servers on
// a fake clock, links inside the program and to a second running program, the retry after the
// partner went away, and their records and dialogs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/ChildProcess.h"
#include "common/CircuitHarness.h"
#include "common/LocalSocketPeers.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/system/BT_DDE_Client.h"
#include "components/system/BT_DDE_Server.h"
#include "core/board/BT_Makro.h"
#include "core/files/ProjectFile.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "platform/Clock.h"
#include "platform/DdeExchange.h"
#include "platform/LocalEndpoint.h"
#include "platform/SocketOwner.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TScriptedPresenter;
using test::TTestSource;

platform::TDdeServer& Server() { return platform::TDdeServer::Instance(); }

bool WaitUntil(const std::function<bool()>& condition, int limitMs = 5000) {
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class DdeTest : public ::testing::Test {
protected:
    test::ScopedLanguage english{1};
    platform::FakeClock clock;
    platform::ScopedClock useClock{clock};
};

// A circuit's server: placed, numbered and with its items, as the board makes them on loading.
TBT_DDE_Server& PlaceServer(CircuitHarness& h, TPlatine& board, int inputs) {
    auto& server = h.AddOn<TBT_DDE_Server>(board);
    server.SetInputCount(inputs);
    h.Main().SetBoardName("MAIN");
    h.Main().CreateDdeServerItems();
    return server;
}

// ---- items

TEST_F(DdeTest, ItemsAreNamedByBoardTagAndInputAndFollowTheComponent) {
    CircuitHarness h;
    TMakro& macro = h.AddMacro();
    h.AddOn<TBT_DDE_Server>(*macro.InnerBoard());
    TBT_DDE_Server& inner = PlaceServer(h, *macro.InnerBoard(), 2);
    EXPECT_EQ(inner.Label(), "DDES2");
    EXPECT_EQ(inner.Items, (std::vector<std::string>{"MAIN_MCR1_DDES2_S0", "MAIN_MCR1_DDES2_S1"}));
    EXPECT_TRUE(Server().HasItem("MAIN_MCR1_DDES2_S1"));
    EXPECT_EQ(Server().ItemText("MAIN_MCR1_DDES2_S0"), "0");

    // 4 -> 8 inputs in the dialog: the new items exist at once.
    TBT_DDE_Server& main = PlaceServer(h, h.Main(), 4);
    TScriptedPresenter presenter;
    presenter.Edit = [](TPropDialog& dialog) {
        auto* row = TScriptedPresenter::Row<TComboProp>(dialog, "Inputs");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->ComboEditor().Items().size(), 16u);
        EXPECT_EQ(row->ComboEditor().ComboWidth(), 64);
        row->ComboEditor().UserSelect(7);
    };
    main.EditProperties();
    EXPECT_EQ(presenter.Caption, QStringLiteral("DDE server"));
    EXPECT_EQ(presenter.HelpContext, TBT_DDE_Server::kHelpContext);
    EXPECT_EQ(main.InputCount, 8);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Server().HasItem("MAIN_DDES1_S" + std::to_string(i))) << i;

    // Deleting a component takes its items with it.
    h.Main().RemoveObject(&main);
    EXPECT_FALSE(Server().HasItem("MAIN_DDES1_S0"));
    EXPECT_TRUE(Server().HasItem("MAIN_MCR1_DDES2_S0"));
}

// ---- the shared turn

struct TurnRig {
    CircuitHarness h;
    TTestSource& source = h.Add<TTestSource>(4);
    std::vector<TBT_DDE_Server*> servers;
    explicit TurnRig(int count, int inputs = 1) {
        for (int i = 0; i < 4; ++i) source.SetText(i, std::string(1, static_cast<char>('a' + i)));
        for (int s = 0; s < count; ++s) {
            TBT_DDE_Server& server = PlaceServer(h, h.Main(), inputs);
            for (int i = 0; i < inputs; ++i) h.Connect(source, i, server, i);
            servers.push_back(&server);
        }
    }
    // Which server updated in a step: its just-updated flag rises only in the step of its update
    // (and falls in its resting step).
    std::string Step() {
        std::vector<bool> before;
        for (const TBT_DDE_Server* server : servers) before.push_back(server->JustUpdated);
        h.Step();
        std::string who;
        for (std::size_t s = 0; s < servers.size(); ++s) {
            if (servers[s]->JustUpdated && !before[s]) who += static_cast<char>('A' + s);
        }
        return who;
    }
};

TEST_F(DdeTest, ServersTakeTurnsAtMostOneItemPerMillisecond) {
    TurnRig rig(2);
    rig.h.Start();
    std::string order;
    for (int step = 0; step < 12; ++step) {
        clock.AdvanceNs(2000000);
        order += rig.Step();
    }
    EXPECT_EQ(order, "ABABABAB");

    // Steps of 0.2 ms: never two updates within a millisecond, over all servers.
    std::vector<int64_t> updates;
    for (int step = 0; step < 100; ++step) {
        clock.AdvanceNs(200000);
        if (!rig.Step().empty()) updates.push_back(clock.PerformanceCounter());
    }
    ASSERT_GE(updates.size(), 5u);
    for (std::size_t i = 1; i < updates.size(); ++i) EXPECT_GE(updates[i] - updates[i - 1], 1000000) << i;
    rig.h.Stop();
}

TEST_F(DdeTest, FirstUpdateIsInputOneAndUnchangedTextsAreNotSetAgain) {
    TurnRig rig(1, 4);
    const TBT_DDE_Server& server = *rig.servers[0];
    rig.h.Start();
    clock.AdvanceNs(1000000);
    rig.Step();
    EXPECT_EQ(Server().ItemText(server.Items[1]), "b");
    EXPECT_EQ(Server().ItemText(server.Items[0]), "0");
    for (int step = 0; step < 20; ++step) {
        clock.AdvanceNs(1000000);
        rig.Step();
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Server().ItemText(server.Items[i]), std::string(1, 'a' + i));
    // Every text is in place: further turns tell the linked partners nothing.
    const uint64_t advised = Server().AdviseCount();
    for (int step = 0; step < 20; ++step) {
        clock.AdvanceNs(1000000);
        rig.Step();
    }
    EXPECT_EQ(Server().AdviseCount(), advised);
    rig.h.Stop();
}

TEST_F(DdeTest, DeletingTheTurnHolderClearsIt) {
    TurnRig rig(1);
    rig.h.Start();
    clock.AdvanceNs(1000000);
    rig.Step();
    ASSERT_EQ(TBT_DDE_Server::TurnHolder(), rig.servers[0]);
    rig.h.Stop();
    rig.h.Main().RemoveObject(rig.servers[0]);
    EXPECT_EQ(TBT_DDE_Server::TurnHolder(), nullptr);
}

// ---- clients inside the program

TEST_F(DdeTest, ClientOfTheOwnServiceLinksInProcessAndPokesOnFallingEdges) {
    // An item nobody steps, so pokes stay.
    TBT_DDE_Server standing;
    standing.SetNumber(7);
    standing.SetDdeBoardName("PANEL");
    standing.CreateItems();
    const std::string item = "PANEL_DDES7_S0";
    ASSERT_TRUE(Server().HasItem(item));

    CircuitHarness h;
    TTestSource& source = h.Add<TTestSource>(2);
    auto& client = h.Add<TBT_DDE_Client>();
    auto& poke = h.Add<TBT_DDE_Client_Poke>();
    auto& loose = h.Add<TBT_DDE_Client_Poke>();  // its clock stays unconnected
    for (TBT_DDE_Client* c : {static_cast<TBT_DDE_Client*>(&client), static_cast<TBT_DDE_Client*>(&poke),
                              static_cast<TBT_DDE_Client*>(&loose)}) {
        c->Service = ToCp1252(QString::fromStdString(platform::OwnDdeServiceName()).toUpper());
        c->Topic = "dde";
        c->Item = item;
    }
    h.Connect(source, 0, poke, TBT_DDE_Client_Poke::kInText);
    h.Connect(source, 1, poke, TBT_DDE_Client_Poke::kInClock);
    h.Connect(source, 0, loose, TBT_DDE_Client_Poke::kInText);
    source.SetText(0, "hello");
    source.Set(1, 5.0L);

    h.Start();
    EXPECT_TRUE(client.Connected && poke.Connected && loose.Connected);
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(client, 0), "0");
    EXPECT_EQ(Server().ItemText(item), "0") << "no poke without a falling edge";

    source.Set(1, 0.0L);
    h.Step();  // the poke arrives in this step; the clients read it in the next
    EXPECT_EQ(Server().ItemText(item), "hello");
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(client, 0), "hello");
    EXPECT_EQ(CircuitHarness::OutText(poke, 0), "hello");

    // Rising edges and steady levels poke nothing; the loose clock never does.
    source.SetText(0, std::string(1500, 'x'));
    source.Set(1, 5.0L);
    h.Step(3);
    EXPECT_EQ(Server().ItemText(item), "hello");
    source.Set(1, 0.0L);
    h.Step();
    EXPECT_EQ(Server().ItemText(item), std::string(1000, 'x')) << "a poke is cut to 1000 characters";
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(client, 0), std::string(1000, 'x'));
    h.Stop();

    // The next run puts the item's text on the output in its first step, although it equals the
    // last text of the run before.
    h.Start();
    client.Outputs[0]->Text.clear();
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(client, 0), std::string(1000, 'x'));
    h.Stop();
}

TEST_F(DdeTest, ClientWithoutPartnerRetriesOncePerThreeSecondPeriod) {
    CircuitHarness h;
    auto& client = h.Add<TBT_DDE_Client>();
    client.Service = "NoSuchProgram";
    client.Item = "MAIN_DDES1_S0";
    clock.AdvanceMs(2990);  // tick 2990: period 0
    h.Start();
    EXPECT_FALSE(client.Connected);
    std::vector<int> tries;
    for (int ms = 0; ms < 10000; ms += 7) {  // steps 7 ms apart never meet an exact multiple
        const int before = client.LinkAttempts;
        h.Step();
        if (client.LinkAttempts != before) tries.push_back(static_cast<int>(clock.TickCount()));
        clock.AdvanceMs(7);
    }
    EXPECT_EQ(tries.size(), 4u);  // periods 1, 2, 3 and 4
    for (std::size_t i = 0; i < tries.size(); ++i) EXPECT_EQ(tries[i] / 3000, static_cast<int>(i) + 1) << tries[i];
    EXPECT_FALSE(client.Connected);
    EXPECT_EQ(CircuitHarness::OutText(client, 0), "");
    h.Stop();
}

// The folder of the data exchange in the user's runtime folder that is a link, a file, another
// user's or open to others' writes is not used: the run start of a DDE component says so once,
// naming the folder and why, and a second run says nothing more. A private folder says nothing.
TEST_F(DdeTest, ARefusedExchangeFolderIsSaidOnceNamingIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList said;
    SetExchangeFolderNotice([&](const QString& text) { said << text; });
    struct TCase {
        const char* what;
        std::function<bool(const QString& root)> make;
        const char* why;
    };
    std::vector<TCase> cases = {
        {"a private folder", [](const QString&) { return true; }, nullptr},
        {"a link",
         [&](const QString& root) { return QDir().mkpath(dir.filePath("real")) && QFile::link(dir.filePath("real"), root); },
         "a symbolic link"},
        {"a file",
         [](const QString& root) {
             QFile file(root);
             return file.open(QIODevice::WriteOnly);
         },
         "not a folder"},
        {"open to everyone",
         [](const QString& root) {
             return QDir().mkpath(root) && ::chmod(QFile::encodeName(root).constData(), 0777) == 0;
         },
         "other users may write in it"},
    };
    if (::geteuid() == 0) {
        cases.push_back({"another user's",
                         [](const QString& root) {
                             return QDir().mkpath(root) && ::chown(QFile::encodeName(root).constData(), 65534, 65534) == 0;
                         },
                         "owned by another user"});
    }
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = dir.filePath(QStringLiteral("runtime%1/nemrix").arg(++n));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(root).absolutePath()));
        ASSERT_TRUE(c.make(root));
        platform::SetEndpointRoot(root);
        said.clear();
        for (int run = 0; run < 2; ++run) {
            CircuitHarness h;
            PlaceServer(h, h.Main(), 1);
            auto& client = h.Add<TBT_DDE_Client>();
            client.Service = "Partner";
            client.Item = "MAIN_DDES1_S0";
            h.Start();
            h.Step();
            h.Stop();
        }
        if (c.why == nullptr) {
            EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
            continue;
        }
        ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
        EXPECT_EQ(said[0], QStringLiteral("No data exchange (DDE): the folder \"%1\" is not used (%2).")
                               .arg(root, QLatin1String(c.why)));
    }
    platform::SetEndpointRoot(QString());
    SetExchangeFolderNotice({});
}

// ---- records and dialogs

TEST(DdeClientRecord, FieldsRoundTripAndTheDialogEditsThem) {
    test::ScopedLanguage english(1);
    TBT_DDE_Client_Poke client;
    client.Service = "Gegenstelle";
    client.Topic = "DDE";
    client.Item = "MAIN_DDES1_S3";
    const QByteArray record = test::RecordOf(client);
    EXPECT_EQ(record.mid(test::RecordOf(client, true).size()),
              QByteArray("\x06\x0BGegenstelle\x06\x03" "DDE\x06\x0DMAIN_DDES1_S3"));
    TBT_DDE_Client_Poke read;
    test::ReadRecord(read, record);
    EXPECT_EQ(read.Service, "Gegenstelle");
    EXPECT_EQ(read.Topic, "DDE");
    EXPECT_EQ(read.Item, "MAIN_DDES1_S3");
    EXPECT_EQ(read.TypeTag, "DDECP");

    TScriptedPresenter presenter;
    presenter.Edit = [](TPropDialog& dialog) {
        for (const char* caption : {"Server", "Topic", "Object"}) {
            auto* row = TScriptedPresenter::Row<TEditProp>(dialog, caption);
            ASSERT_NE(row, nullptr) << caption;
            EXPECT_EQ(row->EditEditor().EditWidth(), 200) << caption;
        }
        TScriptedPresenter::Row<TEditProp>(dialog, "Object")->EditEditor().SetText("MAIN_DDES2_S0");
    };
    read.SetCaption("Link");
    EXPECT_EQ(read.EditProperties(), 1);
    EXPECT_EQ(presenter.Caption, QStringLiteral("Link"));
    EXPECT_EQ(presenter.HelpContext, 0);
    EXPECT_EQ(presenter.RowCaptions,
              (std::vector<std::string>{"Server", "Topic", "Object", "Options", "Name", "Configurable at run-time"}));
    EXPECT_EQ(read.Item, "MAIN_DDES2_S0");
    presenter.Result = 2;
    presenter.Edit = [](TPropDialog& dialog) {
        TScriptedPresenter::Row<TEditProp>(dialog, "Server")->EditEditor().SetText("Other");
    };
    read.EditProperties();
    EXPECT_EQ(read.Service, "Gegenstelle") << "Cancel keeps the fields";
}

// ---- a second program

// The first endpoint file of the service in the data-exchange folder (empty: none).
QString EndpointOf(const QString& service) {
    const QDir folder(platform::EndpointFolder(QStringLiteral("dde")));
    for (const QString& entry : folder.entryList(QDir::System | QDir::Files)) {
        if (entry.startsWith(service + QLatin1Char('.')) && !entry.endsWith(QStringLiteral(".0"))) {
            return folder.filePath(entry);
        }
    }
    return {};
}

TEST_F(DdeTest, ExchangesTextsWithASecondProgram) {
    // The partner: a packaged project whose client reads the partner's own item S1 and feeds it
    // back into input S1, so that a text poked into S1 stays; run by a copy of the program under a
    // name of its own.
    const QString service = QStringLiteral("Partner") + QString::number(::getpid());
    QTemporaryDir package;
    {
        TProjectFiles files;
        TPlatine& board = files.MainBoard();
        auto ownClient = NewObject<TBT_DDE_Client>();
        ownClient->Service = service.toStdString();
        ownClient->Item = "MAIN_DDES1_S1";
        ownClient->MoveBy(400, 400);
        auto server = NewObject<TBT_DDE_Server>();
        server->SetInputCount(2);
        server->MoveBy(1200, 400);
        TIOBauteil& c = static_cast<TIOBauteil&>(*board.AppendObject(std::move(ownClient)));
        TIOBauteil& s = static_cast<TIOBauteil&>(*board.AppendObject(std::move(server)));
        board.AddPinStubs(c);
        board.AddPinStubs(s);
        board.RenumberClass(c.ClassType());
        board.RenumberClass(s.ClassType());
        board.CreateSegment(QPoint(c.Outputs[0]->StubX, c.Outputs[0]->StubY),
                            QPoint(s.Inputs[1]->StubX, s.Inputs[1]->StubY));
        ASSERT_TRUE(files.SavePackagedProject(PathFromQ(package.path()) + "/").Ok);
    }
    const QString executable = package.path() + QLatin1Char('/') + service;
    ASSERT_TRUE(QFile::copy(QStringLiteral(NEMRIX_EXECUTABLE), executable));
    const auto startPartner = [&](test::ChildProcess& process) {
        ASSERT_TRUE(process.Start(executable.toStdString(), {}, {"QT_QPA_PLATFORM=offscreen"},
                                  package.path().toStdString()))
            << std::strerror(process.error());
        ASSERT_TRUE(WaitUntil([&] { return !EndpointOf(service).isEmpty(); }, 30000)) << process.Errors();
    };
    auto process = std::make_unique<test::ChildProcess>();
    startPartner(*process);

    // A stale endpoint of the same service, sorted first, is skipped and removed.
    const QString stale = platform::EndpointFolder(QStringLiteral("dde")) + QLatin1Char('/') + service + ".0";
    ASSERT_TRUE(test::MakeStaleSocket(stale));

    CircuitHarness h;
    TTestSource& source = h.Add<TTestSource>(2);
    auto& client = h.Add<TBT_DDE_Client>();
    auto& poke = h.Add<TBT_DDE_Client_Poke>();
    for (TBT_DDE_Client* c : {static_cast<TBT_DDE_Client*>(&client), static_cast<TBT_DDE_Client*>(&poke)}) {
        c->Service = service.toLower().toStdString();
        c->Item = "MAIN_DDES1_S1";
    }
    h.Connect(source, 0, poke, TBT_DDE_Client_Poke::kInText);
    h.Connect(source, 1, poke, TBT_DDE_Client_Poke::kInClock);
    source.SetText(0, "hello");
    source.Set(1, 5.0L);

    // A listener that the kernel reports as another user is refused.
    platform::SetPeerUserIdSource([](intptr_t) { return std::optional<uint32_t>(platform::CurrentUserId() + 1); });
    h.Start();
    platform::SetPeerUserIdSource(nullptr);
    EXPECT_FALSE(client.Connected);
    h.Stop();

    // A busy partner may miss the half second a link waits: the client then links in a later period.
    const auto linkUp = [&] {
        for (int period = 0; period < 10 && !client.Connected; ++period) {
            clock.AdvanceMs(3000);
            h.Step();
        }
        return client.Connected;
    };
    h.Start();
    ASSERT_TRUE(linkUp()) << process->Errors();
    EXPECT_FALSE(QFile::exists(stale));
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(client, 0), "0");

    source.Set(1, 0.0L);  // a falling edge pokes; the partner's change reaches the clients between steps
    h.Step();
    EXPECT_TRUE(WaitUntil(
        [&] {
            h.Step();
            return CircuitHarness::OutText(client, 0) == "hello";
        },
        20000));
    h.Stop();
    h.Start();
    ASSERT_TRUE(linkUp());
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(client, 0), "hello") << "the first step of a run shows the text";

    // The partner ends: the clients are disconnected and keep their text.
    process->Signal(SIGTERM);
    EXPECT_TRUE(process->WaitForExit(20000));
    EXPECT_TRUE(WaitUntil(
        [&] {
            h.Step();
            return !client.Connected && !poke.Connected;
        },
        20000));
    EXPECT_EQ(CircuitHarness::OutText(client, 0), "hello");
    const int before = client.LinkAttempts;
    clock.AdvanceMs(3000);
    h.Step(5);
    EXPECT_EQ(client.LinkAttempts, before + 1);
    EXPECT_FALSE(client.Connected);

    // The partner is back: the next period links again (it starts from its stored project).
    process = std::make_unique<test::ChildProcess>();
    startPartner(*process);
    EXPECT_TRUE(linkUp());
    h.Step();
    EXPECT_FALSE(CircuitHarness::OutText(client, 0).empty());
    h.Stop();
    process->Signal(SIGTERM);
    EXPECT_TRUE(process->WaitForExit(20000));
}

}  // namespace
}  // namespace nemrix
