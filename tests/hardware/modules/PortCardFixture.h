#pragma once
// What the tests of the I/O-port cards share: the module drivers registered, the port roads and the
// one warning per run reset around each test, the clock stepping 1 us per reading (so that every
// wait of a driver ends in fake time), the warnings collected, and views of the port device's log.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/IO_ADA8.h"
#include "hardware/modules/ModuleDrivers.h"

namespace nemrix::hwtest {

using PortWrite = std::pair<uint16_t, uint16_t>;  // port, value

class PortCardTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterModuleDrivers();
        ClearAda8ControlShadows();
        RearmPortAccessWarning();
        SetDirectPortAccess(false);
        SetPortWarningHook([this](const std::string& caption, const std::string& text) {
            warnings.push_back(caption + "|" + text);
        });
        clock.SetStepPerReading(1000);
    }
    void TearDown() override {
        SetPortWarningHook(nullptr);
        RearmPortAccessWarning();
        SetDirectPortAccess(false);
        NT40().CloseDevice();
        device.ClearHooks();
        ClearAda8ControlShadows();
        HardwareTest::TearDown();
    }

    // Every write in the log, in order (bytes and words alike).
    std::vector<PortWrite> Writes() const {
        std::vector<PortWrite> writes;
        for (const auto& access : device.log) {
            if (access.write) writes.emplace_back(access.port, access.value);
        }
        return writes;
    }
    // The values written to one port, in order.
    std::vector<uint16_t> WritesTo(uint16_t port) const {
        std::vector<uint16_t> values;
        for (const auto& access : device.log) {
            if (access.write && access.port == port) values.push_back(access.value);
        }
        return values;
    }
    // A driver of the class with its base address set, as the property page sets it.
    template <class Driver>
    static void SetBase(Driver& driver, uint16_t base) {
        driver.BaseAddress = base;
        driver.UpdatePorts();
    }

    std::vector<std::string> warnings;
};

inline std::vector<std::string> Labels(const TIOPort& port) {
    std::vector<std::string> labels;
    for (const auto& pin : port.Pins) labels.push_back(pin->Label);
    return labels;
}

inline std::vector<std::string> Descriptions(const TIOPort& port) {
    std::vector<std::string> names;
    for (const auto& pin : port.Pins) names.push_back(pin->Description);
    return names;
}

}  // namespace nemrix::hwtest
