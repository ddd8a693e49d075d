#pragma once
// Peers for the web-publishing tests: the companion program started on free loopback ports, the
// line-protocol peer on a socket (common/LinePeer.h), and a one-request HTTP client.
#include <sys/resource.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "common/LinePeer.h"
#include "common/TestSupport.h"

namespace nemrix::webtest {

using test::TLinePeer;

// The companion program on free ports with a data folder of its own; its settings file holds the
// given text, and with a descriptor limit it may open no more files than that.
class TCompanion {
public:
    bool Start(const QByteArray& settings = {}, rlim_t descriptorLimit = 0) {
        if (!dir_.isValid()) return false;
        DataFolder = dir_.path() + QStringLiteral("/data/");
        if (!settings.isEmpty()) {
            QDir().mkpath(DataFolder);
            QFile ini(DataFolder + QStringLiteral("TessoWebServer.ini"));
            if (!ini.open(QIODevice::WriteOnly) || ini.write(settings) != settings.size()) return false;
        }
        if (descriptorLimit > 0) {
            process_.setChildProcessModifier([descriptorLimit] {
                const struct rlimit limit = {descriptorLimit, descriptorLimit};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            });
        }
#ifdef __SANITIZE_ADDRESS__
        // AddressSanitizer keeps freed memory aside (256 MB by default) to catch late uses; in a
        // sanitizer build that would count as the companion's own memory in the memory tests.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), (options.isEmpty() ? QString() : options + QLatin1Char(':')) +
                                                               QStringLiteral("quarantine_size_mb=16"));
        process_.setProcessEnvironment(environment);
#endif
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
    // The resident memory of the companion, in KiB (0 when it cannot be read).
    qint64 ResidentKiB() const {
        QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        return 0;
    }
    bool Running() const { return process_.state() == QProcess::Running; }
    QString DataFolder;
    quint16 LinkPort = 0;
    quint16 HttpPort = 0;

private:
    QTemporaryDir dir_;
    QProcess process_;
};

// One GET request; the answer is complete once the server closed the connection. The request's
// head is "GET <target> HTTP/1.1", the Host field (none when empty) and the further fields given;
// a source address other than 127.0.0.1 is another peer.
class THttpGet {
public:
    THttpGet(quint16 port, const QByteArray& target, const QByteArray& fields = {},
             const QByteArray& host = "127.0.0.1", const QHostAddress& source = QHostAddress()) {
        if (!source.isNull()) socket_.bind(source);
        socket_.connectToHost(QHostAddress::LocalHost, port);
        QByteArray head = "GET " + target + " HTTP/1.1\r\n";
        if (!host.isEmpty()) head += "Host: " + host + "\r\n";
        socket_.write(head + fields + "\r\n");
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
    QByteArray Answer() const { return answer_; }
    // The browser goes away without waiting for the answer.
    void Abort() { socket_.abort(); }
    QByteArray Body() const {
        const qsizetype at = answer_.indexOf("\r\n\r\n");
        return at < 0 ? QByteArray() : answer_.mid(at + 4);
    }

private:
    QTcpSocket socket_;
    QByteArray answer_;
};

}  // namespace nemrix::webtest
