#pragma once
// The FTDI module drivers' tests: the stand-in D2XX library (fakelib/FakeD2xx.c) in the program's
// library folder under both of its names, its device table and receive queues set through the
// functions it exports for the test, and its calls read from the shared call log.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/D2xxBinding.h"
#include "hardware/modules/ModuleDrivers.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {

// One loaded copy of the stand-in (one per file name), held open by the test so its table lives
// across the drivers' loading and unloading.
class FakeD2xx {
public:
    explicit FakeD2xx(const std::string& file) {
        handle_ = dlopen((std::string(NEMRIX_FAKE_D2XX_DIR) + file).c_str(), RTLD_NOW);
        EXPECT_NE(handle_, nullptr) << dlerror();
        if (handle_ == nullptr) return;
        reset_ = reinterpret_cast<void (*)()>(dlsym(handle_, "FakeD2xx_Reset"));
        add_ = reinterpret_cast<void (*)(const char*, const char*)>(dlsym(handle_, "FakeD2xx_AddDevice"));
        feed_ = reinterpret_cast<void (*)(int, const unsigned char*, int)>(dlsym(handle_, "FakeD2xx_Feed"));
        queued_ = reinterpret_cast<int (*)(int)>(dlsym(handle_, "FakeD2xx_Queued"));
        set_ = reinterpret_cast<void (*)(int, uint32_t, int)>(dlsym(handle_, "FakeD2xx_SetDevice"));
        failCount_ = reinterpret_cast<void (*)(uint32_t)>(dlsym(handle_, "FakeD2xx_FailCount"));
        setCsi8_ = reinterpret_cast<void (*)(int, int, int)>(dlsym(handle_, "FakeD2xx_SetCsi8"));
        csi8Outputs_ = reinterpret_cast<int (*)(int)>(dlsym(handle_, "FakeD2xx_Csi8Outputs"));
        reset_();
    }
    ~FakeD2xx() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    FakeD2xx(const FakeD2xx&) = delete;
    FakeD2xx& operator=(const FakeD2xx&) = delete;

    void Add(const std::string& description, const std::string& serial) { add_(description.c_str(), serial.c_str()); }
    // The device at index: its location (default $1000 + index) and whether it refuses to open.
    void SetDevice(int index, uint32_t location, bool refuses = false) { set_(index, location, refuses ? 1 : 0); }
    // Every device count answers this status (0: counts again).
    void FailCount(uint32_t status) { failCount_(status); }
    // The device at index sends the bytes.
    void Feed(int index, const std::vector<int>& bytes) {
        std::vector<unsigned char> data(bytes.begin(), bytes.end());
        feed_(index, data.data(), static_cast<int>(data.size()));
    }
    void Feed(int index, const std::string& text) {
        feed_(index, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    }
    int Queued(int index) const { return queued_(index); }
    // The device at index plays an ELV CSI 8 with these inputs (a silent one never answers).
    void PlayCsi8(int index, uint8_t inputs, bool silent = false) { setCsi8_(index, inputs, silent ? 1 : 0); }
    void SetCsi8Inputs(int index, uint8_t inputs) { setCsi8_(index, inputs, 0); }
    // The output byte of the last set-outputs frame the CSI 8 took (-1: none).
    int Csi8Outputs(int index) const { return csi8Outputs_(index); }

private:
    void* handle_ = nullptr;
    void (*reset_)() = nullptr;
    void (*add_)(const char*, const char*) = nullptr;
    void (*feed_)(int, const unsigned char*, int) = nullptr;
    int (*queued_)(int) = nullptr;
    void (*set_)(int, uint32_t, int) = nullptr;
    void (*failCount_)(uint32_t) = nullptr;
    void (*setCsi8_)(int, int, int) = nullptr;
    int (*csi8Outputs_)(int) = nullptr;
};

class D2xxTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterModuleDrivers();
        // Every wait of a driver ends in virtual time.
        clock.SetStepPerReading(1000);
        platform::SetVendorLibraryFolder(NEMRIX_FAKE_D2XX_DIR);
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
        platform::SetMissingLibraryHook([this](const std::string& caption) { messages.push_back(caption); });
    }
    void TearDown() override {
        UIO88Library().Unload();
        FTD2XXLibrary().Unload();
        platform::SetVendorLibraryFolder("");
        SetDriverMessageHook(nullptr);
        platform::SetMissingLibraryHook(nullptr);
        HardwareTest::TearDown();
    }

    // The calls since the last Calls().
    std::vector<std::string> Calls() { return log_.Calls(); }
    // Those of them that begin with the prefix.
    std::vector<std::string> CallsOf(const std::string& prefix) {
        std::vector<std::string> kept;
        for (const std::string& line : Calls()) {
            if (line.rfind(prefix, 0) == 0) kept.push_back(line);
        }
        return kept;
    }
    // No library under either name.
    void WithoutLibraries() { platform::SetVendorLibraryFolder(emptyFolder_.path().toStdString()); }

    std::vector<std::string> messages;

private:
    FakeLibraryLog log_;
    QTemporaryDir emptyFolder_;
};

}  // namespace nemrix::hwtest
