#pragma once
// Peers on per-user local endpoints for the tests: a stale socket file (bound, never listened on,
// as a program that died leaves it) and a window-message receiver that listens for a window class
// on a thread of its own, as another program would.
#include <QString>
#include <QFile>

#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace nemrix::test {

inline int BindUnixSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return -1;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A socket file at path that nobody listens on.
inline bool MakeStaleSocket(const QString& path) {
    const int fd = BindUnixSocket(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// One received message.
struct TReceivedMessage {
    int32_t Message = 0;
    int32_t WParam = 0;
    int32_t LParam = 0;
    bool operator==(const TReceivedMessage&) const = default;
};

// Receives the window messages of one endpoint on its own thread and answers each with Result
// (or never, when Silent).
class TMessageReceiver {
public:
    TMessageReceiver(const QString& path, bool silent = false) : path_(path), silent_(silent) {
        fd_ = BindUnixSocket(path);
        if (fd_ >= 0 && ::listen(fd_, 8) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ >= 0) thread_ = std::thread([this] { Run(); });
    }
    ~TMessageReceiver() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
        QFile::remove(path_);
    }
    TMessageReceiver(const TMessageReceiver&) = delete;
    TMessageReceiver& operator=(const TMessageReceiver&) = delete;

    bool Listening() const { return fd_ >= 0; }
    std::vector<TReceivedMessage> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<int32_t> LParams() const {
        std::vector<int32_t> values;
        for (const TReceivedMessage& m : Messages()) values.push_back(m.LParam);
        return values;
    }

    static constexpr int32_t Result = 7;

private:
    static int32_t Int32(const unsigned char* at) {
        return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                    static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
    }

    // Reads n bytes, giving up when the receiver stops or the peer closes.
    bool ReadAll(int fd, unsigned char* out, int n) {
        int got = 0;
        while (got < n && !stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t r = ::read(fd, out + got, static_cast<std::size_t>(n - got));
            if (r <= 0) return false;
            got += static_cast<int>(r);
        }
        return got == n;
    }

    void Run() {
        std::vector<int> held;  // the connections a silent receiver keeps unanswered
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            unsigned char record[12];
            if (ReadAll(connection, record, 12)) {
                std::lock_guard lock(mutex_);
                messages_.push_back({Int32(record), Int32(record + 4), Int32(record + 8)});
            }
            if (silent_) {
                held.push_back(connection);
                continue;
            }
            const unsigned char answer[4] = {Result, 0, 0, 0};
            [[maybe_unused]] const ssize_t written = ::write(connection, answer, sizeof answer);
            ::close(connection);
        }
        for (int connection : held) ::close(connection);
    }

    QString path_;
    bool silent_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<TReceivedMessage> messages_;
    std::thread thread_;
};

}  // namespace nemrix::test
