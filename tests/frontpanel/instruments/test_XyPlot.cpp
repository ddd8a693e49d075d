// The X/Y recorder's slots as data: the slot of an x value, the slots' left edges, storing into a
// slot and the occupied slots in order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "frontpanel/instruments/XyPlot.h"

namespace nemrix {
namespace {

TEST(XySlots, ColumnOfAnX) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double x;
        long double low, high;
        int count;
        int column;
    } cases[] = {
        {0, -10, 10, 200, 100},
        {-10, -10, 10, 200, 0},
        {10, -10, 10, 200, 200},  // the slot count itself: no slot holds it
        {10.01, -10, 10, 200, -1},
        {-10.01, -10, 10, 200, -1},
        {9.96, -10, 10, 200, 200},
        {0.5, 0, 200, 200, 0},  // halves to even
        {1.5, 0, 200, 200, 2},
        {2.5, 0, 200, 200, 2},
        {199.5, 0, 200, 200, 200},
        {1.4999, 0, 200, 200, 1},
        // No range to divide, or no number: no slot.
        {5, 5, 5, 200, -1},
        {0, 10, -10, 200, -1},
        {kNaN, -10, 10, 200, -1},
        {kInf, -10, 10, 200, -1},
        {-kInf, -10, 10, 200, -1},
        {0, -10, 10, 0, -1},
        // The widest ranges a 6-byte real holds.
        {0, -1.7e38, 1.7e38, 300, 150},
        {1.7e38, -1.7e38, 1.7e38, 300, 300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TXySlots::ColumnOf(c.x, c.low, c.high, c.count), c.column)
            << c.x << " in " << static_cast<double>(c.low) << " .. " << static_cast<double>(c.high) << " / " << c.count;
    }
}

TEST(XySlots, SlotsStoreReplaceAndListInOrder) {
    EXPECT_DOUBLE_EQ(TXySlots::SlotX(0, -10, 10, 200), -10);
    EXPECT_DOUBLE_EQ(TXySlots::SlotX(100, -10, 10, 200), 0);
    EXPECT_DOUBLE_EQ(TXySlots::SlotX(150, -10, 10, 200), 5);

    TXySlots slots;
    EXPECT_EQ(slots.Count(), 0);
    EXPECT_EQ(slots.Store(0, 1, 1), TXySlots::TStore::Ignored);
    slots.Reset(200, -10, 10);
    ASSERT_EQ(slots.Count(), 200);
    EXPECT_DOUBLE_EQ(slots.Slot(199).X, 9.9);
    EXPECT_EQ(slots.Slot(199).Y, 0);
    EXPECT_FALSE(slots.Occupied(199));

    EXPECT_EQ(slots.Store(-1, 1, 1), TXySlots::TStore::Ignored);
    EXPECT_EQ(slots.Store(200, 10, 1), TXySlots::TStore::Ignored);
    EXPECT_EQ(slots.Store(150, 5, 1), TXySlots::TStore::Stored);
    EXPECT_EQ(slots.Store(150, 5.02, 1), TXySlots::TStore::Unchanged);  // the same y: nothing to do
    EXPECT_DOUBLE_EQ(slots.Slot(150).X, 5);
    EXPECT_EQ(slots.Store(150, 5.02, 2), TXySlots::TStore::Stored);
    EXPECT_EQ(slots.Store(50, -5, 3), TXySlots::TStore::Stored);
    // An empty slot holding y 0 still takes a point of y 0.
    EXPECT_EQ(slots.Store(60, -4, 0), TXySlots::TStore::Stored);

    std::vector<TRecorderPoint> points;
    slots.CopyOccupied(points);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[0].X, -5);
    EXPECT_DOUBLE_EQ(points[1].X, -4);
    EXPECT_DOUBLE_EQ(points[2].X, 5.02);
    EXPECT_EQ(points[2].Y, 2);

    slots.Reset(300, 0, 3);
    slots.CopyOccupied(points);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(slots.Count(), 300);
}

}  // namespace
}  // namespace nemrix
