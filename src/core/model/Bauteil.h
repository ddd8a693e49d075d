#pragma once
// TBauteil: the root of every object that lies on a circuit board (components, wire segments, text
// labels, macros). Position, owning board, selection, hit tests, moving, the record in circuit
// streams, hint text and retained run state.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <type_traits>

#include <QPoint>

#include "core/model/ClassRegistry.h"
#include "uikit/KitRect.h"

class QPainter;
class QIODevice;

namespace nemrix {

class TWriter;
class TReader;
class TPlatine;
class TIniFile;

// An int held in a small field (TStore, int8_t or uint16_t): the values the field holds, but for
// one, in the field itself, any other in a side table of the program (kept while the holder lives).
// It reads, compares and is assigned like an int. TSmallInt, one byte, for the record version:
// every class writes a small one, but a file may hold any. THalfInt, two bytes, for numbers that
// are nearly always below 65535 (help contexts).
template <class TStore>
class TCompactInt {
public:
    TCompactInt() = default;
    TCompactInt(int value) { Set(value); }  // NOLINT: implicit like an int
    TCompactInt(const TCompactInt& other) : TCompactInt(other.Get()) {}
    TCompactInt& operator=(const TCompactInt& other) {
        Set(other.Get());
        return *this;
    }
    TCompactInt& operator=(int value) {
        Set(value);
        return *this;
    }
    ~TCompactInt() {
        if (field_ == kElsewhere) Forget();
    }
    operator int() const { return field_ != kElsewhere ? field_ : Lookup(); }  // NOLINT: reads like an int
    int Get() const { return *this; }

private:
    // The one value the field does not hold: its lowest for a signed field, its highest otherwise.
    static constexpr TStore kElsewhere =
        std::is_signed_v<TStore> ? std::numeric_limits<TStore>::min() : std::numeric_limits<TStore>::max();
    static constexpr bool Fits(int value) {
        return value >= std::numeric_limits<TStore>::min() && value <= std::numeric_limits<TStore>::max() &&
               value != kElsewhere;
    }
    void Set(int value) {
        if (Fits(value)) {
            if (field_ == kElsewhere) Forget();
            field_ = static_cast<TStore>(value);
        } else {
            Store(value);
            field_ = kElsewhere;
        }
    }
    int Lookup() const;
    void Store(int value);
    void Forget() noexcept;
    TStore field_ = 0;
};
using TSmallInt = TCompactInt<int8_t>;
using THalfInt = TCompactInt<uint16_t>;
extern template class TCompactInt<int8_t>;
extern template class TCompactInt<uint16_t>;

class TBauteil : public TPersistent {
    NEMRIX_CLASS(TBauteil, TPersistent)

public:
    TBauteil();
    ~TBauteil() override;

    // Fields: what every object on a board uses, the numbers first and the flags packed at the
    // end, so that a derived class's first field follows them without a gap (26 bytes of fields
    // and pointers; a wire segment, the most numerous object, is 64 bytes). What only components
    // use lives in TIOBauteil.
    int X = 0;
    int Y = 0;
    TPlatine* Board = nullptr;  // owning board (a macro: its inner board); not owned
    TSmallInt RecordVersion;    // first value of every record
    bool Selected : 1 = false;
    bool NeedsTick : 1 = false;  // wants TimerTick from the display timer during a run
    bool HasDialog : 1 = false;  // has a properties dialog
    bool ShowLevels : 1 = false;
    bool ShowStates : 1 = false;
    bool LevelsDirty : 1 = false;
    bool StateDirty : 1 = false;
    bool Monochrome : 1 = false;  // the board prints black and white

    // Objects of up to kPooledBytes come from pools of their own size (TObjectPool): no heap
    // header and no rounding per object. Larger ones, and arrays, come from the heap.
    static constexpr std::size_t kPooledBytes = 512;
    static void* operator new(std::size_t size);
    static void operator delete(void* place, std::size_t size) noexcept;
    // Placement into storage of the caller's own, as without the pools.
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}
    // Over-aligned classes (a display component whose step state starts on a cache line) from
    // the pool of their size too when a pool place has their alignment (TObjectPool: 64 bytes for
    // sizes that are multiples of 64): no heap header and no padding to the alignment, so that
    // objects made one after another lie one after another. Others from the heap, aligned.
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* place, std::size_t size, std::align_val_t alignment) noexcept;

    // Virtual operations in slot order.
    virtual void Paint(QPainter* canvas);
    virtual void SetSelected(bool value);
    virtual bool GetSelected() const;
    // devicePoint in device pixels; canvas maps board units to device units (nullptr: identity).
    virtual bool HitTest(QPoint devicePoint, QPainter* canvas);
    // The pin end under the point (board units) or nothing.
    virtual std::optional<QPoint> HitPinEnd(QPoint devicePoint, QPainter* canvas);
    virtual bool HitInvertZone(QPoint devicePoint, QPainter* canvas);
    virtual void MoveBy(int dx, int dy);
    // Empty in the base: the rectangle is left as it is.
    virtual void GetOuterRect(TRect& rect) const;
    // The record. stream is the device under the writer/reader (a file or a memory stream).
    virtual void WriteToStream(QIODevice* stream, TWriter& writer);
    virtual void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version);
    virtual void TimerTick();
    // Modal result of the properties dialog (1 = OK); 0 in the base.
    virtual int EditProperties();
    // Empty in the base.
    virtual std::string GetHintText();
    virtual void SaveState(TIniFile& ini, const std::string& boardName);
    virtual bool LoadState(TIniFile& ini, const std::string& boardName, bool flag);
};

// Maps a rectangle in board units through the canvas's transformation to device units
// (nullptr: identity) and tests the device point against it.
bool DeviceRectContains(const TRect& boardRect, QPoint devicePoint, QPainter* canvas);

}  // namespace nemrix
