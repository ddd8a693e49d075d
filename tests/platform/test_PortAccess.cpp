// Port-I/O layer: the permission-map arithmetic of the port-driver controller, the port routines
// over their roads (direct, port-access libraries, none), the once-per-run warning, and the Linux
// device's roads on a recording operating system.
#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"
#include "platform/PortAccess.h"
#include "platform/VendorLibrary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <fstream>
#include <map>
#include <thread>

using namespace nemrix;
using platform::FakePortIoDevice;

namespace {

// Puts the port layer back into its start state around every test.
class PortLayer : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        platform::SetVendorLibraryFolder({});
        SetPortWarningHook(nullptr);
    }
    static void Reset() {
        NT40().CloseDevice();
        SetDirectPortAccess(false);
        FreeTVicPortLibrary();
        RearmPortAccessWarning();
        platform::SetDirectPortIoEnabled(false);
    }
    // A library folder holding the named test libraries under the names the layer looks for.
    void UseLibraries(const std::map<QString, QString>& fakeToName) {
        ASSERT_TRUE(libDir_.isValid());
        for (const auto& [fake, name] : fakeToName) {
            ASSERT_TRUE(QFile::copy(NEMRIX_FAKELIB_DIR + fake, libDir_.filePath(name))) << name.toStdString();
        }
        platform::SetVendorLibraryFolder(libDir_.path().toStdString());
    }

    FakePortIoDevice fake_;
    platform::ScopedPortIoDevice scoped_{fake_};
    QTemporaryDir libDir_;
};

}  // namespace

TEST_F(PortLayer, ServiceCallsAnswerZeroAndInstallNothing) {
    TNT40& nt = NT40();
    EXPECT_EQ(nt.OpenServiceManager(), 0u);
    EXPECT_EQ(nt.StopDriver(), 0u);
    EXPECT_EQ(nt.RemoveDriver(), 0u);
    EXPECT_EQ(nt.InstallDriver(), 0u);
    EXPECT_EQ(nt.StartDriver(), 0u);
    EXPECT_EQ(nt.CloseServiceManager(), 0u);
    EXPECT_EQ(nt.DriverName(), "gwiopm");
    EXPECT_EQ(nt.DriverPath(), nt.ProgramFolder() + "gwiopm.sys");
    EXPECT_EQ(nt.ProgramFolder().back(), '/');
    EXPECT_FALSE(nt.DeviceOpen());
    EXPECT_EQ(CtlCode(0xF100, 0x911, 0, 0), 0xF1002444u);
}

TEST_F(PortLayer, GrantReadsAndWritesEachMapByteOnce) {
    struct Case {
        uint32_t first, last;
        std::map<size_t, uint8_t> bytes;  // map bytes touched and their values afterwards
    };
    const Case cases[] = {
        {0x378, 0x37B, {{111, 0xF0}}},
        {0x3F6, 0x401, {{126, 0x3F}, {127, 0x00}, {128, 0xFC}}},
        {0x300, 0x300, {{96, 0xFE}}},
        {0xFFF8, 0xFFFF, {{8191, 0x00}}},
    };
    for (const Case& c : cases) {
        FakePortIoDevice fake;
        platform::SetPortIoDevice(&fake);
        TNT40& nt = NT40();
        ASSERT_EQ(nt.OpenDevice(), 0u);
        EXPECT_EQ(nt.SetPortAccess(c.first, c.last, true), 0u) << std::hex << c.first;
        int touched = 0;
        for (size_t i = 0; i < platform::kPermissionMapBytes; ++i) {
            auto it = c.bytes.find(i);
            if (it == c.bytes.end()) {
                EXPECT_EQ(fake.MapByte(i), 0xFF) << i;
                continue;
            }
            EXPECT_EQ(fake.MapReads(i), 1) << i;
            EXPECT_EQ(fake.MapWrites(i), 1) << i;
            EXPECT_EQ(fake.MapByte(i), it->second) << i;
            touched += 2;
        }
        EXPECT_EQ(fake.TotalMapAccesses(), touched);
        nt.CloseDevice();
        platform::SetPortIoDevice(&fake_);
    }
}

TEST_F(PortLayer, RevokeSetsOnlyItsOwnBits) {
    TNT40& nt = NT40();
    ASSERT_EQ(nt.OpenDevice(), 0u);
    ASSERT_EQ(nt.SetPortAccess(0x378, 0x37F, true), 0u);
    EXPECT_EQ(fake_.MapByte(111), 0x00);
    EXPECT_EQ(nt.SetPortAccess(0x37A, 0x37B, false), 0u);
    EXPECT_EQ(fake_.MapByte(111), 0x0C);
    EXPECT_TRUE(fake_.Granted(0x379));
    EXPECT_FALSE(fake_.Granted(0x37A));
}

TEST_F(PortLayer, RequestsWithoutOpenDevice) {
    TNT40& nt = NT40();
    // last < first never touches the device, open or not.
    EXPECT_EQ(nt.SetPortAccess(0x37B, 0x378, true), 0u);
    EXPECT_EQ(fake_.TotalMapAccesses(), 0);

    EXPECT_EQ(nt.SetPortAccess(0x378, 0x37B, true), 9997u);
    EXPECT_EQ(nt.ActivateIopm(), 9997u);
    uint8_t byte = 0;
    EXPECT_EQ(nt.GetIopmByte(111, byte), 9997u);

    // A driver that cannot be opened answers its own error; later requests see no device.
    fake_.openResult = 2;
    EXPECT_EQ(nt.OpenDevice(), 2u);
    EXPECT_FALSE(nt.DeviceOpen());
    EXPECT_EQ(nt.SetPortAccess(0x378, 0x37B, true), 9997u);
    EXPECT_EQ(fake_.TotalMapAccesses(), 0);

    fake_.openResult = 0;
    ASSERT_EQ(nt.OpenDevice(), 0u);
    EXPECT_EQ(nt.ActivateIopm(), 0u);
    EXPECT_EQ(fake_.Activations(), 1);
    EXPECT_EQ(nt.CloseDevice(), 0u);
    EXPECT_EQ(nt.ActivateIopm(), 9997u);
}

TEST_F(PortLayer, DirectRoadReadsAndWritesGrantedPorts) {
    TNT40& nt = NT40();
    ASSERT_EQ(nt.OpenDevice(), 0u);
    ASSERT_EQ(nt.SetPortAccess(0x378, 0x37B, true), 0u);
    SetDirectPortAccess(true);

    fake_.SetRegister(0x379, 0x78);
    fake_.SetRegister(0x37A, 0x34);
    fake_.SetRegister(0x37B, 0x12);
    EXPECT_EQ(PortInByte(0x379), 0x78);
    EXPECT_EQ(PortInWord(0x37A), 0x1234);
    PortOutByte(0x378, 0xA5);
    PortOutWord(0x37A, 0xBEEF);
    EXPECT_EQ(fake_.Register(0x378), 0xA5);
    EXPECT_EQ(fake_.Register(0x37A), 0xEF);
    EXPECT_EQ(fake_.Register(0x37B), 0xBE);

    // Ports outside the granted range have no road, even with direct access on; a word needs both
    // of its ports.
    fake_.SetRegister(0x37C, 0x55);
    EXPECT_EQ(PortInByte(0x37C), 3);
    EXPECT_EQ(PortInWord(0x37B), 3);
    PortOutByte(0x37C, 0x99);
    PortOutWord(0x377, 0x9999);
    EXPECT_EQ(fake_.Register(0x37C), 0x55);
    EXPECT_EQ(fake_.Register(0x377), 0x00);
    EXPECT_EQ(fake_.Register(0x378), 0xA5);
}

TEST_F(PortLayer, HooksLetATestPlayACard) {
    TNT40& nt = NT40();
    ASSERT_EQ(nt.OpenDevice(), 0u);
    ASSERT_EQ(nt.SetPortAccess(0x300, 0x303, true), 0u);
    SetDirectPortAccess(true);

    // A card with a latch at 0x300 that 0x301 reads back inverted.
    uint8_t latch = 0;
    std::vector<std::pair<uint16_t, uint8_t>> seen;
    fake_.SetWriteHook(0x300, [&](uint16_t port, uint8_t value) {
        latch = value;
        seen.emplace_back(port, value);
    });
    fake_.SetReadHook(0x301, [&](uint16_t) { return static_cast<uint8_t>(~latch); });
    PortOutByte(0x300, 0x0F);
    EXPECT_EQ(PortInByte(0x301), 0xF0);
    EXPECT_EQ(fake_.Register(0x300), 0x0F);  // the register keeps the write as well
    // A word reaches the hooks byte by byte.
    PortOutWord(0x300, 0x55AA);
    EXPECT_EQ(seen, (std::vector<std::pair<uint16_t, uint8_t>>{{0x300, 0x0F}, {0x300, 0xAA}}));
    EXPECT_EQ(PortInWord(0x300), 0x55AA);  // 0x301 answers ~0xAA
    // No hook on a port without a road, and none once removed.
    fake_.SetReadHook(0x304, [](uint16_t) -> uint8_t { return 0x77; });
    EXPECT_EQ(PortInByte(0x304), 3);
    fake_.SetReadHook(0x301, nullptr);
    fake_.SetRegister(0x301, 0x12);
    EXPECT_EQ(PortInByte(0x301), 0x12);
    fake_.ClearHooks();
    PortOutByte(0x300, 0x01);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(PortLayer, NoRoadReadsThreeAndDropsWrites) {
    UseLibraries({});  // an empty library folder
    EXPECT_FALSE(LoadTVicPortLibrary());
    fake_.SetRegister(0x378, 0x42);
    EXPECT_EQ(PortInByte(0x378), 3);
    EXPECT_EQ(PortInWord(0x378), 3);
    PortOutByte(0x378, 0x11);
    PortOutWord(0x378, 0x2222);
    EXPECT_TRUE(fake_.log.empty());  // the device was never asked
    EXPECT_EQ(fake_.Register(0x378), 0x42);
}

TEST_F(PortLayer, FirstLibraryCarriesThePortRoutines) {
    UseLibraries({{"libFakeTVicPort.so", "libTVicPort.so"}, {"libFakeKlibDrv.so", "libKlibDrv.so"}});
    ASSERT_TRUE(LoadTVicPortLibrary());
    EXPECT_TRUE(TVicPortLibraryLoaded());
    EXPECT_TRUE(LoadTVicPortLibrary());  // already loaded
    const TVicPortSlots& slots = TVicPortEntries();
    ASSERT_NE(slots.Open, nullptr);
    EXPECT_EQ(slots.ReadLong, nullptr);  // optional and absent

    PortOutByte(0x300, 0x5C);
    PortOutWord(0x302, 0xCAFE);
    EXPECT_EQ(PortInByte(0x300), 0x5C);
    EXPECT_EQ(PortInByte(0x303), 0xCA);
    EXPECT_EQ(PortInWord(0x302), 0xCAFE);
    EXPECT_TRUE(fake_.log.empty());

    OpenTVicPortLibrary();
    void* lib = dlopen((libDir_.filePath("libTVicPort.so")).toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto opens = reinterpret_cast<int32_t (*)()>(dlsym(lib, "FakeTVic_Opens"));
    EXPECT_EQ(opens(), 1);
    dlclose(lib);

    FreeTVicPortLibrary();
    EXPECT_FALSE(TVicPortLibraryLoaded());
    EXPECT_EQ(TVicPortEntries().ReadByte, nullptr);
    EXPECT_EQ(PortInByte(0x300), 3);
}

TEST_F(PortLayer, SecondLibraryReadsThroughItsHandle) {
    UseLibraries({{"libFakeKlibDrv.so", "libKlibDrv.so"}});
    ASSERT_TRUE(LoadTVicPortLibrary());
    EXPECT_TRUE(TVicPortLibraryLoaded());

    // Before the open entry there is no handle: nothing reaches the library.
    EXPECT_EQ(PortInByte(0x378), 3);

    OpenTVicPortLibrary();
    OpenTVicPortLibrary();  // the handle is kept, not opened twice
    EXPECT_EQ(PortInByte(0x378), uint8_t(0x378 ^ 0x5A));
    PortOutByte(0x379, 0x81);
    EXPECT_EQ(PortInByte(0x379), 0x81);
    PortOutWord(0x300, 0x1234);
    EXPECT_EQ(PortInWord(0x300), 0x1234);

    void* lib = dlopen((libDir_.filePath("libKlibDrv.so")).toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto opens = reinterpret_cast<int32_t (*)()>(dlsym(lib, "FakeKlib_Opens"));
    auto closes = reinterpret_cast<int32_t (*)()>(dlsym(lib, "FakeKlib_Closes"));
    EXPECT_EQ(opens(), 1);
    CloseTVicPortLibrary();
    EXPECT_EQ(closes(), 1);
    EXPECT_EQ(PortInByte(0x378), 3);  // handle forgotten
    dlclose(lib);
}

TEST_F(PortLayer, WarningOncePerRunAcrossDrivers) {
    std::vector<std::pair<std::string, std::string>> shown;
    SetPortWarningHook([&](const std::string& caption, const std::string& text) { shown.emplace_back(caption, text); });

    EXPECT_TRUE(ShowPortAccessFailedOnce("LPT-Port"));
    EXPECT_FALSE(ShowPortAccessFailedOnce("LPT-Port"));
    EXPECT_FALSE(ShowPortAccessFailedOnce("8255"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "LPT-Port");
    EXPECT_EQ(shown[0].second, "Port access failed!");
    EXPECT_TRUE(PortAccessWarningShown());

    RearmPortAccessWarning();  // next run
    EXPECT_TRUE(ShowPortAccessFailedOnce("8255"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].first, "8255");
}

// ---------------------------------------------------------------------------------------------
// The Linux device on a recording operating system: which roads are taken, which are refused.

namespace {

struct RecordingOs final : platform::PortOs {
    std::vector<platform::ParallelPortInfo> parports;
    bool claimWorks = true;
    bool iopermWorks = true;
    bool devPortWorks = false;
    std::map<int, std::string> claimed;  // handle → device, while claimed
    int claims = 0;
    std::map<uint16_t, bool> ioperm;   // port → rights on
    int iopermCalls = 0;
    std::map<std::pair<int, int>, uint8_t> parportRegs;  // (handle, reg) → value
    std::map<uint16_t, uint8_t> ioRegs;
    std::map<uint16_t, uint8_t> devPortRegs;
    int wordInstructions = 0;

    std::vector<platform::ParallelPortInfo> ParallelPorts() override { return parports; }
    int ClaimParport(const std::string& device) override {
        if (!claimWorks) return -1;
        const int handle = 11 + claims++;
        claimed[handle] = device;
        return handle;
    }
    void ReleaseParport(int handle) override { claimed.erase(handle); }
    bool ParportRead(int handle, int reg, uint8_t& value) override {
        if (reg > 2) return false;
        value = parportRegs[{handle, reg}];
        return true;
    }
    bool ParportWrite(int handle, int reg, uint8_t value) override {
        if (reg != 0 && reg != 2) return false;
        parportRegs[{handle, reg}] = value;
        return true;
    }
    bool Ioperm(uint16_t port, bool on) override {
        ++iopermCalls;
        if (!iopermWorks || port > 0x3FF) return false;
        ioperm[port] = on;
        return true;
    }
    uint8_t IoInByte(uint16_t port) override { return ioRegs[port]; }
    uint16_t IoInWord(uint16_t port) override {
        ++wordInstructions;
        return uint16_t(ioRegs[port] | ioRegs[uint16_t(port + 1)] << 8);
    }
    void IoOutByte(uint16_t port, uint8_t value) override { ioRegs[port] = value; }
    void IoOutWord(uint16_t port, uint16_t value) override {
        ++wordInstructions;
        ioRegs[port] = uint8_t(value);
        ioRegs[uint16_t(port + 1)] = uint8_t(value >> 8);
    }
    bool OpenDevPort() override { return devPortWorks; }
    bool DevPortRead(uint16_t port, uint8_t& value) override {
        value = devPortRegs[port];
        return true;
    }
    bool DevPortWrite(uint16_t port, uint8_t value) override {
        devPortRegs[port] = value;
        return true;
    }
    int IopermOn() const {
        int n = 0;
        for (const auto& [port, on] : ioperm) n += on;
        return n;
    }
};

class LinuxRoads : public PortLayer {
protected:
    LinuxRoads() {
        auto os = std::make_unique<RecordingOs>();
        os_ = os.get();
        os_->parports = {{0x378, "/dev/parport0"}, {0x278, "/dev/parport1"}};
        device_ = std::make_unique<platform::LinuxPortIoDevice>(std::move(os));
        scopedLinux_ = std::make_unique<platform::ScopedPortIoDevice>(*device_);
    }
    ~LinuxRoads() override {
        scopedLinux_.reset();
        platform::SetPortIoDevice(&fake_);  // the fixture's own guard restores the default later
    }

    RecordingOs* os_ = nullptr;
    std::unique_ptr<platform::LinuxPortIoDevice> device_;
    std::unique_ptr<platform::ScopedPortIoDevice> scopedLinux_;
};

}  // namespace

TEST_F(LinuxRoads, ParallelPortThroughPpdev) {
    TNT40& nt = NT40();
    ASSERT_EQ(nt.OpenDevice(), 0u);
    EXPECT_EQ(nt.ActivateIopm(), 9997u);  // nothing granted yet
    ASSERT_EQ(nt.SetPortAccess(0x378, 0x37B, true), 0u);
    EXPECT_EQ(nt.ActivateIopm(), 0u);
    EXPECT_EQ(os_->claims, 1);
    ASSERT_EQ(os_->claimed.size(), 1u);
    EXPECT_EQ(os_->claimed.begin()->first, 11);
    EXPECT_EQ(os_->claimed.begin()->second, "/dev/parport0");
    EXPECT_EQ(os_->iopermCalls, 0);
    SetDirectPortAccess(true);

    const int h = 11;
    os_->parportRegs[{h, 1}] = 0x78;
    os_->parportRegs[{h, 2}] = 0xF5;
    EXPECT_EQ(PortInByte(0x379), 0x78);
    EXPECT_EQ(PortInByte(0x37A), 0xF5);
    PortOutByte(0x378, 0x3C);
    PortOutByte(0x37A, 0xFA);
    PortOutByte(0x379, 0x00);  // status cannot be written
    EXPECT_EQ((os_->parportRegs[{h, 0}]), 0x3C);
    EXPECT_EQ((os_->parportRegs[{h, 2}]), 0xFA);
    EXPECT_EQ((os_->parportRegs[{h, 1}]), 0x78);
    EXPECT_EQ(PortInWord(0x378), 0x783C);  // two register reads
    EXPECT_EQ(PortInByte(0x37B), 3);       // granted, but ppdev has no road to it

    // Closing the session keeps the claim; revoking every port of the parallel port releases it.
    nt.CloseDevice();
    EXPECT_EQ(os_->claimed.size(), 1u);
    ASSERT_EQ(nt.OpenDevice(), 0u);
    ASSERT_EQ(nt.SetPortAccess(0x378, 0x37B, true), 0u);
    EXPECT_EQ(os_->claims, 1);
    ASSERT_EQ(nt.SetPortAccess(0x378, 0x37A, false), 0u);
    EXPECT_EQ(os_->claimed.size(), 1u);
    ASSERT_EQ(nt.SetPortAccess(0x37B, 0x37B, false), 0u);
    EXPECT_TRUE(os_->claimed.empty());
    EXPECT_EQ(PortInByte(0x379), 3);
}

TEST_F(LinuxRoads, DirectIoOnlyWhenSwitchedOn) {
    TNT40& nt = NT40();
    ASSERT_EQ(nt.OpenDevice(), 0u);
    EXPECT_EQ(nt.SetPortAccess(0x300, 0x303, true), 9997u);
    EXPECT_EQ(os_->iopermCalls, 0);
    EXPECT_EQ(device_->MapByte(0x300 >> 3), 0xFF);

    platform::SetDirectPortIoEnabled(true);
    ASSERT_EQ(nt.SetPortAccess(0x300, 0x303, true), 0u);
    EXPECT_EQ(os_->IopermOn(), 4);
    SetDirectPortAccess(true);
    PortOutWord(0x300, 0x1234);
    EXPECT_EQ(os_->wordInstructions, 1);
    EXPECT_EQ(os_->ioRegs[0x301], 0x12);
    EXPECT_EQ(PortInByte(0x300), 0x34);

    // Beyond 0x3FF only /dev/port can serve, and only when the process may open it.
    EXPECT_EQ(nt.SetPortAccess(0xE000, 0xE003, true), 9997u);
    os_->devPortWorks = true;
    ASSERT_EQ(nt.SetPortAccess(0xE000, 0xE003, true), 0u);
    PortOutByte(0xE001, 0x77);
    EXPECT_EQ(os_->devPortRegs[0xE001], 0x77);
    EXPECT_EQ(PortInByte(0xE001), 0x77);

    // ioperm rights belong to the thread that took them: elsewhere the port has no road.
    uint8_t fromOtherThread = 0;
    std::thread([&] { fromOtherThread = PortInByte(0x300); }).join();
    EXPECT_EQ(fromOtherThread, 3);

    ASSERT_EQ(nt.SetPortAccess(0x300, 0x303, false), 0u);
    EXPECT_EQ(os_->IopermOn(), 0);
}

TEST_F(LinuxRoads, ProtectedPortsAreRefused) {
    platform::SetDirectPortIoEnabled(true);
    // Even a parallel port listed at a protected address gets no road there.
    os_->parports.push_back({0x1F0, "/dev/parport7"});
    TNT40& nt = NT40();
    ASSERT_EQ(nt.OpenDevice(), 0u);
    const uint32_t ports[] = {0x00, 0x0F, 0x20, 0x21, 0x40, 0x43, 0x60, 0x64, 0x81, 0xA0, 0xA1, 0xC0, 0xDF,
                              0x170, 0x177, 0x1F0, 0x1F7, 0x376, 0x3F6, 0xCF8, 0xCFC, 0xCFF};
    for (uint32_t port : ports) {
        EXPECT_TRUE(platform::IsProtectedPort(port)) << std::hex << port;
        EXPECT_EQ(nt.SetPortAccess(port, port, true), 9997u) << std::hex << port;
        EXPECT_FALSE(device_->Granted(port)) << std::hex << port;
    }
    EXPECT_EQ(os_->iopermCalls, 0);
    EXPECT_EQ(os_->claims, 0);
    for (uint32_t port : {0x22u, 0x61u, 0x378u, 0x3F5u, 0x3F7u, 0xCF7u, 0xD00u}) {
        EXPECT_FALSE(platform::IsProtectedPort(port)) << std::hex << port;
    }

    // A range with a protected port inside one map byte takes none of that byte's ports.
    EXPECT_EQ(nt.SetPortAccess(0x3F0, 0x3F7, true), 9997u);
    EXPECT_EQ(device_->MapByte(0x3F0 >> 3), 0xFF);
    EXPECT_EQ(os_->IopermOn(), 0);
    // The range 0x3F6..0x401 is refused at its first byte.
    EXPECT_EQ(nt.SetPortAccess(0x3F6, 0x401, true), 9997u);
    EXPECT_EQ(os_->IopermOn(), 0);
}

TEST_F(LinuxRoads, NoRoadAtAll) {
    os_->parports.clear();
    TNT40& nt = NT40();
    EXPECT_EQ(nt.OpenDevice(), 9997u);  // neither a parallel port nor direct I/O
    EXPECT_EQ(nt.SetPortAccess(0x378, 0x37B, true), 9997u);
    SetDirectPortAccess(true);  // even a driver that insists gets nothing
    EXPECT_EQ(PortInByte(0x378), 3);
    PortOutByte(0x378, 1);
    EXPECT_EQ(os_->iopermCalls, 0);

    // A parallel port whose node the process may not claim: no road unless direct I/O is on.
    os_->parports = {{0x378, "/dev/parport0"}};
    os_->claimWorks = false;
    ASSERT_EQ(nt.OpenDevice(), 0u);
    EXPECT_EQ(nt.SetPortAccess(0x378, 0x37B, true), 9997u);
    platform::SetDirectPortIoEnabled(true);
    EXPECT_EQ(nt.SetPortAccess(0x378, 0x37B, true), 0u);
    EXPECT_EQ(device_->RoadOf(0x378), platform::LinuxPortIoDevice::Road::Ioperm);
}

TEST(ParallelPorts, FoundFromKernelList) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString& sub, const char* text) {
        QDir(dir.path()).mkpath(sub);
        std::ofstream(dir.filePath(sub + "/base-addr").toStdString()) << text;
    };
    write("parport0", "888\t1912\n");
    write("parport1", "632\n");
    write("parport2", "garbage\n");
    write("parport3", "99999999\n");
    write("parport4", "0\n");
    write("parport5", "888x\n");
    write("default", "888\n");
    QDir(dir.path()).mkpath("parport6");  // no base-addr
    const auto ports = platform::FindParallelPorts(dir.path().toStdString(), "/dev");
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].base, 888);
    EXPECT_EQ(ports[0].device, "/dev/parport0");
    EXPECT_EQ(ports[1].base, 632);
    EXPECT_EQ(ports[1].device, "/dev/parport1");
    EXPECT_TRUE(platform::FindParallelPorts(dir.filePath("missing").toStdString()).empty());
}
