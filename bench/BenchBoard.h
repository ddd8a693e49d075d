#pragma once
// What the board benchmarks share: a component put onto a board at a place with its pin stubs, as
// the board editor puts it, a clock source, a wire from an output's stub to an input's, and a grid of gates.
#include <QPoint>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/board/Schaltung.h"
#include "core/model/GrundBT.h"
#include "core/run/Netze.h"

namespace nemrix::bench {

// An oscillating source: toggles its output every step.
class TBenchClock : public TGrundBT {
    NEMRIX_CLASS(TBenchClock, TGrundBT)

public:
    TBenchClock() {
        TypeTag = "CLK";
        SetInputCount(0);
        SetOutputCount(1);
    }
    void Calculate() override {
        high_ = !high_;
        SetOutputBool(0, high_);
    }

private:
    bool high_ = false;
};


template <class T>
T& Put(TPlatine& board, int x, int y) {
    auto object = NewObject<T>();
    T& c = *object;
    c.X = 0;
    c.Y = 0;
    c.MoveBy(x, y);
    board.AppendObject(std::move(object));
    board.AddPinStubs(c);
    return c;
}

inline void Wire(TPlatine& board, const TIOBauteil& from, int out, const TIOBauteil& to, int in) {
    const TBauteilPin& a = *from.Outputs[static_cast<std::size_t>(out)];
    const TBauteilPin& b = *to.Inputs[static_cast<std::size_t>(in)];
    board.CreateSegment(QPoint(a.StubX, a.StubY), QPoint(b.StubX, b.StubY));
}

// side x side gates of two inputs; gate (r, c) reads its left and upper neighbours, the first row
// and column read the clock (a component with one output, left of the grid). Prepared for a run.
template <class TGate, class TClock>
std::unique_ptr<TPlatine> BuildGateGrid(int side) {
    auto board = std::make_unique<TPlatine>();
    TClock& clock = Put<TClock>(*board, -400, 0);
    std::vector<TGate*> gates;
    gates.reserve(static_cast<std::size_t>(side) * side);
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) gates.push_back(&Put<TGate>(*board, c * 400, r * 1000));
    }
    const auto at = [&](int r, int c) -> TGate& { return *gates[static_cast<std::size_t>(r * side + c)]; };
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            if (c > 0) Wire(*board, at(r, c - 1), 0, at(r, c), 0);
            else Wire(*board, clock, 0, at(r, c), 0);
            if (r > 0) Wire(*board, at(r - 1, c), 0, at(r, c), 1);
            else Wire(*board, clock, 0, at(r, c), 1);
        }
    }
    PrepareSimulation(*board);
    return board;
}

}  // namespace nemrix::bench
