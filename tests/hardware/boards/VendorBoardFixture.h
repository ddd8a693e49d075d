#pragma once
// What the tests of boards on a stand-in vendor library share: the board drivers registered, the
// stand-ins of one variant folder as the program's library folder, every driver message and
// missing-library report collected (a missing entry as "caption: file: entries"), the stand-in's call log, and the library unloaded and its
// answer variables cleared after each test.
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "hardware/boards/BoardDrivers.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {

class VendorBoardTest : public HardwareTest {
protected:
    using Lines = std::vector<std::string>;

    // library: the loader of the board family; fakeDir: the folder of its variant folders;
    // answers: the environment variables the stand-in answers from.
    VendorBoardTest(platform::VendorLibrary& (*library)(), std::string fakeDir,
                    std::initializer_list<const char*> answers)
        : library_(library), fakeDir_(std::move(fakeDir)), answers_(answers) {}

    void SetUp() override {
        HardwareTest::SetUp();
        RegisterBoardDrivers();
        UseLibraries("full");
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
        platform::SetMissingLibraryHook([this](const std::string& caption) { messages.push_back(caption); });
        platform::SetMissingEntryHook([this](const std::string& caption, const std::string& file,
                                             const std::string& entries) {
            messages.push_back(caption + ": " + file + ": " + entries);
        });
    }
    void TearDown() override {
        library_().Unload();
        platform::SetVendorLibraryFolder("");
        SetDriverMessageHook(nullptr);
        platform::SetMissingLibraryHook(nullptr);
        platform::SetMissingEntryHook(nullptr);
        for (const char* name : answers_) unsetenv(name);
        HardwareTest::TearDown();
    }

    // The stand-ins of one variant folder ("full", "partial", or one that does not exist) become
    // the library folder; the library is loaded anew from there.
    void UseLibraries(const std::string& variant) {
        library_().Unload();
        platform::SetVendorLibraryFolder(fakeDir_ + variant);
    }

    // The calls logged since the last call of Calls.
    Lines Calls() { return log_.Calls(); }

    std::vector<std::string> messages;

private:
    platform::VendorLibrary& (*library_)();
    std::string fakeDir_;
    std::vector<const char*> answers_;
    FakeLibraryLog log_;
};

}  // namespace nemrix::hwtest
