// The owner of a loopback connection's far end, from the kernel's socket listings.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "common/TestSupport.h"
#include "platform/SocketOwner.h"

namespace nemrix::platform {
namespace {

// Column titles that open a listing; the lookup must pass over this line without taking it for an
// entry.
const char* kHeading =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// One listing entry, local end before remote end, with the user id as the eighth field. The id is
// passed as text so that a case can also write a damaged one such as "12x".
std::string Line(int slot, const SocketEnd& local, const SocketEnd& remote, const std::string& uid) {
    return "   " + std::to_string(slot) + ": " + KernelEndText(local) + " " + KernelEndText(remote) +
           " 01 00000000:00000000 00:00000000 00000000  " + uid + "        0 4711 1 0000000000000000 20 4 30 10 -1\n";
}

TEST(SocketOwnerTest, OwnerOfTheFarEndFromListings) {
    const SocketEnd companion{QHostAddress(QStringLiteral("127.0.0.1")), 31234};
    const SocketEnd program{QHostAddress(QStringLiteral("127.0.0.1")), 40000};
    const SocketEnd listener{QHostAddress(QStringLiteral("127.0.0.1")), 31234};
    const SocketEnd any{QHostAddress(QStringLiteral("0.0.0.0")), 0};
    const SocketEnd mappedCompanion{QHostAddress(QStringLiteral("::ffff:127.0.0.1")), 31234};
    const SocketEnd mappedProgram{QHostAddress(QStringLiteral("::ffff:127.0.0.1")), 40000};
    struct Case {
        const char* what;
        std::string listing;
        // Optional, because user id 0 is a real owner and must stay distinct from finding none.
        std::optional<uint32_t> owner;
    };
    const std::vector<Case> cases = {
        {"same user", std::string(kHeading) + Line(0, listener, any, "1000") + Line(1, companion, program, "1000") +
                          Line(2, program, companion, "1000"),
         1000u},
        {"other user", std::string(kHeading) + Line(0, program, companion, "1000") + Line(1, companion, program, "0"),
         0u},
        // Only our own end is listed: the far end is not on this machine (or gone).
        {"entry missing", std::string(kHeading) + Line(0, program, companion, "1000"), std::nullopt},
        {"far end on another port", std::string(kHeading) + Line(0, SocketEnd{companion.Address, 31235}, program, "7"),
         std::nullopt},
        {"IPv4-mapped listing", std::string(kHeading) + Line(0, mappedCompanion, mappedProgram, "1001"), 1001u},
        {"damaged uid", std::string(kHeading) + Line(0, companion, program, "12x"), std::nullopt},
        {"empty listing", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entry looked for has the companion as its local end and the program as its remote
        // end. In "other user" the mirrored entry says 1000, but the answer is 0 from the entry
        // seen from the companion's side.
        EXPECT_EQ(SocketOwnerInListing(c.listing, companion, program), c.owner);
    }
}

TEST(SocketOwnerTest, KernelAddressTextOfIpv4) {
    // The kernel prints the address word in the machine's byte order: the same bytes read back.
    const SocketEnd end{QHostAddress(QStringLiteral("127.0.0.1")), 31234};
    const std::string text = KernelEndText(end);
    // Eight hex digits of address, a colon and four of port make 13 characters.
    EXPECT_EQ(text.size(), 13u);
    // 31234 is 7A02 in hex. The address digits are left unchecked because they depend on the
    // machine's byte order.
    EXPECT_EQ(text.substr(8), ":7A02");
    // With the same end on both sides, this checks only that the written text is found again.
    EXPECT_EQ(SocketOwnerInListing(std::string(kHeading) + Line(0, end, end, "5"), end, end), 5u);
}

TEST(SocketOwnerTest, LoopbackPeerBelongsToThisUser) {
    QTcpServer server;
    // Port 0 lets the system pick a free one, so parallel runs do not collide.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(test::SpinUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    // Both ends belong to this process, so the owner must be the current user.
    EXPECT_EQ(PeerSocketOwner(client), CurrentUserId());
}

}  // namespace
}  // namespace nemrix::platform
