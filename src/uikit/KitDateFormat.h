#pragma once
// TKitDateFormat: the date pattern by which the mask edit writes a date and reads it back, with the
// navigation between the fields of a masked date text.
//
// Pattern letters (either case; any other character is literal): D, DD (day, two-digit day), DDD,
// DDDD (short and long day name), M, MM, MMM, MMMM (month as number or name), Y or YYYY (full
// year), YY (two-digit year). Names are those of the locale service. Texts are Windows-1252.
#include <QDate>

#include <cstdint>
#include <string>

#include "uikit/KitObject.h"

namespace nemrix {

enum class TKitDateFormats { dfShortSystem, dfLongSystem, dfCustom };

inline constexpr char kKitInvalidDateText[] = "Invalid date format!";

class TKitDateFormat : public TKitObject {
    Q_OBJECT
public:
    explicit TKitDateFormat(QObject* parent = nullptr);

    const std::string& FormatStr() const { return formatStr_; }
    // On a change: OnChanging, stored, and OnChange when the format is dfCustom.
    void SetFormatStr(const std::string& value);
    TKitDateFormats Format() const { return format_; }
    void SetFormat(TKitDateFormats value);
    // The century window of two-digit years; -1: the locale service's.
    int8_t YearDelta = -1;
    TNotifyEvent OnChanging;

    // Copies format, year delta and pattern without events.
    void Assign(const TKitObject* source) override;

    // The locale's short or long date pattern, or FormatStr with "/" as the locale's separator.
    std::string EffectivePattern() const;
    std::string DateToText(const QDate& date) const;
    // Every field at a fixed width, so that the text fits a mask.
    std::string DateToMaskText(const QDate& date) const;
    // Raises EKitError(kKitInvalidDateText) when the parts make no date; a day beyond the end of
    // February is lowered to the month's last day.
    QDate TextToDate(const std::string& text) const;
    // Year, month and day read along the pattern (1900, 1, 1 where a field is missing).
    void TextToDateParts(const std::string& text, int& year, int& month, int& day) const;

    // ---- fields of a masked text (1-based positions, end exclusive)
    // The kind of the n-th field (run length for D, 10 more for M, 20 more for Y; 0: no such
    // field) and its bounds.
    int FieldBounds(int n, const std::string& text, int& start, int& end) const;
    // The field containing the position: 0 beyond the text plus one, -1 when none contains it.
    int FieldAt(int position, const std::string& text) const;
    int NextFieldStart(int position, const std::string& text) const;
    // 1 before the second field.
    int PrevFieldStart(int position, const std::string& text) const;
    int FieldStart(int position, const std::string& text) const;
    int FieldLength(int position, const std::string& text) const;
    int FieldKind(int position, const std::string& text) const;

private:
    std::string formatStr_;
    TKitDateFormats format_ = TKitDateFormats::dfShortSystem;
};

}  // namespace nemrix
