#pragma once
// The printer devices "LPT1" ... "LPT3" as the kernel's parallel-printer driver offers them:
// "LPTn" is the character device lp(n-1) in the device folder (/dev). A driver opens the device
// for writing, writes one byte and closes it again.
//
// The device is opened without waiting: a printer that is off line or out of paper makes the
// kernel's printer driver hold a plain write for as long as the printer is not ready, which would
// freeze the caller. A byte the device does not take at once counts as not written.
//
// Tests point the device folder at a temporary folder (ScopedPrinterDeviceFolder), in which plain
// files or FIFOs stand for the devices.
#include <cstdint>
#include <string>

namespace nemrix::platform {

// The device path of printer port n (1 .. 3): "<folder>/lp<n-1>"; empty for any other n.
std::string PrinterDevicePath(int number);

// Opens printer port n for writing, writes the byte and closes the device. True when the byte was
// taken; false when n is outside 1..3, the device does not exist or cannot be opened at once, or
// it did not take the byte at once.
bool WritePrinterByte(int number, uint8_t byte);

// The folder of the printer devices ("/dev" unless a test changed it).
std::string PrinterDeviceFolder();

// Points the device folder elsewhere for the lifetime of the guard.
class ScopedPrinterDeviceFolder {
public:
    explicit ScopedPrinterDeviceFolder(const std::string& folder);
    ~ScopedPrinterDeviceFolder();
    ScopedPrinterDeviceFolder(const ScopedPrinterDeviceFolder&) = delete;
    ScopedPrinterDeviceFolder& operator=(const ScopedPrinterDeviceFolder&) = delete;

private:
    std::string previous_;
};

}  // namespace nemrix::platform
