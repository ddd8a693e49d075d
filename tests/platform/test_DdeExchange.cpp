// The program's data exchange and its local endpoints: frames, private folders, who may connect,
// stale endpoints, and conversations with the program's own topic.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "common/LocalSocketPeers.h"
#include "platform/DdeClient.h"
#include "platform/DdeExchange.h"
#include "platform/LocalEndpoint.h"
#include "platform/SocketOwner.h"

namespace nemrix::platform {
namespace {

// Builds a buffer from numbers, so that zero bytes can be written plainly and do not end the data
// as they would in a C string.
QByteArray Raw(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes) out.append(static_cast<char>(b));
    return out;
}

TEST(DdeFrames, EncodeAndTakeWholeFramesOnly) {
    const TDdeFrame frame{'D', "MAIN_DDES1_S0", "Text \xE4"};
    const QByteArray bytes = EncodeDdeFrame(frame);
    // The first four bytes give the length of what follows them, lowest byte first: 3 for the kind
    // and the two-byte item length, 13 for the item and 6 for the text, 22 in all. The kind and
    // the item length come next.
    EXPECT_EQ(bytes.left(7), Raw({3 + 13 + 6, 0, 0, 0, 'D', 13, 0}));

    struct Case {
        const char* name;
        QByteArray buffer;
        bool sound;
        std::size_t frames;
        qsizetype left;
    };
    // An incomplete frame is sound and simply waits in the buffer, while a bad header is refused
    // with the buffer left as it was. "Too long" announces 0x01100000 bytes and is refused
    // although only seven have arrived. A length of 2 cannot hold the three header bytes. A length
    // of 4 leaves one byte for an item that claims nine.
    const Case cases[] = {
        {"two frames", bytes + EncodeDdeFrame({'P', "A", ""}), true, 2, 0},
        {"a frame and a part", bytes + bytes.left(5), true, 1, 5},
        {"only a length", bytes.left(3), true, 0, 3},
        {"too long", Raw({0, 0, 0x10, 0x01, 'D', 0, 0}), false, 0, 7},
        {"shorter than its header", Raw({2, 0, 0, 0, 'D', 0}), false, 0, 6},
        {"item beyond the frame", Raw({4, 0, 0, 0, 'D', 9, 0, 'x'}), false, 0, 8},
    };
    for (const Case& c : cases) {
        // Works on a copy because TakeDdeFrames removes the frames it has taken from the buffer.
        QByteArray buffer = c.buffer;
        std::vector<TDdeFrame> frames;
        EXPECT_EQ(TakeDdeFrames(buffer, frames), c.sound) << c.name;
        EXPECT_EQ(frames.size(), c.frames) << c.name;
        EXPECT_EQ(buffer.size(), c.left) << c.name;
        if (!frames.empty()) {
            EXPECT_EQ(frames[0].Kind, 'D') << c.name;
            EXPECT_EQ(frames[0].Item, frame.Item) << c.name;
            EXPECT_EQ(frames[0].Text, frame.Text) << c.name;
        }
    }
    EXPECT_TRUE(SameDdeName("Gegenstelle", "GEGENSTELLE"));
    // Case is ignored for accented letters of the code page too, not only for ASCII.
    EXPECT_TRUE(SameDdeName("\xE4nderung", "\xC4NDERUNG"));
    EXPECT_FALSE(SameDdeName("nemrix", "nemrix2"));
}

// Moves the endpoint root into a temporary folder of its own for each test. Afterwards it puts
// back the default root and the real source of peer user ids, both of which are shared by the
// whole process.
class EndpointTest : public ::testing::Test {
protected:
    EndpointTest() { SetEndpointRoot(root.path() + "/endpoints"); }
    ~EndpointTest() override {
        SetEndpointRoot(QString());
        SetPeerUserIdSource(nullptr);
    }
    QTemporaryDir root;
};

TEST_F(EndpointTest, FoldersArePrivateAndOnlyTheSameUserConnects) {
    const QString folder = EndpointFolder("dde");
    ASSERT_FALSE(folder.isEmpty());
    // The root is checked as well as the folder inside it: both must be open to their owner alone,
    // mode 0700.
    for (const QString& path : {root.path() + "/endpoints", folder}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << path.toStdString();
    }

    const QString path = folder + "/Partner.1";
    std::unique_ptr<QLocalSocket> socket;
    EXPECT_EQ(ConnectEndpoint(path, 200, socket), TEndpointConnect::Missing);
    // Leaves a socket file that nobody listens on, which is what tells Stale from Missing.
    ASSERT_TRUE(test::MakeStaleSocket(path));
    EXPECT_EQ(ConnectEndpoint(path, 200, socket), TEndpointConnect::Stale);
    EXPECT_FALSE(QFileInfo::exists(path)) << "a stale endpoint is removed";

    QLocalServer server;
    ASSERT_TRUE(ListenEndpoint(server, path));
    EXPECT_EQ(ConnectEndpoint(path, 1000, socket), TEndpointConnect::Connected);
    ASSERT_NE(socket, nullptr);
    // Reports every peer as a user whose id is one higher than the current one, so the test's own
    // server counts as foreign.
    SetPeerUserIdSource([](intptr_t) { return std::optional<uint32_t>(CurrentUserId() + 1); });
    EXPECT_EQ(ConnectEndpoint(path, 1000, socket), TEndpointConnect::Foreign);
    // The pointer still held the earlier connection, so this shows that a refused attempt clears
    // it.
    EXPECT_EQ(socket, nullptr);
    SetPeerUserIdSource(nullptr);

    // A second listener on a live endpoint is refused; the live one keeps it.
    QLocalServer second;
    EXPECT_FALSE(ListenEndpoint(second, path));
    EXPECT_TRUE(server.isListening());
}

TEST(DdeServerEndpoint, ClosesPeersOfAnotherUser) {
    TDdeServer& server = TDdeServer::Instance();
    server.Publish();
    const QString path = server.EndpointPath();
    if (path.isEmpty()) GTEST_SKIP() << "no endpoint folder here";
    SetPeerUserIdSource([](intptr_t) { return std::optional<uint32_t>(CurrentUserId() + 1); });
    QLocalSocket foreign;
    foreign.connectToServer(path);
    ASSERT_TRUE(foreign.waitForConnected(1000));
    foreign.write(EncodeDdeFrame({'C', "DDE", ""}));
    foreign.flush();
    QDeadlineTimer deadline(5000);
    // Server and client share this thread. processEvents lets the server accept and drop the peer,
    // and the short wait lets the client's socket notice it. The deadline ends the loop after five
    // seconds if the connection stays open.
    while (foreign.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        foreign.waitForReadyRead(5);
    }
    SetPeerUserIdSource(nullptr);
    EXPECT_NE(foreign.state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(foreign.bytesAvailable(), 0) << "no answer for another user";
}

TEST(DdeConversation, OwnServiceLinksInProcess) {
    TDdeServer& server = TDdeServer::Instance();
    server.Publish();
    // The item must exist before a conversation can ask for it: StartAdvise on an unknown name
    // fails below.
    server.AddItem("CONV_DDES1_S0", "0");

    auto refused = CreateDdeClientConv();
    EXPECT_FALSE(refused->SetLink(OwnDdeServiceName(), "Other")) << "only the topic DDE";

    auto conversation = CreateDdeClientConv();
    ASSERT_TRUE(conversation->SetLink(OwnDdeServiceName(), "DDE"));
    EXPECT_FALSE(conversation->StartAdvise("CONV_DDES1_NONE"));
    ASSERT_TRUE(conversation->StartAdvise("CONV_DDES1_S0"));
    // The current text is there as soon as the advise starts, before the server has changed
    // anything.
    EXPECT_EQ(conversation->ItemText("CONV_DDES1_S0"), "0");
    server.SetItemText("CONV_DDES1_S0", "changed");
    // No events are processed in between, so within the process a change reaches the conversation
    // during SetItemText itself.
    EXPECT_EQ(conversation->ItemText("CONV_DDES1_S0"), "changed");
    EXPECT_TRUE(conversation->Poke("CONV_DDES1_S0", "poked"));
    EXPECT_EQ(server.ItemText("CONV_DDES1_S0"), "poked");
    // The poked text comes back to the conversation that sent it, because its advise is still
    // running.
    EXPECT_EQ(conversation->ItemText("CONV_DDES1_S0"), "poked");
    conversation->CloseLink();
    server.SetItemText("CONV_DDES1_S0", "after");
    // The closed conversation keeps the last text it received and no longer follows the server.
    EXPECT_EQ(conversation->ItemText("CONV_DDES1_S0"), "poked") << "no advise after the link ended";
    EXPECT_FALSE(conversation->Poke("CONV_DDES1_S0", "x"));
    // The server is one instance for the whole process, so the item would otherwise remain for
    // later tests.
    server.RemoveItem("CONV_DDES1_S0");
}

}  // namespace
}  // namespace nemrix::platform
