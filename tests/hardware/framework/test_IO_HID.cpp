// HID drivers: the device list (names, filters, probes), the chosen device by vendor id, product
// id and instance, run start and stop with the handle in the ports, the settings key.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/TestSupport.h"
#include "core/stream/IniFile.h"
#include "hardware/framework/IO_HID.h"
#include "hardware/framework/test_HardwareFixture.h"

namespace nemrix::hwtest {
namespace {

// Runs a HID driver with one port against a fake HID library and checks which device it lists,
// opens and closes. A test adds fake devices, picks one by ids and instance with Choose, then
// calls SimPrepare to list the devices and SimStart to open the match. The open handle is passed
// to the port, where the tests read it, and SimStop takes it back. The fake library is shared by
// all drivers of a test, and its count of open handles shows whether every open was matched by a
// close.
class TTestHidPort : public THIDPort {
    NEMRIX_CLASS(TTestHidPort, THIDPort)
public:
    TTestHidPort() { AddPin("Wert", "V", 0.0L, 5.0L, false); }
    void SetHandle(platform::HidHandle handle) override {
        // The base call is what lets the tests read the handle from the port; this override only
        // adds the count.
        THIDPort::SetHandle(handle);
        ++handovers;
    }
    int handovers = 0;
};

class TTestHidDriver : public THIDInterface {
    NEMRIX_CLASS(TTestHidDriver, THIDInterface)
public:
    TTestHidDriver() {
        // The port has to be in SubPorts before the next two calls, which hand it the current
        // handle and enter its pin in the table.
        SubPorts.push_back(std::make_unique<TTestHidPort>());
        SetHandle(DeviceHandle());
        BuildPinTable();
    }
    // The cast relies on the constructor having put a TTestHidPort in slot 0.
    TTestHidPort& Port() const { return static_cast<TTestHidPort&>(*SubPorts[0]); }
    // This only records the choice; nothing is looked up or opened until the run is prepared and
    // started.
    void Choose(uint16_t vendor, uint16_t product, int instance) {
        ChosenDevice.VendorId = vendor;
        ChosenDevice.ProductId = product;
        SetInstanceNumber(instance);
    }
};

class HidDriverTest : public HardwareTest {
protected:
    HidDriverTest() : hidScope_(hid) {}
    void Add(const std::string& path, uint16_t vendor, uint16_t product, const std::string& description = "Maker",
             const std::string& productName = "Cable", bool openable = true) {
        platform::FakeHid::Device device;
        device.path = path;
        device.description = description;
        device.vendorId = vendor;
        device.productId = product;
        device.product = productName;
        device.openable = openable;
        hid.AddDevice(device);
    }
    static std::vector<std::string> Paths(const THIDInterface& driver) {
        std::vector<std::string> paths;
        // Entry 0 stands for no device and has no path, so the loop starts at 1.
        for (std::size_t i = 1; i < driver.Devices.size(); ++i) paths.push_back(driver.Devices[i].Path);
        return paths;
    }

    // It is declared before hidScope_, so it is built first and destroyed last, and the scope
    // never refers to a fake that is gone.
    platform::FakeHid hid;

private:
    platform::ScopedHid hidScope_;
};

TEST_F(HidDriverTest, EmptyListHoldsOnlyTheNoDeviceEntryByLanguage) {
    const std::vector<std::pair<int, std::string>> cases = {{0, "Kein"}, {1, "None"}, {2, "Aucun"}};
    for (const auto& [language, name] : cases) {
        test::ScopedLanguage scope(language);
        TTestHidDriver driver;
        ASSERT_EQ(driver.Devices.size(), 1u) << language;
        EXPECT_EQ(driver.Devices[0].DisplayName, name);
        EXPECT_EQ(driver.Devices[0].VendorId, 0);
        EXPECT_TRUE(driver.Devices[0].Path.empty());
    }
    // A library that is not there lists no device and opens nothing.
    Add("/dev/hidraw0", 0x1111, 0x2222);
    // The device is still in the fake and matches the choice below, so only the missing library
    // can keep it from being listed and opened.
    hid.loaded = false;
    TTestHidDriver driver;
    driver.Choose(0x1111, 0x2222, 1);
    driver.SimPrepare();
    driver.SimStart();
    EXPECT_EQ(driver.Devices.size(), 1u);
    EXPECT_EQ(driver.Port().Handle, platform::kNoHidHandle);
    EXPECT_EQ(hid.OpenCountAll(), 0);
    driver.SimStop();
}

TEST_F(HidDriverTest, InstanceNumberChoosesAmongEqualDevicesInListOrder) {
    Add("/dev/hidraw0", 0x1111, 0x2222);
    Add("/dev/hidraw1", 0x3333, 0x2222);
    Add("/dev/hidraw2", 0x1111, 0x2222);
    // Instances count only devices with both ids equal. The one at hidraw1 has the same product
    // but another vendor and is skipped, so instance 2 is hidraw2 and instance 3 finds nothing.
    const std::vector<std::pair<int, std::string>> cases = {{1, "/dev/hidraw0"}, {2, "/dev/hidraw2"}, {3, ""}};
    for (const auto& [instance, path] : cases) {
        TTestHidDriver driver;
        driver.Choose(0x1111, 0x2222, instance);
        driver.SimPrepare();
        driver.SimStart();
        EXPECT_EQ(driver.DeviceHandle(), driver.Port().Handle) << instance;
        EXPECT_EQ(hid.PathOf(driver.Port().Handle), path) << instance;
        if (path.empty()) { EXPECT_EQ(driver.Port().Handle, platform::kNoHidHandle); }
        EXPECT_TRUE(driver.Running) << "the run goes on without a device";
        driver.SimStop();
        EXPECT_EQ(driver.Port().Handle, platform::kNoHidHandle);
        EXPECT_EQ(hid.OpenCountAll(), 0) << instance;
    }
}

TEST_F(HidDriverTest, NamesProbesAndFilters) {
    Add("/dev/hidraw0", 0x1B67, 0x000A, "Oak", "Sensor A");
    Add("/dev/hidraw1", 0x2222, 0x0004, "Other", "Stick");
    Add("/dev/hidraw2", 0x1B67, 0x0004, "Oak", "Sensor B");
    Add("/dev/hidraw3", THIDInterface::kM3890Vendor, THIDInterface::kM3890Product, "Metex", "USB cable");
    Add("/dev/hidraw4", 0x1B67, 0x0005, "Oak", "Other", false);
    Add("/dev/hidraw5", 0x1B67, 0x000A, "M\xC3\xBCller", "Sensor C");
    TTestHidDriver driver;
    // Six devices and the entry for no device make 7, so the device at hidraw3 is entry 4.
    ASSERT_EQ(driver.Devices.size(), 7u);
    EXPECT_EQ(driver.Devices[1].DisplayName, "Oak: Sensor A");
    EXPECT_EQ(driver.Devices[4].DisplayName, "Metex: USB cable[4] = M-3890D USB");
    // Not openable: no ids, the description alone.
    EXPECT_EQ(driver.Devices[5].DisplayName, "Oak: ");
    // The fake device does have ids, but they are learned by opening it, so a failed probe leaves
    // them at 0.
    EXPECT_EQ(driver.Devices[5].VendorId, 0);
    EXPECT_EQ(driver.Devices[5].ProductId, 0);
    EXPECT_EQ(driver.Devices[6].DisplayName, "M\xFCller: Sensor C");  // Windows-1252
    EXPECT_EQ(hid.OpenCountAll(), 0) << "every probe is closed";

    // An id of 0 in a filter accepts every value. Product 4 at hidraw2 passes the filter for
    // 0x000A with vendor 0x1B67, but hidraw1 with the same product and vendor 0x2222 fails the
    // last one. The device at hidraw4 is missing even under its own vendor, because its ids read
    // as 0.
    const struct {
        uint16_t vendor, product;
        std::vector<std::string> paths;
    } filters[] = {
        {0x1B67, 0x000A, {"/dev/hidraw0", "/dev/hidraw2", "/dev/hidraw5"}},
        {0x1B67, 0, {"/dev/hidraw0", "/dev/hidraw2", "/dev/hidraw5"}},
        {0, 0x0004, {"/dev/hidraw1", "/dev/hidraw2"}},
        {0x2222, 0x000A, {}},
    };
    for (const auto& filter : filters) {
        driver.EnumerateDevices(filter.vendor, filter.product);
        EXPECT_EQ(Paths(driver), filter.paths) << filter.vendor << "/" << filter.product;
    }
    // Run preparation lists every device whatever the dialog's filter was.
    driver.SimPrepare();
    EXPECT_EQ(driver.Devices.size(), 7u);
}

TEST_F(HidDriverTest, ListingDuringARunLeavesTheOpenDevice) {
    Add("/dev/hidraw0", 0x1111, 0x2222);
    Add("/dev/hidraw1", 0x3333, 0x4444);
    TTestHidDriver driver;
    driver.Choose(0x1111, 0x2222, 1);
    driver.SimPrepare();
    driver.SimStart();
    const platform::HidHandle running = driver.Port().Handle;
    ASSERT_NE(running, platform::kNoHidHandle);
    // Listing probes every device, including the one in use. Closing that probe must not close the
    // handle of the run, so exactly one handle stays open.
    driver.EnumerateDevices(0, 0);
    EXPECT_EQ(driver.Port().Handle, running);
    EXPECT_EQ(hid.PathOf(running), "/dev/hidraw0");
    EXPECT_EQ(hid.OpenCountAll(), 1);
    ASSERT_EQ(driver.Devices.size(), 3u);
    EXPECT_EQ(driver.Devices[1].VendorId, 0x1111);
    EXPECT_EQ(driver.Devices[2].VendorId, 0x3333);
    EXPECT_EQ(driver.Devices[2].ProductId, 0x4444);
    // Opening again while open does nothing.
    driver.OpenDevice("/dev/hidraw1");
    EXPECT_EQ(driver.Port().Handle, running);
    driver.SimStop();
    EXPECT_EQ(hid.OpenCountAll(), 0);
}

TEST_F(HidDriverTest, DeviceIndexSettingCarriesTheInstance) {
    QTemporaryDir dir;
    TIniFile ini((dir.path() + "/hw.ini").toStdString());
    TTestHidDriver driver;
    // The section does not exist yet, so the instance falls back to 1, the first matching device.
    driver.ReadSettings(ini, "HW1");
    EXPECT_EQ(driver.ChosenDevice.InstanceNumber, 1);
    driver.WriteSettings(ini, "HW1");
    EXPECT_EQ(ini.ReadString("HW1", "DeviceIndex", ""), "0001");
    EXPECT_EQ(ini.ReadString("HW1", "Name", ""), driver.Name);

    // The setting is four hexadecimal digits: "000C" is read as 12, just as 1 was written as
    // "0001" above.
    ini.WriteString("HW2", "DeviceIndex", "000C");
    driver.ReadSettings(ini, "HW2");
    EXPECT_EQ(driver.ChosenDevice.InstanceNumber, 12);
    EXPECT_EQ(driver.BaseAddress, 12);
}

TEST_F(HidDriverTest, DestructionClosesTheDevice) {
    Add("/dev/hidraw0", 0x1111, 0x2222);
    {
        // The driver leaves this block without SimStop, so only its destructor can close the
        // handle. The fake lives on in the fixture and can still be asked for the count.
        TTestHidDriver driver;
        driver.Choose(0x1111, 0x2222, 1);
        driver.SimPrepare();
        driver.SimStart();
        EXPECT_EQ(hid.OpenCountAll(), 1);
    }
    EXPECT_EQ(hid.OpenCountAll(), 0);
}

}  // namespace
}  // namespace nemrix::hwtest
