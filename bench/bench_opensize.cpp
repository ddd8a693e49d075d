// Opening projects of about 1, 7 and 23 MB in the main window, as the user opens a file: boards of
// many units, each a switch and an LED with their front-panel elements and an AND gate between
// them, wired, and every tenth unit a macro holding a gate and an LED of its own (its element on
// the macro's page); the elements and the macros' pages lie side by side on the front panel.
// Opening should cost the same per megabyte whatever the size.
//
// BM_OpenProjectBySize: one iteration opens each of the three files once (each into an empty
// project: the one opened before is freed outside the timed open; the window is not repainted in
// between). Counters: MB_<n> (the file's
// size), ms_per_MB_<n> (the thread's CPU time of the open per megabyte) and
// ratio_largest_to_smallest of the per-megabyte figures.
//
// BM_FreeProjectBySize: one iteration opens each of the three files and frees it by a new project
// in its place, as "Neu" does (the window is not repainted in between, so what the open queued is
// still queued while the project goes). Counters per size: open_ms_per_MB_<n> and
// free_ms_per_MB_<n> (the thread's CPU time per megabyte), free_to_open_<n> (freeing's share of
// opening); ratio_largest_to_smallest of freeing's per-megabyte figures.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchBoard.h"
#include "ThreadClock.h"
#include "app/AppServices.h"
#include "components/digital/Bt_And.h"
#include "core/board/BT_Makro.h"
#include "core/board/Bt_pin.h"
#include "core/board/BoardHooks.h"
#include "core/board/DesignBlock.h"
#include "core/board/Schaltung.h"
#include "core/files/ProjectFile.h"
#include "core/files/Startup.h"
#include "core/model/ClassRegistry.h"
#include "core/ui/Main.h"
#include "frontpanel/elements/BT_LED.h"
#include "frontpanel/elements/BT_Schalter.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"
#include "platform/FileName.h"

using namespace nemrix;
using bench::Put;
using bench::TThreadClock;
using bench::Wire;

namespace {

// Units for about 1, 7 and 23 MB.
constexpr int kUnits[] = {2000, 13500, 43000};
constexpr int kMacroEvery = 10;

// The board is built in the main window as the user would have built it: each component with
// its element where the window makes one, the elements and the macros' pages placed side by side.
class TBuilder {
public:
    explicit TBuilder(TForm1& form)
        : board_(form.MainBoard()), page_(*form.Projects().Project().RootPage), coupling_(ElementCouplingHooks()) {}

    void Unit(int i) {
        const int x = 600 * (i % 60);
        const int y = 500 * (i / 60);
        TBTSchalter& sw = WithElement(Put<TBTSchalter>(board_, x, y), page_);
        TBTAnd& gate = Put<TBTAnd>(board_, x + 200, y);
        TBTLed& led = WithElement(Put<TBTLed>(board_, x + 400, y), page_);
        Wire(board_, sw, 0, gate, 0);
        Wire(board_, sw, 0, gate, 1);
        Wire(board_, gate, 0, led, 0);
        if (i % kMacroEvery == 0) Macro(x + 300, y + 250, i);
    }

    void Finish() {
        for (const TClassInfo* cls : {&TBTSchalter::ClassInfo(), &TBTAnd::ClassInfo(), &TBTLed::ClassInfo(),
                                      &TMakro::ClassInfo(), &TBTPin::ClassInfo()}) {
            board_.RenumberClass(*cls);
        }
        board_.SetBoardName(board_.BoardName);
        board_.SelectAll(false);
    }

private:
    template <class T>
    T& WithElement(T& component, TDesignLink& page) {
        coupling_.CreateElement(page, component);
        if (&page == &page_) Place(component.FrontElement);
        return component;
    }
    void Place(QWidget* widget) {
        if (widget == nullptr) return;
        widget->move(10 + 60 * (placed_ % 50), 10 + 60 * (placed_ / 50));
        ++placed_;
    }

    // A macro with two macro pins, a gate and an LED inside; its page on the front panel.
    void Macro(int x, int y, int number) {
        auto macro = NewObject<TMakro>();
        macro->MacroName = "M" + std::to_string(number % 100000);
        macro->X = x;
        macro->Y = y;
        TDesignLink* page = page_.AddNestedPage();
        macro->MacroPage = page;
        macro->HoldingPage = &page_;
        auto inner = std::make_unique<TPlatine>(&board_.Hooks());
        inner->ParentBoard = &board_;
        inner->OwnerMacro = macro.get();
        inner->RootBoard = board_.RootBoard;
        inner->Page = page;
        TMakro* raw = macro.get();
        macro->SetInnerBoard(std::move(inner));
        TPlatine& in = *raw->InnerBoard();
        Put<TBTPin>(in, 200, 200).PinName = "E";
        Put<TBTPin>(in, 1400, 200).PinName = "A";
        TBTAnd& gate = Put<TBTAnd>(in, 600, 200);
        TBTLed& led = WithElement(Put<TBTLed>(in, 1000, 600), *page);
        Wire(in, gate, 0, led, 0);
        for (const TClassInfo* cls : {&TBTAnd::ClassInfo(), &TBTLed::ClassInfo(), &TBTPin::ClassInfo()}) {
            in.RenumberClass(*cls);
        }
        raw->SetPinTotal(in.CountMacroPins());
        for (int a = 1; a <= raw->PinTotal; ++a) raw->SetMacroPinLabel(a, in.MacroPinName(a));
        board_.AppendObject(std::move(macro));
        board_.AddPinStubs(*raw);
        page->FitToElements();
        page->ShowWhenHoldingElements();
        Place(dynamic_cast<TDesign*>(page));
    }

    TPlatine& board_;
    TDesignLink& page_;
    const TElementCouplingHooks& coupling_;
    int placed_ = 0;
};

struct TBenchProjects {
    QTemporaryDir program;
    QTemporaryDir config;
    std::unique_ptr<TForm1> form;
    std::vector<std::string> files;
    std::vector<double> megabytes;

    TBenchProjects() {
        // The program's settings and trust store go into a folder of the benchmark's own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const std::string folder = PathFromQ(program.path()) + "/";
        TForm1::TOptions options;
        options.ExecutablePath = PathToQ(folder + kProductExecutableName);
        options.ShowSplash = false;
        form = CreateMainForms(std::move(options));
        for (int units : kUnits) {
            const std::string file = folder + "gross" + std::to_string(units) + ".prj";
            form->Projects().NewProject();
            TBuilder builder(*form);
            for (int i = 0; i < units; ++i) builder.Unit(i);
            builder.Finish();
            if (!form->Projects().SaveProject(file).Ok) std::abort();
            form->Projects().NewProject();
            QApplication::processEvents();
            files.push_back(file);
            megabytes.push_back(static_cast<double>(QFileInfo(PathToQ(file)).size()) / 1e6);
        }
    }
};

// Made once; freed while the application still runs (its windows cannot outlive it).
TBenchProjects* g_projects = nullptr;
TBenchProjects& Projects() {
    if (g_projects == nullptr) {
        g_projects = new TBenchProjects;
        qAddPostRoutine([] {
            delete g_projects;
            g_projects = nullptr;
        });
    }
    return *g_projects;
}

void BM_OpenProjectBySize(benchmark::State& state) {
    TBenchProjects& p = Projects();
    std::vector<double> cpuMs(p.files.size(), 0.0);
    for (auto _ : state) {
        for (std::size_t k = 0; k < p.files.size(); ++k) {
            const auto start = TThreadClock::now();
            const TFileResult r = p.form->Projects().OpenProject(p.files[k], true);
            cpuMs[k] += std::chrono::duration<double, std::milli>(TThreadClock::now() - start).count();
            if (!r.Ok) {
                state.SkipWithError(r.Error.c_str());
                return;
            }
            // The project opened is freed outside the time of the next open.
            p.form->Projects().NewProject();
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    std::vector<double> perMb;
    for (std::size_t k = 0; k < p.files.size(); ++k) {
        const std::string size = std::to_string(static_cast<int>(p.megabytes[k] + 0.5));
        perMb.push_back(cpuMs[k] / iterations / p.megabytes[k]);
        state.counters["MB_" + size] = p.megabytes[k];
        state.counters["ms_per_MB_" + size] = perMb.back();
    }
    state.counters["ratio_largest_to_smallest"] = perMb.back() / perMb.front();
}
BENCHMARK(BM_OpenProjectBySize)->Unit(benchmark::kSecond)->Iterations(2);

void BM_FreeProjectBySize(benchmark::State& state) {
    TBenchProjects& p = Projects();
    std::vector<double> openMs(p.files.size(), 0.0);
    std::vector<double> freeMs(p.files.size(), 0.0);
    for (auto _ : state) {
        for (std::size_t k = 0; k < p.files.size(); ++k) {
            auto start = TThreadClock::now();
            const TFileResult r = p.form->Projects().OpenProject(p.files[k], true);
            openMs[k] += std::chrono::duration<double, std::milli>(TThreadClock::now() - start).count();
            if (!r.Ok) {
                state.SkipWithError(r.Error.c_str());
                return;
            }
            start = TThreadClock::now();
            p.form->Projects().NewProject();
            freeMs[k] += std::chrono::duration<double, std::milli>(TThreadClock::now() - start).count();
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    std::vector<double> perMb;
    for (std::size_t k = 0; k < p.files.size(); ++k) {
        const std::string size = std::to_string(static_cast<int>(p.megabytes[k] + 0.5));
        const double openPerMb = openMs[k] / iterations / p.megabytes[k];
        perMb.push_back(freeMs[k] / iterations / p.megabytes[k]);
        state.counters["MB_" + size] = p.megabytes[k];
        state.counters["open_ms_per_MB_" + size] = openPerMb;
        state.counters["free_ms_per_MB_" + size] = perMb.back();
        state.counters["free_to_open_" + size] = perMb.back() / openPerMb;
    }
    state.counters["ratio_largest_to_smallest"] = perMb.back() / perMb.front();
}
BENCHMARK(BM_FreeProjectBySize)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
