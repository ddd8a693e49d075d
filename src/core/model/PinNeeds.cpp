/*
 * Keeps for a class either fixed pin counts or a function that works them out from the component,
 * and checks a component just read against them.
 */
#include "core/model/PinNeeds.h"

#include <unordered_map>

#include "core/model/ClassRegistry.h"
#include "core/model/Iobt.h"
#include "core/stream/ObjectStream.h"

namespace nemrix {

namespace {

struct TPinNeedsEntry {
    TPinCounts Counts;
    TPinNeeds Needs = nullptr;
};

std::unordered_map<const TClassInfo*, TPinNeedsEntry>& PinNeedsTable() {
    static std::unordered_map<const TClassInfo*, TPinNeedsEntry> table;
    return table;
}

}  // namespace

void SetNeededPins(const TClassInfo& cls, TPinCounts counts) { PinNeedsTable()[&cls] = {counts, nullptr}; }

void SetNeededPins(const TClassInfo& cls, TPinNeeds needs) { PinNeedsTable()[&cls] = {{}, needs}; }

TPinCounts NeededPins(const TIOBauteil& component) {
    const auto& table = PinNeedsTable();
    // Goes from the class up through its ancestors and stops at the first entry: a class's own
    // statement replaces its parent's and is not added to it.
    for (const TClassInfo* cls = &component.ClassType(); cls != nullptr; cls = cls->Parent()) {
        const auto it = table.find(cls);
        if (it == table.end()) continue;
        return it->second.Needs != nullptr ? it->second.Needs(component) : it->second.Counts;
    }
    return {};
}

void CheckReadPins(const TIOBauteil& component) {
    const TPinCounts needed = NeededPins(component);
    // A need of zero or less asks for nothing; without that test the cast would turn a negative
    // one into a huge count.
    if ((needed.Inputs > 0 && component.Inputs.size() < static_cast<std::size_t>(needed.Inputs)) ||
        (needed.Outputs > 0 && component.Outputs.size() < static_cast<std::size_t>(needed.Outputs))) {
        throw InvalidPropertyValue();
    }
}

}  // namespace nemrix
