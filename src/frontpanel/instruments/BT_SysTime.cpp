/*
 * Splits the clock's time of day into four numbers in every step and keeps a formatted text beside
 * them, renewed when the second of the day changes. All values of a step come from one clock
 * reading, so they fit together even at a rollover. SimStart invalidates the cached text.
 */
#include "frontpanel/instruments/BT_SysTime.h"

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

namespace nemrix {

TBTSysTime::TBTSysTime() {
    SetInputCount(0);
    SetOutputCount(5);
    ElementClassName.clear();
    TypeTag = "TM";
    HasDialog = false;
    HelpContext = kHelpContext;
}

std::string TBTSysTime::GetTypeName() const { return ByLanguage("Systemzeit", "System time", "Heure syst\xE8me"); }

void TBTSysTime::NameOutputPins() {
    static const char* const kNames[5] = {"ms", "S", "M", "H", "$"};
    for (std::size_t i = 0; i < Outputs.size() && i < 5; ++i) Outputs[i]->PinLabel = kNames[i];
}

void TBTSysTime::SimStart() { LastSecond = -1; }

void TBTSysTime::Calculate() {
    const QTime t = platform::GetClock().Now().time();
    SetOutputValue(0, t.msec());
    SetOutputValue(1, t.second());
    SetOutputValue(2, t.minute());
    SetOutputValue(3, t.hour());
    if (Outputs.size() < 5) return;
    // The text changes once a second: formatted only then.
    const int second = t.msecsSinceStartOfDay() / 1000;
    // The second of the day is compared, not the second of the minute: 01:02:03.456 gives 3723456
    // ms and so 3723, and a step exactly one minute later still differs.
    if (second != LastSecond) {
        LastSecond = second;
        // Rebuilt without milliseconds, since the text is kept for the whole second.
        LastText = ToCp1252(platform::FormatLongTime(QTime(t.hour(), t.minute(), t.second())));
    }
    SetOutputText(4, LastText);
}

std::string TBTSysTime::GetHintText() {
    return TGrundBT::GetHintText() + "\r" + ToCp1252(platform::FormatLongTime(platform::GetClock().Now().time()));
}

void TBTSysTime::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawSymbolText(canvas, *this, "T", 80, BodyCenterX(*this) - 22, BodyCenterY(*this) - 38);
}

}  // namespace nemrix
