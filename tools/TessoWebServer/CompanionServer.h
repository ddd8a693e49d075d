#pragma once
// The web-server companion: programs connect to its link port and are asked for their front
// panels over a line protocol; browsers ask its HTTP port for pages, which it fetches from the
// programs, and for the images the programs write into its "TempFiles" folder.
//
// Link protocol (the companion asks, the program answers; lines end with CR LF going out, LF
// coming in):
//   "Name?", data folder            -> caption, current number; then the assigned number is sent
//   "Action!", query text, code     -> nothing
//   "FPL=<panel>", request text     -> line count, the lines; then one acknowledgement line
//   "ShutDown!"                     -> the program ends the link
// "Name?" is asked again before the list of programs is served, so that the list shows the
// captions the programs have now.
//
// A browser's action (an element's link, a form) is answered with a redirect to the page without
// the action ("/Details?" without "Action", "/Front?"), so that a page's refresh or a reload shows
// the page again without repeating what was clicked. A page or an action waits in the queue of
// its browser (its peer address) at its program: each queue holds a few requests (a new one puts
// out the oldest), the queues take turns, and the requests of a browser that has gone are
// dropped; a browser that floods a program delays another's page by one page at most.
// Every answer the companion gives itself (an error, a refusal, a number no program has) is a
// small page in the language of the settings, which refreshes itself where waiting can help (a
// program that did not answer comes back once its run does; a number no program has had does
// not come). The list of programs says so when it is empty.
//
// What it holds against: only programs of its own user may link (the owner of the link's far end
// on this machine); a number held by a live link is never given to another. Browsers are served
// only under the host names the companion answers to (its listening address, "localhost" and the
// names of the settings), a request that changes state (a form, an element's link) must come from
// a page of the companion itself (its Origin and Referer, when sent, name the request's own host)
// and carry the token the companion put into that page's forms and links; each link has a token
// of its own. Every connection is bounded: a request head must be complete within a few seconds
// and within 16 KiB, bytes after it are dropped (the connection is closed when they keep coming),
// a program's page and its lines have a size limit, browser connections are limited in number (in
// total and per peer address, below the descriptors the process may open, so that program links
// can always be accepted), and a listener that could not accept tries again shortly; an answer
// ends with the companion's half of the connection closed while what the browser still sends is
// read and dropped, so that the browser reads the answer (a reset would throw it away). A crowd of
// idle connections locks nobody out: when a limit is reached, the oldest connection that has its
// answer already, else the oldest still waiting for its request head (of that address, at the
// address's limit) is closed for the new one; only when every connection waits for its answer is
// the new one refused. Loopback peers all share an
// address whichever local user they are, so they count towards the total only.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QFile;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace tessoweb {

struct TSettings {
    QHostAddress LinkAddress = QHostAddress::LocalHost;
    quint16 LinkPort = 31234;
    QHostAddress HttpAddress = QHostAddress::LocalHost;
    quint16 HttpPort = 8080;
    QString DataFolder;  // with a trailing "/"
    int AnswerTimeoutMs = 15000;  // a program that does not answer in time loses its link
    int HeadTimeoutMs = 5000;     // a browser's request head must be complete within this
    int WriteTimeoutMs = 30000;   // ... and the browser must have taken the answer within this
    int MaxConnections = 256;     // browser connections at once (fewer when descriptors are short)
    int MaxPerPeer = 32;          // browser connections at once from one address
    int MaxPrograms = 64;         // program links at once
    int MaxWaitingPerBrowser = 4; // requests of one browser waiting at one program
    QStringList HostNames;        // further names browsers reach the companion by (remote access)
    // The language of the companion's own pages: 0 German, 1 English, 2 French.
    int Language = 0;
    // The owner (user id) of a link's far end; by default read from the kernel's socket listing.
    std::function<std::optional<uint32_t>(const QTcpSocket&)> LinkOwner;
    // A new link's token for its pages' forms and links; by default 128 random bits in hex.
    std::function<QByteArray()> NewToken;
};

// The data folder when none is given: the shared application-data folder + "TessoWebServer10/".
QString DefaultDataFolder();
// The settings file of the data folder ("TessoWebServer.ini"): [Http] Address, Port, Hosts (names
// separated by commas), HeadTimeout (ms), MaxConnections, MaxPerPeer, Language ("de", "en", "fr")
// and [Link] Port; missing or bad keys keep the values given.
void ReadSettingsFile(TSettings& settings);

// The name of a file directly in the "TempFiles" folder for a request path below "/TempFiles/"
// (already percent-decoded, "\" read as "/"), looked up without regard to case among the folder's
// regular files. Empty for anything else (a path, "." or "..", a link, a missing file).
QString FindTempFile(const QString& tempFolder, const QString& name);
// Opens that file for serving: read-only, without following a link, and only when it is a
// regular file with no second name (a hard link placed there could name any file of the user).
// -1 when it is none.
int OpenTempFile(const QString& tempFolder, const QString& name);

// The language number of a language name ("de", "en", "fr", or the number itself); -1 for others.
int LanguageByName(const QString& name);

// The companion's own messages.
enum class TMessage {
    NoAnswer, PageTooLarge, TokenOutdated, NotOwnPage, NotFound, Refused, UnknownHost, BadRequest,
    RequestTooLarge, OnlyGet, Busy,
    UnknownProgram,  // no program has had that number since the companion started
    NoPrograms       // the list of programs is empty
};
// A message's text in a language (Windows-1252).
QByteArray MessageText(TMessage message, int language);
// The small page that carries a message: the panel's look (its colour and the program's caption
// when known), a refresh after a few seconds when refreshUrl is given (empty: the page itself),
// and links to the page concerned (when given) and to the list of programs.
QByteArray MessagePage(TMessage message, int language, const QByteArray& caption, const QByteArray& colour,
                       const std::optional<QByteArray>& refreshUrl, const QByteArray& pageUrl);

// Percent-decoding of a URL part (bytes); "+" is a blank only when plusIsBlank.
QByteArray PercentDecode(const QByteArray& text, bool plusIsBlank);

// A request head: the request line's three words and the header fields (names in lower case).
struct TRequestHead {
    QByteArray Method, Target, Version;
    std::multimap<QByteArray, QByteArray> Fields;
    // The only value of a field; empty when absent, nothing when given twice.
    std::optional<QByteArray> Field(const QByteArray& name) const;
};
// False for a head that is no HTTP request (not three words, no "HTTP/" version, a field line
// without a colon).
bool ParseRequestHead(const QByteArray& head, TRequestHead& out);
// The host of a Host field ("127.0.0.1:8080" -> "127.0.0.1", "[::1]" -> "::1"), in lower case.
QByteArray HostOfAuthority(const QByteArray& authority);
// The authority (host and port) of an absolute http URL, in lower case; empty when it is none.
QByteArray AuthorityOfUrl(const QByteArray& url);
// The page a browser gets: every form carries the token in a hidden field "Token", and every
// link to "/Details?" carries it as its first item.
QByteArray WithPageToken(const QByteArray& body, const QByteArray& token);
// A query text without its "Token" items.
QByteArray WithoutToken(const QByteArray& query);

class TCompanionServer : public QObject {
public:
    explicit TCompanionServer(TSettings settings, QObject* parent = nullptr);
    ~TCompanionServer() override;

    // Creates the data folder with its "TempFiles" and listens on both ports; false with error.
    bool Start(QString* error);
    quint16 LinkPort() const;
    quint16 HttpPort() const;
    // Browser connections at once, as the descriptors allow.
    int ConnectionLimit() const { return connectionLimit_; }
    int OpenConnections() const { return static_cast<int>(clients_.size()); }
    // Whether a Host field names this companion.
    bool HostAllowed(const QByteArray& hostField) const;

private:
    enum class TPageResult { Ok, Failed, TooLarge, Busy };
    enum class TJobKind { Action, Page, Name };
    struct TJob {
        QList<QByteArray> Lines;  // the request lines
        TJobKind Kind = TJobKind::Action;
        QTcpSocket* Client = nullptr;  // the browser it is for (nullptr: the companion's own)
        std::function<void(TPageResult result, const QList<QByteArray>& page, const QByteArray& token)> Done;
    };
    struct TProgram {
        QPointer<QTcpSocket> Socket;
        QByteArray Buffer;
        QByteArray Caption;
        QByteArray Colour;  // the background of its last page ("#RRGGBB"), for the companion's own pages
        QByteArray Token;
        int Number = 0;
        bool Named = false;
        int NameLines = 0;  // lines read of the "Name?" answer
        // The jobs waiting, by browser (its peer address; "" the companion's own), and the browser
        // served last: the queues take turns.
        std::map<QString, std::deque<TJob>> Waiting;
        QString LastServed;
        std::optional<TJob> Current;  // sent, its answer awaited
        bool NamePending = false;     // a "Name?" is waiting or on its way
        int PageCount = -1;   // lines still expected (-1: the count line)
        qint64 PageBytes = 0;
        bool TooLarge = false;  // the link was closed for a page or line beyond the limits
        QList<QByteArray> Page;
        QTimer* Timeout = nullptr;
    };
    // Head: the request head is read; Answering: the answer is on its way; Closing: the answer was
    // sent and the companion's half closed, what the browser still sends is dropped.
    enum class TPhase { Head, Answering, Closing };
    struct THttpClient {
        QString Peer;
        bool PerPeer = false;  // counted for its address
        quint64 Order = 0;     // accepted as the n-th
        QByteArray Head;
        TPhase Phase = TPhase::Head;
        qint64 Dropped = 0;  // bytes after the head
        QTimer* Deadline = nullptr;
        std::unique_ptr<QFile> File;  // a file being sent
        bool Finishing = false;       // the answer is complete: closing once it has gone out
    };

    void NewProgram();
    void ProgramData(TProgram& program);
    void ProgramLine(TProgram& program, const QByteArray& line);
    void DropProgram(QTcpSocket* socket);
    void Submit(int number, const QString& browser, TJob job);
    void SendNext(TProgram& program);
    // The next job in turn, taken out of its queue; false when none waits.
    bool TakeNext(TProgram& program, TJob& job);
    // The waiting jobs of a browser that has gone are dropped.
    void DropJobsOf(QTcpSocket* client);
    void FinishJob(TProgram& program, const QList<QByteArray>& page);
    // Every program asked for its caption again; done() once every answer came (or failed).
    void RenamePrograms(const std::function<void()>& done);
    TProgram* ProgramByNumber(int number);

    void NewHttpClient();
    void HttpData(QTcpSocket* socket);
    void DropHttpClient(QTcpSocket* socket);
    // The connection accepted first of those that have their answer, else of those still waiting
    // for their request head (of the peer given); nullptr when there is none.
    QTcpSocket* OldestWaiting(const QString* peer) const;
    void Serve(QTcpSocket* socket, const TRequestHead& head);
    bool FromOwnPage(const TRequestHead& head) const;
    bool TokenMatches(int number, const std::multimap<QByteArray, QByteArray>& items);
    void ServeFile(QTcpSocket* socket, const QString& name);
    void SendFileChunk(QTcpSocket* socket);
    void Reply(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body,
               const QByteArray& extraFields = {});
    // A message page; number: the program concerned (its caption and colour), or 0.
    void ReplyMessage(QTcpSocket* socket, int status, TMessage message, int number = 0,
                      const std::optional<QByteArray>& refreshUrl = std::nullopt, const QByteArray& pageUrl = {});
    // A page or action for a number that no program has had since the companion started: the
    // page that says so, without a refresh (waiting brings nothing). False for a program that is
    // linked or has been.
    bool ReplyIfUnknown(QTcpSocket* socket, int number);
    void Redirect(QTcpSocket* socket, const QByteArray& location);
    // The answer has been written: the companion's half is closed once it has gone out.
    void Finish(QTcpSocket* socket);
    void ReplyPage(QTcpSocket* socket, int number, const QByteArray& url, TPageResult result,
                   const QList<QByteArray>& page, const QByteArray& token);
    QByteArray ProgramList() const;
    void ResumeAccepting();

    TSettings settings_;
    QTcpServer* link_ = nullptr;
    QTcpServer* http_ = nullptr;
    int connectionLimit_ = 0;
    std::map<QTcpSocket*, std::unique_ptr<TProgram>> programs_;
    std::map<QTcpSocket*, THttpClient> clients_;
    std::map<QString, int> perPeer_;
    std::map<int, std::pair<QByteArray, QByteArray>> gone_;  // caption and colour by number
    quint64 accepted_ = 0;
    QTimer* resume_ = nullptr;
};

}  // namespace tessoweb
