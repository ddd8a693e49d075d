/*
 * Fills a small dialog from one LCD insert and writes the controls back into it. A caller builds
 * the form, calls ShowInsert, runs it modally and calls TakeInsert only when the result is 1, so a
 * cancelled form leaves the insert untouched. Texts cross between the insert's cp1252 bytes and Qt
 * strings in both directions. The insert's kind only switches controls on or off; it does not
 * change which fields are written back.
 */
#include "hardware/modules/ui/DLG_LCDFormat.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/ui/DialogButtons.h"
#include "uikit/ui/KitSpinEdit.h"

namespace nemrix {

namespace {

constexpr int kTextLimit = 40;
constexpr int kDefaultDigitsMax = 8;

QString Q(const char* cp1252) { return FromCp1252(cp1252); }

bool KindIn(int kind, std::initializer_list<int> kinds) {
    for (int k : kinds) {
        if (k == kind) return true;
    }
    return false;
}

}  // namespace

// The parent widget owns the spin edit, so callers keep a plain pointer. The fixed lower limit of
// 1 matches the preview, where rows and columns count from 1.
TKitSpinEdit* NewLcdSpin(QWidget* parent, const char* name, int max, int x, int y, int width) {
    auto* spin = new TKitSpinEdit(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setGeometry(x, y, width, 22);
    spin->SetIntProp(TKitCustomSpinEdit::ipMinValue, 1);
    spin->SetIntProp(TKitCustomSpinEdit::ipMaxValue, max);
    return spin;
}

TLCDFormatDLG::TLCDFormatDLG(QWidget* parent) : QDialog(parent) {
    setFixedSize(277, 243);
    StellenLabel = new QLabel(Q(ByLanguage("Stellen:", "Digits", "Chiffres")), this);
    StellenLabel->setGeometry(12, 14, 120, 18);
    StellenEdit = NewLcdSpin(this, "StellenEdit", kDefaultDigitsMax, 140, 12, 60);
    // The French literal is split after \xE9 because a hex escape takes every hex digit that
    // follows: unsplit, the c of "cimales" would become part of the character code.
    NachkommaLabel = new QLabel(Q(ByLanguage("Nachkomma:", "Decimal places", "Positions d\xE9" "cimales")), this);
    NachkommaLabel->setGeometry(12, 42, 126, 18);
    NachkommaEdit = NewLcdSpin(this, "NachkommaEdit", kDefaultDigitsMax, 140, 40, 60);

    auto* high = new QLabel(QStringLiteral("HIGH"), this);
    high->setGeometry(12, 72, 120, 18);
    HTextEdit = new QLineEdit(this);
    HTextEdit->setObjectName(QStringLiteral("HTextEdit"));
    HTextEdit->setMaxLength(kTextLimit);
    HTextEdit->setGeometry(140, 70, 125, 22);
    auto* low = new QLabel(QStringLiteral("LOW"), this);
    low->setGeometry(12, 100, 120, 18);
    LTextEdit = new QLineEdit(this);
    LTextEdit->setObjectName(QStringLiteral("LTextEdit"));
    LTextEdit->setMaxLength(kTextLimit);
    LTextEdit->setGeometry(140, 98, 125, 22);

    cbVorzeichen = new QCheckBox(Q(ByLanguage("&Vorzeichen anzeigen", "&Sign indication", "Indication de &signe")), this);
    cbVorzeichen->setObjectName(QStringLiteral("cbVorzeichen"));
    cbVorzeichen->setGeometry(12, 130, 255, 20);
    cbNullen = new QCheckBox(
        Q(ByLanguage("F\xFChrende &Nullen unterdr\xFC" "cken", "No leading &zero", "Aucun &z\xE9ro principal")), this);
    cbNullen->setObjectName(QStringLiteral("cbNullen"));
    cbNullen->setGeometry(12, 154, 255, 20);
    cbRechtsbuendig = new QCheckBox(Q(ByLanguage("&Rechtsb\xFCndig", "Flush &right", "\xC1 &droite")), this);
    cbRechtsbuendig->setObjectName(QStringLiteral("cbRechtsbuendig"));
    cbRechtsbuendig->setGeometry(12, 178, 255, 20);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(100, 210, 80, 25);
    CancelBtn = new QPushButton(CancelCaption(), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(188, 210, 80, 25);
    // Callers test for 1 alone. Cancel gives 2 and Escape gives Qt's 0, and both count as not
    // accepted.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}

void TLCDFormatDLG::ShowInsert(const TInsert& insert, int displayColumns) {
    const int kind = insert.Kind;
    const int digitsMax = KindIn(kind, {ikBar, ikString}) ? displayColumns : kDefaultDigitsMax;
    // The limit is set before the value, so 16 digits for a STRING on a 20-column display are
    // entered under a maximum of 20 and not under the initial 8. A display type without columns
    // still gets 1, which keeps the maximum from falling below the minimum.
    StellenEdit->SetIntProp(TKitCustomSpinEdit::ipMaxValue, std::max(digitsMax, 1));
    StellenEdit->setEnabled(KindIn(kind, {ikInt, ikFixed, ikFloat, ikExp, ikHex, ikBin, ikBar, ikString}));
    NachkommaEdit->setEnabled(kind == ikFixed);
    HTextEdit->setEnabled(KindIn(kind, {ikBool, ikBin}));
    LTextEdit->setEnabled(KindIn(kind, {ikBool, ikBin}));
    cbVorzeichen->setEnabled(KindIn(kind, {ikInt, ikFixed, ikFloat, ikExp}));
    cbNullen->setEnabled(KindIn(kind, {ikInt, ikFixed, ikFloat}));
    cbRechtsbuendig->setEnabled(KindIn(kind, {ikInt, ikFixed, ikFloat, ikExp, ikBar}));

    setWindowTitle(FromCp1252(insert.ProgramText()));
    StellenEdit->SetValue(insert.Digits);
    NachkommaEdit->SetValue(insert.Decimals);
    cbVorzeichen->setChecked(insert.ShowSign);
    // The check box asks for suppression while the insert stores whether zeros are shown, so the
    // value is inverted here and again in TakeInsert. Both places must change together.
    cbNullen->setChecked(!insert.LeadingZeros);
    cbRechtsbuendig->setChecked(insert.FlushRight);
    LTextEdit->setText(FromCp1252(insert.LowText));
    HTextEdit->setText(FromCp1252(insert.HighText));
}

// Writes every field, also those whose controls are disabled for the kind. They carry what
// ShowInsert put there, so ShowInsert must have run on the same insert first.
void TLCDFormatDLG::TakeInsert(TInsert& insert) const {
    insert.Digits = StellenEdit->Value();
    insert.Decimals = NachkommaEdit->Value();
    insert.ShowSign = cbVorzeichen->isChecked();
    insert.LeadingZeros = !cbNullen->isChecked();
    insert.FlushRight = cbRechtsbuendig->isChecked();
    insert.LowText = ToCp1252(LTextEdit->text());
    insert.HighText = ToCp1252(HTextEdit->text());
}

}  // namespace nemrix
