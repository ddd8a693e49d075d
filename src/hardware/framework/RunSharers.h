#pragma once
// The drivers of a run that use one shared thing (a vendor library's open devices, a board behind
// one index): a driver joins at its start and leaves at its stop. A driver stopped and started
// again inside the run (RunRestarting) while others still use the thing leaves it as it is for
// them: it opens nothing again and closes nothing; what the thing holds is set up when its first
// user starts and let go by its last. GUI thread only.
#include <algorithm>
#include <vector>

namespace nemrix {

class TRunSharers {
public:
    // The driver joins; true when no other driver uses the thing (it starts afresh).
    bool Join(const void* driver) {
        const bool first = !OthersThan(driver);
        if (std::find(users_.begin(), users_.end(), driver) == users_.end()) users_.push_back(driver);
        return first;
    }
    // The driver leaves; true when other drivers still use the thing.
    bool Leave(const void* driver) {
        std::erase(users_, driver);
        return !users_.empty();
    }
    bool OthersThan(const void* driver) const {
        return std::any_of(users_.begin(), users_.end(), [driver](const void* user) { return user != driver; });
    }

private:
    std::vector<const void*> users_;
};

}  // namespace nemrix
