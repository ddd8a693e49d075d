// The palette's quick search: building the index from a full set of library files (60 groups of
// 30 entries), and matching a two-word text against 2,000 names, as each key typed does.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "core/palette/Bibo.h"
#include "core/palette/LibraryGroups.h"
#include "core/palette/SearchIndex.h"
#include "core/stream/Codepage.h"

using namespace nemrix;

namespace {

// Two benchmarks time the search index from opposite ends: one fills it from library files, the
// other queries an index filled in memory. The build benchmark writes its files once, before the
// timed loop, so only Build and the size read are measured, on one index reused by all iterations.
// This gate is the entry stored in those files, its type name holding a CP1252 umlaut and a
// carriage return.
class TBenchSearchGate : public TGrundBT {
    NEMRIX_CLASS(TBenchSearchGate, TGrundBT)

public:
    TBenchSearchGate() {
        TypeTag = "BS";
        SetInputCount(2);
        SetOutputCount(1);
    }
    std::string GetTypeName() const override { return "4-bit Z\xE4hler\r(dekade, ladbar)"; }
};

void BM_SearchIndexBuild(benchmark::State& state) {
    RegisterClass<TBenchSearchGate>();
    QTemporaryDir folder;
    const std::string path = ToCp1252(folder.path()) + "/";
    const TLibraryGroupTable groups = BuildLibraryGroupTable();
    std::vector<std::unique_ptr<TBauteil>> owned;
    std::vector<TBauteil*> entries;
    for (int i = 0; i < 30; ++i) {
        owned.push_back(NewObject<TBenchSearchGate>());
        entries.push_back(owned.back().get());
    }
    // Every file gets the same 30 objects; each QFile closes as its pass ends, flushing its data
    // before Build runs.
    for (const TLibraryGroup& group : groups) {
        QFile file(FromCp1252(path + group.FileName));
        if (!file.open(QIODevice::WriteOnly)) return;
        WriteLibraryStream(&file, entries);
    }
    TSearchIndex index;
    for (auto _ : state) {
        index.Build(groups, path, {});
        benchmark::DoNotOptimize(index.Names().size());
    }
}
BENCHMARK(BM_SearchIndexBuild)->Unit(benchmark::kMillisecond);

void BM_SearchIndexFind(benchmark::State& state) {
    TSearchIndex index;
    for (int i = 0; i < 2000; ++i) {
        // Multiples of 7, 286 of the 2,000, carry both query words: 7 gives "Bauteil 7 Z\xE4hler
        // (ladbar)", 8 gives "Bauteil 8 Gatter".
        index.Add("Bauteil " + std::to_string(i) + (i % 7 == 0 ? " Z\xE4hler (ladbar)" : " Gatter"), "TBTAnd");
    }
    for (auto _ : state) benchmark::DoNotOptimize(index.Find("z\xE4hl ladbar").size());
}
BENCHMARK(BM_SearchIndexFind)->Unit(benchmark::kMicrosecond);

}  // namespace
