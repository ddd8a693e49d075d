/*
 * Turns cumulative idle and total processor counters into load fractions. CpuUsageCollect moves
 * the current counters of each instance to the previous ones and reads new ones, and CpuUsageOf
 * computes from that pair without sampling again, so the calls of CpuUsageCollect set the measured
 * interval. The pairs live in one function-local state.
 */
#include "components/system/CpuUsage.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ProcessorTimes.h"

namespace nemrix {

namespace {

struct TInstance {
    std::string Name;
    uint64_t Idle = 0, PreviousIdle = 0;
    uint64_t Time = 0, PreviousTime = 0;
};

struct TCpuUsageState {
    int Count = -1;
    std::vector<TInstance> Instances;
};

TCpuUsageState& State() {
    static TCpuUsageState state;
    return state;
}

const platform::ProcessorTimes* Find(const std::vector<platform::ProcessorTimes>& lines, const std::string& name) {
    for (const platform::ProcessorTimes& line : lines) {
        if (line.name == name) return &line;
    }
    return nullptr;
}

}  // namespace

void CpuUsageCollect() {
    const std::optional<std::vector<platform::ProcessorTimes>> lines = platform::ReadProcessorTimes();
    // Checked before the state is touched, so a failed sample leaves the last two samples usable.
    if (!lines || Find(*lines, "cpu") == nullptr) {
        throw std::runtime_error("Unable to locate the \"Processor\" performance object");
    }
    TCpuUsageState& state = State();
    if (state.Count < 0) {
        for (const platform::ProcessorTimes& line : *lines) {
            // Find returns the first line of a name, so the pointer comparison drops repeats: cpu,
            // cpu0, cpu1, cpu1 gives cpu0, cpu1 and then cpu, a Count of 3.
            if (line.name != "cpu" && Find(*lines, line.name) == &line) state.Instances.push_back({line.name});
        }
        state.Instances.push_back({"cpu"});
        state.Count = static_cast<int>(state.Instances.size());
    }
    for (TInstance& instance : state.Instances) {
        instance.PreviousIdle = instance.Idle;
        instance.PreviousTime = instance.Time;
        if (const platform::ProcessorTimes* line = Find(*lines, instance.Name)) {
            instance.Idle = line->idle;
            instance.Time = line->total;
        }
    }
}

int CpuUsageCount() {
    if (State().Count < 0) CpuUsageCollect();
    return State().Count;
}

double CpuUsageOf(int index) {
    if (State().Count < 0) CpuUsageCollect();
    const TCpuUsageState& state = State();
    if (index < 0 || index >= state.Count) throw std::runtime_error("CPU index out of bounds");
    const TInstance& instance = state.Instances[static_cast<std::size_t>(index)];
    if (instance.Time == instance.PreviousTime) return 0.0;
    // Subtracted as doubles because the unsigned counters would wrap if one went back. Idle 100 to
    // 150 and time 200 to 400 give 1 - 50 / 200 = 0.75.
    const double idle = static_cast<double>(instance.Idle) - static_cast<double>(instance.PreviousIdle);
    const double time = static_cast<double>(instance.Time) - static_cast<double>(instance.PreviousTime);
    return 1.0 - idle / time;
}

void CpuUsageReset() { State() = TCpuUsageState(); }

}  // namespace nemrix
