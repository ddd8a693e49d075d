// The kit's ordered start-up and shut-down.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "uikit/KitStartup.h"

using namespace nemrix;

namespace {

// Checks that units start in a fixed table order and stop in reverse, whatever order they were
// registered in. Track gives a unit two hooks that write "+name" and "-name" to a log, and the
// tests compare that log. Registration is global and refused while the kit runs, so TearDown first
// stops the kit fully and then empties each unit, whose hooks point into the fixture.
class KitStartupTest : public ::testing::Test {
protected:
    void TearDown() override {
        while (KitStarted()) StopKit();
        for (int u = 0; u < int(KitUnit::Count); ++u) RegisterKitUnit(KitUnit(u), {}, {});
    }
    void Track(KitUnit unit, const std::string& name) {
        RegisterKitUnit(
            unit, [this, name] { log.push_back("+" + name); }, [this, name] { log.push_back("-" + name); });
    }
    std::vector<std::string> log;
};

}  // namespace

TEST_F(KitStartupTest, UnitsStartInTableOrderOnceAndStopInReverse) {
    Track(KitUnit::LED, "led");  // registration order does not matter
    Track(KitUnit::Class, "class");
    Track(KitUnit::SystemQuery, "sys");
    // A unit without a start hook still counts as started, so its stop hook runs in its place.
    RegisterKitUnit(KitUnit::Cont, nullptr, [this] { log.push_back("-cont"); });

    StartKit();
    StartKit();  // counted
    EXPECT_EQ(log, (std::vector<std::string>{"+sys", "+class", "+led"}));
    EXPECT_THROW(Track(KitUnit::Glyph, "glyph"), std::logic_error);

    // The first stop only lowers the count.
    StopKit();
    EXPECT_TRUE(KitStarted());
    EXPECT_EQ(log.size(), 3u);
    StopKit();
    EXPECT_FALSE(KitStarted());
    EXPECT_EQ(log, (std::vector<std::string>{"+sys", "+class", "+led", "-led", "-cont", "-class", "-sys"}));
    StopKit();  // unmatched: nothing
    EXPECT_EQ(log.size(), 7u);
}

TEST_F(KitStartupTest, AFailingStartUpStopsWhatAlreadyStarted) {
    Track(KitUnit::Glyph, "glyph");
    Track(KitUnit::Class, "class");
    RegisterKitUnit(KitUnit::Cont, [] { throw std::runtime_error("no container"); }, [this] { log.push_back("-cont"); });
    Track(KitUnit::LED, "led");

    EXPECT_THROW(StartKit(), std::runtime_error);
    EXPECT_FALSE(KitStarted());
    // The unit that threw isn't stopped, since its start never finished, and LED, later in the
    // table, isn't reached.
    EXPECT_EQ(log, (std::vector<std::string>{"+glyph", "+class", "-class", "-glyph"}));
}

TEST_F(KitStartupTest, KitScopeSpansTheProgram) {
    Track(KitUnit::FaceState, "faces");
    {
        KitScope kit;
        EXPECT_TRUE(KitStarted());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"+faces", "-faces"}));
}

TEST(KitExceptionReport, GoesToTheInstalledHandler) {
    std::string seen;
    SetApplicationExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            seen = ex.what();
        }
    });
    HandleApplicationException(std::make_exception_ptr(std::runtime_error("boom")));
    // Must not reach the handler, because rethrow_exception needs a non-null pointer.
    HandleApplicationException(nullptr);
    // The handler refers to a local variable, so it is removed before that goes.
    SetApplicationExceptionHandler(nullptr);
    EXPECT_EQ(seen, "boom");
}
