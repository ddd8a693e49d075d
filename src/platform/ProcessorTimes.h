#pragma once
// The kernel's processor time counters (/proc/stat): per processor and for the whole machine, the
// cumulative idle time (idle + iowait) and the cumulative total (the sum of the line's fields), both
// in the kernel's clock ticks since boot. Tests read fixture files in place of /proc/stat.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nemrix::platform {

struct ProcessorTimes {
    std::string name;  // "cpu0", "cpu1", … or "cpu" for the whole machine
    uint64_t idle = 0;
    uint64_t total = 0;
};

// The "cpu…" lines of a /proc/stat text in their order; lines that are not "cpu" or "cpu<digits>"
// followed by at least four numbers are left out. Sums that do not fit saturate.
std::vector<ProcessorTimes> ParseProcessorTimes(const std::string& text);

// The counters of the file in force; nothing when it cannot be read.
std::optional<std::vector<ProcessorTimes>> ReadProcessorTimes();

// The file read in place of /proc/stat (empty: /proc/stat again).
void SetProcessorTimesFile(const std::string& path);

// Reads another file for the lifetime of the guard.
class ScopedProcessorTimesFile {
public:
    explicit ScopedProcessorTimesFile(const std::string& path) { SetProcessorTimesFile(path); }
    ~ScopedProcessorTimesFile() { SetProcessorTimesFile(std::string()); }
    ScopedProcessorTimesFile(const ScopedProcessorTimesFile&) = delete;
    ScopedProcessorTimesFile& operator=(const ScopedProcessorTimesFile&) = delete;
};

}  // namespace nemrix::platform
