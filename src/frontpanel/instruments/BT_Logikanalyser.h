#pragma once
// TBT_Analyser: the circuit side of the eight-channel logic analyser "AN". It samples D0 … D7 into
// its window in bursts of 100 samples: a recording starts on the trigger chosen in the window
// (manual start, loop, an edge of "|Trg" or of a channel) and takes its samples by the clock
// chosen there (every n-th board step, every n display ticks, falling edges of "|Ext"). The
// window is a widget docked into the component's element; the component reaches it only through
// the element's TAnalyserOps, and keeps a copy of the window's settings for its record.
//
// Record tail (after the component record):
//   260 raw bytes: 8 names of a length byte and 30 characters; Boolean bytes clock from the
//   system, from the timer, from "|Ext"; int16 system clock index; int16 time base index; a zero
//   byte; int16 window left; int16 window top.
//   Tagged (version >= 3): Integer trigger index; Integers window width and height; Boolean fill;
//   8 raw 4-byte colours. (version >= 40): the print fields (frontpanel/PrintFields.h).
//   Below version 3 the reader takes trigger 0, no fill, 300 x 165 and green channels.
#include <array>
#include <cstdint>
#include <string>

#include "frontpanel/Bt_Front.h"
#include "frontpanel/PrintFields.h"
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

constexpr int kAnalyserChannels = 8;
constexpr int kAnalyserSamples = 100;
constexpr std::size_t kAnalyserNameLength = 30;
constexpr int32_t kAnalyserGreen = 0x00FF00;

// The lists of the window's clock choices.
constexpr int kSysClockCount = 10;   // "Max", "1/2 ", … "1/1000"
constexpr int kTimeClockCount = 7;   // "0.05 s" … "5 s"
// Steps skipped between two samples for a system clock list index: 0, 1, 3, 9, 19, 39, 99, 199,
// 399, 999 for 0 … 9; 0 for anything else (no selection).
int SysClockDivider(int index);
// Display ticks between two samples for a time base list index: 1, 2, 4, 10, 20, 40, 100 for
// 0 … 6; 1 for anything else.
int TimeClockFactor(int index);

// Clock modes as a recording latches them.
enum class TAnalyserClock { System = 0, Time = 1, External = 2 };

// What the component keeps of its window (and hands to a new one).
struct TAnalyserSettings {
    std::array<std::string, kAnalyserChannels> Names;
    bool SysClock = true, TimeClock = false, ExtClock = false;
    int SysClockIndex = 0, TimeClockIndex = 0;
    int Left = 40, Top = 40;
    int TriggerIndex = 0;
    int Width = 400, Height = 310;
    bool Fill = false;
    std::array<int32_t, kAnalyserChannels> Colours;
    bool TriggerPositiv = true;  // never stored in the record
    TPrintFields Print;

    TAnalyserSettings();
    bool operator==(const TAnalyserSettings&) const = default;
};

// What the component calls on its element, which forwards it to the docked window.
class TAnalyserOps : public virtual TElementOps {
public:
    // Whether a window is docked; without one the operations below do nothing.
    virtual bool HasWindow() const = 0;
    virtual void SetWindowCaption(const std::string& caption) = 0;
    // The settings into the window (channel names, colours, clock, trigger list and index,
    // bounds, fill, polarity, layout, print fields).
    virtual void ApplySettings(const TAnalyserSettings& settings) = 0;
    // The window's settings as the record stores them.
    virtual TAnalyserSettings CurrentSettings() const = 0;

    virtual int TriggerIndex() const = 0;  // -1: none selected
    virtual bool TriggerPositiv() const = 0;
    virtual bool StartRequest() const = 0;
    virtual void SetStartRequest(bool on) = 0;
    virtual bool Aufnahme() const = 0;
    virtual void SetAufnahme(bool on) = 0;
    virtual TAnalyserClock ClockSource() const = 0;
    virtual int GetSysClockDivider() const = 0;
    virtual int GetTimeClockFactor() const = 0;
    // Sample `position` (0 … 99) of every strip from bit i of `bits`; marks the progress bar.
    virtual void StoreSample(int position, int bits) = 0;
    // Marks the strips for repainting (at the display refresh).
    virtual void RepaintChannels() = 0;
};

class TBT_Analyser : public TBTFront {
    NEMRIX_CLASS(TBT_Analyser, TBTFront)

public:
    static constexpr int kHelpContext = 18080;

    TBT_Analyser();

    TAnalyserSettings Settings;  // the copy kept for the record and a new window

    // ---- run fields
    int Position = 0;        // next sample position, 0 … 99
    int64_t DividerCount = 0;
    int64_t TickCount = 0;
    int Divider = 0;          // latched at the start of a recording
    int Factor = 1;
    TAnalyserClock Clock = TAnalyserClock::System;
    bool LastExt = false;
    bool LastTrigger = false;

    // "8-Kanal-Analyser [n]" (by language) as the window's caption.
    std::string FormCaption() const;
    void SetFormCaption();
    // The kept settings into the window.
    void ApplySettingsToForm();

    std::string GetTypeName() const override;
    void NameInputPins() override;
    void SimStart() override;
    void Calculate() override;
    void TimerTick() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    void Paint(QPainter* canvas) override;

    TAnalyserOps* Window();

private:
    int ReadBits() const;

    TElementRef<TAnalyserOps> element_;
};

}  // namespace nemrix
