#include "frontpanel/instruments/XyPlot.h"

#include <cmath>

namespace nemrix {

int TXySlots::ColumnOf(double x, long double low, long double high, int count) {
    // A range without width (or turned round) gives no slot: nothing is divided by it.
    if (!std::isfinite(x) || !(low < high) || count <= 0) return -1;
    const long double v = x;
    if (v < low || v > high) return -1;
    // rint: the same value as nearbyint in the running rounding mode, without the library call.
    const long double k = std::rint((v - low) / ((high - low) / count));
    if (!(k >= 0 && k <= count)) return -1;
    return static_cast<int>(k);
}

double TXySlots::SlotX(int i, long double low, long double high, int count) {
    if (count <= 0) return static_cast<double>(low);
    return static_cast<double>(low + (high - low) / count * i);
}

void TXySlots::Reset(int count, long double low, long double high) {
    if (count < 0) count = 0;
    slots_.assign(static_cast<std::size_t>(count), TRecorderPoint{});
    occupied_.assign(static_cast<std::size_t>(count), false);
    for (int i = 0; i < count; ++i) slots_[static_cast<std::size_t>(i)].X = SlotX(i, low, high, count);
}

TXySlots::TStore TXySlots::Store(int k, double x, double y) {
    if (k < 0 || k >= Count()) return TStore::Ignored;
    const auto i = static_cast<std::size_t>(k);
    if (occupied_[i] && slots_[i].Y == y) return TStore::Unchanged;
    slots_[i] = {x, y};
    occupied_[i] = true;
    return TStore::Stored;
}

bool TXySlots::Occupied(int k) const { return k >= 0 && k < Count() && occupied_[static_cast<std::size_t>(k)]; }

TRecorderPoint TXySlots::Slot(int k) const {
    if (k < 0 || k >= Count()) return {};
    return slots_[static_cast<std::size_t>(k)];
}

}  // namespace nemrix
