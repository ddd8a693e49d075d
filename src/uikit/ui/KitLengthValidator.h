#pragma once
// Limits what the user types into a line edit to a maximum length without cutting a longer text
// that was put there by the program: such a text may shrink, but never grow past the limit.
#include <QLineEdit>
#include <QValidator>

namespace nemrix {

class TKitLengthValidator : public QValidator {
    Q_OBJECT
public:
    // maxLength 0 = unlimited.
    TKitLengthValidator(QLineEdit* edit, int maxLength)
        : QValidator(edit), maxLength_(maxLength), lastLength_(edit->text().size()) {
        // The length of the last accepted text (the edit shows the candidate while it asks).
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { lastLength_ = t.size(); });
    }

    void SetMaxLength(int maxLength) { maxLength_ = maxLength; }
    int MaxLength() const { return maxLength_; }

    State validate(QString& input, int&) const override {
        if (maxLength_ <= 0 || input.size() <= maxLength_) return Acceptable;
        return input.size() <= lastLength_ ? Acceptable : Invalid;
    }

    // Installs a validator on the edit (replacing one this call installed before).
    static TKitLengthValidator* Install(QLineEdit* edit, int maxLength) {
        auto* v = qobject_cast<TKitLengthValidator*>(const_cast<QValidator*>(edit->validator()));
        if (v) {
            v->SetMaxLength(maxLength);
            return v;
        }
        v = new TKitLengthValidator(edit, maxLength);
        edit->setValidator(v);
        return v;
    }

private:
    int maxLength_;
    qsizetype lastLength_;
};

}  // namespace nemrix
