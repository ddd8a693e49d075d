// The HID layer: report IDs from the report descriptor, the report layout of the fake, and the
// same checks on the hidapi road against a virtual device made through uhid where that exists.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/VirtualHid.h"
#include "platform/HidDevice.h"

namespace nemrix::platform {
namespace {

using Bytes = std::vector<uint8_t>;
using test::VirtualHid;

// Vendor page, 8-byte input, output and feature reports; with reportId != 0 they are numbered.
Bytes Descriptor(uint8_t reportId) {
    static const uint8_t head[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01};
    static const uint8_t body[] = {0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x08, 0x09, 0x02, 0x81,
                                   0x02, 0x09, 0x03, 0x91, 0x02, 0x09, 0x04, 0xB1, 0x02, 0xC0};
    Bytes d(std::begin(head), std::end(head));
    // The report ID item is prefix 0x85 with one data byte. It goes in before the body, so it
    // precedes the input, output and feature items and applies to all three. HID reserves ID 0,
    // which leaves 0 free to mean unnumbered.
    if (reportId != 0) {
        d.push_back(0x85);
        d.push_back(reportId);
    }
    for (uint8_t b : body) d.push_back(b);
    return d;
}

TEST(HidDescriptorTest, ReportIdItemsAreFoundByItemNotByByte) {
    // The low two bits of a short item's prefix give its data size, so a search has to step from
    // item to item. 0x85 and 0x86 are the report ID item with one and two data bytes. After 0x27
    // four bytes are data, and after 0xFE the next byte is the data length, here 2, so a 0x85 in
    // there does not count. Items cut off by the end must not be read past it.
    const struct {
        const char* what;
        Bytes descriptor;
        bool numbered;
    } cases[] = {
        {"empty", {}, false},
        {"unnumbered", Descriptor(0), false},
        {"numbered", Descriptor(5), true},
        {"two-byte report id item", {0x06, 0x00, 0xFF, 0x86, 0x01, 0x00}, true},
        {"0x85 inside a 4-byte item's data", {0x27, 0x85, 0x85, 0x85, 0x85, 0xC0}, false},
        {"0x85 inside a long item", {0xFE, 0x02, 0x10, 0x85, 0x01, 0xC0}, false},
        {"truncated item at the end", {0x09, 0x01, 0x26, 0xFF}, false},
        {"truncated long item", {0xFE}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(DescriptorUsesReportIds(c.descriptor), c.numbered) << c.what;
}

TEST(FakeHidTest, ReportsKeepTheirIdByteLayout) {
    FakeHid hid;
    // The last flag says whether the device numbers its reports; it decides whether the fake adds
    // an ID byte on reading.
    hid.AddDevice({"/u", "Maker", 1, 2, "Plain", true, false});
    hid.AddDevice({"/n", "Maker", 1, 3, "Numbered", true, true});
    const HidHandle plain = hid.Open("/u");
    const HidHandle numbered = hid.Open("/n");
    ASSERT_NE(plain, kNoHidHandle);
    ASSERT_NE(numbered, kNoHidHandle);

    uint8_t buffer[64];
    // 0 means that no report is waiting, while -1, as after Close below, means that the handle is
    // of no use.
    EXPECT_EQ(hid.Read(plain, buffer, sizeof buffer), 0) << "nothing waiting, no wait";
    hid.QueueInput("/u", {1, 2, 3, 4, 5, 6, 7, 8});
    // Eight bytes were queued and nine come back, because an unnumbered report gets a 0 in the ID
    // place. Input for the numbered device is queued with its ID, so its nine bytes stay nine.
    ASSERT_EQ(hid.Read(plain, buffer, sizeof buffer), 9);
    EXPECT_EQ(Bytes(buffer, buffer + 9), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    hid.QueueInput("/n", {5, 1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(hid.Read(numbered, buffer, sizeof buffer), 9);
    EXPECT_EQ(buffer[0], 5);

    // Reports to the device carry the leading 0 as well, and the traffic log keeps it.
    const Bytes output = {0, 0x18, 0x09, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(hid.Write(plain, output.data(), output.size()), 9);
    EXPECT_EQ(hid.SendFeature(plain, output.data(), output.size()), 9);
    EXPECT_EQ(hid.TrafficOf("/u").outputs, std::vector<Bytes>{output});
    EXPECT_EQ(hid.TrafficOf("/u").features, std::vector<Bytes>{output});

    hid.QueueInput("/u", {9});
    EXPECT_TRUE(hid.FlushInput(plain));
    EXPECT_EQ(hid.Read(plain, buffer, sizeof buffer), 0);
    hid.Close(plain);
    EXPECT_EQ(hid.Read(plain, buffer, sizeof buffer), -1);
    EXPECT_EQ(hid.Open("/missing"), kNoHidHandle);
}

TEST(HidapiTest, ReportLayoutOnAVirtualDevice) {
    if (!VirtualHid::Usable()) GTEST_SKIP() << "no /dev/uhid here (needs root and the uhid module)";
    if (!LoadHidLibrary()) GTEST_SKIP() << "hidapi could not be loaded";
    for (uint8_t reportId : {uint8_t(0), uint8_t(5)}) {
        // Each round has its own product number, so the search in the second round cannot take the
        // first round's device for its own.
        const uint16_t product = reportId == 0 ? 0x7A01 : 0x7A02;
        VirtualHid device(0x1209, product, Descriptor(reportId));
        ASSERT_TRUE(device.ok());
        HidHandle handle = kNoHidHandle;
        // The device appears some time after its creation, so the list is read again up to 200
        // times with 10 ms pauses, about 2 seconds of waiting.
        for (int attempt = 0; attempt < 200 && handle == kNoHidHandle; ++attempt) {
            for (const HidDeviceEntry& entry : Hid().PresentDevices()) {
                const HidHandle probe = Hid().Open(entry.path);
                HidAttributes attributes;
                if (probe != kNoHidHandle && Hid().GetAttributes(probe, attributes) && attributes.vendorId == 0x1209 &&
                    attributes.productId == product) {
                    // The matching handle stays open for the rest of the round; every other probe
                    // is closed before the next entry is tried.
                    handle = probe;
                    break;
                }
                Hid().Close(probe);
            }
            if (handle == kNoHidHandle) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(handle, kNoHidHandle) << "the virtual device did not appear";

        Bytes payload = {1, 2, 3, 4, 5, 6, 7, 8};
        // The virtual device sends what would be on the wire: nine bytes with an ID, eight
        // without. The host side reads nine in both cases, with 0 in front when there is no ID.
        if (reportId != 0) payload.insert(payload.begin(), reportId);
        device.Input(payload);
        uint8_t buffer[64];
        ASSERT_EQ(Hid().ReadTimeout(handle, buffer, sizeof buffer, 2000), 9);
        EXPECT_EQ(buffer[0], reportId);
        EXPECT_EQ(Bytes(buffer + 1, buffer + 9), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

        const Bytes report = {reportId, 0x80, 0x25, 0, 0, 3, 0, 0, 0};
        EXPECT_EQ(Hid().Write(handle, report.data(), report.size()), 9);
        EXPECT_GE(Hid().SendFeature(handle, report.data(), report.size()), 9);
        const Bytes expected = reportId == 0 ? Bytes(report.begin() + 1, report.end()) : report;
        // The output report reaches the virtual device on its own time, so up to a second is
        // allowed for it.
        for (int i = 0; i < 200 && device.Outputs().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // uhid hands the output report on with the host's ID byte; unnumbered: the 0 comes first.
        ASSERT_EQ(device.Outputs().size(), 1u);
        const Bytes out = device.Outputs()[0];
        // Only the last eight bytes are compared, which leaves the payload check independent of
        // whether an ID byte comes first.
        EXPECT_EQ(Bytes(out.end() - 8, out.end()), Bytes(expected.end() - 8, expected.end()));
        ASSERT_EQ(device.Features().size(), 1u);
        const Bytes feature = device.Features()[0];
        EXPECT_EQ(Bytes(feature.end() - 8, feature.end()), Bytes(expected.end() - 8, expected.end()));
        Hid().Close(handle);
    }
}

}  // namespace
}  // namespace nemrix::platform
