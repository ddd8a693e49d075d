/*
 * Pools device controls by name and counts their users. Each Acquire needs one matching Release
 * with the same spelling, also when Acquire returned null, since the entry was counted all the
 * same. The returned pointer belongs to the pool and is valid until the last Release of that name.
 */
#include "hardware/boards/DLL_LibadX.h"

#include "core/stream/Codepage.h"

#include <algorithm>

namespace nemrix {

TLibadxManager::~TLibadxManager() = default;

TLibadxDevice* TLibadxManager::Find(const std::string& deviceName) const {
    for (const auto& device : devices_) {
        if (device->DeviceName == deviceName) return device.get();
    }
    return nullptr;
}

int TLibadxManager::UseCount(const std::string& deviceName) const {
    const TLibadxDevice* device = Find(deviceName);
    return device ? device->UseCount : 0;
}

platform::ActiveXControl* TLibadxManager::Acquire(const std::string& deviceName) {
    if (TLibadxDevice* device = Find(deviceName)) {
        ++device->UseCount;
        return device->Control.get();
    }
    auto device = std::make_unique<TLibadxDevice>();
    device->DeviceName = deviceName;
    device->UseCount = 1;
    // The vector holds pointers, so this address stays good after the move and when the vector
    // grows.
    TLibadxDevice* entry = device.get();
    devices_.push_back(std::move(device));
    try {
        entry->Control = platform::GetActiveXHost().CreateControl(kLibadxClassId);
    } catch (...) {
        entry->Control.reset();
    }
    if (entry->Control) {
        try {
            entry->Control->Call(LibadxDispId::OpenDevice, {FromCp1252(deviceName)});
        } catch (const platform::ActiveXError&) {
            // A device that failed to open keeps its control; its ports meet the error in their steps.
        }
    }
    return entry->Control.get();
}

void TLibadxManager::Release(const std::string& deviceName) {
    auto it = std::find_if(devices_.begin(), devices_.end(),
                           [&](const auto& device) { return device->DeviceName == deviceName; });
    if (it == devices_.end()) return;
    TLibadxDevice& device = **it;
    // With two boards on one device the first release takes the count from 2 to 1 and stops here;
    // the second reaches 0 and closes it.
    if (--device.UseCount > 0) return;
    if (device.Control) {
        try {
            device.Control->Call(LibadxDispId::CloseDevice);
        } catch (const platform::ActiveXError&) {
            // The control is freed all the same.
        }
    }
    // Comes last because device refers to the entry that is destroyed here.
    devices_.erase(it);
}

TLibadxManager& TLibadxManager::Instance() {
    static auto* instance = new TLibadxManager();  // never freed
    return *instance;
}

}  // namespace nemrix
