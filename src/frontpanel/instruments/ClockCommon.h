#pragma once
// What the clock instruments share: the weekday names and abbreviations, the weekday and
// seconds-of-day arithmetic, the time-of-day text and the dial of the clock symbols.
#include <QColor>
#include <QDate>
#include <QPoint>
#include <QRect>
#include <QTime>
#include <optional>
#include <string>
#include <vector>

#include "core/text/formats.h"

class QPainter;

namespace nemrix {

class TIOBauteil;
class TIniFile;

// The alarm clock's "So", "Mo" ... "Sa" by language for the weekday 1 (Sunday) to 7 (Saturday);
// otherwise empty.
std::string DayAbbreviation(int weekday);
// The switching times' day text: the same but for the French Thursday ("Je", where the alarm
// clock writes "Ju").
std::string SwitchingDayText(int weekday);
// The weekday names of the alarm's choice: index 0 "Täglich", 1 "Sonntag" ... 7 "Samstag", in the
// current language.
std::vector<std::string> WeekdayNames();
// 1 = Sunday to 7 = Saturday.
int WeekdayOf(const QDate& date);
// Whole seconds of the time of day (0 to 86399).
int SecondsOfDay(TDateTime time);
int SecondsOfDay(const QTime& time);
// A time of day as a date-time value (date part 0).
TDateTime TimeOfDayValue(int hour, int minute, int second, int millisecond = 0);
// The time of day in the long time format of the locale.
std::string LongTimeText(TDateTime time);
// Whether the alarm second lies after `last` and up to `now` (seconds of the day), counted round
// the clock: a day has turned when now lies before last.
bool AlarmSecondPassed(int last, int now, int alarm);
// An Integer key of a settings file: `missing` when the key is missing, nothing when it holds no
// whole number.
std::optional<int> ReadIntegerSetting(TIniFile& ini, const std::string& section, const std::string& key, int missing);

// A clock dial: a white circle in a 3-pixel rim, a filled hub, and two 2-pixel hands from the
// centre, one up to `top` and one right to `right`.
void DrawClockDial(QPainter* canvas, const QColor& pen, const QRect& dial, const QRect& hub, QPoint centre, int top,
                   int right);
// The alarm-clock symbol around the body's centre: a white dial with two bells and two hands, in
// the symbol colour (red while selected).
void DrawAlarmClockSymbol(QPainter* canvas, const TIOBauteil& component);

}  // namespace nemrix
