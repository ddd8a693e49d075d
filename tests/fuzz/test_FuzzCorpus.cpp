// Replays every input of each reader's corpus through its fuzz target: the seeds the program
// wrote at build time and the inputs kept here (files that once found a fault).
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "fuzz/FuzzTargets.h"

#ifdef NEMRIX_LSAN_SUPPRESSIONS
// The replay under AddressSanitizer: every fault stops it, leaks count too, and the one-time
// allocations of system libraries listed in scripts/lsan.supp do not.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:halt_on_error=1"; }
extern "C" const char* __lsan_default_options() {
    return "suppressions=" NEMRIX_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
#endif

namespace nemrix::fuzz {
namespace {

class FuzzCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzCorpus, EveryInputReadsWithoutAFault) {
    const TTarget target = TargetNamed(GetParam());
    ASSERT_NE(target, nullptr);
    int inputs = 0;
    for (const char* root : {NEMRIX_FUZZ_SEEDS, NEMRIX_FUZZ_CORPUS}) {
        const QDir folder(QString::fromLocal8Bit(root) + QLatin1Char('/') + QString::fromStdString(GetParam()));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray bytes = file.readAll();
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(target(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())), 0);
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 1) << "the seeds were not written";
}

// Each reader keeps inputs that a fuzzer run reached beyond its seeds, minimised: libFuzzer names
// such an input by the SHA-1 of its bytes, which a hand-made file kept after a fault is not.
class GrownCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(GrownCorpus, KeepsAtLeastFiveInputsAFuzzerRunFound) {
    const QDir folder(QStringLiteral(NEMRIX_FUZZ_CORPUS) + QLatin1Char('/') + QString::fromStdString(GetParam()));
    int found = 0;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        if (name == QLatin1String(hash)) ++found;
    }
    EXPECT_GE(found, 5) << folder.path().toStdString();
}

// The project reader's kept inputs are the hand-made files of its faults so far; it is left out
// until a run of its fuzzer is kept too.
std::vector<std::string> GrownReaders() {
    std::vector<std::string> names = TargetNames();
    std::erase(names, "project");
    return names;
}

INSTANTIATE_TEST_SUITE_P(Readers, GrownCorpus, ::testing::ValuesIn(GrownReaders()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Readers, FuzzCorpus, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace nemrix::fuzz
