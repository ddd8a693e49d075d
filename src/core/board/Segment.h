#pragma once
// TSegment: one straight horizontal or vertical piece of wire on a board, and the hidden
// zero-length pin stub through which wires join a component's pin. The board's wire clean-up
// (merging, splitting, junction dots, attached pins) is a board operation; its code lives with
// this unit (Segment.cpp).
#include <QPoint>
#include <cstddef>

#include "core/model/Bauteil.h"

namespace nemrix {

class TIOBauteil;
class TPixelLines;
class TBauteilPin;

class TSegment : public TBauteil {
    NEMRIX_CLASS(TSegment, TBauteil)

public:
    // Stored coordinates beyond this are refused (the geometry must stay inside int arithmetic).
    static constexpr int kMaxStoredCoordinate = 1000000000;

    TSegment();
    TSegment(QPoint p1, QPoint p2);

    // Segments come from a pool of their own (TObjectPool): no heap header per segment.
    static void* operator new(std::size_t size);
    static void operator delete(void* place, std::size_t size) noexcept;
    // Placement into storage of the caller's own, as without the pool.
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    // Fields: the numbers first (they follow the base's flags without a gap), then the flags and
    // the links: 104 bytes a segment.
    int X1 = 0;
    int Y1 = 0;
    int X2 = 10;
    int Y2 = 10;
    int StubPinIndex = 0;
    int NetNumber = 0;              // 0 = not yet numbered
    bool EndDot = false;
    bool StartDot = false;
    bool StubIsInput = false;
    bool LiveHigh = false;          // level last drawn by the live display
    TIOBauteil* OwnerComponent = nullptr;  // pin stubs: the component, not owned; wires: none
    TBauteilPin* Driver = nullptr;  // the output driving the net during a run, not owned
    static constexpr int DotRadius = 6;  // every junction dot's radius

    bool IsStub() const { return OwnerComponent != nullptr; }
    // X1 = X2; every other segment counts as horizontal.
    bool IsVertical() const { return X1 == X2; }
    // Neither horizontal nor vertical (only a damaged file holds such a piece).
    bool IsDiagonal() const { return X1 != X2 && Y1 != Y2; }
    QPoint StartPoint() const { return {X1, Y1}; }
    QPoint EndPoint() const { return {X2, Y2}; }
    // A horizontal segment gets X1 <= X2, a vertical one Y1 <= Y2 (the dots go with their points).
    void Normalise();
    // The pin of a stub, or nullptr.
    TBauteilPin* StubPin() const;

    // Painted red: selected, or high while the live display shows levels; otherwise black.
    bool PaintsRed() const;

    // What Paint draws, on a painter whose pen and brush it leaves changed. With lines (for that
    // painter), a line one pixel wide is filled as pixels instead of stroked.
    void PaintOn(QPainter& canvas, const TPixelLines* lines) const;

    // TBauteil overrides.
    void Paint(QPainter* canvas) override;
    bool HitTest(QPoint devicePoint, QPainter* canvas) override;
    std::optional<QPoint> HitPinEnd(QPoint devicePoint, QPainter* canvas) override;
    bool HitInvertZone(QPoint devicePoint, QPainter* canvas) override;
    void MoveBy(int dx, int dy) override;
    void GetOuterRect(TRect& rect) const override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
};

// The board point under a device point (the canvas maps board units to device units; nullptr:
// identity).
QPoint DeviceToBoardPoint(QPoint devicePoint, QPainter* canvas);

}  // namespace nemrix
