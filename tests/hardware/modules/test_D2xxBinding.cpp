// The D2XX binding: the program's own D2XX library (built over libftdi1 into the program's library
// folder) loads under both file names with every entry the loaders require and answers a device
// count whatever is attached; the listing helpers read the stand-in's table.
#include <gtest/gtest.h>

#include "hardware/modules/D2xxFixture.h"
#include "hardware/modules/IO_ELV_UIO88.h"

namespace nemrix::hwtest {
namespace {

using namespace d2xx;

TEST_F(D2xxTest, TheProgramsOwnLibraryLoadsUnderBothNamesAndCounts) {
    platform::SetVendorLibraryFolder(NEMRIX_D2XX_DIR);
    for (auto* entries : {&Uio88(), &Ftd2xx()}) {
        const bool uio88 = entries == &Uio88();
        SCOPED_TRACE(uio88 ? "UIO88" : "FTD2XX");
        ASSERT_TRUE(uio88 ? LoadUIO88Library() : LoadELVUAD8Library())
            << (uio88 ? UIO88Library() : FTD2XXLibrary()).LastError();
        EXPECT_EQ((uio88 ? UIO88Library() : FTD2XXLibrary()).LoadedFrom(),
                  std::string(NEMRIX_D2XX_DIR) + (uio88 ? "libUIO88.so" : "libFTD2XX.so"));
        DWORD count = 0xDEADBEEF;
        ASSERT_NE(entries->ListDevices, nullptr);
        EXPECT_EQ(entries->ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY), FT_OK);
        EXPECT_LT(count, 128u);
        // Past the last device there is none; a null handle is refused, not followed.
        char text[kStringBuffer] = {};
        EXPECT_EQ(entries->ListDevices(reinterpret_cast<void*>(uintptr_t{4096}), text,
                                       FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION),
                  FT_DEVICE_NOT_FOUND);
        DWORD got = 0;
        uint8_t byte = 0;
        EXPECT_EQ(entries->Read(nullptr, &byte, 1, &got), FT_INVALID_HANDLE);
        EXPECT_EQ(entries->Close(nullptr), FT_INVALID_HANDLE);
    }
    FT_HANDLE handle = reinterpret_cast<FT_HANDLE>(1);
    EXPECT_EQ(Uio88().OpenEx(const_cast<char*>("no such serial"), FT_OPEN_BY_SERIAL_NUMBER, &handle),
              FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(handle, nullptr);
}

TEST_F(D2xxTest, ListingReadsCountDescriptionsAndSerials) {
    FakeD2xx fake("libFTD2XX.so");
    fake.Add("ELV USB-AD-Wandler", "U1");
    fake.Add(std::string(70, 'x'), "S2");  // longer than the published size
    ASSERT_TRUE(LoadELVUAD8Library());
    DWORD count = 0;
    ASSERT_TRUE(CountDevices(Ftd2xx(), count));
    EXPECT_EQ(count, 2u);
    std::string text;
    EXPECT_TRUE(DeviceString(Ftd2xx(), 0, FT_OPEN_BY_DESCRIPTION, text));
    EXPECT_EQ(text, "ELV USB-AD-Wandler");
    EXPECT_TRUE(DeviceString(Ftd2xx(), 1, FT_OPEN_BY_SERIAL_NUMBER, text));
    EXPECT_EQ(text, "S2");
    EXPECT_TRUE(DeviceString(Ftd2xx(), 1, FT_OPEN_BY_DESCRIPTION, text));
    EXPECT_EQ(text.size(), 63u);
    EXPECT_FALSE(DeviceString(Ftd2xx(), 2, FT_OPEN_BY_SERIAL_NUMBER, text));
    EXPECT_TRUE(text.empty());

    WithoutLibraries();
    FTD2XXLibrary().Unload();
    EXPECT_FALSE(LoadELVUAD8Library());
    EXPECT_FALSE(CountDevices(Ftd2xx(), count));
    EXPECT_EQ(count, 0u);
}

TEST_F(D2xxTest, EachLoaderRequiresItsOwnEntries) {
    // A D2XX library without FT_SetChars serves the UAD 8 but counts as missing for the UIO88,
    // which then finds no module, calls nothing and says once at its run start that its library is
    // missing.
    platform::SetVendorLibraryFolder(NEMRIX_FAKE_D2XX_PARTIAL_DIR);
    EXPECT_TRUE(LoadELVUAD8Library());
    EXPECT_FALSE(LoadUIO88Library());
    EXPECT_EQ(Uio88().ListDevices, nullptr);
    EXPECT_EQ(Uio88().SetChars, nullptr);
    TUIO88 driver;
    driver.BaseAddress = 1;
    driver.PreferredSerial = "A1";
    driver.SimStart();
    EXPECT_EQ(driver.Handle, nullptr);
    EXPECT_TRUE(driver.Serials.empty());
    driver.MachEsJetzt();
    driver.SimStop();
    EXPECT_EQ(messages, std::vector<std::string>{"ELV-UIO88"});
}

}  // namespace
}  // namespace nemrix::hwtest
