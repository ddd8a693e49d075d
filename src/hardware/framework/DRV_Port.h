#pragma once
// Port read and write routines of the port-I/O drivers and the roads behind them:
//   1. direct access: when the last port-I/O driver started had its port range granted by the port
//      driver (DRV_NT40), the routines use the port instructions of the platform's port device;
//   2. otherwise the port-access library "TVicPort.dll", loaded on first need;
//   3. otherwise the second port-access library "KlibDrv.dll" behind wrappers with the first one's
//      interface;
//   4. otherwise no road: reads answer 3 and writes are dropped.
// On Linux the libraries are looked for as libTVicPort.so and libKlibDrv.so in the program's library
// folder (platform/VendorLibrary.h); they must export these C functions:
//   TVicPort: int OpenTVicPort(void); int CloseTVicPort(void); uint8_t ReadPort(uint16_t);
//             uint16_t ReadPortW(uint16_t); uint32_t ReadPortL(uint16_t);
//             void WritePort(uint16_t, uint8_t); void WritePortW(uint16_t, uint16_t);
//             void WritePortL(uint16_t, uint32_t)           (ReadPortL, WritePortL optional)
//   KlibDrv:  void* OpenTVicHW32(void* handle, const char* driver, const char* device);
//             void CloseTVicHW32(void*); uint8_t GetPortByte(void*, uint16_t);
//             void SetPortByte(void*, uint16_t, uint8_t); uint16_t GetPortWord(void*, uint16_t);
//             void SetPortWord(void*, uint16_t, uint16_t); uint32_t GetPortLong(void*, uint16_t);
//             void SetPortLong(void*, uint16_t, uint32_t)   (GetPortLong, SetPortLong optional)
//
// Also here: the one "Port access failed!" warning per run that port-I/O drivers give when no road
// exists. Everything runs in the GUI thread.
#include <cstdint>
#include <functional>
#include <string>

namespace nemrix {

class TIniFile;

// The user's switch for direct port I/O in the main settings file: key "DIRECT" of section
// "PORTIO" (1 on; absent or 0 off). Read once the settings file is opened.
inline constexpr char kPortIoSection[] = "PORTIO";
inline constexpr char kDirectPortIoKey[] = "DIRECT";
void LoadPortIoSettings(TIniFile& ini);

// The direct-port-access flag: set by every port-I/O driver at its run start to whether its port
// range was granted; the last driver started decides for all.
void SetDirectPortAccess(bool on);
bool DirectPortAccess();

uint8_t PortInByte(uint16_t port);
uint16_t PortInWord(uint16_t port);
void PortOutByte(uint16_t port, uint8_t value);
void PortOutWord(uint16_t port, uint16_t value);

// The port instructions themselves (a port the device has not granted reads 3, writes nothing).
uint8_t DirectInByte(uint16_t port);
uint16_t DirectInWord(uint16_t port);
void DirectOutByte(uint16_t port, uint8_t value);
void DirectOutWord(uint16_t port, uint16_t value);

// The eight entry slots of the loaded port-access library (all null while none is loaded).
struct TVicPortSlots {
    int (*Open)() = nullptr;
    int (*Close)() = nullptr;
    uint8_t (*ReadByte)(uint16_t) = nullptr;
    uint16_t (*ReadWord)(uint16_t) = nullptr;
    uint32_t (*ReadLong)(uint16_t) = nullptr;
    void (*WriteByte)(uint16_t, uint8_t) = nullptr;
    void (*WriteWord)(uint16_t, uint16_t) = nullptr;
    void (*WriteLong)(uint16_t, uint32_t) = nullptr;
};
const TVicPortSlots& TVicPortEntries();
bool TVicPortLibraryLoaded();

// True when a port-access library is loaded (already or now); tries "TVicPort.dll", then
// LoadKlibDrvLibrary. A failed load is tried again at the next call.
bool LoadTVicPortLibrary();
bool LoadKlibDrvLibrary();
// Frees the loaded library and clears the slots and the loaded flag.
void FreeTVicPortLibrary();
// Calls the open or close entry of the loaded library (results ignored); nothing without one.
void OpenTVicPortLibrary();
void CloseTVicPortLibrary();

// The warning of a port-I/O driver that found no road to its ports.
inline constexpr const char* kPortAccessFailedText = "Port access failed!";
// Shows the warning with the driver's name as caption unless it has been shown in this run;
// true when it was shown now.
bool ShowPortAccessFailedOnce(const std::string& driverName);
// Re-arms the warning: the run controller calls it at every run start, each port-I/O driver at its
// stop (but not at the stop of a restart inside the run, RunRestarting).
void RearmPortAccessWarning();
bool PortAccessWarningShown();

// How the warning reaches the user (a warning box over the main window); without a hook it goes to
// the log.
using PortWarningHook = std::function<void(const std::string& caption, const std::string& text)>;
void SetPortWarningHook(PortWarningHook hook);

}  // namespace nemrix
