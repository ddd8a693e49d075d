#pragma once
// TStopUhr: the stopwatch's panel element. It holds two performance-counter readings (start and
// current) and the running flag, and shows the elapsed time as "HH:MM:SS" in a large font and
// ":mmm" in a smaller one beside it; while running the last two digits read "00". A change of the
// text marks only the cells that changed (the big digits and the tenths) for the display refresh;
// the rest follows with the next full repaint. Its popup menu and hotkeys raise start, stop and reset, which the
// stopwatch component handles. At 99 hours the watch stops itself through its stop event.
//
// Record tail (raw): int16 width, int16 height, int32 digit colour, int32 background colour. The
// readings and the running flag are not stored.
#include <QFont>
#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

#include "frontpanel/instruments/ClockFaces.h"
#include "frontpanel/ui/FP_Element.h"

class QMenu;

namespace nemrix {

class TStopUhr : public TFP_Element, public TStopwatchOps {
    NEMRIX_CLASS(TStopUhr, TFP_Element)

public:
    static constexpr int kHelpContext = 18200;
    static constexpr int kHotkeyCount = 10;

    TStopUhr();

    uint32_t DigitColor = 0x000000;  // $00BBGGRR
    std::string LastDrawnText;
    TEvent OnStart, OnStop, OnReset;

    // The display text of the current readings; fires OnStop (when bound) from 99 hours on.
    std::string FormatElapsed();
    // Popup-menu tags and hotkey actions: 1 start, 2 stop, 3 reset (each only when bound).
    void MenuClick(int tag);
    void HotkeyPressed(int action);
    QMenu* PopupMenu() const { return popup_; }

    // TStopwatchOps
    bool Running() const override { return running_; }
    void SetRunning(bool running) override { running_ = running; }
    int64_t StartReading() const override { return start_; }
    int64_t CurrentReading() const override { return current_; }
    void SetReadings(int64_t start, int64_t current) override;
    void UpdateDisplay() override;
    const std::string& DisplayText() const override { return displayText_; }
    void Repaint() override { MarkChanged(); }
    void SetStopwatchEvents(TEvent start, TEvent stop, TEvent reset) override;

    // The cell of a character (0-based) of the standard-length text, in element coordinates.
    QRect CharacterCell(std::size_t position);
    // Marks an area for the next display refresh (tests record it).
    virtual void InvalidateCell(const QRect& area);

    void Paint(QPainter& canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect ContentRect() const;
    // The fonts and the cells of the standard text for the current size.
    void Layout();

    bool running_ = false;
    std::string displayText_;
    int64_t start_ = 0;
    int64_t current_ = 0;
    QMenu* popup_ = nullptr;
    QFont digitFont_;
    QFont smallFont_;
    std::vector<QRect> cells_;  // empty: not laid out for the current size
};

}  // namespace nemrix
