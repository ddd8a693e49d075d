/*
 * Reads the clock in every step and drives the date as four numbers, plus a text that is formatted
 * only when the Julian day differs from the cached one. SimStart drops that cache, so the first
 * step of a run formats anew. The hint reads the clock itself and does not depend on a run.
 */
#include "frontpanel/instruments/BT_SysDate.h"

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "frontpanel/instruments/BT_Schaltuhr.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

namespace nemrix {

TBTSysDate::TBTSysDate() {
    SetInputCount(0);
    SetOutputCount(5);
    ElementClassName.clear();
    TypeTag = "DT";
    HasDialog = false;
    HelpContext = kHelpContext;
}

std::string TBTSysDate::GetTypeName() const { return ByLanguage("Systemdatum", "System date", "Date syst\xE8me"); }

void TBTSysDate::NameOutputPins() {
    static const char* const kNames[5] = {"DOW", "D", "M", "Y", "$"};
    for (std::size_t i = 0; i < Outputs.size() && i < 5; ++i) Outputs[i]->PinLabel = kNames[i];
}

void TBTSysDate::SimStart() { LastDay = -1; }

void TBTSysDate::Calculate() {
    const QDate d = platform::GetClock().Now().date();
    SetOutputValue(0, WeekdayOf(d));
    SetOutputValue(1, d.day());
    SetOutputValue(2, d.month());
    SetOutputValue(3, d.year());
    // The four numbers are already driven here; without the fifth output the cached day stays at
    // -1.
    if (Outputs.size() < 5) return;
    // The first step after midnight sees the Julian day one higher and replaces the text.
    if (d.toJulianDay() != LastDay) {
        LastDay = d.toJulianDay();
        LastText = ToCp1252(platform::FormatShortDate(d));
    }
    SetOutputText(4, LastText);
}

std::string TBTSysDate::GetHintText() {
    return TGrundBT::GetHintText() + "\r" + ToCp1252(platform::FormatShortDate(platform::GetClock().Now().date()));
}

void TBTSysDate::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawSymbolText(canvas, *this, "D", 80, BodyCenterX(*this) - 22, BodyCenterY(*this) - 38);
}

}  // namespace nemrix
