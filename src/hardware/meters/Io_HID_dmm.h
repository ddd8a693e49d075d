#pragma once
// The multimeter driver for meters behind a USB HID bridge: 13 device names over 10 protocol
// types, the device chosen among the present HID devices (vendor id, product id and instance),
// one port with a pin per channel plus "Error" [ERR]. Run start zeroes the channels, configures
// the bridge, clears valid, sends the first request, waits 200 ms (on the clock service), empties
// the report queue and starts the 200 ms poll timer; stop ends the polls and closes the device.
//
// Record: the driver record with the instance number in the base-address field, then the chosen
// device's vendor id and product id as raw 2-byte values.
#include <memory>
#include <string>
#include <vector>

#include "hardware/framework/IO_HID.h"
#include "hardware/meters/Mm_HIDmulti.h"

namespace nemrix {

class THIDDMMInPort : public THIDPort {
    NEMRIX_CLASS(THIDDMMInPort, THIDPort)
public:
    THIDDMMInPort();
    THIDMultimeter* Meter = nullptr;  // owned by the driver
    long double GetOutputValue(int index) override;
    int64_t GetPinTime(int index) override;
    // The port's handle, and the decoder's.
    void SetHandle(platform::HidHandle handle) override;
    void BuildPins();
};

class THID_DMM : public THIDInterface {
    NEMRIX_CLASS(THID_DMM, THIDInterface)
public:
    static constexpr int kHelpContext = 36000;
    static constexpr int kRowWidth = 250;
    static constexpr int kStartWaitMs = 200;

    THID_DMM();
    ~THID_DMM() override;

    uint8_t Type = 0;
    int DriverIndex = 0;  // into the present devices, bound to the driver row
    int SelectedIndex = 0;
    std::vector<std::string> NamesCopy;       // made by the first property edit
    std::vector<std::string> PresentDevices;  // display names at the last property edit
    std::vector<std::string> DeviceNames;     // the 13 names in table order
    std::unique_ptr<THIDMultimeter> Meter;

    virtual std::unique_ptr<THIDMultimeter> CreateMeter(int type);
    // The type of the name (0..9); 0 for a name not in the table.
    virtual uint8_t DeviceType(const std::string& name);
    virtual void ListDevices(std::vector<std::string>& names);
    void SelectType(int type);
    THIDDMMInPort& ChannelPort() const;

    void ClearPins() override {}
    void UpdatePorts() override;
    void SimStart() override;
    void SimStop() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void ApplyConfig() override;
    void getKonfigData() override;
    std::string Praefix() const override { return "DMM"; }
    std::string BiboName() const override;
    std::string Beschriftung() const override { return "DMM"; }
};

// The USB device table in table order.
const std::vector<std::pair<const char*, uint8_t>>& UsbMeterDevices();

}  // namespace nemrix
