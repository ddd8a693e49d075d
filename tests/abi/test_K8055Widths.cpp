// The K8055 binding against a stand-in written from the Linux library's declarations, both built
// with the address checker: a binding whose variables are narrower than the library's `long`
// has the library write past them, which the checker reports (and this program then fails).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "hardware/boards/DLL_Velleman_K8055d.h"
#include "platform/VendorLibrary.h"

namespace nemrix {
namespace {

TEST(K8055Widths, BothAnalogInputsAndTheCounterComeBackWhole) {
    platform::SetVendorLibraryFolder(NEMRIX_K8055_ASAN_DIR);
    ASSERT_TRUE(LoadK8055Library()) << K8055Library().LastError();
    setenv("FAKE_K8055_AI", "17,34", 1);
    setenv("FAKE_K8055_C", "5,6", 1);
    const std::array<long, 2> analog = k8055d::ReadBothAnalog();
    EXPECT_EQ(analog[0], 17);
    EXPECT_EQ(analog[1], 34);
    EXPECT_EQ(k8055d::ReadCounter(2), 6);
    unsetenv("FAKE_K8055_AI");
    unsetenv("FAKE_K8055_C");
    K8055Library().Unload();
    platform::SetVendorLibraryFolder("");
}

}  // namespace
}  // namespace nemrix
