// The choice of controller n among the devices on the bus, and the fake controllers' memory and
// request log as the drivers' tests rely on them.
#include <gtest/gtest.h>

#include "platform/EzUsbController.h"

namespace nemrix::platform {
namespace {

UsbDeviceId Device(uint8_t bus, std::vector<uint8_t> ports, uint16_t vendor = kEzUsbVendorId,
                   uint16_t product = kEzUsbProductId) {
    return {bus, std::move(ports), vendor, product};
}

TEST(EzUsbChoice, ControllersCountInBusOrderAndOtherDevicesAreSkipped) {
    // Controllers are numbered by bus first, then by port path compared element by element, so {1,
    // 2} comes before {1, 4} and {1, 4} before {3}. Controller 0 is therefore entry 5, the last
    // one listed. The result is an index into this unsorted list, and -1 stands for a number below
    // zero or past the last match.
    const std::vector<UsbDeviceId> devices = {
        Device(2, {1}),                  // 0
        Device(1, {3}),                  // 1
        Device(1, {2}, 0x0547, 0x2235),  // 2: another product of the maker
        Device(1, {1, 4}),               // 3
        Device(1, {1}, 0x1234, 0x2131),  // 4: another maker
        Device(1, {1, 2}),               // 5
    };
    const struct {
        int n;
        int index;
    } cases[] = {{0, 5}, {1, 3}, {2, 1}, {3, 0}, {4, -1}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(ChooseEzUsbController(devices, c.n), c.index) << "n " << c.n;
    EXPECT_EQ(ChooseEzUsbController({}, 0), -1);
}

TEST(FakeEzUsbTest, MemoryAndProcessorHoldFollowTheRequests) {
    FakeEzUsb usb;
    FakeEzUsb::Controller& controller = usb.AddController();
    EXPECT_EQ(usb.Open(1), kNoEzUsbHandle);
    const EzUsbHandle handle = usb.Open(0);
    ASSERT_NE(handle, kNoEzUsbHandle);
    // Writing 1 to the control address holds the processor. The matching release with 0 is tried
    // only after Close, where it must fail and leave the hold as it was.
    EXPECT_TRUE(usb.WriteMemory(handle, kEzUsbCpuControl, 1));
    EXPECT_TRUE(controller.Held());
    const uint8_t image[] = {1, 2, 3};
    EXPECT_TRUE(usb.Download(handle, 0x10, image, sizeof image));
    uint8_t back[3] = {};
    EXPECT_TRUE(usb.ReadMemory(handle, 0x10, back, sizeof back));
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), std::vector<uint8_t>(image, image + 3));
    // The bytes read back above came from the same address the download wrote. From here on, reads
    // fail on a handle that is still open.
    controller.failReads = true;
    EXPECT_FALSE(usb.ReadMemory(handle, 0x10, back, sizeof back));
    EXPECT_FALSE(usb.ReadMemory(handle, 0xFFFF, back, sizeof back));  // past the memory's end
    usb.Close(handle);
    EXPECT_FALSE(usb.WriteMemory(handle, kEzUsbCpuControl, 0));
    EXPECT_TRUE(controller.Held());
    EXPECT_EQ(usb.OpenCount(), 0);
    // The request log outlives the handle, so a test can examine it after the driver has closed.
    EXPECT_EQ(usb.Requests(FakeEzUsb::RequestKind::Download).size(), 1u);
}

}  // namespace
}  // namespace nemrix::platform
