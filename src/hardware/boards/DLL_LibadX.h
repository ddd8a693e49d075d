#pragma once
// The LIBADX device control and the process-wide pool of its instances: boards that name the same
// device share one control and one open device; the device closes when the last of them lets go.
#include "platform/ActiveXHost.h"

#include <memory>
#include <string>
#include <vector>

namespace nemrix {

// Class identifier of the LIBADX control.
inline constexpr const char* kLibadxClassId = "{85D570E9-3167-46DC-B6DE-116150A92B8D}";

// Dispatch identifiers of the LIBADX members the drivers use.
namespace LibadxDispId {
inline constexpr int OpenDevice = 1;        // method (device name: wide string) → WordBool
inline constexpr int CloseDevice = 2;       // method
inline constexpr int AnalogIn = 15;         // get (index, range: Integer) → Single
inline constexpr int AnalogOut = 16;        // put (index, range: Integer, value: Single)
inline constexpr int DigitalIn = 17;        // get (index: Integer) → Integer
inline constexpr int DigitalOut = 18;       // put (index, value: Integer)
inline constexpr int DigitalInLine = 19;    // get (index, line: Integer) → WordBool
inline constexpr int DigitalOutLine = 20;   // put (index, line: Integer, value: WordBool)
inline constexpr int DigitalDirection = 21; // put (index, value: Integer)
}  // namespace LibadxDispId

// One pooled control (null when creating it failed), its device name and its use count.
struct TLibadxDevice {
    std::unique_ptr<platform::ActiveXControl> Control;
    std::string DeviceName;  // compared exactly, letter case included
    int UseCount = 0;
};

class TLibadxManager {
public:
    TLibadxManager() = default;
    ~TLibadxManager();
    TLibadxManager(const TLibadxManager&) = delete;
    TLibadxManager& operator=(const TLibadxManager&) = delete;

    // The control for the device name, or null. A name not in the pool gets a new entry with use
    // count 1 and a new control that opens the device (whatever the opening answers); the entry is
    // kept even when the control could not be created, so that name stays without a control.
    platform::ActiveXControl* Acquire(const std::string& deviceName);
    // Gives one use back; at 0 the device is closed and the control and the entry are freed. A
    // name not in the pool does nothing.
    void Release(const std::string& deviceName);

    // Inspection: entries in order, and the use count of a name (0 when not pooled).
    const std::vector<std::unique_ptr<TLibadxDevice>>& Devices() const { return devices_; }
    int UseCount(const std::string& deviceName) const;

    // The process-wide pool: created by the first board that needs it, never freed.
    static TLibadxManager& Instance();

private:
    TLibadxDevice* Find(const std::string& deviceName) const;

    std::vector<std::unique_ptr<TLibadxDevice>> devices_;
};

}  // namespace nemrix
