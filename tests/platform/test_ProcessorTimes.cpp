// The kernel's processor counters as the processor load reads them: which lines count, what idle
// and total time are, and the file that cannot be read.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/ProcessorTimes.h"

namespace nemrix::platform {
namespace {

TEST(ProcessorTimes, LinesOfTheKernelText) {
    struct Case {
        const char* text;
        std::vector<ProcessorTimes> expected;
    } cases[] = {
        // user nice system idle iowait irq softirq steal guest guest_nice
        {"cpu  10 20 30 400 5 6 7 8 0 0\ncpu0 1 2 3 40 4 0 0 0 0 0\nintr 1 2 3\n",
         {{"cpu", 405, 486}, {"cpu0", 44, 50}}},
        // Older kernels: four fields, no iowait.
        {"cpu 1 2 3 4\n", {{"cpu", 4, 10}}},
        // Too few numbers, words that only begin with "cpu", a bad number.
        {"cpu0 1 2 3\ncpufreq 1 2 3 4\ncpux 1 2 3 4\ncpu1 1 2 x 4\n", {}},
        // Later processors in the kernel's order; a gap of an offline processor stays a gap.
        {"cpu 2 0 0 2\ncpu0 1 0 0 1\ncpu2 1 0 0 1\n", {{"cpu", 2, 4}, {"cpu0", 1, 2}, {"cpu2", 1, 2}}},
        // Sums beyond 64 bits saturate.
        {"cpu 18446744073709551615 1 0 0\n", {{"cpu", 0, UINT64_MAX}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<ProcessorTimes> lines = ParseProcessorTimes(c.text);
        ASSERT_EQ(lines.size(), c.expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].name, c.expected[i].name);
            EXPECT_EQ(lines[i].idle, c.expected[i].idle);
            EXPECT_EQ(lines[i].total, c.expected[i].total);
        }
    }
}

TEST(ProcessorTimes, ReadsTheFileInForce) {
    // The kernel's own file has the machine's line.
    if (QFile::exists(QStringLiteral("/proc/stat"))) {
        const auto live = ReadProcessorTimes();
        ASSERT_TRUE(live.has_value());
        ASSERT_FALSE(live->empty());
        EXPECT_EQ(live->front().name, "cpu");
    }
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("stat")).toStdString();
    {
        ScopedProcessorTimesFile file(path);
        EXPECT_FALSE(ReadProcessorTimes().has_value());
        QFile out(QString::fromStdString(path));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("cpu 1 1 1 1\n");
        out.close();
        const auto lines = ReadProcessorTimes();
        ASSERT_TRUE(lines.has_value());
        ASSERT_EQ(lines->size(), 1u);
        EXPECT_EQ(lines->front().total, 4u);
    }
}

}  // namespace
}  // namespace nemrix::platform
