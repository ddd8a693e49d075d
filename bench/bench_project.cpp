// Opening and saving a project of 10,000 components (each with a wire at its output, a macro is not
// involved): the whole path of the project files, from the file to the swapped-in project and back.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "core/model/ClassRegistry.h"
#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/files/ProjectFile.h"
#include "core/board/Schaltung.h"
#include "core/board/Segment.h"

using namespace nemrix;

namespace {

// Measures opening and saving one generated project through TProjectFiles. The first call of
// Files() builds the board, saves it into a temporary directory and keeps the path for both
// benchmarks, so none of that is timed. Opening loads this file again and again into one
// TProjectFiles; saving loads it once, untimed, then writes a copy repeatedly. Both put the
// working directory back after their loop.
constexpr int kComponents = 10000;

class TBenchGate : public TGrundBT {
    NEMRIX_CLASS(TBenchGate, TGrundBT)

public:
    TBenchGate() {
        TypeTag = "BG";
        SetInputCount(2);
        SetOutputCount(1);
    }
    std::string GetTypeName() const override { return "Benchgatter"; }
};

// Answers "No" to the save question so that each open replaces the previous project.
class TBenchHooks : public TProjectHooks {
public:
    TAnswer AskYesNoCancel(const std::string&, const std::string&) override { return TAnswer::No; }
};

struct TBenchFiles {
    QTemporaryDir dir;
    std::string projectFile;
    // Read before the constructor body runs, so it holds the directory from before any project was
    // saved or opened.
    QString savedCwd = QDir::currentPath();

    TBenchFiles() {
        RegisterClass<TSegment>();
        RegisterClass<TBenchGate>();
        projectFile = ToCp1252(dir.filePath("gross.prj"));
        TProjectFiles files;
        TPlatine& board = files.MainBoard();
        board.Objects.reserve(kComponents * 5);
        for (int i = 0; i < kComponents; ++i) {
            auto gate = NewObject<TBenchGate>();
            // 100 gates to a row: i = 250 gives column 50, row 2, so X = 20300 and Y = 700. Its
            // wire runs from 20440 to 20540 and ends short of the next gate at 20700.
            gate->X = 300 + 400 * (i % 100);
            gate->Y = 300 + 200 * (i / 100);
            gate->LayoutPins();
            // Taken before the move, which leaves gate empty; the stubs and the wire still need
            // the object.
            TBenchGate* raw = gate.get();
            board.AppendObject(std::move(gate));
            board.AddPinStubs(*raw);
            // A wire from the output to the right.
            board.CreateSegment({raw->X + 140, raw->Y + 60}, {raw->X + 240, raw->Y + 60});
        }
        board.RenumberClass(TBenchGate::ClassInfo());
        board.SelectAll(false);
        if (!files.SaveProject(projectFile).Ok) abort();
        QDir::setCurrent(savedCwd);
    }
    // Runs before the members are destroyed, so the process has left the temporary directory when
    // dir removes it.
    ~TBenchFiles() { QDir::setCurrent(savedCwd); }
};

TBenchFiles& Files() {
    static TBenchFiles files;
    return files;
}

void BM_OpenProject10k(benchmark::State& state) {
    TBenchFiles& f = Files();
    TBenchHooks hooks;
    TProjectFiles files(&hooks);
    for (auto _ : state) {
        const TFileResult r = files.OpenProject(f.projectFile);
        if (!r.Ok) {
            state.SkipWithError(r.Error.c_str());
            break;
        }
        benchmark::DoNotOptimize(files.MainBoard().Objects.size());
    }
    state.counters["objects"] = static_cast<double>(files.MainBoard().Objects.size());
    state.counters["bytes"] = static_cast<double>(QFileInfo(FromCp1252(f.projectFile)).size());
    QDir::setCurrent(f.savedCwd);
}
BENCHMARK(BM_OpenProject10k)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SaveProject10k(benchmark::State& state) {
    TBenchFiles& f = Files();
    TBenchHooks hooks;
    TProjectFiles files(&hooks);
    if (!files.OpenProject(f.projectFile).Ok) {
        state.SkipWithError("open failed");
        return;
    }
    // A second name, so that the file the open benchmark reads stays as it was built.
    const std::string target = ToCp1252(f.dir.filePath("kopie.prj"));
    for (auto _ : state) {
        const TFileResult r = files.SaveProject(target);
        if (!r.Ok) {
            state.SkipWithError(r.Error.c_str());
            break;
        }
    }
    QDir::setCurrent(f.savedCwd);
}
BENCHMARK(BM_SaveProject10k)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
