/*
 * Shows the current time above an alarm time and keeps that alarm as a time of day plus a weekday,
 * where 0 stands for no particular day. Settings and web input go through SetAlarm, which takes a
 * complete valid set or changes nothing; the record and the dialog check the weekday themselves
 * and keep the time as a raw value. PartsOf splits the stored time wherever single hours, minutes
 * or seconds are needed. Paint relies on BeginClockFace for the background, font and clipping, and
 * must undo its canvas state afterwards.
 */
#include "frontpanel/instruments/ui/FP_Schaltuhr.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/model/GrundBT.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/instruments/BT_Schaltuhr.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

namespace nemrix {

namespace {

constexpr char kHourKey[] = "Hour";
constexpr char kMinuteKey[] = "Minute";
constexpr char kSecondKey[] = "Second";
constexpr char kDayKey[] = "Day";
// Weekdays run from 0 to 7, so lists indexed by weekday need eight names.
constexpr int kMaxWeekday = 7;

struct TAlarmParts {
    int Hour, Minute, Second, Millisecond;
};

TAlarmParts PartsOf(TDateTime time) {
    // The limit is 23:59:59.999, so a value that rounds up to a full day cannot give hour 24. As
    // an example, 45296789 ms splits into 12, 34, 56 and 789.
    const int64_t ms = std::min<int64_t>(TimeOfDayMs(time), 86399999);
    return {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
            static_cast<int>(ms % 1000)};
}

// One select of the web form: the head, an option per number (the current one selected, each
// showing its name or the number) and the end.
std::string WebSelect(const std::string& head, char letter, int count, int current,
                      const std::vector<std::string>* names = nullptr) {
    // Each option's value is the letter and the number, such as H7. If names are given there must
    // be at least count of them, since they are indexed without a check; a current value outside
    // the range leaves no option selected.
    std::string line = head;
    for (int n = 0; n < count; ++n) {
        line += "<option VALUE=\"" + std::string(1, letter) + std::to_string(n) + (n == current ? "\"selected>" : "\">");
        line += names != nullptr ? HtmlEscape((*names)[static_cast<std::size_t>(n)]) : std::to_string(n);
    }
    return line + "</select>";
}

}  // namespace

TSchaltUhr::TSchaltUhr() {
    SetBevelOuter(bvLowered);
    SetBevelWidth(2);
    HintergrundFarbe = 0xC0C0C0;
    RuntimeEditable = true;
    Hint = ByLanguage("Wecker", "Alarm clock", "Heure d\xB4" "alarme");
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyPressed(sender->Action); });
    // The position in this list is the action number, so = RST is action 1 in HotkeyPressed.
    HotkeyActions = {" ---", "= RST"};
    resize(128, 48);
}

// The namespace prefix is needed here and in the next method: without it the name would mean the
// member itself, and the call would recurse without end.
std::vector<std::string> TSchaltUhr::WeekdayNames() const { return nemrix::WeekdayNames(); }

std::string TSchaltUhr::DayAbbreviation(int weekday) const { return nemrix::DayAbbreviation(weekday); }

// All parts are checked before anything is stored, so hour 24 or weekday 8 returns false with the
// old alarm intact and no repaint.
bool TSchaltUhr::SetAlarm(int hour, int minute, int second, int weekday, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || weekday < 0 ||
        weekday > kMaxWeekday || millisecond < 0 || millisecond > 999) {
        return false;
    }
    alarmTime_ = TimeOfDayValue(hour, minute, second, millisecond);
    weekday_ = weekday;
    update();
    return true;
}

// Changes the day alone and ignores a number outside 0 to 7 without telling the caller.
void TSchaltUhr::SetWeekday(int weekday) {
    if (weekday < 0 || weekday > kMaxWeekday) return;
    weekday_ = weekday;
    update();
}

void TSchaltUhr::HotkeyPressed(int action) {
    // OnReset may be unset, so it is tested before the call.
    if (action == 1 && OnReset) OnReset();
}

// =============================================================================== display

void TSchaltUhr::InvalidateArea(const QRect& area) { MarkChanged(area); }

void TSchaltUhr::InvalidateClockLine() {
    const int m = FrameInset();
    // Covers the upper half inside the frame, where Paint puts the current time. The corner points
    // are inclusive, hence the -1: at height 48 the area ends in row 23 and the alarm line starts
    // at 24.
    InvalidateArea(QRect(QPoint(m, m), QPoint(width() - m - 1, height() / 2 - 1)));
}

// Returns with the canvas state saved and changed, so the caller must call restore() when it has
// finished drawing.
TClockFace BeginClockFace(TFP_Element& element, QPainter& canvas) {
    const int m = element.FrameInset();
    const int h = element.height();
    // A transparent element, or one that follows the panel, gets no fill, so what lies behind
    // stays visible.
    if (!element.GetBisteTransparent() && !element.BackgroundFollowsPanel) {
        const uint32_t bg = static_cast<uint32_t>(element.HintergrundFarbe);
        FillGradientRect(&canvas, TRect{m, m, element.width() - m, h - m}, bg, ScaleColor(bg, 0.92), true, true);
    }
    TClockFace face;
    // Two lines share the height inside the frame, less 4 pixels: height 48 with an inset of 4
    // gives 18. The minimum of 1 keeps the font height valid in a very small element.
    face.FontHeight = std::max(1, (h - 2 * m - 4) / 2);
    const QFont font = CellHeightFont(QStringLiteral("Arial"), face.FontHeight, false);
    face.Ascent = QFontMetrics(font).ascent();
    // The left margin grows with the height: 4 + 48 / 6 + 2 is 14.
    face.X = m + h / 6 + 2;
    // Saved before the clip, background mode and font are set, so that one restore() undoes them
    // all.
    canvas.save();
    canvas.setClipRect(QRect(QPoint(m, m), QPoint(element.width() - m - 1, h - m - 1)));
    canvas.setBackgroundMode(Qt::TransparentMode);
    canvas.setFont(font);
    return face;
}

void TSchaltUhr::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    const int m = FrameInset();
    const int h = height();
    const TClockFace face = BeginClockFace(*this, canvas);
    const int x0 = face.X;
    // Both times start this far right of the day names, which keeps them in one column; a font
    // height of 18 gives 30.6, rounded to 31.
    const int d = static_cast<int>(std::nearbyint(face.FontHeight * 1.7));
    auto draw = [&](int x, int top, const std::string& text) {
        // drawText places text by its baseline, so the ascent is added to the wanted top edge.
        canvas.drawText(QPoint(x, top + face.Ascent), FromCp1252(text));
    };
    canvas.setPen(ColorFromBGR(AlarmColor));
    // With weekday 0 the day is left out, yet the alarm time keeps its column.
    if (weekday_ > 0) draw(x0, h / 2, DayAbbreviation(weekday_) + ", ");
    draw(x0 + d, h / 2, LongTimeText(alarmTime_));
    // The clock is read once, so that the day and the time shown belong to the same moment even
    // around midnight.
    const QDateTime now = platform::GetClock().Now();
    canvas.setPen(ColorFromBGR(TimeColor));
    draw(x0, m + 2, DayAbbreviation(WeekdayOf(now.date())) + ", ");
    draw(x0 + d, m + 2, ToCp1252(platform::FormatLongTime(now.time())));
    // Matches the save() in BeginClockFace.
    canvas.restore();
}

// =============================================================================== record

void TSchaltUhr::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    WriteRawInt16(writer, width());
    WriteRawInt16(writer, height());
    WriteRawInt32(writer, static_cast<int32_t>(TimeColor));
    WriteRawInt32(writer, HintergrundFarbe);
    WriteRawInt32(writer, static_cast<int32_t>(AlarmColor));
    WriteRawDouble(writer, alarmTime_);
    // The weekday comes last and through WriteInteger, not as a raw field; ReadFromStream expects
    // the same order and forms.
    writer.WriteInteger(int32_t{weekday_});
}

void TSchaltUhr::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    // The fields are read into locals and checked before any is assigned, so a refused record
    // leaves the alarm, colours and size of the clock as they were, though the base part has been
    // read by then.
    const int w = ReadRawInt16(reader);
    const int h = ReadRawInt16(reader);
    const int32_t timeColour = ReadRawInt32(reader);
    const int32_t background = ReadRawInt32(reader);
    const int32_t alarmColour = ReadRawInt32(reader);
    const double alarm = ReadRawDouble(reader);
    // Records before version 2 hold no weekday, and reading one would run past their end; they get
    // 0.
    const int32_t weekday = version >= 2 ? reader.ReadInteger() : 0;
    // The weekday indexes the names of the dialog and the web form.
    if (weekday < 0 || weekday > kMaxWeekday || !std::isfinite(alarm)) throw StreamReadError();
    TimeColor = static_cast<uint32_t>(timeColour);
    HintergrundFarbe = background;
    AlarmColor = static_cast<uint32_t>(alarmColour);
    // Assigned directly, not through SetAlarm, so the stored double survives unchanged.
    alarmTime_ = alarm;
    weekday_ = weekday;
    // A negative stored width or height becomes 0.
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
    update();
}

// =============================================================================== dialog

int TSchaltUhr::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(kHelpContext);
    TPropScrollbox& page = dialog.Page();
    // The dialog works on copies, and anything but result 1 discards them.
    double time = alarmTime_;
    int weekday = weekday_;
    uint32_t timeColour = TimeColor;
    uint32_t alarmColour = AlarmColor;
    int32_t background = HintergrundFarbe;
    page.AddCaptionRow(Translate("Alarm"));
    page.AddDayTimeRow(Translate("Zeit"), time);
    page.AddComboRow(Translate("Wochentag"), weekday, WeekdayNames(), 120);
    page.AddCaptionRow(Translate("Farbe"));
    page.AddColorRow(Translate("Zeit"), timeColour);
    page.AddColorRow(Translate("Alarm"), alarmColour);
    const bool ownBackground = !BackgroundFollowsPanel && !GetBisteTransparent();
    if (ownBackground) page.AddColorRow(Translate("Hintergrund"), background);
    const int result = FinishPropertyDialog(dialog);
    if (result == 1) {
        // A time left as it was shown keeps its value exactly (with its milliseconds).
        if (SecondsOfDay(time) != SecondsOfDay(alarmTime_)) alarmTime_ = time;
        // An index outside the list, such as -1 for no selection, keeps the previous day.
        if (weekday >= 0 && weekday <= kMaxWeekday) weekday_ = weekday;
        TimeColor = timeColour;
        AlarmColor = alarmColour;
        if (ownBackground) SetHintergrundFarbe(background);
    }
    update();
    return result;
}

// =============================================================================== settings

void TSchaltUhr::SaveSettings(TIniFile& ini, const std::string& prefix) {
    const std::string section = prefix + "." + ElementName;
    const TAlarmParts parts = PartsOf(alarmTime_);
    // Only whole seconds are saved: an alarm at 12:34:56.789 is written as 12, 34 and 56.
    ini.WriteInteger(section, kHourKey, parts.Hour);
    ini.WriteInteger(section, kMinuteKey, parts.Minute);
    ini.WriteInteger(section, kSecondKey, parts.Second);
    ini.WriteInteger(section, kDayKey, weekday_);
}

bool TSchaltUhr::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string section = prefix + "." + ElementName;
    if (checkOnly) {
        for (const char* key : {kHourKey, kMinuteKey, kSecondKey, kDayKey}) {
            if (!ini.ValueExists(section, key)) return false;
        }
        return true;
    }
    // A key the file lacks keeps its part of the alarm: the panel's own settings file, loaded at
    // every run start, has no section yet for an alarm clock placed since the last run, and must
    // not turn the alarm set in its dialog into a daily 00:00:00.
    const TAlarmParts current = PartsOf(alarmTime_);
    const std::optional<int> hour = ReadIntegerSetting(ini, section, kHourKey, current.Hour);
    const std::optional<int> minute = ReadIntegerSetting(ini, section, kMinuteKey, current.Minute);
    const std::optional<int> second = ReadIntegerSetting(ini, section, kSecondKey, current.Second);
    const std::optional<int> day = ReadIntegerSetting(ini, section, kDayKey, weekday_);
    // One setting without a usable value rejects the whole load before the alarm is touched.
    if (!hour || !minute || !second || !day) return false;
    // SetAlarm does the range check, so an hour of 25 in the file makes the load return false and
    // keeps the present alarm.
    return SetAlarm(*hour, *minute, *second, *day);
}

// =============================================================================== web

void TSchaltUhr::WriteWebDetails(TWebPage& page) {
    if (!RuntimeEditable) {
        WriteWebBlock(page);
        return;
    }
    const TAlarmParts parts = PartsOf(alarmTime_);
    // The four lists share one control name, so only the letter in front of each value tells
    // SetWebValue which part is meant.
    const std::string head = "<select name=\"" + WebControlName() + "\">";
    const std::vector<std::string> names = WeekdayNames();
    WriteWebTitle(page);
    page.push_back("</BR>");
    page.push_back(HtmlEscape(Translate("Alarm")) + " (H:M:S-" + HtmlEscape(Translate("Wochentag")) + ")");
    page.push_back("<form action=\"" + HtmlEscape(FrontPanelState().WebLinkPrefix) + "/Submit\">");
    page.push_back(WebSelect(head, 'H', 24, parts.Hour));
    page.push_back(":" + WebSelect(head, 'M', 60, parts.Minute));
    page.push_back(":" + WebSelect(head, 'S', 60, parts.Second));
    // Eight options, 0 to 7, showing names where the other lists show numbers.
    page.push_back("-" + WebSelect(head, 'D', kMaxWeekday + 1, weekday_, &names) + "</BR></BR>");
    page.push_back("<input type=\"submit\" value=\"" + HtmlEscape(Translate("Absenden")) + "\">");
    page.push_back("</form>");
}

void TSchaltUhr::SetWebValue(const std::string& text) {
    // A value that is no number or out of range changes nothing (and shows no message on the
    // panel's machine).
    if (text.empty()) return;
    long long number = 0;
    // A coarse limit for all four letters; the exact one follows in SetAlarm. H45 passes here and
    // is refused there.
    if (TextToWhole(text.substr(1), number) != std::errc() || number < 0 || number > 59) return;
    const int n = static_cast<int>(number);
    // Each value changes one part, so the others are taken from the present alarm: H7 turns
    // 12:34:56.789 into 07:34:56.789.
    TAlarmParts parts = PartsOf(alarmTime_);
    int weekday = weekday_;
    switch (text[0]) {
        case 'D': weekday = n; break;
        case 'H': parts.Hour = n; break;
        case 'M': parts.Minute = n; break;
        case 'S': parts.Second = n; break;
        default: return;
    }
    // The milliseconds are passed back explicitly, so that a change from the web does not lose
    // them.
    SetAlarm(parts.Hour, parts.Minute, parts.Second, weekday, parts.Millisecond);
}

}  // namespace nemrix
