#include "frontpanel/instruments/BT_Schaltuhr.h"

#include <QPainter>
#include <algorithm>

#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

namespace nemrix {

namespace {

constexpr char kTriggeredKey[] = "Triggered";

int NowSecondOfDay() { return SecondsOfDay(platform::GetClock().Now().time()); }

}  // namespace

// =============================================================================== shared helpers

std::string DayAbbreviation(int weekday) {
    static const char* const kGerman[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    static const char* const kEnglish[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    static const char* const kFrench[7] = {"Di", "Lu", "Ma", "Me", "Ju", "Ve", "Sa"};
    if (weekday < 1 || weekday > 7) return {};
    const auto i = static_cast<std::size_t>(weekday - 1);
    return ByLanguage(kGerman[i], kEnglish[i], kFrench[i]);
}

std::vector<std::string> WeekdayNames() {
    return {Translate("T\xE4glich"),  Translate("Sonntag"), Translate("Montag"),  Translate("Dienstag"),
            Translate("Mittwoch"),    Translate("Donnerstag"), Translate("Freitag"), Translate("Samstag")};
}

int WeekdayOf(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

int SecondsOfDay(TDateTime time) { return static_cast<int>(std::min<int64_t>(TimeOfDayMs(time) / 1000, 86399)); }

int SecondsOfDay(const QTime& time) { return time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0; }

TDateTime TimeOfDayValue(int hour, int minute, int second, int millisecond) {
    return ((hour * 3600.0 + minute * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
}

std::string LongTimeText(TDateTime time) {
    const int64_t ms = std::min<int64_t>(TimeOfDayMs(time), 86399999);
    return ToCp1252(platform::FormatLongTime(QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms))));
}

bool AlarmSecondPassed(int last, int now, int alarm) {
    if (last < alarm && last <= now && alarm <= now) return true;
    return now < last && (alarm <= now || last < alarm);
}

void DrawAlarmClockSymbol(QPainter* canvas, const TIOBauteil& component) {
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(component);
    const int cy = BodyCenterY(component);
    const QColor pen = SymbolColor(component);
    canvas->save();
    // The bells: two arcs of the larger ellipse above the dial, left and right.
    const QRect bells(QPoint(cx - 22, cy - 34), QPoint(cx + 22 - 1, cy + 10 - 1));
    canvas->setPen(QPen(pen, 2));
    canvas->setBrush(Qt::NoBrush);
    canvas->drawArc(bells, 105 * 16, 50 * 16);
    canvas->drawArc(bells, 25 * 16, 50 * 16);
    canvas->setPen(QPen(pen, 3));
    canvas->setBrush(Qt::white);
    canvas->drawEllipse(QRect(QPoint(cx - 16, cy - 28), QPoint(cx + 16 - 1, cy + 4 - 1)));
    canvas->setPen(QPen(pen, 1));
    canvas->setBrush(pen);
    canvas->drawEllipse(QRect(QPoint(cx - 2, cy - 14), QPoint(cx + 3 - 1, cy - 9 - 1)));
    canvas->setPen(QPen(pen, 2));
    canvas->drawLine(cx, cy - 12, cx, cy - 24);
    canvas->drawLine(cx, cy - 12, cx + 10, cy - 12);
    canvas->restore();
}

// =============================================================================== the component

TBTSchaltUhr::TBTSchaltUhr() {
    SetInputCount(1);
    SetOutputCount(1);
    HasDialog = false;
    NeedsTick = true;
}

TBTSchaltUhr::~TBTSchaltUhr() {
    if (TAlarmClockOps* e = Element()) e->SetOnReset({});
}

std::string TBTSchaltUhr::GetTypeName() const { return ByLanguage("Wecker", "Alarm clock", "Alarme horloge"); }

void TBTSchaltUhr::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = "|RST";
}

void TBTSchaltUhr::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "Q";
}

void TBTSchaltUhr::Reset() { SimStart(); }

void TBTSchaltUhr::ConnectElement() {
    if (TAlarmClockOps* e = Element()) e->SetOnReset([this] { Reset(); });
}

void TBTSchaltUhr::SimStart() {
    ConnectElement();
    TickCount = 0;
    SetOutputBool(0, false);
    PrevReset = false;
    LastCheckSecond = NowSecondOfDay();
    Triggered = false;
}

void TBTSchaltUhr::Calculate() {
    const bool reset = GetInputBool(0);
    if (PrevReset && !reset) SimStart();
    PrevReset = reset;
}

void TBTSchaltUhr::TimerTick() {
    if (++TickCount < kTicksPerCheck) return;
    TickCount = 0;
    TAlarmClockOps* e = Element();
    if (e == nullptr) return;
    e->InvalidateClockLine();
    const QDateTime now = platform::GetClock().Now();
    const int second = SecondsOfDay(now.time());
    // A day that the weekday filter skips still moves the last check on.
    const int weekday = e->Weekday();
    const bool today = weekday <= 0 || WeekdayOf(now.date()) == weekday;
    if (today && AlarmSecondPassed(LastCheckSecond, second, SecondsOfDay(e->AlarmTime()))) {
        SetOutputBool(0, true);
        Triggered = true;
    }
    LastCheckSecond = second;
}

std::string TBTSchaltUhr::GetHintText() {
    std::string text = TBTFront::GetHintText();
    if (TAlarmClockOps* e = Element()) {
        text += "\r";
        const std::string day = DayAbbreviation(e->Weekday());
        if (!day.empty()) text += day + ". ";
        text += LongTimeText(e->AlarmTime());
    }
    return text;
}

void TBTSchaltUhr::SaveState(TIniFile& ini, const std::string& boardName) {
    ini.WriteBool(boardName + "." + Label(), kTriggeredKey, Triggered);
}

bool TBTSchaltUhr::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    Triggered = ini.ReadBool(boardName + "." + Label(), kTriggeredKey, false);
    SetOutputBool(0, Triggered);
    return true;
}

void TBTSchaltUhr::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    DrawAlarmClockSymbol(canvas, *this);
}

}  // namespace nemrix
