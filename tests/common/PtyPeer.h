#pragma once
// The device end of a pseudo-terminal pair for the serial tests: the test plays the device on the
// master while the program opens the slave through a COM number of the settings file's device
// table (MapComPort).
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/stream/IniFile.h"
#include "hardware/framework/DRV_Com.h"

namespace nemrix::test {

// Maps a COM number to a device through a settings file, as the main window does at start-up.
inline void MapComPort(int number, const std::string& path) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/NEMRIX.INI").toStdString());
    ASSERT_TRUE(ini.WriteString(kComPortsSection, "COM" + std::to_string(number), path));
    LoadComDevices(ini);
}

class PtyPeer {
public:
    PtyPeer() {
        char name[128] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        path_ = name;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPeer() {
        CloseMaster();
        if (slave_ >= 0) ::close(slave_);
    }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool Ok() const { return master_ >= 0 && !path_.empty(); }
    const std::string& Path() const { return path_; }

    void Send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return;
            } else {
                Wait(POLLOUT, 100);
            }
        }
    }
    // Reads until the text received so far ends with suffix (or nothing came for quietMs).
    std::string ReceiveUntil(const std::string& suffix, int quietMs = 3000) {
        std::string got;
        while (got.size() < suffix.size() || got.compare(got.size() - suffix.size(), suffix.size(), suffix) != 0) {
            if (!ReadSome(got, 4096, quietMs)) break;
        }
        return got;
    }
    // Reads until count bytes came (or nothing came for quietMs).
    std::string ReceiveCount(std::size_t count, int quietMs = 3000) {
        std::string got;
        while (got.size() < count) {
            if (!ReadSome(got, count - got.size(), quietMs)) break;
        }
        return got;
    }
    // Everything that arrives until nothing came for quietMs.
    std::string ReceiveAll(int quietMs = 100) {
        std::string got;
        while (ReadSome(got, 4096, quietMs)) {
        }
        return got;
    }
    void CloseMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    int Master() const { return master_; }

private:
    bool ReadSome(std::string& got, std::size_t max, int quietMs) {
        for (;;) {
            if (!Wait(POLLIN, quietMs)) return false;
            char buf[4096];
            const ssize_t n = ::read(master_, buf, std::min(sizeof buf, max));
            if (n > 0) {
                got.append(buf, static_cast<std::size_t>(n));
                return true;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) return false;
        }
    }
    bool Wait(short what, int ms) {
        pollfd p{master_, what, 0};
        return ::poll(&p, 1, ms) > 0 && (p.revents & what);
    }
    int master_ = -1;
    int slave_ = -1;  // kept open so the pair lives while the port object opens and closes
    std::string path_;
};

}  // namespace nemrix::test
