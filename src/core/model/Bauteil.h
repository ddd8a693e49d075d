#pragma once
// TBauteil: the root of every object that lies on a circuit board (components, wire segments, text
// labels, macros). Position, owning board, selection, hit tests, moving, the record in circuit
// streams, hint text and retained run state.
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>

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

// An int held in one byte: the values -127 to 127 in the byte itself, any other in a side table
// of the program (kept while the holder lives). It reads, compares and is assigned like an int.
// For the record version: every class writes a small one, but a file may hold any.
class TSmallInt {
public:
    TSmallInt() = default;
    TSmallInt(int value) { Set(value); }  // NOLINT: implicit like an int
    TSmallInt(const TSmallInt& other) : TSmallInt(other.Get()) {}
    TSmallInt& operator=(const TSmallInt& other) {
        Set(other.Get());
        return *this;
    }
    TSmallInt& operator=(int value) {
        Set(value);
        return *this;
    }
    ~TSmallInt() {
        if (byte_ == kElsewhere) Forget();
    }
    operator int() const { return byte_ != kElsewhere ? byte_ : Lookup(); }  // NOLINT: reads like an int
    int Get() const { return *this; }

private:
    static constexpr int8_t kElsewhere = -128;
    void Set(int value) {
        if (value > kElsewhere && value <= 127) {
            if (byte_ == kElsewhere) Forget();
            byte_ = static_cast<int8_t>(value);
        } else {
            Store(value);
        }
    }
    int Lookup() const;
    void Store(int value);
    void Forget() noexcept;
    int8_t byte_ = 0;
};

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
    // Over-aligned classes from the heap, aligned.
    static void* operator new(std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
    static void operator delete(void* place, std::size_t size, std::align_val_t alignment) noexcept {
        ::operator delete(place, size, alignment);
    }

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
