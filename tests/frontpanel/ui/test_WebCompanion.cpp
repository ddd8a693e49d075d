// The web-server companion program on its own: programs connecting to its link, browsers asking
// it for pages and images, the requests it sends to the programs and the files it refuses.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "frontpanel/ui/WebTestPeers.h"

namespace nemrix {
namespace {

using webtest::TCompanion;
using webtest::THttpGet;
using webtest::TLinePeer;

class WebCompanionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(companion.Start()); }

    // A program that connects and answers "Name?" with its caption and current number; the
    // number the companion assigns.
    int Connect(TLinePeer& program, const std::string& caption, const std::string& current = "0") {
        program.Socket()->connectToHost(QHostAddress::LocalHost, companion.LinkPort);
        EXPECT_EQ(program.Line(), "Name?");
        EXPECT_EQ(program.Line(), companion.DataFolder.toStdString());
        program.Send({caption, current});
        const auto number = program.Line();
        return number ? std::stoi(*number) : -1;
    }
    void WriteTempFile(const QString& name, const QByteArray& data) {
        QFile file(companion.DataFolder + QStringLiteral("TempFiles/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    TCompanion companion;
    QTcpSocket firstSocket, secondSocket;
    TLinePeer first{&firstSocket}, second{&secondSocket};
};

TEST_F(WebCompanionTest, ProgramsGetFreeNumbersAndAreListed) {
    EXPECT_EQ(Connect(first, "Anlage <1>"), 1);
    EXPECT_EQ(Connect(second, "Pumpe"), 2);
    THttpGet list(companion.HttpPort, "/");
    ASSERT_TRUE(list.Wait());
    EXPECT_EQ(list.Status(), 200);
    EXPECT_TRUE(list.Body().contains("<a href=\"/Front?ClientNo=1&amp;FPLNo=0\">Anlage &lt;1&gt;</a>"));
    EXPECT_TRUE(list.Body().contains("<a href=\"/Front?ClientNo=2&amp;FPLNo=0\">Pumpe</a>"));

    // A program that had number 2 before keeps asking for it; it is taken, so it gets 3; a free
    // one it asks for is kept.
    QTcpSocket thirdSocket, fourthSocket;
    TLinePeer third(&thirdSocket), fourth(&fourthSocket);
    EXPECT_EQ(Connect(third, "Dritte", "2"), 3);
    EXPECT_EQ(Connect(fourth, "Vierte", "7"), 7);
}

TEST_F(WebCompanionTest, PagesAreAskedForAndAcknowledged) {
    ASSERT_EQ(Connect(first, "Anlage"), 1);

    THttpGet front(companion.HttpPort, "/Front?ClientNo=1&FPLNo=2");
    EXPECT_EQ(first.Lines(2), (std::vector<std::string>{"FPL=2", ""}));
    first.Send({"2", "<head></head>", "<b>S1</b>"});
    EXPECT_EQ(first.Line(), "OK");
    ASSERT_TRUE(front.Wait());
    EXPECT_EQ(front.Status(), 200);
    EXPECT_EQ(front.Body(), "<html>\r\n<head></head>\r\n<b>S1</b>\r\n</body></html>\r\n");

    // Details: the action with the query text and code, then the element's page by its
    // (decoded) name.
    THttpGet details(companion.HttpPort, "/Details?ClientNo=1&FPLNo=0&Control=MainModul.S%201&Action=2");
    EXPECT_EQ(first.Lines(5), (std::vector<std::string>{"Action!", "ClientNo=1&FPLNo=0&Control=MainModul.S%201&Action=2",
                                                        "2", "FPL=0", "MainModul.S 1"}));
    first.Send({"0"});
    EXPECT_EQ(first.Line(), "OK");
    ASSERT_TRUE(details.Wait());
    EXPECT_EQ(details.Status(), 200);

    // A form: the action with code 12, then the page of the form's panel.
    THttpGet submit(companion.HttpPort, "/Submit?Client1.FPL3.MainModul.NE1=12%2C5");
    EXPECT_EQ(first.Lines(5), (std::vector<std::string>{"Action!", "Client1.FPL3.MainModul.NE1=12%2C5", "12", "FPL=3", ""}));
    first.Send({"1", "x"});
    EXPECT_EQ(first.Line(), "OK");
    ASSERT_TRUE(submit.Wait());
    EXPECT_EQ(submit.Body(), "<html>\r\nx\r\n</body></html>\r\n");
}

TEST_F(WebCompanionTest, BadRequestsAreRefusedWithoutAskingAProgram) {
    ASSERT_EQ(Connect(first, "Anlage"), 1);
    struct Case {
        QByteArray target;
        int status;
    };
    const std::vector<Case> cases = {
        {"/Front?ClientNo=9&FPLNo=0", 502},             // no such program
        {"/Front?ClientNo=x&FPLNo=0", 400},
        {"/Details?ClientNo=1&FPLNo=0&Control=A%0D%0AShutDown!&Action=1", 400},  // a line break in the name
        {"/Submit?Name=1", 400},
        {"/Unknown", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        THttpGet get(companion.HttpPort, c.target);
        ASSERT_TRUE(get.Wait());
        EXPECT_EQ(get.Status(), c.status);
    }
    EXPECT_FALSE(first.Line(300).has_value());  // nothing was asked
}

TEST_F(WebCompanionTest, TempFilesByNameWithoutRegardToCaseAndNothingOutside) {
    WriteTempFile(QStringLiteral("MainModul.S1.JPG"), "jpeg bytes");
    WriteTempFile(QStringLiteral("Hilfe.txt"), "help");
    QFile outside(companion.DataFolder + QStringLiteral("secret.txt"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("secret");
    outside.close();
    ASSERT_TRUE(QFile::link(outside.fileName(), companion.DataFolder + QStringLiteral("TempFiles/link.txt")));

    struct Case {
        QByteArray target;
        int status;
        QByteArray body;
    };
    const std::vector<Case> cases = {
        {"/TempFiles/MainModul.S1.jpg", 200, "jpeg bytes"},
        {"/tempfiles/mainmodul.s1.JPG", 200, "jpeg bytes"},
        {"/TempFiles%5CMainModul.S1.jpg", 200, "jpeg bytes"},  // a Windows link's backslash
        {"/TempFiles/Hilfe.txt", 200, "help"},
        {"/TempFiles/../secret.txt", 403, ""},
        {"/TempFiles/..%2Fsecret.txt", 403, ""},
        {"/TempFiles/%2E%2E", 403, ""},
        {"/TempFiles//etc/passwd", 403, ""},
        {"/TempFiles/" + QFile::encodeName(companion.DataFolder) + "secret.txt", 403, ""},
        {"/TempFiles/link.txt", 404, ""},
        {"/TempFiles/none.jpg", 404, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        THttpGet get(companion.HttpPort, c.target);
        ASSERT_TRUE(get.Wait());
        EXPECT_EQ(get.Status(), c.status);
        if (c.status == 200) EXPECT_EQ(get.Body(), c.body);
    }
    THttpGet image(companion.HttpPort, "/TempFiles/MainModul.S1.jpg");
    ASSERT_TRUE(image.Wait());
    EXPECT_EQ(image.Header("Content-Type"), "image/jpeg");
}

TEST_F(WebCompanionTest, AProgramThatLeavesFailsItsPendingPage) {
    ASSERT_EQ(Connect(first, "Anlage"), 1);
    THttpGet front(companion.HttpPort, "/Front?ClientNo=1&FPLNo=0");
    EXPECT_EQ(first.Lines(2), (std::vector<std::string>{"FPL=0", ""}));
    firstSocket.disconnectFromHost();
    ASSERT_TRUE(front.Wait());
    EXPECT_EQ(front.Status(), 502);
    THttpGet list(companion.HttpPort, "/");
    ASSERT_TRUE(list.Wait());
    EXPECT_FALSE(list.Body().contains("Anlage"));
}

}  // namespace
}  // namespace nemrix
