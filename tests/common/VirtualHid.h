/*
 * Creates a HID device in the kernel and plays its hardware side until the object is destroyed.
 * The constructor registers the device and starts a thread running Respond, which stores the
 * reports the host sends and acknowledges those that wait for an answer; Input sends reports the
 * other way. The stored reports are shared with the test's thread under mutex_, and Outputs and
 * Features hand out copies. Check ok() after construction, since a failure to create the device is
 * reported only there.
 */
#pragma once
// A virtual USB HID device made through /dev/uhid (root and the uhid module needed): the kernel
// shows it as a hidraw node, so the tests reach it through hidapi as they would a real device.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

namespace nemrix::test {

// A virtual device through /dev/uhid: answers feature writes and records what the host sent.
class VirtualHid {
public:
    using Bytes = std::vector<uint8_t>;
    // /dev/uhid can be opened for reading and writing here.
    static bool Usable() { return ::access("/dev/uhid", R_OK | W_OK) == 0; }

    VirtualHid(uint16_t vendor, uint16_t product, const Bytes& descriptor, const char* name = "nemrix-test") {
        fd_ = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) return;
        uhid_event ev{};
        ev.type = UHID_CREATE2;
        std::snprintf(reinterpret_cast<char*>(ev.u.create2.name), sizeof ev.u.create2.name, "%s", name);
        ev.u.create2.rd_size = static_cast<uint16_t>(descriptor.size());
        ev.u.create2.bus = 0x03;
        ev.u.create2.vendor = vendor;
        ev.u.create2.product = product;
        std::memcpy(ev.u.create2.rd_data, descriptor.data(), descriptor.size());
        // A refused or short write means there is no device: fd_ goes back to -1, so ok() is false
        // and the destructor has nothing to destroy.
        if (::write(fd_, &ev, sizeof ev) != static_cast<ssize_t>(sizeof ev)) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        // Started last, when fd_ is valid and the members declared after responder_, which Respond
        // uses, are constructed.
        responder_ = std::thread([this] { Respond(); });
    }
    ~VirtualHid() {
        // The thread must have ended before the descriptor is closed, as it polls, reads and
        // writes it without a lock.
        quit_ = true;
        if (responder_.joinable()) responder_.join();
        if (fd_ >= 0) {
            uhid_event ev{};
            ev.type = UHID_DESTROY;
            (void)!::write(fd_, &ev, sizeof ev);
            ::close(fd_);
        }
    }
    bool ok() const { return fd_ >= 0; }
    void Input(const Bytes& data) {
        uhid_event ev{};
        ev.type = UHID_INPUT2;
        ev.u.input2.size = static_cast<uint16_t>(data.size());
        std::memcpy(ev.u.input2.data, data.data(), data.size());
        (void)!::write(fd_, &ev, sizeof ev);
    }
    std::vector<Bytes> Outputs() {
        std::lock_guard<std::mutex> lock(mutex_);
        return outputs_;
    }
    std::vector<Bytes> Features() {
        std::lock_guard<std::mutex> lock(mutex_);
        return features_;
    }

private:
    void Respond() {
        while (!quit_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms limit lets the loop see quit_ even when the host sends nothing.
            if (::poll(&p, 1, 20) <= 0) continue;
            uhid_event ev{};
            if (::read(fd_, &ev, sizeof ev) <= 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            if (ev.type == UHID_OUTPUT) {
                const uint8_t* data = &ev.u.output.data[0];
                outputs_.emplace_back(data, data + ev.u.output.size);
            } else if (ev.type == UHID_SET_REPORT) {
                const uint8_t* data = &ev.u.set_report.data[0];
                // Stored before the reply goes out, so once the host's call has succeeded,
                // Features() contains the report.
                features_.emplace_back(data, data + ev.u.set_report.size);
                uhid_event reply{};
                reply.type = UHID_SET_REPORT_REPLY;
                // The id ties the reply to its request; without a reply the host's call would
                // block until the kernel gives up. The error field stays 0, which means success.
                reply.u.set_report_reply.id = ev.u.set_report.id;
                (void)!::write(fd_, &reply, sizeof reply);
            }
        }
    }

    int fd_ = -1;
    std::atomic<bool> quit_{false};
    std::thread responder_;
    std::mutex mutex_;
    std::vector<Bytes> outputs_;
    std::vector<Bytes> features_;
};

}  // namespace nemrix::test
