#pragma once
// TBT_Scope: the circuit side of the two-channel oscilloscope "SCP". It sweeps the inputs "A" and
// "B" into its window, 100 samples per sweep, ten per division of the window's time base, timed by
// the clock's performance counter: a sweep is armed by the trigger chosen in the window (none,
// the start button, or a crossing of the level by "A", "B" or "Trg"), and a sample is due when a
// tenth of a division has passed since the last one (the schedule advances by exactly one
// interval, so slow steps stretch a sweep rather than skip samples). At 50 ms per division and
// more each sample is drawn as it arrives; faster sweeps are shown whole at their end. The window
// is a widget docked into the component's element; the component reaches it only through the
// element's TScopeOps, and keeps a copy of the window's settings for its record. The board body
// shows the last sweep while the circuit runs.
//
// Record tail (after the component record): Integers window left, top, width, height, time-base
// index, trigger index; Boolean trigger polarity; Float trigger level; Integers range A index,
// range B index, colour scheme; (version >= 40) the print fields (frontpanel/PrintFields.h).
#include <cstdint>
#include <string>

#include "frontpanel/Bt_Front.h"
#include "frontpanel/PrintFields.h"
#include "frontpanel/elements/ElementOps.h"
#include "frontpanel/instruments/ScopeTrace.h"

namespace nemrix {

// What the component keeps of its window (and hands to a new one).
struct TScopeSettings {
    int32_t Left = 10, Top = 10, Width = 100, Height = 100;
    int32_t TimeBaseIndex = 5;
    int32_t TriggerIndex = 5;  // no item: the scope sweeps continuously
    bool TriggerPositiv = true;
    long double TriggerLevel = 0.0001L;
    int32_t RangeAIndex = 21, RangeBIndex = 21;  // 10 V per division
    int32_t FarbStil = 0;
    TPrintFields Print;

    bool operator==(const TScopeSettings&) const = default;
};

// What the component calls on its element, which forwards it to the docked window.
class TScopeOps : public virtual TElementOps {
public:
    // Whether a window is docked; without one the operations below do nothing.
    virtual bool HasWindow() const = 0;
    virtual void SetWindowCaption(const std::string& caption) = 0;
    // The settings into the window (bounds, lists, trigger, level, scheme, ranges, print fields).
    virtual void ApplySettings(const TScopeSettings& settings) = 0;
    // The window's settings as the record stores them.
    virtual TScopeSettings CurrentSettings() const = 0;

    virtual int TriggerIndex() const = 0;  // -1: none selected
    virtual bool TriggerPositiv() const = 0;
    virtual double TriggerLevel() const = 0;
    virtual bool StartRequest() const = 0;
    virtual void SetStartRequest(bool on) = 0;
    virtual bool Aufnahme() const = 0;
    virtual void SetAufnahme(bool on) = 0;
    // Milliseconds per division of the time-base list.
    virtual int TimeBaseMs() const = 0;
    virtual void SetChannelsOn(bool a, bool b) = 0;
    // Stores the sample (position 0 … 100, channel 0 A or 1 B); with `draw` it is marked for
    // the display's live drawing.
    virtual void StoreSample(int position, int channel, bool draw, long double value) = 0;
    // Marks the whole display for repainting (at the display refresh).
    virtual void RepaintDisplay() = 0;
    // The traces as the window keeps them.
    virtual const TScopeTrace* Trace() const = 0;
};

class TBT_Scope : public TBTFront {
    NEMRIX_CLASS(TBT_Scope, TBTFront)

public:
    static constexpr int kHelpContext = 18075;

    TBT_Scope();

    TScopeSettings Settings;  // the copy kept for the record and a new window

    // ---- run fields
    int SweepCounter = 0;       // 0 … 99
    int SweepTimeBase = 1;      // ms per division of the running sweep
    int64_t LastSample = 0;     // the counter reading of the last sample
    long double PreviousTrigger = 0;

    // "2-Kanal-Scope [n]" (by language) as the window's caption.
    std::string FormCaption() const;
    void SetFormCaption();
    // The kept settings into the window.
    void ApplySettingsToForm();

    std::string GetTypeName() const override;
    void NameInputPins() override;
    void NameOutputPins() override;
    void SimStart() override;
    // Ends a running sweep; the samples and the current position stay.
    void SimStop() override;
    void Calculate() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    void Paint(QPainter* canvas) override;
    void DrawLiveState(QPainter* canvas) override;

    TScopeOps* Window();

private:
    TElementRef<TScopeOps> element_;
};

}  // namespace nemrix
