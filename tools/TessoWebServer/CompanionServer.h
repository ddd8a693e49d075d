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
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>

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
};

// The data folder when none is given: the shared application-data folder + "TessoWebServer10/".
QString DefaultDataFolder();
// The settings file of the data folder ("TessoWebServer.ini"): [Http] Address, Port and [Link]
// Port; missing keys keep the values given.
void ReadSettingsFile(TSettings& settings);

// A file of the "TempFiles" folder for a request path below "/TempFiles/" (already percent-
// decoded, "\" read as "/"): the name is looked up without regard to case among the folder's
// regular files. Empty for anything else (a path, "." or "..", a link, a missing file).
QString FindTempFile(const QString& tempFolder, const QString& name);

// Percent-decoding of a URL part (bytes); "+" is a blank only when plusIsBlank.
QByteArray PercentDecode(const QByteArray& text, bool plusIsBlank);

class TCompanionServer : public QObject {
public:
    explicit TCompanionServer(TSettings settings, QObject* parent = nullptr);
    ~TCompanionServer() override;

    // Creates the data folder with its "TempFiles" and listens on both ports; false with error.
    bool Start(QString* error);
    quint16 LinkPort() const;
    quint16 HttpPort() const;

private:
    struct TJob {
        QList<QByteArray> Lines;      // the request lines
        bool ExpectsPage = false;
        std::function<void(bool ok, const QList<QByteArray>& page)> Done;
    };
    struct TProgram {
        QPointer<QTcpSocket> Socket;
        QByteArray Buffer;
        QByteArray Caption;
        int Number = 0;
        bool Named = false;
        int NameLines = 0;  // lines read of the "Name?" answer
        std::deque<TJob> Jobs;
        bool Busy = false;    // the first job was sent
        int PageCount = -1;   // lines still expected (-1: the count line)
        QList<QByteArray> Page;
        QTimer* Timeout = nullptr;
    };

    void NewProgram();
    void ProgramData(TProgram& program);
    void ProgramLine(TProgram& program, const QByteArray& line);
    void DropProgram(QTcpSocket* socket);
    void Submit(int number, TJob job);
    void SendNext(TProgram& program);
    TProgram* ProgramByNumber(int number);

    void NewHttpClient();
    void HttpData(QTcpSocket* socket);
    void Serve(QTcpSocket* socket, const QByteArray& method, const QByteArray& target);
    void Reply(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body);
    void ReplyPage(QTcpSocket* socket, bool ok, const QList<QByteArray>& page);
    QByteArray ProgramList() const;

    TSettings settings_;
    QTcpServer* link_ = nullptr;
    QTcpServer* http_ = nullptr;
    std::map<QTcpSocket*, std::unique_ptr<TProgram>> programs_;
    std::map<QTcpSocket*, QByteArray> requests_;
};

}  // namespace tessoweb
