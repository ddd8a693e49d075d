/*
 * Sends a small message to another program over a local socket and waits for a number in reply.
 * FindWindow turns a class name into a handle through a table shared under a mutex, and
 * SendMessage turns the handle back into the name and its endpoint path, opening a new connection
 * for the message. Failures along the way come back as 0.
 */
#include "platform/WindowMessages.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/LocalEndpoint.h"

namespace nemrix::platform {

namespace {

std::atomic<int> g_answerTime{1000};
std::mutex g_mutex;
std::vector<std::string> g_classes;  // handle n is class n - 1

void PutInt32(char* at, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

int32_t GetInt32(const char* at) {
    uint32_t u = 0;
    // Through uint8_t first: where char is signed, a byte such as 0xFF would otherwise spread ones
    // over the higher bits.
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(at[i])) << (8 * i);
    return static_cast<int32_t>(u);
}

}  // namespace

QString WindowClassEndpoint(const std::string& className) {
    if (className.empty() || className.size() > 64) return {};
    // The name becomes the last part of a path, so separators and dots are kept out.
    for (const char c : className) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '-';
        if (!allowed) return {};
    }
    const QString folder = EndpointFolder(QStringLiteral("windows"));
    if (folder.isEmpty()) return {};
    return folder + QLatin1Char('/') + QString::fromStdString(className);
}

THwnd FindWindow(const std::string& className) {
    const QString path = WindowClassEndpoint(className);
    if (path.isEmpty() || !QFileInfo(path).exists()) return 0;
    std::lock_guard lock(g_mutex);
    // Entries are not removed, so a class keeps its handle: the first one found gets 1, the next
    // 2, and 0 stays free for "none".
    for (std::size_t i = 0; i < g_classes.size(); ++i) {
        if (g_classes[i] == className) return static_cast<THwnd>(i + 1);
    }
    g_classes.push_back(className);
    return static_cast<THwnd>(g_classes.size());
}

int32_t SendMessage(THwnd window, uint32_t message, int32_t wParam, int32_t lParam) {
    std::string className;
    {
        // The name is copied out so that the lock is not held during the slow socket work.
        std::lock_guard lock(g_mutex);
        if (window <= 0 || static_cast<std::size_t>(window) > g_classes.size()) return 0;
        className = g_classes[static_cast<std::size_t>(window - 1)];
    }
    const QString path = WindowClassEndpoint(className);
    if (path.isEmpty()) return 0;
    QElapsedTimer timer;
    timer.start();
    // One budget covers connecting, writing and reading: if the first two take 300 of 1000 ms, the
    // answer has 700 left.
    const int answerTime = g_answerTime.load();
    std::unique_ptr<QLocalSocket> socket;
    if (ConnectEndpoint(path, answerTime, socket) != TEndpointConnect::Connected) return 0;
    char record[kMessageRecordSize];
    PutInt32(record, static_cast<int32_t>(message));
    PutInt32(record + 4, wParam);
    PutInt32(record + 8, lParam);
    socket->write(record, kMessageRecordSize);
    // At least 1, since Qt takes a timeout of -1 as waiting without limit.
    if (!socket->waitForBytesWritten(std::max(1, answerTime - static_cast<int>(timer.elapsed())))) {
        socket->abort();
        return 0;
    }
    QByteArray answer;
    // The four bytes may arrive in pieces; a partial answer at the deadline counts as none.
    while (answer.size() < kMessageResultSize) {
        const int left = answerTime - static_cast<int>(timer.elapsed());
        if (left <= 0) break;
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(left)) break;
        answer.append(socket->read(kMessageResultSize - answer.size()));
    }
    socket->abort();
    return answer.size() == kMessageResultSize ? GetInt32(answer.constData()) : 0;
}

void SetMessageAnswerTime(int ms) { g_answerTime.store(ms); }

int MessageAnswerTime() { return g_answerTime.load(); }

}  // namespace nemrix::platform
