#pragma once
// The user's locale as the number and date texts of the program see it: the decimal symbol and
// the short date and long time pictures. The pictures use the Windows letters (d dd ddd dddd,
// M MM MMM MMMM, y yy yyyy, h hh H HH, m mm, s ss, t tt, 'quoted text'). The values come from the
// system locale; tests install their own for a scope. Safe to call from any thread.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <string>

namespace nemrix::platform {

struct LocaleSettings {
    // Windows-1252 text; empty when the system's symbol cannot be shown in that code page.
    std::string decimalSeparator = ".";
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy");
    QString longTimeFormat = QStringLiteral("HH:mm:ss");
    // Source of day and month names and of the AM/PM designators.
    QLocale names = QLocale::c();
    // How two-digit years are widened: a year above this window falls into the previous century
    // (49 reads 2049 and 51 reads 1951 with the default 50).
    int twoDigitYearCenturyWindow = 50;

    static LocaleSettings FromSystem();          // QLocale::system()
    static LocaleSettings FromQLocale(const QLocale& locale);
    static LocaleSettings German();              // ",", dd.MM.yyyy, HH:mm:ss
    static LocaleSettings EnglishUS();           // ".", M/d/yyyy, h:mm:ss tt
};

// The settings in force (the system's unless a test installed others).
LocaleSettings CurrentLocale();
std::string DecimalSeparator();
QString ShortDateFormat();
QString LongTimeFormat();
int TwoDigitYearCenturyWindow();

// Replace parts or all of the settings in force; ResetLocale returns to the system's.
void SetLocale(const LocaleSettings& settings);
void SetDecimalSeparator(const std::string& separator);
void SetShortDateFormat(const QString& picture);
void SetLongTimeFormat(const QString& picture);
void ResetLocale();

// A date or time of day written with a Windows picture.
QString FormatWithPicture(const QString& picture, const QDate& date, const QTime& time,
                          const QLocale& names);
QString FormatShortDate(const QDate& date);   // in the short date format in force
QString FormatLongTime(const QTime& time);    // in the long time format in force

// Turns a Qt date/time pattern into the Windows picture letters (for the system defaults).
QString QtPatternToWindowsPicture(const QString& qtPattern);

// Installs settings for the lifetime of the guard and restores the previous ones after it.
class ScopedLocale {
public:
    explicit ScopedLocale(const LocaleSettings& settings);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    LocaleSettings previous_;
    bool previousWasSystem_;
};

}  // namespace nemrix::platform
