// The web-server companion program on its own: programs connecting to its link, browsers asking
// it for pages and images, the requests it sends to the programs and the files it refuses; what
// it holds against (foreign pages and host names, other users' links, floods, idle crowds).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>
#include <optional>

#include <QDir>
#include <QFile>

#include "CompanionServer.h"
#include "frontpanel/ui/WebTestPeers.h"

namespace nemrix {
namespace {

using webtest::TCompanion;
using webtest::THttpGet;
using webtest::TLinePeer;

// The token in a served page's form.
QByteArray TokenIn(const QByteArray& body) {
    const QByteArray mark = "name=\"Token\" value=\"";
    const qsizetype at = body.indexOf(mark);
    if (at < 0) return {};
    const qsizetype from = at + mark.size();
    return body.mid(from, body.indexOf('"', from) - from);
}

// The settings of a companion in this process: free loopback ports, the folder given.
tessoweb::TSettings InProcess(const QTemporaryDir& dir) {
    tessoweb::TSettings settings;
    settings.DataFolder = dir.path();
    settings.LinkPort = 0;
    settings.HttpPort = 0;
    return settings;
}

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
    // The token of a program's pages: a page with a form is asked for and answered.
    QByteArray PageToken(TLinePeer& program, int number) {
        THttpGet front(companion.HttpPort, "/Front?ClientNo=" + QByteArray::number(number) + "&FPLNo=0");
        if (program.Lines(2) != std::vector<std::string>{"FPL=0", ""}) return {};
        program.Send({"1", "<form action=\"/Submit\"></form>"});
        if (program.Line() != "OK" || !front.Wait()) return {};
        return TokenIn(front.Body());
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
    EXPECT_EQ(Connect(first, "Anlage"), 1);
    EXPECT_EQ(Connect(second, "Pumpe"), 2);
    // The list asks every program for its caption as it is now (the first was renamed since it
    // linked); each keeps its number.
    THttpGet list(companion.HttpPort, "/");
    for (TLinePeer* program : {&first, &second}) {
        EXPECT_EQ(program->Lines(2), (std::vector<std::string>{"Name?", companion.DataFolder.toStdString()}));
    }
    first.Send({"Anlage <1>", "1"});
    second.Send({"Pumpe", "2"});
    EXPECT_EQ(first.Line(), "1");
    EXPECT_EQ(second.Line(), "2");
    ASSERT_TRUE(list.Wait());
    EXPECT_EQ(list.Status(), 200);
    EXPECT_TRUE(list.Body().contains("<a href=\"/Front?ClientNo=1&amp;FPLNo=0\">Anlage &lt;1&gt;</a>"));
    EXPECT_TRUE(list.Body().contains("<a href=\"/Front?ClientNo=2&amp;FPLNo=0\">Pumpe</a>"));
    // A program that does not answer keeps its caption; the list does not wait for it.
    THttpGet again(companion.HttpPort, "/");
    ASSERT_TRUE(again.Wait());
    EXPECT_TRUE(again.Body().contains("Anlage &lt;1&gt;</a>"));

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
    first.Send({"3", "<head></head>", "<b>S1</b>", "<FORM action=\"/Submit\"><input name=\"x\"></form><a HREF=\"/Details?ClientNo=1\">"});
    EXPECT_EQ(first.Line(), "OK");
    ASSERT_TRUE(front.Wait());
    EXPECT_EQ(front.Status(), 200);
    // The page's form and link carry the link's token; nothing else changes.
    const QByteArray token = TokenIn(front.Body());
    ASSERT_EQ(token.size(), 32);
    EXPECT_EQ(front.Body(), "<html>\r\n<head></head>\r\n<b>S1</b>\r\n<FORM action=\"/Submit\"><input type=\"hidden\" "
                            "name=\"Token\" value=\"" + token + "\"><input name=\"x\"></form><a HREF=\"/Details?Token=" +
                            token + "&ClientNo=1\">\r\n</body></html>\r\n");
    EXPECT_EQ(front.Header("X-Frame-Options"), "SAMEORIGIN");
    EXPECT_EQ(front.Header("Referrer-Policy"), "same-origin");

    // Details: the action with the query text (without the token) and code, answered with the
    // way to the element's page without the action. That page, loaded again and again (its
    // refresh, a reload), asks for the element's page by its (decoded) name and never repeats
    // the action.
    THttpGet details(companion.HttpPort,
                     "/Details?Token=" + token + "&ClientNo=1&FPLNo=0&Control=MainModul.S%201&Action=2");
    EXPECT_EQ(first.Lines(3),
              (std::vector<std::string>{"Action!", "ClientNo=1&FPLNo=0&Control=MainModul.S%201&Action=2", "2"}));
    ASSERT_TRUE(details.Wait());
    EXPECT_EQ(details.Status(), 303);
    const QByteArray location = details.Header("Location");
    EXPECT_EQ(location, "/Details?ClientNo=1&FPLNo=0&Control=MainModul.S%201");
    for (int refresh = 0; refresh < 4; ++refresh) {
        SCOPED_TRACE(refresh);
        THttpGet page(companion.HttpPort, location);
        EXPECT_EQ(first.Lines(2), (std::vector<std::string>{"FPL=0", "MainModul.S 1"}));
        first.Send({"1", "<b>S 1</b>"});
        EXPECT_EQ(first.Line(), "OK");
        ASSERT_TRUE(page.Wait());
        EXPECT_EQ(page.Status(), 200);
        EXPECT_EQ(page.Body(), "<html>\r\n<b>S 1</b>\r\n</body></html>\r\n");
    }

    // A form: the action with code 12, answered with the way to the form's panel; a browser's
    // Origin and Referer of the page itself are welcome.
    const QByteArray own = "http://127.0.0.1:" + QByteArray::number(companion.HttpPort);
    THttpGet submit(companion.HttpPort, "/Submit?Client1.FPL3.MainModul.NE1=12%2C5&Token=" + token,
                    "Origin: " + own + "\r\nReferer: " + own + "/Front?ClientNo=1&FPLNo=3\r\n",
                    own.mid(7));
    EXPECT_EQ(first.Lines(3), (std::vector<std::string>{"Action!", "Client1.FPL3.MainModul.NE1=12%2C5", "12"}));
    ASSERT_TRUE(submit.Wait());
    EXPECT_EQ(submit.Status(), 303);
    EXPECT_EQ(submit.Header("Location"), "/Front?ClientNo=1&FPLNo=3");
    EXPECT_FALSE(first.Line(300).has_value());  // the action alone
}

// A page elsewhere (or a name of another site that now leads here) operates nothing: a foreign
// host name, a foreign Origin or Referer, a missing or another link's token all get 403 and the
// program is asked nothing.
TEST_F(WebCompanionTest, ForeignPagesAndMissingTokensChangeNothing) {
    ASSERT_EQ(Connect(first, "Anlage"), 1);
    ASSERT_EQ(Connect(second, "Pumpe"), 2);
    const QByteArray token = PageToken(first, 1);
    const QByteArray other = PageToken(second, 2);
    ASSERT_FALSE(token.isEmpty());
    ASSERT_NE(token, other);
    const QByteArray port = QByteArray::number(companion.HttpPort);
    const QByteArray details = "/Details?ClientNo=1&FPLNo=0&Control=S1&Action=2&Token=" + token;
    const QByteArray submit = "/Submit?Client1.FPL0.S1=1&Token=" + token;
    struct Case {
        const char* name;
        QByteArray target, fields, host;
        int status;
    };
    const std::vector<Case> cases = {
        {"foreign host", "/Front?ClientNo=1&FPLNo=0", "", "evil.example:" + port, 403},
        {"foreign host, the list", "/", "", "evil.example", 403},
        {"no host", "/Front?ClientNo=1&FPLNo=0", "", "", 400},
        {"two hosts", "/", "Host: localhost\r\n", "127.0.0.1", 400},
        {"foreign host with the token", details, "", "evil.example:" + port, 403},
        {"foreign origin", details, "Origin: http://evil.example\r\n", "127.0.0.1:" + port, 403},
        {"origin of another port", submit, "Origin: http://127.0.0.1:1\r\n", "127.0.0.1:" + port, 403},
        {"null origin", submit, "Origin: null\r\n", "127.0.0.1:" + port, 403},
        {"foreign referer", details, "Referer: http://evil.example/x\r\n", "127.0.0.1:" + port, 403},
        {"no token", "/Details?ClientNo=1&FPLNo=0&Control=S1&Action=2", "", "127.0.0.1", 403},
        {"form without token", "/Submit?Client1.FPL0.S1=1", "", "127.0.0.1", 403},
        {"another link's token", "/Submit?Client1.FPL0.S1=1&Token=" + other, "", "127.0.0.1", 403},
        {"two tokens", submit + "&Token=" + token, "", "127.0.0.1", 403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THttpGet get(companion.HttpPort, c.target, c.fields, c.host);
        ASSERT_TRUE(get.Wait());
        EXPECT_EQ(get.Status(), c.status);
    }
    EXPECT_FALSE(first.Line(300).has_value());  // nothing was asked
    EXPECT_FALSE(second.Line(50).has_value());

    // The names it answers to: localhost and the listening address, any port.
    for (const QByteArray& host : {QByteArray("localhost:") + port, QByteArray("LOCALHOST"), QByteArray("127.0.0.1")}) {
        THttpGet list(companion.HttpPort, "/", {}, host);
        ASSERT_TRUE(list.Wait());
        EXPECT_EQ(list.Status(), 200) << host.toStdString();
    }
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
    // A second name of a file outside, and a file inside that has a second name outside.
    ASSERT_EQ(::link(QFile::encodeName(outside.fileName()).constData(),
                     QFile::encodeName(companion.DataFolder + QStringLiteral("TempFiles/hard.txt")).constData()),
              0);
    WriteTempFile(QStringLiteral("Bild.jpg"), "picture");
    ASSERT_EQ(::link(QFile::encodeName(companion.DataFolder + QStringLiteral("TempFiles/Bild.jpg")).constData(),
                     QFile::encodeName(companion.DataFolder + QStringLiteral("copy.jpg")).constData()),
              0);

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
        {"/TempFiles/hard.txt", 404, ""},
        {"/TempFiles/Bild.jpg", 404, ""},
        {"/TempFiles/none.jpg", 404, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        THttpGet get(companion.HttpPort, c.target);
        ASSERT_TRUE(get.Wait());
        EXPECT_EQ(get.Status(), c.status);
        if (c.status == 200) {
            EXPECT_EQ(get.Body(), c.body);
        }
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
    // The page says so and comes again by itself, so that it is back once the program is.
    EXPECT_TRUE(front.Body().contains("<meta http-equiv=\"refresh\" content=\"5\">")) << front.Body().toStdString();
    EXPECT_TRUE(front.Body().contains("Anlage")) << front.Body().toStdString();
    THttpGet list(companion.HttpPort, "/");
    ASSERT_TRUE(list.Wait());
    EXPECT_FALSE(list.Body().contains("Anlage"));
}

// What a browser floods the companion with after a request head, and a program's page or line
// beyond the limits, leave its memory where it was (its resident size against its start).
TEST_F(WebCompanionTest, FloodsAndOversizedPagesLeaveMemoryBounded) {
    ASSERT_EQ(Connect(first, "Anlage"), 1);
    const qint64 start = companion.ResidentKiB();
    ASSERT_GT(start, 0);
    const auto bounded = [&](const char* what) {
        const qint64 now = companion.ResidentKiB();
        EXPECT_LT(now, 4 * start) << what << ": " << now << " KiB against " << start << " KiB at the start";
    };

    // A head, then up to 256 MiB more while the program is asked for the page.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const timeval fiveSeconds{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &fiveSeconds, sizeof fiveSeconds);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(companion.HttpPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const QByteArray head = "GET /Front?ClientNo=1&FPLNo=0 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::send(fd, head.constData(), static_cast<size_t>(head.size()), MSG_NOSIGNAL), head.size());
    const QByteArray chunk(1024 * 1024, 'x');
    qint64 sent = 0;
    while (sent < 256LL * 1024 * 1024) {
        const ssize_t n = ::send(fd, chunk.constData(), static_cast<size_t>(chunk.size()), MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += n;
    }
    ::close(fd);
    EXPECT_LT(sent, 256LL * 1024 * 1024) << "the companion read the whole flood";
    bounded("flood after a head");
    EXPECT_EQ(first.Lines(2), (std::vector<std::string>{"FPL=0", ""}));
    first.Send({"0"});
    EXPECT_EQ(first.Line(), "OK");

    // A line longer than the companion takes: the browser is told, the link is closed.
    THttpGet line(companion.HttpPort, "/Front?ClientNo=1&FPLNo=0");
    EXPECT_EQ(first.Lines(2), (std::vector<std::string>{"FPL=0", ""}));
    first.SendRaw("1\r\n" + QByteArray(3 * 1024 * 1024, 'y'));
    ASSERT_TRUE(line.Wait());
    EXPECT_EQ(line.Status(), 502);
    EXPECT_TRUE(line.Body().contains("gr\xF6\xDF" "er, als dieser Server annimmt")) << line.Body().toStdString();
    EXPECT_TRUE(test::SpinUntil([&] { return first.Closed(); }));
    bounded("an oversized line");

    // A page of 24 MiB in lines the companion takes one by one.
    ASSERT_EQ(Connect(second, "Anlage"), 1);
    THttpGet page(companion.HttpPort, "/Front?ClientNo=1&FPLNo=0");
    EXPECT_EQ(second.Lines(2), (std::vector<std::string>{"FPL=0", ""}));
    const QByteArray piece(512 * 1024, 'z');
    second.SendRaw("48\r\n");
    for (int i = 0; i < 48 && !second.Closed(); ++i) second.SendRaw(piece + "\r\n");
    ASSERT_TRUE(page.Wait());
    EXPECT_EQ(page.Status(), 502);
    EXPECT_TRUE(page.Body().contains("gr\xF6\xDF" "er, als dieser Server annimmt")) << page.Body().toStdString();
    bounded("an oversized page");
    EXPECT_TRUE(companion.Running());
}

// The head limit holds however the head comes in: a head (with its blank line) of up to 16 KiB is
// served, a longer one gets the 400 answer, also when it is complete in the first bytes read
// and when it is twice the limit and more (the answer is read, not cut off by a reset).
TEST_F(WebCompanionTest, HeadsOverTheLimitGetTheirAnswer) {
    const QByteArray start = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const struct {
        int size;
        int status;
    } cases[] = {{1000, 200}, {16 * 1024, 200}, {16 * 1024 + 1, 400}, {16 * 1024 + 512, 400},
                 {32 * 1024, 400}, {33 * 1024, 400}, {48 * 1024, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // "X-Pad: " + padding + CR LF, then the blank line.
        const QByteArray pad(c.size - start.size() - 9 - 2, 'p');
        THttpGet get(companion.HttpPort, "/", "X-Pad: " + pad + "\r\n");
        ASSERT_TRUE(get.Wait());
        EXPECT_EQ(get.Status(), c.status) << get.Answer().left(200).toStdString();
        if (c.status == 400) {
            EXPECT_TRUE(get.Body().contains("Die Anfrage ist zu gro\xDF.")) << get.Body().toStdString();
        }
    }
}

// One browser asking for many pages at once waits in a short queue of its own: the program is
// asked for one page at a time, the queues take turns, so another browser's page comes next;
// the requests of a browser that has gone are not asked for at all, and a full queue puts out its
// oldest with an answer to come again.
TEST_F(WebCompanionTest, AFloodOfPagesDelaysAnotherBrowsersPageByOnePageAtMost) {
    ASSERT_EQ(Connect(first, "Anlage"), 1);
    const auto answered = [](std::vector<std::unique_ptr<THttpGet>>& gets, int status) {
        int count = 0;
        for (auto& get : gets) count += get->Wait(0) && get->Status() == status ? 1 : 0;
        return count;
    };
    std::vector<std::unique_ptr<THttpGet>> flood;
    for (int i = 0; i < 10; ++i) {
        flood.push_back(std::make_unique<THttpGet>(companion.HttpPort, "/Front?ClientNo=1&FPLNo=0"));
    }
    EXPECT_EQ(first.Lines(2), (std::vector<std::string>{"FPL=0", ""}));
    // One is asked for, four wait, five are told to come again.
    EXPECT_TRUE(test::SpinUntil([&] { return answered(flood, 503) == 5; })) << answered(flood, 503);

    // Another browser asks for five panels; its oldest is put out as well once all are there.
    const QHostAddress other(QStringLiteral("127.0.0.2"));
    std::vector<std::unique_ptr<THttpGet>> pages;
    for (int panel = 7; panel < 12; ++panel) {
        pages.push_back(std::make_unique<THttpGet>(companion.HttpPort,
                                                   "/Front?ClientNo=1&FPLNo=" + QByteArray::number(panel), QByteArray(),
                                                   "127.0.0.1", other));
    }
    EXPECT_TRUE(test::SpinUntil([&] { return answered(pages, 503) == 1; }));
    const auto otherPanel = [&](const std::optional<std::string>& line) {
        return line && line->size() == 5 && line->rfind("FPL=", 0) == 0 && (*line)[4] >= '7' && (*line)[4] <= '9';
    };
    const auto otherPanels = [&](const std::optional<std::string>& line) {
        return otherPanel(line) || line == "FPL=10" || line == "FPL=11";
    };

    // The page on its way is answered: the next asked for is the other browser's.
    first.Send({"0"});
    EXPECT_EQ(first.Line(), "OK");
    auto asked = first.Line();
    EXPECT_TRUE(otherPanels(asked)) << asked.value_or("nothing");
    EXPECT_EQ(first.Line(), "");
    // The flooding browser goes away: its waiting pages are not asked for.
    for (auto& get : flood) get->Abort();
    EXPECT_FALSE(first.Line(300).has_value());
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        if (page > 0) {
            asked = first.Line();
            EXPECT_TRUE(otherPanels(asked)) << asked.value_or("nothing");
            EXPECT_EQ(first.Line(), "");
        }
        first.Send({"0"});
        EXPECT_EQ(first.Line(), "OK");
    }
    EXPECT_FALSE(first.Line(300).has_value());
    EXPECT_TRUE(test::SpinUntil([&] { return answered(pages, 200) == 4; }));
}

// The companion's own answers are small pages in the language of its settings, with the
// program's caption and its panel's colour where a program is concerned; the answer that a
// program did not answer comes again by itself.
TEST(WebCompanionMessages, InTheLanguageOfTheSettingsAndThePanelsLook) {
    const struct {
        const char* language;
        const char* noAnswer;
        const char* notFound;
        const char* unknownHost;
        const char* outdated;
    } languages[] = {
        {"de", "Das Programm hat nicht geantwortet.", "Nicht gefunden.", "Unbekannter Rechnername.",
         "Diese Seite ist nicht mehr aktuell."},
        {"en", "The program did not answer.", "Not found.", "Unknown host name.", "This page is out of date."},
        {"fr", "Le programme n'a pas r\xE9pondu.", "Introuvable.", "Nom d'h\xF4te inconnu.",
         "Cette page n'est plus \xE0 jour."},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        TCompanion companion;
        ASSERT_TRUE(companion.Start(QByteArray("[Http]\nLanguage=") + l.language + "\n"));
        QTcpSocket socket;
        TLinePeer program(&socket);
        socket.connectToHost(QHostAddress::LocalHost, companion.LinkPort);
        ASSERT_EQ(program.Lines(2).size(), 2u);
        program.Send({"Anlage", "0"});
        ASSERT_EQ(program.Line(), "1");
        // A page tells the panel's colour.
        THttpGet front(companion.HttpPort, "/Front?ClientNo=1&FPLNo=0");
        ASSERT_EQ(program.Lines(2).size(), 2u);
        program.Send({"2", "<BODY BGCOLOR=#102030>", "<FONT Size=\"5\">Anlage</FONT></BR></BR>"});
        ASSERT_EQ(program.Line(), "OK");
        ASSERT_TRUE(front.Wait());

        const QByteArray port = QByteArray::number(companion.HttpPort);
        const struct {
            QByteArray target, host;
            int status;
            const char* text;
            bool refresh;
        } cases[] = {
            {"/Details?ClientNo=1&FPLNo=0&Control=S1&Action=2&Token=x", "127.0.0.1", 403, l.outdated, false},
            {"/Unknown", "127.0.0.1", 404, l.notFound, false},
            {"/TempFiles/none.jpg", "127.0.0.1", 404, l.notFound, false},
            {"/", "evil.example:" + port, 403, l.unknownHost, false},
            {"/Front?ClientNo=1&FPLNo=0", "127.0.0.1", 502, l.noAnswer, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.target.toStdString());
            if (c.status == 502) {
                socket.disconnectFromHost();
                ASSERT_TRUE(test::SpinUntil([&] { return program.Closed(); }));
            }
            THttpGet get(companion.HttpPort, c.target, {}, c.host);
            ASSERT_TRUE(get.Wait());
            EXPECT_EQ(get.Status(), c.status);
            EXPECT_EQ(get.Header("Content-Type"), "text/html; charset=windows-1252");
            EXPECT_TRUE(get.Body().contains(c.text)) << get.Body().toStdString();
            EXPECT_TRUE(get.Body().contains("<BODY BGCOLOR=")) << get.Body().toStdString();
            EXPECT_EQ(get.Body().contains("http-equiv=\"refresh\""), c.refresh) << get.Body().toStdString();
            if (c.status != 404 && c.host == "127.0.0.1") {
                // The program concerned: its caption and colour.
                EXPECT_TRUE(get.Body().contains("<FONT Size=\"5\">Anlage</FONT>")) << get.Body().toStdString();
                EXPECT_TRUE(get.Body().contains("#102030")) << get.Body().toStdString();
            }
        }
    }
}

// What is not there, in the language the companion was started with (the program's): a number
// no program has had gets a page that says so and does not come again (no refresh) for a
// panel, an element, its action and a form, and asks no program; the list of programs, empty at
// the start and again once the only program has ended its link, says that no program publishes.
TEST(WebCompanionMessages, AnUnknownNumberAndAnEmptyListSayWhatIsWrong) {
    const struct {
        const char* language;
        const char* unknown;
        const char* none;
    } languages[] = {
        {"de", "Unter dieser Nummer ist kein Programm mit diesem Server verbunden.",
         "Zurzeit ver\xF6" "ffentlicht kein Programm seine Frontplatten \xFC" "ber diesen Server."},
        {"en", "No program is linked to this server under this number.",
         "At present no program publishes its front panels through this server."},
        {"fr", "Aucun programme n'est reli\xE9 \xE0 ce serveur sous ce num\xE9ro.",
         "Actuellement aucun programme ne publie ses panneaux par ce serveur."},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        TCompanion companion;
        ASSERT_TRUE(companion.Start(QByteArray("[Http]\nLanguage=") + l.language + "\n"));
        const auto listSaysNone = [&] {
            THttpGet list(companion.HttpPort, "/");
            EXPECT_TRUE(list.Wait());
            EXPECT_EQ(list.Status(), 200);
            EXPECT_TRUE(list.Body().contains(l.none)) << list.Body().toStdString();
            EXPECT_FALSE(list.Body().contains("<p>-</p>")) << list.Body().toStdString();
        };
        listSaysNone();

        QTcpSocket socket;
        TLinePeer program(&socket);
        socket.connectToHost(QHostAddress::LocalHost, companion.LinkPort);
        ASSERT_EQ(program.Lines(2).size(), 2u);
        program.Send({"Anlage", "0"});
        ASSERT_EQ(program.Line(), "1");
        const QByteArray own = "http://127.0.0.1:" + QByteArray::number(companion.HttpPort);
        for (const QByteArray& target : {QByteArray("/Front?ClientNo=7&FPLNo=0"),
                                        QByteArray("/Details?ClientNo=7&FPLNo=0&Control=MainModul.S1"),
                                        QByteArray("/Details?ClientNo=7&FPLNo=0&Control=MainModul.S1&Action=2&Token=x"),
                                        QByteArray("/Submit?Client7.FPL0.MainModul.NE1=5&Token=x")}) {
            SCOPED_TRACE(target.toStdString());
            THttpGet get(companion.HttpPort, target, "Referer: " + own + "/Front?ClientNo=7&FPLNo=0\r\n", own.mid(7));
            ASSERT_TRUE(get.Wait());
            EXPECT_EQ(get.Status(), 502);
            EXPECT_EQ(get.Header("Content-Type"), "text/html; charset=windows-1252");
            EXPECT_TRUE(get.Body().contains(l.unknown)) << get.Body().toStdString();
            EXPECT_FALSE(get.Body().contains("http-equiv=\"refresh\"")) << get.Body().toStdString();
            EXPECT_TRUE(get.Body().contains("<a href=\"/\">")) << get.Body().toStdString();
        }
        EXPECT_FALSE(program.Line(300).has_value());  // no program was asked

        // The program ends its link: the list says again that none publishes.
        socket.disconnectFromHost();
        ASSERT_TRUE(test::SpinUntil([&] { return program.Closed(); }));
        // (Once the companion has seen the link end.)
        ASSERT_TRUE(test::SpinUntil([&] {
            THttpGet list(companion.HttpPort, "/");
            return list.Wait() && !list.Body().contains("Anlage");
        }));
        listSaysNone();
    }
}

// Parts of the HTTP side on their own: request heads, the host names it answers to, the origins
// of the pages that may operate panels, and the token in the pages.
TEST(WebCompanionParts, HeadsHostsOriginsAndTokens) {
    tessoweb::TRequestHead head;
    ASSERT_TRUE(tessoweb::ParseRequestHead("GET /x?a=1 HTTP/1.1\r\nHost: A:1\r\nX-Two: 1\r\nx-two: 2", head));
    EXPECT_EQ(head.Method, "GET");
    EXPECT_EQ(head.Target, "/x?a=1");
    EXPECT_EQ(head.Field("host"), QByteArray("A:1"));
    EXPECT_EQ(head.Field("origin"), QByteArray());
    EXPECT_FALSE(head.Field("x-two").has_value());
    for (const char* bad : {"", "GET /x", "GET /x FTP/1", "GET  /x HTTP/1.1", "GET /x HTTP/1.1\r\nno colon"}) {
        EXPECT_FALSE(tessoweb::ParseRequestHead(bad, head)) << bad;
    }

    const struct {
        QByteArray authority, host;
    } hosts[] = {
        {"127.0.0.1:8080", "127.0.0.1"}, {"LocalHost", "localhost"}, {"[::1]:80", "::1"}, {"a.example:", ""},
        {"::1", ""}, {"a b", ""}, {"user@host", ""}, {"host:99999x", ""}, {"[::1", ""}, {"", ""},
    };
    for (const auto& h : hosts) EXPECT_EQ(tessoweb::HostOfAuthority(h.authority), h.host) << h.authority.toStdString();
    const struct {
        QByteArray url, authority;
    } urls[] = {
        {"http://127.0.0.1:8080/Front?x", "127.0.0.1:8080"}, {"HTTP://Anlage.Local", "anlage.local"},
        {"https://127.0.0.1:8080/", ""}, {"http://evil@127.0.0.1/", ""}, {"null", ""}, {"http://#x", ""},
    };
    for (const auto& u : urls) EXPECT_EQ(tessoweb::AuthorityOfUrl(u.url), u.authority) << u.url.toStdString();

    QTemporaryDir dir;
    tessoweb::TSettings settings;
    settings.DataFolder = dir.path();
    settings.HostNames = {QStringLiteral("anlage.local")};
    const tessoweb::TCompanionServer loopback(settings);
    for (const char* name : {"127.0.0.1:8080", "localhost", "Anlage.Local:80", "127.0.0.1"}) {
        EXPECT_TRUE(loopback.HostAllowed(name)) << name;
    }
    for (const char* name : {"evil.example", "127.0.0.2", "10.0.0.1", "", "anlage.local.evil.example"}) {
        EXPECT_FALSE(loopback.HostAllowed(name)) << name;
    }
    settings.HttpAddress = QHostAddress::Any;
    const tessoweb::TCompanionServer anywhere(settings);
    EXPECT_TRUE(anywhere.HostAllowed("127.0.0.1"));
    EXPECT_TRUE(anywhere.HostAllowed("[::1]"));
    EXPECT_FALSE(anywhere.HostAllowed("evil.example"));

    // The token goes into every form tag and every element link, nowhere else.
    const struct {
        QByteArray page, served;
    } pages[] = {
        {"<form action=\"/Submit\">", "<form action=\"/Submit\"><input type=\"hidden\" name=\"Token\" value=\"T\">"},
        {"<FORM\r\nstyle=x>a", "<FORM\r\nstyle=x><input type=\"hidden\" name=\"Token\" value=\"T\">a"},
        {"<formx><form", "<formx><form"},  // not a form tag; a tag without its end
        {"<a href=\"/Details?A=1\">/Details?", "<a href=\"/Details?Token=T&A=1\">/Details?Token=T&"},
        {"<a href=\"/Front?ClientNo=1\">", "<a href=\"/Front?ClientNo=1\">"},
    };
    for (const auto& p : pages) EXPECT_EQ(tessoweb::WithPageToken(p.page, "T"), p.served) << p.page.toStdString();
    EXPECT_EQ(tessoweb::WithoutToken("Token=T&a=1&T%6Fken=2&b=Token"), "a=1&b=Token");
}

// Only programs of the companion's own user may link; a link whose owner is unknown is refused
// as well. The owner comes from the kernel's socket listing; here it is given.
TEST(WebCompanionLinks, OnlyProgramsOfTheSameUserLink) {
    QTemporaryDir dir;
    tessoweb::TSettings settings = InProcess(dir);
    std::optional<uint32_t> owner;
    settings.LinkOwner = [&](const QTcpSocket&) { return owner; };
    tessoweb::TCompanionServer server(settings);
    ASSERT_TRUE(server.Start(nullptr));
    const struct {
        const char* name;
        std::optional<uint32_t> owner;
        bool linked;
    } cases[] = {
        {"another user", static_cast<uint32_t>(::getuid()) + 1, false},
        {"owner unknown", std::nullopt, false},
        {"the same user", static_cast<uint32_t>(::getuid()), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner = c.owner;
        QTcpSocket socket;
        TLinePeer program(&socket);
        socket.connectToHost(QHostAddress::LocalHost, server.LinkPort());
        if (c.linked) {
            EXPECT_EQ(program.Line(), "Name?");
        } else {
            EXPECT_TRUE(test::SpinUntil([&] { return program.Closed(); }));
            EXPECT_TRUE(program.Pending().isEmpty());
        }
    }
}

// The same against the companion program, with a client that really runs as another user (only
// where the test may change its user).
TEST(WebCompanionLinks, AClientOfAnotherUserIdIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "running a client as another user needs root";
    TCompanion companion;
    ASSERT_TRUE(companion.Start());
    const quint16 port = companion.LinkPort;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only calls that are safe after a fork: 0 refused, 1 linked, 2 could not try.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const timeval wait{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(2);
        char byte = 0;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        ::_exit(n > 0 ? 1 : n == 0 || errno == ECONNRESET ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the companion linked the other user's program";
    // The companion's own user still links.
    QTcpSocket socket;
    TLinePeer program(&socket);
    socket.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_EQ(program.Line(), "Name?");
}

// A listener that could not accept (no descriptor left) pauses; it tries again shortly, so the
// link port accepts again once descriptors are free.
TEST(WebCompanionLimits, AListenerThatCouldNotAcceptTriesAgain) {
    QTemporaryDir dir;
    tessoweb::TCompanionServer server(InProcess(dir));
    ASSERT_TRUE(server.Start(nullptr));
    QTcpSocket socket;
    TLinePeer program(&socket);
    socket.connectToHost(QHostAddress::LocalHost, server.LinkPort());
    ASSERT_TRUE(socket.waitForConnected(5000));  // complete in the kernel's queue, not yet accepted
    // The lowest free descriptor becomes the limit: the accept finds none.
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    ::close(probe);
    struct rlimit saved {};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    struct rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(probe);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const bool answeredWhileShort = program.Line(500).has_value();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_FALSE(answeredWhileShort);
    EXPECT_EQ(program.Line(), "Name?");
}

// A crowd of 1,000 and more connections that never send a request, all from the address every
// local user shares: each new connection closes the oldest idle one, so a browser of the crowd's
// own address is served at once, as is one of another address, and a program links at once. The
// companion may open 1024 files, as on a machine's defaults.
TEST(WebCompanionLimits, IdleCrowdsLockNobodyOutWhileTheLinkPortAccepts) {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 3000) {
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 3000) GTEST_SKIP() << "too few descriptors here";
        limit.rlim_cur = 3000;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    TCompanion companion;
    ASSERT_TRUE(companion.Start("[Http]\nHeadTimeout=600000\n", 1024));
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 1100; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, companion.HttpPort);
    }
    const auto settled = [&] {
        return std::none_of(idle.begin(), idle.end(), [](const auto& s) {
            return s->state() == QAbstractSocket::ConnectingState || s->state() == QAbstractSocket::HostLookupState;
        });
    };
    // The kernel may still be retrying a few handshakes of the crowd: the companion has most of it.
    test::SpinUntil(settled, 20000);

    // The head time-out is far away: the idle ones would stay, but the newest request is served.
    THttpGet same(companion.HttpPort, "/");
    ASSERT_TRUE(same.Wait());
    EXPECT_EQ(same.Status(), 200);
    THttpGet other(companion.HttpPort, "/", {}, "127.0.0.1", QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(other.Wait());
    EXPECT_EQ(other.Status(), 200);

    QTcpSocket linkSocket;
    TLinePeer program(&linkSocket);
    linkSocket.connectToHost(QHostAddress::LocalHost, companion.LinkPort);
    EXPECT_EQ(program.Line(), "Name?");
    // The crowd made room oldest first.
    EXPECT_TRUE(test::SpinUntil([&] { return idle.front()->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(companion.Running());
}

// A crowd of connections that each read their answer and stay open (from the address every local
// user shares) fills the companion's table: a connection that has its answer gives way to a new
// one, so another browser's requests for the list of programs are all answered while the crowd
// keeps coming.
TEST(WebCompanionLimits, AnsweredConnectionsThatStayOpenLockNobodyOut) {
    TCompanion companion;
    ASSERT_TRUE(companion.Start());
    std::deque<int> crowd;
    const auto answeredAndKept = [&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        const timeval bound{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(companion.HttpPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const QByteArray head = "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        bool answered = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                        ::send(fd, head.constData(), static_cast<size_t>(head.size()), MSG_NOSIGNAL) == head.size();
        // The answer, up to the companion's end of it; the connection stays open.
        QByteArray answer;
        char buffer[4096];
        for (ssize_t n = 0; answered && (n = ::recv(fd, buffer, sizeof buffer, 0)) != 0;) {
            if (n < 0) {
                answered = false;
                break;
            }
            answer.append(buffer, n);
        }
        crowd.push_back(fd);
        // The oldest of the crowd go on the test's side only when it holds far more than the table.
        while (crowd.size() > 600) {
            ::close(crowd.front());
            crowd.pop_front();
        }
        return answered && answer.startsWith("HTTP/1.1 404");
    };
    int crowdAnswered = 0;
    for (int i = 0; i < 256; ++i) crowdAnswered += answeredAndKept() ? 1 : 0;
    EXPECT_EQ(crowdAnswered, 256);

    int listsAnswered = 0;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 16; ++i) crowdAnswered += answeredAndKept() ? 1 : 0;
        THttpGet list(companion.HttpPort, "/");
        if (list.Wait() && list.Status() == 200) ++listsAnswered;
    }
    EXPECT_EQ(listsAnswered, 20);
    EXPECT_EQ(crowdAnswered, 256 + 20 * 16);
    for (const int fd : crowd) ::close(fd);
    EXPECT_TRUE(companion.Running());
}

}  // namespace
}  // namespace nemrix
