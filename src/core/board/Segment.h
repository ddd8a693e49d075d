#pragma once
// TSegment: one straight horizontal or vertical piece of wire on a board. Wires join a
// component's pin where they end on the pin's stub end; the stub end is no object of its own: the
// pin carries what it needs (TBauteilPin's stub fields), and the functions below give its place,
// its area and its hit tests. The board's wire clean-up (merging, splitting, junction dots,
// attached pins) is a board operation; its code lives with this unit (Segment.cpp).
#include <QPoint>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/model/Bauteil.h"
#include "core/model/Iobt.h"

namespace nemrix {

class TIOBauteil;
class TPixelLines;
class TBauteilPin;

// A segment's net number, kept in the low bits of a word it shares with the segment's flags:
// reads and assigns like an int. It holds nothing itself; it reads and writes the word's bytes.
template <int Bits>
class TNetNumberField {
public:
    TNetNumberField(const TNetNumberField&) = delete;
    TNetNumberField& operator=(const TNetNumberField& other) { return *this = static_cast<int>(other); }

    operator int() const {  // NOLINT: reads like an int
        // The field's top bit is its sign.
        return static_cast<int32_t>(Word() << (32 - Bits)) >> (32 - Bits);
    }
    TNetNumberField& operator=(int value) {
        const uint32_t word = (Word() & ~kMask) | (static_cast<uint32_t>(value) & kMask);
        std::memcpy(const_cast<TNetNumberField*>(this), &word, sizeof word);
        return *this;
    }

private:
    friend class TSegment;
    static constexpr uint32_t kMask = (1u << Bits) - 1u;
    TNetNumberField() = default;
    ~TNetNumberField() = default;

    uint32_t Word() const {
        uint32_t word;
        std::memcpy(&word, this, sizeof word);
        return word;
    }
};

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

    // Bits of the net number; the numbering of a run refuses more nets than kMaxNetNumber.
    static constexpr int kNetNumberBits = 29;
    static constexpr int kMaxNetNumber = (1 << (kNetNumberBits - 1)) - 1;

    // Fields: the start point is the object's place (X, Y); the end point follows the base's
    // flags without a gap, then the net number and the flags in one word (the flags are bits: no
    // reference to one can be taken): 40 bytes a segment. The output driving the net during a run
    // is found through the net number (core/run's WireDriver), not kept here.
    int X2 = 10;
    int Y2 = 10;
    union {
        uint32_t wireWord_ = 0;  // the net number in the low bits, the flags above
        struct {
            uint32_t : kNetNumberBits;
            bool EndDot : 1;
            bool StartDot : 1;
            bool LiveHigh : 1;  // level last drawn by the live display
        };
        TNetNumberField<kNetNumberBits> NetNumber;  // 0 = not yet numbered
    };
    static constexpr int DotRadius = 6;  // every junction dot's radius

    // X = X2; every other segment counts as horizontal.
    bool IsVertical() const { return X == X2; }
    // Neither horizontal nor vertical: a wire whose end followed a pin that moved across the
    // wire's way (TPlatine::ComponentPinsChanged), or a piece of a damaged file.
    bool IsDiagonal() const { return X != X2 && Y != Y2; }
    QPoint StartPoint() const { return {X, Y}; }
    QPoint EndPoint() const { return {X2, Y2}; }
    // A horizontal segment gets X <= X2, a vertical one Y <= Y2 (the dots go with their points).
    void Normalise();

    // Painted red: selected, or high while the live display shows levels; otherwise black.
    bool PaintsRed() const;

    // What Paint draws, on a painter whose pen and brush it leaves changed. With lines (for that
    // painter), a line one pixel wide is filled as pixels instead of stroked.
    void PaintOn(QPainter& canvas, const TPixelLines* lines) const;

    // TBauteil overrides.
    void Paint(QPainter* canvas) override;
    bool HitTest(QPoint devicePoint, QPainter* canvas) override;
    void MoveBy(int dx, int dy) override;
    void GetOuterRect(TRect& rect) const override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
};

// The board point under a device point (the canvas maps board units to device units; nullptr:
// identity).
QPoint DeviceToBoardPoint(QPoint devicePoint, QPainter* canvas);

// ---- pin stubs

// One pin's stub end on a board: the component, the pin, its side and its place in that side.
struct TPinStub {
    TIOBauteil* Component = nullptr;
    TBauteilPin* Pin = nullptr;
    bool Input = false;
    int Index = 0;

    QPoint End() const { return {Pin->StubX, Pin->StubY}; }
    friend bool operator==(const TPinStub& a, const TPinStub& b) { return a.Pin == b.Pin; }
};

// Calls f(TPinStub) for every pin of the component that has a stub end, inputs first.
template <class F>
void ForEachPinStub(TIOBauteil& component, F&& f) {
    for (const bool input : {true, false}) {
        auto& pins = input ? component.Inputs : component.Outputs;
        for (std::size_t i = 0; i < pins.size(); ++i) {
            TBauteilPin* pin = pins[i].get();
            if (pin != nullptr && pin->HasStub) f(TPinStub{&component, pin, input, static_cast<int>(i)});
        }
    }
}

// The area a stub end stands for (as a wire end there): 8 units around it.
TRect StubRect(const TBauteilPin& pin);
// The stub end when the device point lies within 10 units of it.
std::optional<QPoint> HitPinEnd(const TPinStub& stub, QPoint devicePoint, QPainter* canvas);
// The device point lies within 10 units of where the pin meets the body (macros have none).
bool HitInvertZone(const TPinStub& stub, QPoint devicePoint, QPainter* canvas);

}  // namespace nemrix
