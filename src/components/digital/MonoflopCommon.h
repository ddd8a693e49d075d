#pragma once
// What the two monoflops share: a falling edge of "|E" starts a pulse on "Q" ("/Q" the opposite),
// timed on the performance counter; with retrigger on, an edge during a pulse starts it again; a
// low "/RST" ends it. The pulse ends in the first step at or after its duration. The running flag
// is retained as "Triggered": a pulse running when the run stopped starts again, with its full
// duration, when the next run loads its states. Also the symbols of the timing components.
#include <QPolygon>
#include <cstdint>

#include "components/digital/ClockEdge.h"
#include "core/model/GrundBT.h"
#include "platform/Clock.h"

namespace nemrix {

class TMonoflopBT : public TGrundBT {
    NEMRIX_CLASS(TMonoflopBT, TGrundBT)

public:
    bool Retrigger = true;
    bool Running = false;
    TClockEdge Trigger;      // "|E" in the previous step; kept over the start
    int64_t StartTime = 0;   // performance counter at the pulse start

    void SimStart() override;
    void SaveState(TIniFile& ini, const std::string& boardName) override;
    bool LoadState(TIniFile& ini, const std::string& boardName, bool flag) override;

protected:
    TMonoflopBT(const char* tag, int helpContext, int resetInput);
    // The step of member T, one call: T::ReadParameters, read in every step before anything else
    // (the dynamic monoflop reads its duration; none here), and T::Elapsed, whether the pulse has
    // lasted its duration after `ticks` counter ticks of `frequency` per second.
    template <class T>
    void StepPulse(T& self) {
        const bool e = GetInputBool(0);
        self.T::ReadParameters();
        if (!GetInputBool(resetInput_)) {
            Drive(false);
        } else {
            const platform::Clock& clock = platform::GetClock();
            if (Trigger.Falling(e) && (Retrigger || !Running)) {
                Drive(true);
                StartTime = clock.PerformanceCounter();
            }
            if (Running && self.T::Elapsed(clock.PerformanceCounter() - StartTime, clock.PerformanceFrequency())) {
                Drive(false);
            }
        }
        Trigger.Take(e);
    }
    void ReadParameters() {}

private:
    void Drive(bool running);
    int resetInput_;
};

// A polyline through (x, y) offsets from (originX, originY), pen width 2, in the symbol colour.
void DrawSymbolLine(QPainter* canvas, const TIOBauteil& component, int originX, int originY,
                    std::initializer_list<QPoint> offsets);
// The pulse of the monoflops: base line at y = base, plateau at y = plateau, from cx - 15 to cx + 15
// with the edges at cx - 8 and cx + 8.
void DrawPulseSymbol(QPainter* canvas, const TIOBauteil& component, int base, int plateau);
// The edge wedge at input i: from (edge, y - 12) to (edge + 16, y) to (edge, y + 12), on the
// right edge pointing left when the component is mirrored.
void DrawEdgeWedge(QPainter* canvas, const TIOBauteil& component, int i);

}  // namespace nemrix
