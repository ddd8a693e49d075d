#pragma once
// Peers for the web-publishing tests: the companion program started on free loopback ports, a
// line-protocol peer on a socket (a program seen from the companion, or a companion seen from
// the program), and a one-request HTTP client.
#include <QByteArray>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"

namespace nemrix::webtest {

// Lines over a socket: CR LF out, LF in (CR dropped).
class TLinePeer {
public:
    explicit TLinePeer(QTcpSocket* socket) : socket_(socket) {}
    QTcpSocket* Socket() const { return socket_; }
    void Send(const std::vector<std::string>& lines) {
        QByteArray out;
        for (const std::string& l : lines) out += QByteArray::fromStdString(l) + "\r\n";
        socket_->write(out);
        socket_->flush();
    }
    void SendRaw(const QByteArray& bytes) {
        socket_->write(bytes);
        socket_->flush();
    }
    // The next line, or nothing when none came in time.
    std::optional<std::string> Line(int timeoutMs = 5000) {
        if (!test::SpinUntil([&] { return Fill() && buffer_.contains('\n'); }, timeoutMs)) return std::nullopt;
        const qsizetype lf = buffer_.indexOf('\n');
        QByteArray line = buffer_.left(lf);
        buffer_.remove(0, lf + 1);
        if (line.endsWith('\r')) line.chop(1);
        return line.toStdString();
    }
    std::vector<std::string> Lines(int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            auto l = Line();
            if (!l) break;
            out.push_back(*l);
        }
        return out;
    }
    // The page the program sends: its count line, then that many lines.
    std::vector<std::string> Page() {
        const auto count = Line();
        if (!count) return {"<no count>"};
        return Lines(std::stoi(*count));
    }
    // Everything received but not read as lines.
    QByteArray Pending() {
        Fill();
        return buffer_;
    }
    bool Closed() { return socket_->state() == QAbstractSocket::UnconnectedState; }

private:
    bool Fill() {
        buffer_ += socket_->readAll();
        return true;
    }
    QTcpSocket* socket_;
    QByteArray buffer_;
};

// The companion program on free ports with a data folder of its own.
class TCompanion {
public:
    bool Start() {
        if (!dir_.isValid()) return false;
        DataFolder = dir_.path() + QStringLiteral("/data/");
        process_.setProgram(QStringLiteral(NEMRIX_COMPANION));
        process_.setArguments({QStringLiteral("--data-folder"), DataFolder, QStringLiteral("--link-port"),
                               QStringLiteral("0"), QStringLiteral("--http-port"), QStringLiteral("0")});
        process_.start();
        if (!process_.waitForStarted(30000)) return false;
        QByteArray out;
        if (!test::SpinUntil(
                [&] {
                    out += process_.readAllStandardOutput();
                    return out.contains('\n') || process_.state() == QProcess::NotRunning;
                },
                30000)) {
            return false;
        }
        const QList<QByteArray> words = out.trimmed().split(' ');
        if (words.size() != 5 || words[1] != "link" || words[3] != "http") return false;
        LinkPort = words[2].toUShort();
        HttpPort = words[4].toUShort();
        return LinkPort != 0 && HttpPort != 0;
    }
    ~TCompanion() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    QString DataFolder;
    quint16 LinkPort = 0;
    quint16 HttpPort = 0;

private:
    QTemporaryDir dir_;
    QProcess process_;
};

// One GET request; the answer is complete once the server closed the connection.
class THttpGet {
public:
    THttpGet(quint16 port, const QByteArray& target) {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        socket_.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    bool Wait(int timeoutMs = 10000) {
        return test::SpinUntil(
            [&] {
                answer_ += socket_.readAll();
                return socket_.state() == QAbstractSocket::UnconnectedState;
            },
            timeoutMs);
    }
    int Status() const {
        const QList<QByteArray> words = answer_.left(answer_.indexOf('\r')).split(' ');
        return words.size() >= 2 ? words[1].toInt() : 0;
    }
    QByteArray Header(const QByteArray& name) const {
        const QByteArray head = answer_.left(answer_.indexOf("\r\n\r\n"));
        for (const QByteArray& line : head.split('\n')) {
            if (line.toLower().startsWith(name.toLower() + ":")) return line.mid(name.size() + 1).trimmed();
        }
        return {};
    }
    QByteArray Body() const {
        const qsizetype at = answer_.indexOf("\r\n\r\n");
        return at < 0 ? QByteArray() : answer_.mid(at + 4);
    }

private:
    QTcpSocket socket_;
    QByteArray answer_;
};

}  // namespace nemrix::webtest
