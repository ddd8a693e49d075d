/*
 * Keeps one process-wide set of query functions and runs the matching one anew for each name
 * request, so no names are cached here.
 */
#include "hardware/framework/HardwareDevices.h"

namespace nemrix {

namespace {

THardwareDeviceLists& Store() {
    static THardwareDeviceLists lists;
    return lists;
}

std::vector<std::string> Ask(const std::function<std::vector<std::string>()>& query) {
    return query ? query() : std::vector<std::string>{};
}

}  // namespace

// Replaces all three queries together: to set just one, start from a copy of the current lists.
void SetHardwareDeviceLists(THardwareDeviceLists lists) { Store() = std::move(lists); }
const THardwareDeviceLists& HardwareDeviceLists() { return Store(); }

std::vector<std::string> MidiInputDeviceNames() { return Ask(Store().MidiInputs); }
std::vector<std::string> MidiOutputDeviceNames() { return Ask(Store().MidiOutputs); }
std::vector<std::string> JoystickNames() { return Ask(Store().Joysticks); }

}  // namespace nemrix
