#pragma once
// What the board benchmarks share: a component put onto a board at a place with its pin stubs, as
// the board editor puts it, and a wire from an output's stub to an input's.
#include <QPoint>
#include <cstddef>
#include <memory>

#include "core/board/Schaltung.h"
#include "core/model/GrundBT.h"

namespace nemrix::bench {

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

}  // namespace nemrix::bench
