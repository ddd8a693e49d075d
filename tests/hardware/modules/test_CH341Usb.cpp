// The program's own CH341 library (tools/ch341) over a stand-in of libusb: which chip an index
// opens, and the bytes each entry the CH341 drivers call puts on the bus and takes back, written
// here from the chip's USB protocol.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/DLL_CH341.h"
#include "hardware/modules/IO_VOLQUR.h"
#include "hardware/modules/ModuleDrivers.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

class CH341UsbTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterModuleDrivers();
        CH341Library().Unload();
        platform::SetVendorLibraryFolder(NEMRIX_CH341_USB_DIR);
        ASSERT_TRUE(LoadCH341Library()) << CH341Library().LastError();
        handle_ = dlopen((std::string(NEMRIX_CH341_USB_DIR) + "libCH341DLL.so").c_str(), RTLD_NOW);
        ASSERT_NE(handle_, nullptr);
        answer_ = reinterpret_cast<void (*)(const unsigned char*, int)>(dlsym(handle_, "FakeUsb_Answer"));
        reset_ = reinterpret_cast<void (*)()>(dlsym(handle_, "FakeUsb_Reset"));
        ASSERT_NE(answer_, nullptr);
        reset_();
        Calls();
    }
    void TearDown() override {
        if (ch341::CH341CloseDevice != nullptr) ch341::CH341CloseDevice(0);
        CH341Library().Unload();
        if (handle_ != nullptr) dlclose(handle_);
        platform::SetVendorLibraryFolder("");
        unsetenv("FAKE_CH341_DEVICES");
        HardwareTest::TearDown();
    }
    void Answer(const std::vector<unsigned char>& bytes) { answer_(bytes.data(), static_cast<int>(bytes.size())); }
    Lines Calls() { return log_.Calls(); }

private:
    void* handle_ = nullptr;
    void (*answer_)(const unsigned char*, int) = nullptr;
    void (*reset_)() = nullptr;
    FakeLibraryLog log_;
};

TEST_F(CH341UsbTest, AnIndexOpensThatChipAmongTheChipsAndNothingRunsOnAClosedOne) {
    setenv("FAKE_CH341_DEVICES", "2", 1);
    using namespace ch341;
    // Without an open chip every entry fails and sends nothing.
    EXPECT_FALSE(Succeeded(CH341Set_D5_D0(0, 0x3F, 1)));
    EXPECT_EQ(Calls(), Lines{});
    // Index 1 is the second chip (the bus lists another maker's device first).
    EXPECT_TRUE(Succeeded(CH341OpenDevice(1)));
    EXPECT_EQ(Calls(), (Lines{"USB init", "USB open 2", "USB detach 2,0", "USB claim 2,0"}));
    EXPECT_FALSE(Succeeded(CH341OpenDevice(2)));
    CH341CloseDevice(1);
    EXPECT_EQ(Calls(), (Lines{"USB release 2,0", "USB attach 2,0", "USB close 2"}));
    EXPECT_FALSE(Succeeded(CH341Set_D5_D0(1, 0x3F, 1)));
}

TEST_F(CH341UsbTest, OutputsLinesAndSpeedGoOutAsTheChipsCommands) {
    using namespace ch341;
    ASSERT_TRUE(Succeeded(CH341OpenDevice(0)));
    Calls();
    EXPECT_TRUE(Succeeded(CH341Set_D5_D0(0, 0x3F, 0x01)));
    EXPECT_TRUE(Succeeded(CH341SetOutput(0, 0x3F, 0x3F, 0x2A)));
    EXPECT_TRUE(Succeeded(CH341SetStream(0, 2)));
    EXPECT_EQ(Calls(), (Lines{"USB out AB 7F 81 20", "USB out A1 6A 1F 00 10 2A 3F 00 00 00 00", "USB out AA 62 00"}));
    Answer({0x5A, 0x81, 0x80});
    uint32_t state = 0;
    EXPECT_TRUE(Succeeded(CH341GetInput(0, &state)));
    EXPECT_EQ(state, 0x80815Au);
    EXPECT_EQ(Calls(), Lines{"USB out A0"});
    // No answer: a failure, the state as it was.
    EXPECT_FALSE(Succeeded(CH341GetInput(0, &state)));
    EXPECT_EQ(state, 0x80815Au);
}

TEST_F(CH341UsbTest, AnI2CTransferWritesThenReadsAfterARepeatedStart) {
    using namespace ch341;
    ASSERT_TRUE(Succeeded(CH341OpenDevice(0)));
    Calls();
    uint8_t written[2] = {0x90, 0x01};
    uint8_t read[2] = {0, 0};
    Answer({0x12, 0x34});
    EXPECT_TRUE(Succeeded(CH341StreamI2C(0, 2, written, 2, read)));
    // Start, two bytes out, start, the read address, one byte in with acknowledge, the last
    // without, stop.
    EXPECT_EQ(Calls(), Lines{"USB out AA 74 82 90 01 74 81 91 C1 C0 75 00"});
    EXPECT_EQ(read[0], 0x12);
    EXPECT_EQ(read[1], 0x34);
    // A write alone, as the byte write sends it.
    EXPECT_TRUE(Succeeded(CH341WriteI2C(0, 0x48, 0x02, 0x7F)));
    EXPECT_EQ(Calls(), Lines{"USB out AA 74 83 90 02 7F 75 00"});
    // A long write is split into packets of at most 32 bytes, each a stream of its own.
    std::vector<uint8_t> block(40, 0x55);
    block[0] = 0xA0;
    EXPECT_TRUE(Succeeded(CH341StreamI2C(0, 40, block.data(), 0, nullptr)));
    const Lines calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const std::string& line : calls) {
        EXPECT_EQ(line.rfind("USB out AA ", 0), 0u) << line;
        EXPECT_LE((line.size() - 7) / 3, 32u) << line;
        EXPECT_EQ(line.substr(line.size() - 3), " 00") << line;
    }
    // Bounds: a read without an address to read from is refused without a transfer.
    EXPECT_FALSE(Succeeded(CH341StreamI2C(0, 0, nullptr, 1, read)));
    EXPECT_EQ(Calls(), Lines{});
}

TEST_F(CH341UsbTest, BitStreamSetsTheLowLinesAndTakesTheHighOnesBack) {
    using namespace ch341;
    ASSERT_TRUE(Succeeded(CH341OpenDevice(0)));
    Calls();
    uint8_t bits[3] = {0x21, 0xC8, 0x00};
    Answer({0x80, 0x00, 0xFF});
    EXPECT_TRUE(Succeeded(CH341BitStreamSPI(0, 3, bits)));
    EXPECT_EQ(Calls(), Lines{"USB out AB 7F A1 00 88 00 80 00 20"});
    EXPECT_EQ(bits[0], 0xA1);
    EXPECT_EQ(bits[1], 0x08);
    EXPECT_EQ(bits[2], 0xC0);
}

TEST_F(CH341UsbTest, FourWireSpiSelectsTheChipAndShiftsTheHighestBitFirst) {
    using namespace ch341;
    ASSERT_TRUE(Succeeded(CH341OpenDevice(0)));
    Calls();
    uint8_t bytes[2] = {0x80, 0x01};
    Answer({0x01, 0x80});
    EXPECT_TRUE(Succeeded(CH341StreamSPI4(0, 0x80, 2, bytes)));
    EXPECT_EQ(Calls(), (Lines{"USB out AB B6 7F 20", "USB out A8 01 80", "USB out AB B7 7F 20"}));
    EXPECT_EQ(bytes[0], 0x80);
    EXPECT_EQ(bytes[1], 0x01);
}

// The relay module through the library: the chip opens at the run start and each change of the
// relays goes out as the output command.
TEST_F(CH341UsbTest, TheSudrikRelaysReachTheChip) {
    Bench<TVOLQUR_Sudrik> bench;
    bench.h.Start();
    const Lines opened = Calls();
    EXPECT_NE(std::find(opened.begin(), opened.end(), "USB claim 1,0"), opened.end())
        << ::testing::PrintToString(opened);
    bench.Set("REL3", 5.0L);
    bench.h.Step(3);
    Lines calls = Calls();
    EXPECT_FALSE(calls.empty());
    for (const std::string& line : calls) EXPECT_EQ(line.rfind("USB out A1 6A 1F", 0), 0u) << line;
    bench.h.Stop();
    calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "USB close 1"), calls.end()) << ::testing::PrintToString(calls);
}

}  // namespace
}  // namespace nemrix::hwtest
