#pragma once
// TSchaltUhr: the alarm clock's panel element. The upper line shows today's weekday and the time
// of day (redrawn when the component's check marks it, about once a second), the lower line the
// alarm weekday (none for a daily alarm) and the alarm time. The alarm is set in the dialog, in
// the front-panel settings file (keys "Hour", "Minute", "Second", "Day") and, while the element is
// editable at run time, in its web form. Values that are no number or out of range (hour above
// 23, minute or second above 59, weekday outside 0 to 7) change nothing.
//
// Record tail: raw int16 width, raw int16 height, raw int32 time colour, raw int32 background,
// raw int32 alarm colour, raw 8-byte double alarm time; from version 2 Integer weekday. A weekday
// outside 0 to 7 or an alarm time that is no finite number is a read error.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontpanel/instruments/ClockFaces.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

// The face of the clock elements (alarm clock, time switches), drawn after the element's base
// paint: a horizontal gradient from the background colour to 92 % of it (unless the element is
// transparent or its background follows the panel); then the canvas is saved, clipped to the
// inside of the frame and set to "Arial" of (height - 2 frame - 4) / 2 pixels with a transparent
// text background, for the element's two lines of text at X (the caller restores the canvas).
struct TClockFace {
    int FontHeight = 1;
    int Ascent = 0;
    int X = 0;  // the left of the text
};
TClockFace BeginClockFace(TFP_Element& element, QPainter& canvas);

class TSchaltUhr : public TFP_Element, public TAlarmClockOps {
    NEMRIX_CLASS(TSchaltUhr, TFP_Element)

public:
    static constexpr int kHelpContext = 18205;
    static constexpr int kHotkeyCount = 5;

    TSchaltUhr();

    uint32_t TimeColor = 0x000000;   // the upper line, $00BBGGRR
    uint32_t AlarmColor = 0x000080;  // the lower line
    std::function<void()> OnReset;

    // The weekday names of the choice ("Täglich", "Sonntag" ... "Samstag") in the current language.
    std::vector<std::string> WeekdayNames() const;
    std::string DayAbbreviation(int weekday) const;
    // Sets the alarm; false (and nothing changed) for a time or weekday out of range.
    bool SetAlarm(int hour, int minute, int second, int weekday, int millisecond = 0);
    void SetAlarmTime(TDateTime time) { alarmTime_ = time; }
    void SetWeekday(int weekday);
    // The "= RST" hotkey (action 1) fires OnReset when it is bound.
    void HotkeyPressed(int action);

    // TAlarmClockOps
    TDateTime AlarmTime() const override { return alarmTime_; }
    int Weekday() const override { return weekday_; }
    void InvalidateClockLine() override;
    void SetOnReset(std::function<void()> handler) override { OnReset = std::move(handler); }

    // Marks an area for the next display refresh (tests record it).
    virtual void InvalidateArea(const QRect& area);

    void Paint(QPainter& canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    void WriteWebDetails(TWebPage& page) override;
    void SetWebValue(const std::string& text) override;

private:
    TDateTime alarmTime_ = 0.0;
    int weekday_ = 0;
};

}  // namespace nemrix
