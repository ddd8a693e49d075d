/*
 * Holds the number, date and time settings in force and formats dates and times by Windows-style
 * pictures. The settings come from the system, read once at first use, unless an override is
 * installed by SetLocale, one of the single setters or a ScopedLocale. Readers get a copy, so a
 * later change does not affect a formatting already under way. QtPatternToWindowsPicture turns the
 * patterns of a QLocale into the pictures that FormatWithPicture later walks letter run by letter
 * run. One mutex guards the override.
 */
#include "platform/Locale.h"

#include <mutex>
#include <optional>

namespace nemrix::platform {

namespace {

// A function-local static is built at first use, so the settings can be used while other static
// objects are still being initialised. Override() hands out a bare reference, so its callers hold
// this mutex for as long as they use it.
std::mutex& StateMutex() {
    static std::mutex m;
    return m;
}

// Settings installed by SetLocale and friends; empty while the system's are in force.
std::optional<LocaleSettings>& Override() {
    static std::optional<LocaleSettings> o;
    return o;
}

const LocaleSettings& SystemSettings() {
    // Read once and kept: a system locale changed later is not seen while the program runs, not
    // even after ResetLocale.
    static const LocaleSettings s = LocaleSettings::FromSystem();
    return s;
}

// The decimal symbol as a Windows-1252 byte; empty when it has none.
std::string SeparatorToBytes(const QString& text) {
    std::string out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // In these two ranges the Windows-1252 byte equals the Unicode value, so a cast is enough.
        // One character outside them, such as U+066B, makes the whole result empty.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += static_cast<char>(u);
        } else {
            return {};
        }
    }
    return out;
}

QString Pad2(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

// Runs the mutator on the settings in force, switching to an override first.
template <typename F>
void Modify(F&& f) {
    // The mutator runs with the lock held and the mutex is not recursive, so it must not call
    // CurrentLocale or another setter. Starting from a copy of the system settings keeps the
    // fields it does not touch: after SetDecimalSeparator alone, the date picture is still the
    // system's.
    std::lock_guard<std::mutex> lock(StateMutex());
    auto& o = Override();
    if (!o) o = SystemSettings();
    f(*o);
}

}  // namespace

LocaleSettings LocaleSettings::FromQLocale(const QLocale& locale) {
    LocaleSettings s;
    s.decimalSeparator = SeparatorToBytes(locale.decimalPoint());
    s.shortDateFormat = QtPatternToWindowsPicture(locale.dateFormat(QLocale::ShortFormat));
    s.longTimeFormat = QtPatternToWindowsPicture(locale.timeFormat(QLocale::LongFormat));
    s.names = locale;
    return s;
}

LocaleSettings LocaleSettings::FromSystem() { return FromQLocale(QLocale::system()); }

LocaleSettings LocaleSettings::German() {
    LocaleSettings s;
    s.decimalSeparator = ",";
    s.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    s.longTimeFormat = QStringLiteral("HH:mm:ss");
    s.names = QLocale(QLocale::German, QLocale::Germany);
    return s;
}

LocaleSettings LocaleSettings::EnglishUS() {
    LocaleSettings s;
    s.decimalSeparator = ".";
    s.shortDateFormat = QStringLiteral("M/d/yyyy");
    s.longTimeFormat = QStringLiteral("h:mm:ss tt");
    s.names = QLocale(QLocale::English, QLocale::UnitedStates);
    return s;
}

// The copy is made while the lock is held. The system settings need no lock, as they are constant
// once built.
LocaleSettings CurrentLocale() {
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        if (Override()) return *Override();
    }
    return SystemSettings();
}

std::string DecimalSeparator() {
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        if (Override()) return Override()->decimalSeparator;
    }
    return SystemSettings().decimalSeparator;
}

QString ShortDateFormat() { return CurrentLocale().shortDateFormat; }
QString LongTimeFormat() { return CurrentLocale().longTimeFormat; }
int TwoDigitYearCenturyWindow() { return CurrentLocale().twoDigitYearCenturyWindow; }

void SetLocale(const LocaleSettings& settings) {
    std::lock_guard<std::mutex> lock(StateMutex());
    Override() = settings;
}

void SetDecimalSeparator(const std::string& separator) {
    Modify([&](LocaleSettings& s) { s.decimalSeparator = separator; });
}

void SetShortDateFormat(const QString& picture) {
    Modify([&](LocaleSettings& s) { s.shortDateFormat = picture; });
}

void SetLongTimeFormat(const QString& picture) {
    Modify([&](LocaleSettings& s) { s.longTimeFormat = picture; });
}

void ResetLocale() {
    std::lock_guard<std::mutex> lock(StateMutex());
    Override().reset();
}

// Each run of one letter is a field whose length picks the form, and other characters are copied.
// "dd.MM.yyyy" with 5 March 2024 gives "05.03.2024". Letters are case-sensitive: M is the month
// and m the minute, H counts 24 hours and h 12.
QString FormatWithPicture(const QString& picture, const QDate& date, const QTime& time,
                          const QLocale& names) {
    QString out;
    const int n = static_cast<int>(picture.size());
    int i = 0;
    while (i < n) {
        const QChar c = picture[i];
        if (c == QLatin1Char('\'')) {
            // Quoted text; two quotes in a row stand for one quote.
            ++i;
            if (i < n && picture[i] == QLatin1Char('\'')) {
                out += QLatin1Char('\'');
                ++i;
                continue;
            }
            // Copies up to the closing quote, with a doubled quote inside giving one: 'o''clock'
            // gives o'clock. Without a closing quote the rest of the picture is literal text.
            while (i < n) {
                if (picture[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && picture[i + 1] == QLatin1Char('\'')) {
                        out += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += picture[i++];
            }
            continue;
        }
        int run = 1;
        while (i + run < n && picture[i + run] == c) ++run;
        const char16_t u = c.unicode();
        switch (u) {
        case 'd':
            if (run == 1) out += QString::number(date.day());
            else if (run == 2) out += Pad2(date.day());
            else if (run == 3) out += names.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else out += names.dayName(date.dayOfWeek(), QLocale::LongFormat);
            break;
        case 'M':
            if (run == 1) out += QString::number(date.month());
            else if (run == 2) out += Pad2(date.month());
            else if (run == 3) out += names.monthName(date.month(), QLocale::ShortFormat);
            else out += names.monthName(date.month(), QLocale::LongFormat);
            break;
        case 'y':
            // One or two letters give the year within its century: 2005 gives "5" for y and "05"
            // for yy. Three or more give the full year.
            if (run == 1) out += QString::number(date.year() % 100);
            else if (run == 2) out += Pad2(date.year() % 100);
            else out += QString::number(date.year());
            break;
        case 'g':
            break;  // era: not shown
        case 'h': {
            int h12 = time.hour() % 12;
            // Midnight and noon both leave 0 and are shown as 12: 00:05 with "h:mm tt" is 12:05
            // with the morning designator.
            if (h12 == 0) h12 = 12;
            out += run == 1 ? QString::number(h12) : Pad2(h12);
            break;
        }
        case 'H':
            out += run == 1 ? QString::number(time.hour()) : Pad2(time.hour());
            break;
        case 'm':
            out += run == 1 ? QString::number(time.minute()) : Pad2(time.minute());
            break;
        case 's':
            out += run == 1 ? QString::number(time.second()) : Pad2(time.second());
            break;
        case 't': {
            const QString designator = time.hour() < 12 ? names.amText() : names.pmText();
            // A single t keeps only the first character of the designator, so "AM" becomes "A".
            out += run == 1 ? designator.left(1) : designator;
            break;
        }
        default:
            out += QString(run, c);
            break;
        }
        i += run;
    }
    return out;
}

QString FormatShortDate(const QDate& date) {
    // One snapshot supplies both picture and names, so they belong together even when another
    // thread changes the locale meanwhile.
    const LocaleSettings s = CurrentLocale();
    return FormatWithPicture(s.shortDateFormat, date, QTime(0, 0), s.names);
}

QString FormatLongTime(const QTime& time) {
    const LocaleSettings s = CurrentLocale();
    // The fixed date only fills the parameter; it shows up only if the time picture contains date
    // letters.
    return FormatWithPicture(s.longTimeFormat, QDate(1899, 12, 30), time, s.names);
}

QString QtPatternToWindowsPicture(const QString& qtPattern) {
    // Qt writes h for both clocks and lets an AM/PM marker decide, while the picture needs h or H.
    // The whole pattern is searched first because the marker may follow the hour: "h:mm" becomes
    // "H:mm", but "h:mm AP" becomes "h:mm tt".
    const bool twelveHour = qtPattern.contains(QLatin1Char('a'), Qt::CaseInsensitive);
    QString out;
    const int n = static_cast<int>(qtPattern.size());
    int i = 0;
    while (i < n) {
        const QChar c = qtPattern[i];
        if (c == QLatin1Char('\'')) {
            // Same quoting rules in both notations: copy the quoted part as it stands.
            int j = i + 1;
            while (j < n) {
                if (qtPattern[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && qtPattern[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // j stands on the closing quote, or at n when there is none; the min keeps the length
            // within the text in that case. A quoted part from 3 to 6 copies 6 - 3 + 1 = 4
            // characters, both quotes included.
            out += qtPattern.mid(i, std::min(j, n - 1) - i + 1);
            i = j + 1;
            continue;
        }
        int run = 1;
        while (i + run < n && qtPattern[i + run] == c) ++run;
        switch (c.unicode()) {
        case 'h':
            out += QString(run, twelveHour ? QLatin1Char('h') : QLatin1Char('H'));
            break;
        case 'z':
            // Milliseconds have no Windows letter: drop them with their separator.
            if (!out.isEmpty() && (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(','))))
                out.chop(1);
            break;
        case 't':
            // Time zone: no Windows letter.
            while (out.endsWith(QLatin1Char(' '))) out.chop(1);
            break;
        case 'a':
        case 'A':
            out += QStringLiteral("tt");
            // The marker may be one letter or two; the p is counted into the run so that it is not
            // copied as text after "tt".
            if (i + run < n && (qtPattern[i + run] == QLatin1Char('p') || qtPattern[i + run] == QLatin1Char('P')))
                ++run;
            break;
        default:
            out += QString(run, c);
            break;
        }
        i += run;
    }
    return out.trimmed();
}

ScopedLocale::ScopedLocale(const LocaleSettings& settings) {
    std::lock_guard<std::mutex> lock(StateMutex());
    auto& o = Override();
    // Remembers whether there was an override at all, so that the end of the scope returns to the
    // system settings instead of pinning a copy of them. Nested scopes must end in reverse order,
    // since each puts back what it found.
    previousWasSystem_ = !o.has_value();
    if (o) previous_ = *o;
    o = settings;
}

ScopedLocale::~ScopedLocale() {
    std::lock_guard<std::mutex> lock(StateMutex());
    // Changes made by the setters during the scope are dropped with it.
    if (previousWasSystem_) Override().reset();
    else Override() = previous_;
}

}  // namespace nemrix::platform
