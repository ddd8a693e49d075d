#pragma once
// TBauteil: the root of every object that lies on a circuit board (components, wire segments, text
// labels, macros). Position, owning board, selection, hit tests, moving, the record in circuit
// streams, hint text and retained run state.
#include <cstdint>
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

class TBauteil : public TPersistent {
    NEMRIX_CLASS(TBauteil, TPersistent)

public:
    TBauteil();
    ~TBauteil() override;

    // Fields: what every object on a board uses, the numbers first and the flags together at the
    // end, so that an object holds no padding between them and a derived class's first field fills
    // the last word (a wire segment, the most numerous object, is 80 bytes). What only components
    // use lives in TIOBauteil.
    int X = 0;
    int Y = 0;
    TPlatine* Board = nullptr;  // owning board (a macro: its inner board); not owned
    int RecordVersion = 0;      // first value of every record
    bool Selected = false;
    bool NeedsTick = false;     // wants TimerTick from the display timer during a run
    bool HasDialog = false;     // has a properties dialog
    bool ShowLevels = false;
    bool ShowStates = false;
    bool LevelsDirty = false;
    bool StateDirty = false;
    bool Monochrome = false;    // the board prints black and white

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
