// The main window's close service frees the vendor libraries the program keeps for its whole
// life: the HID library and the HYGROSENS relay and 32-channel board libraries (stand-ins built
// with the tests).
#include <gtest/gtest.h>

#include "app/AppServices.h"
#include "hardware/modules/DLL_HygroSens_USB.h"
#include "platform/VendorLibrary.h"

namespace nemrix {
namespace {

TEST(PlatformLibrariesAtClose, TheCloseServiceFreesTheHygroSensBoardLibraries) {
    platform::SetVendorLibraryFolder(NEMRIX_HYGROSENS_CLOSE_DIR);
    ASSERT_TRUE(LoadUSB8IOLibrary()) << USB8IO().Library.LastError();
    ASSERT_TRUE(LoadUSB32IOLibrary()) << USB32IO().Library.LastError();
    TMainServices services = MainServices();
    ASSERT_TRUE(services.UnloadPlatformLibraries);
    services.UnloadPlatformLibraries();
    EXPECT_FALSE(USB8IO().Library.Loaded());
    EXPECT_FALSE(USB32IO().Library.Loaded());
    EXPECT_EQ(USB8IO().Entries.OpenDevice, nullptr);
    EXPECT_EQ(USB32IO().Entries.PB_ReadBlockInc, nullptr);
    // Freed libraries load again on the next need.
    EXPECT_TRUE(LoadUSB8IOLibrary());
    FreeUSB8IOLibrary();
    platform::SetVendorLibraryFolder("");
}

}  // namespace
}  // namespace nemrix
