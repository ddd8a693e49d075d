#pragma once
// TBibo: the palette, the strip at the left of the main window from which the user takes
// components. It shows the contents of one component library file: each entry is a ready-made
// component drawn as it will look on the board, with its caption, a help button and, for current
// hardware, an information button. Clicking an entry serialises that one component into a memory
// stream that the owner pastes onto the board shown.
//
// This is the palette without a widget: loading, layout, painting onto any QPainter, hit tests
// and the mouse-down. The widget that hosts it (core/ui/BiboBox.h) passes its size, paint events
// and mouse clicks on.
//
// Library file (".bib"): the five-byte file header (byte 3 the library's version), Integer count
// n, then n times String class name and the object's record (TBauteil::WriteToStream) without the
// front-panel flag of circuit blocks. Anything after the n-th entry is ignored; a file of at most
// one byte is an empty palette.
//
// Coordinates: logical units map to device pixels isotropically, 254 logical units to
// round(Zoom x 16) pixels (80 at the zoom 5), origin at the control's top-left corner. All layout
// numbers are logical units.
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/files/FileErrors.h"

class QIODevice;
class QPainter;

namespace nemrix {

class TBauteil;
class TIOBauteil;
class TReader;
class TWriter;

// What the palette asks of the hardware framework about an entry. Empty hooks: no entry is
// hardware.
struct TPaletteHardwareHooks {
    // The entry is a hardware component (it hosts a driver).
    std::function<bool(const TBauteil& entry)> IsHardware;
    // Its driver carries the older-device flag.
    std::function<bool(const TBauteil& entry)> IsOlderDevice;
    // The manufacturer information dialog of its driver.
    std::function<void(TBauteil& entry)> ShowManufacturerInfo;
    // The class name of its driver ("" without one).
    std::function<std::string(const TBauteil& entry)> DriverClass;
};
void SetPaletteHardwareHooks(TPaletteHardwareHooks hooks);
const TPaletteHardwareHooks& PaletteHardwareHooks();
// The driver class of a hardware entry or board object; "" for anything else or without the hook.
std::string HardwareDriverClass(const TBauteil& object);

// A library file that cannot be opened (the message names it).
class EFOpenError : public EFileError {
public:
    using EFileError::EFileError;
};

// Mouse buttons of MouseDown.
enum class TPaletteButton { Left, Right, Middle };

class TBibo {
public:
    using TStreamHook = std::function<void(QIODevice* stream)>;
    using THeaderHook = std::function<void(QIODevice* stream, TReader& reader)>;
    using TEntryList = std::vector<std::unique_ptr<TBauteil>>;

    static constexpr double kDefaultZoom = 5.0;
    static constexpr uint32_t kBackgroundColor = 16775930;  // $00BBGGRR
    static constexpr uint32_t kDisabledColor = 12632256;    // silver
    static constexpr uint32_t kGreyColor = 8421504;

    TBibo();
    ~TBibo();
    TBibo(const TBibo&) = delete;
    TBibo& operator=(const TBibo&) = delete;

    // ---- hooks of the owner
    // An entry was clicked with the left button; the one-object stream is available during the call.
    TStreamHook OnItemClick;
    TStreamHook OnMacroClick;  // the same for a macro entry
    // Reads the library header (the five header bytes) and sets LibraryVersion; without a hook
    // the palette reads it itself.
    THeaderHook OnReadHeader;

    // ---- state
    uint8_t LibraryVersion = 45;  // set by the header hook before the entries are read
    std::string FileName;         // the file last loaded (a file name, the system's bytes)
    double Zoom = kDefaultZoom;
    bool TextOnly = false;        // captions without drawings
    bool LayoutOnly = false;      // load and lay out without painting or resizing
    TBauteil* LastMacro = nullptr;  // the macro entry last clicked

    const TEntryList& Entries() const { return entries_; }
    const std::vector<int>& BottomMarks() const { return marks_; }

    // The control's width in device pixels; the logical width follows.
    void SetControlWidth(int pixels);
    int LogicalWidth() const { return logicalWidth_; }
    // The control's height in device pixels as the last load or layout set it.
    int ControlHeight() const { return height_; }

    // round(Zoom x 16): the device pixels of 254 logical units.
    int PixelsPer254() const;
    int ToDevice(int logical) const;
    int ToLogical(int device) const;

    // ---- loading
    // Destroys the entries and loads a library file. Throws EFOpenError when the file cannot be
    // opened; a read error or an unknown class propagates after the entries read before it were
    // laid out (they stay in the palette).
    void LoadFile(const std::string& fileName);
    // Reads a library stream (from its first byte) into the entry list and lays it out.
    void ReadStream(QIODevice* stream);
    void Clear();
    // Destroys the entries and takes the given ones (entries built without a library file).
    void SetEntries(TEntryList entries);
    // Positions, bottom marks and the control's height.
    void Relayout();

    // ---- hit tests (x, y: device pixels of the control)
    // The entry under the point: the first whose bottom mark is greater than the point's y; -1.
    int ItemAt(int x, int y) const;
    bool HitHelpButton(int x, int y) const;
    bool HitInfoButton(int x, int y) const;

    // The entry's caption (GetTypeName) with the part after its first carriage return joined by
    // one blank (at most 255 characters of it).
    static std::string ItemCaption(const TIOBauteil& entry);

    // ---- painting and mouse
    // Paints the control (device size size) with the given enabled state.
    void Paint(QPainter& painter, QSize size, bool enabled);
    // The mouse-down of any button at a device point.
    void MouseDown(int x, int y, TPaletteButton button);
    // The one-object stream of entry i (Integer 1, String class name, the record written at
    // position 0, 0, Boolean false) as the click builds it.
    void WriteEntryStream(int i, QIODevice* stream);

    // Whether an entry is hardware with a current driver (information button, black caption).
    static bool IsCurrentHardware(const TBauteil& entry);
    static bool IsOlderHardware(const TBauteil& entry);

private:
    void LayoutEntry(TBauteil& entry, int& y);
    void MoveOlderDevicesToEnd();

    TEntryList entries_;
    std::vector<int> marks_;
    int logicalWidth_ = 0;
    int height_ = 0;
};

// The number of entries a library file holds (read from its header and count); -1 when the
// file is missing or unreadable.
int32_t LibraryEntryCount(const std::string& fileName);

// Writes a library stream: the file header, Integer count and per entry String class name and
// record (positions as they are).
void WriteLibraryStream(QIODevice* stream, const std::vector<TBauteil*>& entries);

}  // namespace nemrix
