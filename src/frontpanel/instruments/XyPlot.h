#pragma once
// The X/Y recorder's plot as data, shared by its element and its circuit component: the x range
// is divided into one slot per pixel column of the plot; a point goes into the slot of its x and
// replaces what the slot held, and the curve joins the occupied slots from left to right, so the
// plot is a curve y(x) sampled once per pixel column. Also the operations the component calls on
// its element.
#include <functional>
#include <vector>

#include "frontpanel/elements/ElementOps.h"
#include "frontpanel/instruments/YtRecording.h"

namespace nemrix {

class TXySlots {
public:
    // The slot of x when low … high is divided into `count` slots: (x - low) / ((high - low) /
    // count), nearest, halves to even; it equals `count` for x at or next to high. -1 for x
    // outside the range or not a finite number, and for a range of zero width or with low above
    // high (or no slots).
    static int ColumnOf(double x, long double low, long double high, int count);
    // The left edge of slot i: low + (high - low) / count * i.
    static double SlotX(int i, long double low, long double high, int count);

    enum class TStore {
        Ignored,    // no such slot
        Unchanged,  // the slot held a point with exactly this y
        Stored
    };

    int Count() const { return static_cast<int>(slots_.size()); }
    // `count` empty slots (x at each slot's left edge, y 0), none occupied.
    void Reset(int count, long double low, long double high);
    // The point into slot k.
    TStore Store(int k, double x, double y);
    bool Occupied(int k) const;
    TRecorderPoint Slot(int k) const;
    // The points of the occupied slots, left to right (into any list of {X, Y} records).
    template <class TList>
    void CopyOccupied(TList& list) const {
        list.clear();
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (occupied_[i]) list.push_back({slots_[i].X, slots_[i].Y});
        }
    }

private:
    std::vector<TRecorderPoint> slots_;
    std::vector<bool> occupied_;
};

// What the X/Y recorder component calls on its element.
class TXyRecorderOps : public virtual TElementOps {
public:
    // What the element's "add" hotkey calls (empty: nothing).
    virtual void SetOnAdd(std::function<void()> add) = 0;
    // Stores the pair in the slot of its pixel column (a resized plot is emptied first).
    virtual void SetPoint(double x, double y) = 0;
    // Moves the pen marker to the plot position of the pair.
    virtual void MovePenMarker(double x, double y) = 0;
    // Empties the plot.
    virtual void Clear() = 0;
};

}  // namespace nemrix
