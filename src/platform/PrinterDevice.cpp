#include "platform/PrinterDevice.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace nemrix::platform {

namespace {

std::string& Folder() {
    static std::string folder = "/dev";
    return folder;
}

}  // namespace

std::string PrinterDeviceFolder() { return Folder(); }

std::string PrinterDevicePath(int number) {
    if (number < 1 || number > 3) return {};
    return Folder() + "/lp" + std::to_string(number - 1);
}

bool WritePrinterByte(int number, uint8_t byte) {
    const std::string path = PrinterDevicePath(number);
    if (path.empty()) return false;
    // Existing device only (no O_CREAT), never waiting for a device that is not ready; a FIFO
    // without a reader refuses the open at once (ENXIO).
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    ssize_t written = -1;
    do {
        written = ::write(fd, &byte, 1);
    } while (written < 0 && errno == EINTR);
    ::close(fd);
    return written == 1;
}

ScopedPrinterDeviceFolder::ScopedPrinterDeviceFolder(const std::string& folder) : previous_(Folder()) {
    Folder() = folder;
}

ScopedPrinterDeviceFolder::~ScopedPrinterDeviceFolder() { Folder() = previous_; }

}  // namespace nemrix::platform
