/*
 * Gathers what the clock instruments have in common: day texts, conversions between dates, times
 * and second counts, an alarm test, an integer reader for settings and the drawing of a dial.
 * Weekdays count from 1 for Sunday throughout. The functions keep no state, so the caller of
 * AlarmSecondPassed has to remember the last second it looked at.
 */
#include "frontpanel/instruments/ClockCommon.h"

#include <QPainter>
#include <algorithm>

#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "platform/Locale.h"

namespace nemrix {

namespace {
const char* const kGermanDays[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
const char* const kEnglishDays[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
}  // namespace

std::string DayAbbreviation(int weekday) {
    // The alarm clock writes Thursday "Ju" in French.
    static const char* const kFrench[7] = {"Di", "Lu", "Ma", "Me", "Ju", "Ve", "Sa"};
    if (weekday < 1 || weekday > 7) return {};
    const auto i = static_cast<std::size_t>(weekday - 1);
    return ByLanguage(kGermanDays[i], kEnglishDays[i], kFrench[i]);
}

std::string SwitchingDayText(int weekday) {
    // The switching times write Thursday "Je" in French.
    static const char* const kFrench[7] = {"Di", "Lu", "Ma", "Me", "Je", "Ve", "Sa"};
    if (weekday < 1 || weekday > 7) return {};
    const auto i = static_cast<std::size_t>(weekday - 1);
    return ByLanguage(kGermanDays[i], kEnglishDays[i], kFrench[i]);
}

std::vector<std::string> WeekdayNames() {
    // The German words are the keys given to Translate; the daily entry comes first so that the
    // other indexes match WeekdayOf.
    return {Translate("T\xE4glich"),  Translate("Sonntag"), Translate("Montag"),  Translate("Dienstag"),
            Translate("Mittwoch"),    Translate("Donnerstag"), Translate("Freitag"), Translate("Samstag")};
}

// Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 7.
int WeekdayOf(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

// The cap keeps a time that comes out as a full day at 86399.
int SecondsOfDay(TDateTime time) { return static_cast<int>(std::min<int64_t>(TimeOfDayMs(time) / 1000, 86399)); }

int SecondsOfDay(const QTime& time) { return time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0; }

TDateTime TimeOfDayValue(int hour, int minute, int second, int millisecond) {
    return ((hour * 3600.0 + minute * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
}

std::string LongTimeText(TDateTime time) {
    // QTime is invalid from 86400000 ms on, hence the cap at the day's last millisecond.
    const int64_t ms = std::min<int64_t>(TimeOfDayMs(time), 86399999);
    return ToCp1252(platform::FormatLongTime(QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms))));
}

// The span excludes last and includes now, so passing now as the next last finds an alarm once.
// Across midnight, last 86390 and now 5 match an alarm at 86395 or at 2.
bool AlarmSecondPassed(int last, int now, int alarm) {
    if (last < alarm && last <= now && alarm <= now) return true;
    return now < last && (alarm <= now || last < alarm);
}

std::optional<int> ReadIntegerSetting(TIniFile& ini, const std::string& section, const std::string& key, int missing) {
    if (!ini.ValueExists(section, key)) return missing;
    // Two different defaults: a value that gives back both is no integer.
    const int32_t a = ini.ReadInteger(section, key, -1);
    // A stored -1 reads as -1 both times and is returned; a text gives -1 and then -2, so nothing
    // is returned.
    if (a == -1 && ini.ReadInteger(section, key, -2) == -2) return std::nullopt;
    return a;
}

void DrawClockDial(QPainter* canvas, const QColor& pen, const QRect& dial, const QRect& hub, QPoint centre, int top,
                   int right) {
    canvas->save();
    canvas->setPen(QPen(pen, 3));
    canvas->setBrush(Qt::white);
    canvas->drawEllipse(dial);
    canvas->setPen(QPen(pen, 1));
    canvas->setBrush(pen);
    canvas->drawEllipse(hub);
    canvas->setPen(QPen(pen, 2));
    canvas->drawLine(centre, QPoint(centre.x(), top));
    canvas->drawLine(centre, QPoint(right, centre.y()));
    canvas->restore();
}

void DrawAlarmClockSymbol(QPainter* canvas, const TIOBauteil& component) {
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(component);
    const int cy = BodyCenterY(component);
    const QColor pen = SymbolColor(component);
    // The bells: two arcs of the larger ellipse above the dial, left and right.
    const QRect bells(QPoint(cx - 22, cy - 34), QPoint(cx + 22 - 1, cy + 10 - 1));
    canvas->save();
    canvas->setPen(QPen(pen, 2));
    canvas->setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counterclockwise from three o'clock: 105 to 155
    // degrees is the left bell, 25 to 75 the right.
    canvas->drawArc(bells, 105 * 16, 50 * 16);
    canvas->drawArc(bells, 25 * 16, 50 * 16);
    canvas->restore();
    DrawClockDial(canvas, pen, QRect(QPoint(cx - 16, cy - 28), QPoint(cx + 16 - 1, cy + 4 - 1)),
                  QRect(QPoint(cx - 2, cy - 14), QPoint(cx + 3 - 1, cy - 9 - 1)), QPoint(cx, cy - 12), cy - 24, cx + 10);
}

}  // namespace nemrix
