/*
 * Filters what reaches a single-line edit so that it holds an optional "-", digits of the current
 * radix and a fixed suffix. Typed keys arrive in TypeChar and inserted text in FilterInsert, and
 * both judge characters with IsRadixDigit; KeyDown, cut and paste first check whether the caret or
 * selection reaches into the suffix. Text positions count from 1, so NumberLength() + 1 is the
 * caret place right after the number. ReadIntValue and SetIntText convert between this text and
 * integers.
 */
#include "uikit/ui/KitCustomMaskEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <algorithm>
#include <limits>

namespace nemrix {

namespace {
constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
}

TKitCustomMaskEdit::TKitCustomMaskEdit(QWidget* parent)
    : TKitCustomEdit(parent), currency_(new TKitCurrencySettings(this)), dateFormat_(new TKitDateFormat(this)) {
    currency_->OnChange = [this](QObject*) { update(); };
    dateFormat_->OnChange = [this](QObject*) { update(); };
}

// The upper bound is the number of characters in kDigits, which is indexed by values below radix_.
// The text is not converted: "10" reads as 16 once the radix is 16.
void TKitCustomMaskEdit::SetRadix(int value) { radix_ = std::clamp(value, 2, 36); }

bool TKitCustomMaskEdit::IsRadixDigit(QChar c) const {
    const QChar upper = c.toUpper();
    for (int i = 0; i < radix_; ++i)
        if (upper == QLatin1Char(kDigits[i])) return true;
    return false;
}

QString TKitCustomMaskEdit::NumberText() const {
    if (suffix_.isEmpty()) return TextRef();
    // NumberLength is negative while the text is shorter than the suffix, and QString::left
    // returns the whole string for a negative count, hence the floor of 0.
    return TextRef().left(std::max(0, NumberLength()));
}

void TKitCustomMaskEdit::SetSuffix(const QString& value) {
    if (value == suffix_) return;
    // Read before suffix_ changes, because NumberText cuts by the length of the suffix in force.
    const QString number = NumberText();
    suffix_ = value;
    SetText(number + suffix_);
}

bool TKitCustomMaskEdit::ReadIntValue(int64_t& value) const {
    const QString text = NumberText();
    value = 0;
    if (text.isEmpty()) return true;
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    if (i >= text.size()) return false;
    // Accumulated as a negative number, so that the smallest 64-bit value reads too.
    int64_t acc = 0;
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    for (; i < text.size(); ++i) {
        const QChar c = text[i].toUpper();
        int digit = -1;
        for (int d = 0; d < radix_; ++d)
            if (c == QLatin1Char(kDigits[d])) digit = d;
        if (digit < 0) return false;
        // Tests the step before taking it, as signed overflow is undefined. Division truncates
        // toward zero: in radix 10 with acc at -922337203685477580, digit 8 gives exactly that
        // bound and passes, digit 9 gives -922337203685477579 and fails.
        if (acc < (lowest + digit) / radix_) return false;
        acc = acc * radix_ - digit;
    }
    if (!negative) {
        if (acc == lowest) return false;
        acc = -acc;
    }
    value = acc;
    return true;
}

int TKitCustomMaskEdit::GetIntValue() {
    int64_t value = 0;
    if (!ReadIntValue(value)) {
        DoValidationError();
        return 0;
    }
    return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void TKitCustomMaskEdit::SetIntText(int64_t value) {
    QString digits;
    // Unsigned negation wraps, so the lowest 64-bit value gets its magnitude 2^63 without
    // overflow.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    do {
        digits.prepend(QLatin1Char(kDigits[magnitude % uint64_t(radix_)]));
        magnitude /= uint64_t(radix_);
    } while (magnitude != 0);
    if (value < 0) digits.prepend(QLatin1Char('-'));
    SetText(digits + suffix_);
}

void TKitCustomMaskEdit::DoValidationError() {
    if (OnValidationError) OnValidationError(this);
}

void TKitCustomMaskEdit::ToggleSign() {
    if (ReadOnly()) return;
    if (SelLength() > 0) {
        const int start = SelStart();
        ForceReplaceSelection(QStringLiteral("-"));
        PlaceCaret(start + 1);
        SetSelection(start + 1, std::min(1, NumberLength() - start));
        return;
    }
    const int caret = CaretPos();
    const int at = int(TextRef().indexOf(QLatin1Char('-')));
    if (at >= 0) {
        SetSelection(at + 1, 1);
        ForceReplaceSelection(QString());
        PlaceCaret(std::max(1, caret - 1));
    } else {
        SetSelection(1, 0);
        PlaceCaret(1);
        ForceReplaceSelection(QStringLiteral("-"));
        PlaceCaret(caret + 1);
    }
}

void TKitCustomMaskEdit::TypeChar(QChar key) {
    // With "12 mm" and the suffix " mm", NumberLength is 2: carets 1 to 3 take input, 4 and beyond
    // lie inside the suffix.
    if (!suffix_.isEmpty() && CaretPos() > NumberLength() + 1) return;
    if (key == QLatin1Char('-')) {
        ToggleSign();
        return;
    }
    if (IsRadixDigit(key)) {
        if (CaretPos() <= TextLength() && TextRef()[CaretPos() - 1] == QLatin1Char('-')) return;
        TKitCustomEdit::TypeChar(key);
        return;
    }
    FireKeyPress(key);
}

void TKitCustomMaskEdit::FilterInsert(int start, QString& text) {
    if (text.isEmpty()) return;
    QString rest = text;
    if (rest.startsWith(QLatin1Char('-'))) {
        // The sign only in front, and only once.
        const QString kept = TextRef().left(SelStart() - 1) + TextRef().mid(SelStart() - 1 + SelLength());
        const bool signAllowed = start == 1 && !kept.contains(QLatin1Char('-'));
        if (!signAllowed) {
            text.clear();
            return;
        }
        rest.remove(0, 1);
    } else if (start == 1 && TextRef().mid(SelStart() - 1 + SelLength()).startsWith(QLatin1Char('-'))) {
        text.clear();  // no digit in front of the sign
        return;
    }
    // The insertion is taken whole or not at all: one foreign character empties it, so "12x4"
    // inserts nothing rather than "124".
    for (QChar c : rest) {
        if (!IsRadixDigit(c)) {
            text.clear();
            return;
        }
    }
}

void TKitCustomMaskEdit::CutSelectionToNumber() {
    if (suffix_.isEmpty() || SelLength() == 0) return;
    const int end = SelStart() + SelLength() - 1;  // last selected character
    // In "12 mm" with the suffix " mm", a selection of 3 from position 2 shrinks to 1; one lying
    // wholly in the suffix becomes empty.
    if (end > NumberLength()) SetSelection(SelStart(), std::max(0, NumberLength() + 1 - SelStart()));
}

bool TKitCustomMaskEdit::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (!suffix_.isEmpty() && !(modifiers & Qt::ShiftModifier)) {
        if (key == Qt::Key_Backspace) {
            CutSelectionToNumber();
            // Backspace takes the character before the caret, so the place right after the number
            // is still allowed here, unlike for Delete, which takes the one behind it.
            if (SelLength() == 0 && CaretPos() > NumberLength() + 1) return true;
        } else if (key == Qt::Key_Delete) {
            CutSelectionToNumber();
            // Right after the number nothing is deleted: the suffix stays whole.
            if (SelLength() == 0 && CaretPos() > NumberLength()) return true;
        }
    }
    return TKitCustomEdit::KeyDown(key, modifiers);
}

void TKitCustomMaskEdit::CutToClipboard() {
    if (!suffix_.isEmpty() && SelStart() + SelLength() - 1 > NumberLength()) return;
    TKitCustomEdit::CutToClipboard();
}

void TKitCustomMaskEdit::PasteFromClipboard() {
    if (!suffix_.isEmpty()) {
        if (SelLength() > 0 && SelStart() + SelLength() - 1 > NumberLength()) return;
        if (SelLength() == 0 && CaretPos() > NumberLength() + 1) return;
    }
    TKitCustomEdit::PasteFromClipboard();
}

void TKitCustomMaskEdit::TakeTypedValue() {
    if (NumberText() == QLatin1String("-")) SetText(QString());
}

void TKitCustomMaskEdit::FocusLeft() {
    // The qualified call runs this class's version even when a derived class overrides
    // TakeTypedValue.
    TKitCustomMaskEdit::TakeTypedValue();
    TKitCustomEdit::FocusLeft();
}

}  // namespace nemrix
