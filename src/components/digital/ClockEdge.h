#pragma once
// The edge scheme of the clocked components (master-slave flip-flops, counters, registers, shift
// registers): the level of the clock input read in the previous step, kept in the component. It is
// taken at the end of every step, whatever else the step did, and never reset at run start, so
// the first step of a run compares with the last level of the previous run. A new component
// starts with a low level.
namespace nemrix {

struct TClockEdge {
    bool Previous = false;

    // The clock reads high now and read low in the previous step.
    bool Rising(bool level) const { return level && !Previous; }
    // The clock reads low now and read high in the previous step.
    bool Falling(bool level) const { return !level && Previous; }
    // End of the step: the level read in it becomes the previous level.
    void Take(bool level) { Previous = level; }
};

}  // namespace nemrix
