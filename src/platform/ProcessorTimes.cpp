#include "platform/ProcessorTimes.h"

#include <QFile>
#include <limits>
#include <sstream>

namespace nemrix::platform {

namespace {

std::string& TimesFile() {
    static std::string path;
    return path;
}

// The /proc files report a size of 0: read until the end, bounded.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

bool IsProcessorName(const std::string& word) {
    if (word.size() < 3 || word.compare(0, 3, "cpu") != 0) return false;
    for (std::size_t i = 3; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
    }
    return true;
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

}  // namespace

std::vector<ProcessorTimes> ParseProcessorTimes(const std::string& text) {
    std::vector<ProcessorTimes> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        if (!IsProcessorName(name)) continue;
        // user nice system idle iowait irq softirq steal guest guest_nice; guest time is already
        // part of user time, but the sum of the line is the time base as the kernel writes it.
        std::vector<uint64_t> values;
        std::string word;
        while (fields >> word) {
            if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 20) break;
            try {
                values.push_back(std::stoull(word));
            } catch (...) {
                break;
            }
        }
        if (values.size() < 4) continue;
        ProcessorTimes times;
        times.name = name;
        times.idle = values[3];
        if (values.size() > 4) times.idle = SaturatingAdd(times.idle, values[4]);
        for (uint64_t v : values) times.total = SaturatingAdd(times.total, v);
        lines.push_back(std::move(times));
    }
    return lines;
}

std::optional<std::vector<ProcessorTimes>> ReadProcessorTimes() {
    const std::string& path = TimesFile();
    QFile file(path.empty() ? QStringLiteral("/proc/stat") : QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = file.read(kMaxFileSize);
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return ParseProcessorTimes(data.toStdString());
}

void SetProcessorTimesFile(const std::string& path) { TimesFile() = path; }

}  // namespace nemrix::platform
