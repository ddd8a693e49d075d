#pragma once
// Controller of the port-I/O driver: the service calls the program makes at start and close, and
// the device calls by which each port-I/O driver opens its I/O port range at run start.
//
// No kernel driver or service is ever installed, started or removed here: the service calls only
// keep their bookkeeping and answer 0. The device calls go to the platform's port device
// (platform/PortAccess.h), which grants a port only where the operating system offers a road to it.
// Every operation returns 0 or an error number and never throws.
#include <cstdint>
#include <string>

namespace nemrix {

// Device-control code: device type shl 16 or access shl 14 or function shl 2 or method.
constexpr uint32_t CtlCode(uint32_t deviceType, uint32_t function, uint32_t method, uint32_t access) {
    return deviceType << 16 | access << 14 | function << 2 | method;
}

class TNT40 {
public:
    // Result codes besides the operating system's own numbers.
    static constexpr uint32_t kOk = 0;
    static constexpr uint32_t kDeviceNotOpen = 9997;
    static constexpr uint32_t kServiceManagerFailed = 9998;

    TNT40();

    uint32_t OpenServiceManager();
    uint32_t CloseServiceManager();
    uint32_t InstallDriver();
    uint32_t StartDriver();
    uint32_t StopDriver();
    uint32_t RemoveDriver();

    uint32_t OpenDevice();
    uint32_t CloseDevice();
    // Sends the control function with a 12-byte input of zeros; value := the output's first word.
    uint32_t DeviceQuery(uint32_t function, uint32_t& value);
    // Sends (index, byte, 0); the byte is replaced by the low byte of the output's second word.
    uint32_t DeviceTransfer(uint32_t function, uint16_t index, uint8_t& byte);
    uint32_t SetIopmByte(uint16_t index, uint8_t byte);
    uint32_t GetIopmByte(uint16_t index, uint8_t& byte);
    // Makes the driver apply its permission map to the process.
    uint32_t ActivateIopm();
    // Grants (or revokes) the ports first..last in the permission map; 0 or the first error. Each
    // map byte of the range is read once and written once; bits outside the range keep their
    // values. last < first does nothing and answers 0.
    uint32_t SetPortAccess(uint32_t first, uint32_t last, bool grant);

    const std::string& ProgramFolder() const { return programFolder_; }
    const std::string& DriverFolder() const { return driverFolder_; }
    const std::string& DriverName() const { return driverName_; }
    const std::string& DriverPath() const { return driverPath_; }
    bool ServiceManagerOpen() const { return serviceManager_; }
    bool DeviceOpen() const { return device_ != -1; }

private:
    std::string programFolder_;
    std::string driverFolder_;
    std::string driverName_;
    std::string driverPath_;
    bool serviceManager_ = false;
    int device_ = -1;
};

// The one instance, created on first use and alive until the program ends.
TNT40& NT40();

}  // namespace nemrix
