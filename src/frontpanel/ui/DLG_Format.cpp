/*
 * Lets the user choose how a value is formatted and shows the smallest and largest example of the
 * choice while it is edited. The chosen kind and the suppression of leading zeros are held in
 * flags_; the other settings stay in their controls and are read from there. SetValues must come
 * before the dialog is shown, because showing it picks the kind button from flags_ and enables the
 * controls that belong to it. From then on each change ends in UpdateExamples, and Values collects
 * the result.
 */
#include "frontpanel/ui/DLG_Format.h"

#include "uikit/ui/KitSpinEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/DialogHelp.h"

namespace nemrix {

namespace {

// The bits of which KindClicked leaves exactly one set. fmNoLeadingZeros is not among them and so
// survives a change of kind.
constexpr uint8_t kKindBits = fmFixed | fmFloat | fmExponential | fmBinary | fmHexadecimal | fmUnformatted;

// The kind the examples show: the kind bits tested as the dialog checks its buttons.
uint8_t ExampleKind(uint8_t flags) {
    // With several kind bits set the first in this list wins. showEvent uses the same order, so
    // the checked button and the examples agree.
    for (uint8_t bit : {fmFixed, fmFloat, fmHexadecimal, fmBinary, fmExponential, fmUnformatted})
        if (flags & bit) return bit;
    // Without a kind bit the example consists of prefix and suffix alone.
    return 0;
}

// Text of n copies of c with its last character replaced by "1" (nothing replaced when empty).
QString LastIsOne(QString text) {
    // "0,000" becomes "0,001", the smallest step the places can show.
    if (!text.isEmpty()) text[text.size() - 1] = QLatin1Char('1');
    return text;
}

}  // namespace

QString TFormatDlg::Example(bool maximum, uint8_t flags, int vk, int nk, int n, bool plus,
                            const QString& prefix, const QString& suffix) {
    const uint8_t kind = ExampleKind(flags);
    // The example shows at most 10 characters of the prefix, while the suffix is appended whole.
    QString t = prefix.left(10);
    // The sign stands between prefix and digits, and only for the three kinds for which
    // KindClicked enables the check box. The minimum example takes the minus.
    if (plus && (kind == fmFixed || kind == fmFloat || kind == fmExponential))
        t += maximum ? QLatin1Char('+') : QLatin1Char('-');
    // One of the n places stands before the comma, so n1 are left after it. The max keeps the
    // repeat count from going negative.
    const int n1 = std::max(0, n - 1);
    switch (kind) {
    case fmUnformatted: t += QStringLiteral("\"String\""); break;
    case fmExponential:
        // With n = 4 this gives "9,999E+99" and "0,001E-99".
        t += maximum ? QStringLiteral("9,") + QString(n1, QLatin1Char('9')) + QStringLiteral("E+99")
                     : LastIsOne(QStringLiteral("0,") + QString(n1, QLatin1Char('0'))) + QStringLiteral("E-99");
        break;
    case fmFloat:
        // With n = 4 this gives "9999" and "0,001": the largest value spends all its places before
        // the comma.
        t += maximum ? QString(std::max(0, n), QLatin1Char('9'))
                     : LastIsOne(QStringLiteral("0,") + QString(n1, QLatin1Char('0')));
        break;
    case fmFixed:
        // With vk = 4 and nk = 2 the maximum is "9999,99" and the minimum "0000,01", or "0,01"
        // with leading zeros suppressed. With nk = 0 the comma goes too, leaving "9999" and
        // "0000".
        if (maximum) {
            t += QString(std::max(0, vk), QLatin1Char('9'));
            if (nk > 0) t += QLatin1Char(',') + QString(nk, QLatin1Char('9'));
        } else {
            t += (flags & fmNoLeadingZeros) ? QStringLiteral("0") : QString(std::max(0, vk), QLatin1Char('0'));
            if (nk > 0) t += LastIsOne(QLatin1Char(',') + QString(nk, QLatin1Char('0')));
        }
        break;
    // Hexadecimal and binary fill all n places with the highest or the lowest digit: n = 4 gives
    // "FFFF" and "0000", or "1111" and "0000".
    case fmHexadecimal: t += QString(std::max(0, n), maximum ? QLatin1Char('F') : QLatin1Char('0')); break;
    case fmBinary: t += QString(std::max(0, n), maximum ? QLatin1Char('1') : QLatin1Char('0')); break;
    default: break;
    }
    return t + suffix;
}

TFormatDlg::TFormatDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormatDlg"));
    setProperty("HelpContext", kHelpContext);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);

    // The order matters: the layout, the connections and the texts all use controls created in the
    // first four calls. Connecting after creation also means that the start values set no handler
    // in motion.
    CreateKindControls();
    CreateFrameGroup();
    CreateExamplesGroup();
    CreateButtons();
    LayOut();
    ConnectControls();
    Translate();
}

// The kind buttons, the places spins (construction defaults VK 4, NK 2, fStellen 4) and the two
// check boxes.
void TFormatDlg::CreateKindControls() {
    FixedBtn = new QRadioButton(this);
    FloatBtn = new QRadioButton(this);
    ExpBtn = new QRadioButton(this);
    HexBtn = new QRadioButton(this);
    BinBtn = new QRadioButton(this);
    UnformBtn = new QRadioButton(this);
    auto* group = new QButtonGroup(this);
    // No button is checked here; that waits for showEvent, when the flags are known.
    for (QRadioButton* b : {FixedBtn, FloatBtn, ExpBtn, HexBtn, BinBtn, UnformBtn}) group->addButton(b);

    auto spin = [this](int minimum, int maximum, int value) {
        auto* s = new TKitSpinEdit(this);
        s->SetIntProp(TKitCustomSpinEdit::ipMinValue, minimum);
        s->SetIntProp(TKitCustomSpinEdit::ipMaxValue, maximum);
        s->SetIntProp(TKitCustomSpinEdit::ipValue, value);
        return s;
    };
    // A fixed format keeps at least one place before the comma but may have none after it. The
    // other kinds need at least 2 places, which makes the smallest float example "0,1".
    VK = spin(1, 12, 4);
    NK = spin(0, 12, 2);
    fStellen = spin(2, 12, 4);
    vkLabel_ = new QLabel(this);
    nkLabel_ = new QLabel(this);
    stellenLabel_ = new QLabel(this);
    Zero = new QCheckBox(this);
    cbPlus = new QCheckBox(this);
}

// "Datenrahmen": prefix and suffix.
void TFormatDlg::CreateFrameGroup() {
    frameGroup_ = new QGroupBox(this);
    prefixLabel_ = new QLabel(frameGroup_);
    suffixLabel_ = new QLabel(frameGroup_);
    PrefixEdit = new QLineEdit(frameGroup_);
    SuffixEdit = new QLineEdit(frameGroup_);
    auto* fl = new QGridLayout(frameGroup_);
    fl->addWidget(prefixLabel_, 0, 0);
    fl->addWidget(PrefixEdit, 0, 1);
    fl->addWidget(suffixLabel_, 1, 0);
    fl->addWidget(SuffixEdit, 1, 1);
}

// "Formatbeispiele": the minimum and maximum examples.
void TFormatDlg::CreateExamplesGroup() {
    examplesGroup_ = new QGroupBox(this);
    minLabel_ = new QLabel(QStringLiteral("Min."), examplesGroup_);
    maxLabel_ = new QLabel(QStringLiteral("Max."), examplesGroup_);
    von = new QLabel(examplesGroup_);
    bis = new QLabel(examplesGroup_);
    von->setObjectName(QStringLiteral("von"));
    bis->setObjectName(QStringLiteral("bis"));
    // Prefix and suffix are typed by the user and appear in these labels; plain text keeps
    // something like "<b>" from being taken as markup.
    von->setTextFormat(Qt::PlainText);
    bis->setTextFormat(Qt::PlainText);
    auto* el = new QGridLayout(examplesGroup_);
    el->addWidget(minLabel_, 0, 0);
    el->addWidget(von, 0, 1);
    el->addWidget(maxLabel_, 1, 0);
    el->addWidget(bis, 1, 1);
    el->setColumnStretch(1, 1);
}

// "Format für alle Kanäle &übernehmen" (hidden unless the caller shows it), OK and Cancel.
void TFormatDlg::CreateButtons() {
    cb_AllChannels = new QCheckBox(this);
    // Hidden explicitly, so that isHidden in Values gives the caller's choice and not the state of
    // the dialog.
    cb_AllChannels->setVisible(false);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(this);
}

void TFormatDlg::LayOut() {
    auto* kinds = new QGridLayout;
    kinds->addWidget(FixedBtn, 0, 0);
    kinds->addWidget(vkLabel_, 0, 1);
    kinds->addWidget(VK, 0, 2);
    kinds->addWidget(nkLabel_, 0, 3);
    kinds->addWidget(NK, 0, 4);
    kinds->addWidget(Zero, 1, 0, 1, 5);
    kinds->addWidget(FloatBtn, 2, 0);
    kinds->addWidget(stellenLabel_, 2, 1);
    // The spin stands in the float row but also sets the places for exponential, hexadecimal and
    // binary, as KindClicked enables it for all four.
    kinds->addWidget(fStellen, 2, 2);
    kinds->addWidget(ExpBtn, 3, 0);
    kinds->addWidget(HexBtn, 4, 0);
    kinds->addWidget(BinBtn, 5, 0);
    kinds->addWidget(UnformBtn, 6, 0, 1, 5);
    kinds->addWidget(cbPlus, 7, 0, 1, 5);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* main = new QVBoxLayout(this);
    main->addLayout(kinds);
    main->addWidget(frameGroup_);
    main->addWidget(examplesGroup_);
    main->addWidget(cb_AllChannels);
    main->addLayout(buttons);
}

void TFormatDlg::ConnectControls() {
    // The clicked signal comes from the user only, not from setChecked; that is why showEvent
    // calls KindClicked itself after checking a button.
    connect(FixedBtn, &QRadioButton::clicked, this, [this] { KindClicked(fmFixed); });
    connect(FloatBtn, &QRadioButton::clicked, this, [this] { KindClicked(fmFloat); });
    connect(ExpBtn, &QRadioButton::clicked, this, [this] { KindClicked(fmExponential); });
    connect(HexBtn, &QRadioButton::clicked, this, [this] { KindClicked(fmHexadecimal); });
    connect(BinBtn, &QRadioButton::clicked, this, [this] { KindClicked(fmBinary); });
    connect(UnformBtn, &QRadioButton::clicked, this, [this] { KindClicked(fmUnformatted); });
    connect(Zero, &QCheckBox::toggled, this, [this](bool on) {
        // Only this one bit changes, and the kind bits beside it stay as they are.
        flags_ = on ? (flags_ | fmNoLeadingZeros) : (flags_ & ~fmNoLeadingZeros);
        UpdateExamples();
    });
    connect(cbPlus, &QCheckBox::toggled, this, [this] { UpdateExamples(); });
    // The spins report through a single callback slot, so assigning another OnChange later would
    // cut them off from the examples.
    for (TKitSpinEdit* s : {VK, NK, fStellen}) s->OnChange = [this](QObject*) { UpdateExamples(); };
    for (QLineEdit* e : {PrefixEdit, SuffixEdit}) connect(e, &QLineEdit::textChanged, this, [this] { UpdateExamples(); });
    // 1 is the result ExecuteFormatDlg takes as acceptance.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}

void TFormatDlg::Translate() {
    auto t = [](const char* german, const char* english, const char* french) {
        // The texts here are UTF-8, unlike prefix and suffix, which cross the dialog's border as
        // Windows-1252.
        return QString::fromUtf8(ByLanguage(german, english, french));
    };
    FixedBtn->setText(t("Komma &fest:", "&Fixed:", "&Fixe:"));
    FloatBtn->setText(t("&Fliesskomma:", "F&loat:", "F&lottante:"));
    ExpBtn->setText(QStringLiteral("&Exp:"));
    HexBtn->setText(QStringLiteral("&Hex:"));
    BinBtn->setText(QStringLiteral("&Bin:"));
    UnformBtn->setText(t("&Unformatiert/$String", "&Unformated/$String", "&Unformated/$String"));
    Zero->setText(t("führende &Nullen unterdrücken", "Suppress leading zero", "Suppression zéro d´entête"));
    vkLabel_->setText(t("Vorkomma", "Digits", "Digits"));
    nkLabel_->setText(t("Nachkomma", "Digits", "Digits"));
    stellenLabel_->setText(t("Stellen", "Digits", "Digits"));
    cbPlus->setText(t("&Pluszeichen anzeigen", "Add ´+´ to positive values", "Ajouter ´+´ aux valeurs positives"));
    frameGroup_->setTitle(t("Datenrahmen", "Data frame", "Trame"));
    prefixLabel_->setText(t("Prefix:", "Prefix:", "Préfixe"));
    suffixLabel_->setText(t("Suffix:", "Suffix:", "Suffixe"));
    examplesGroup_->setTitle(t("Formatbeispiele", "Format examples", "Exemples de format"));
    cb_AllChannels->setText(
        t("Format für alle Kanäle &übernehmen", "Assign format to &all channels", "Assignez le format à &tous les canaux"));
    CancelBtn->setText(CancelCaption());
}

void TFormatDlg::SetValues(const TFormatDlgValues& v) {
    // Set first, because the setters below can trigger UpdateExamples, which reads flags_.
    flags_ = v.Flags;
    VK->SetValue(v.VK);
    NK->SetValue(v.NK);
    fStellen->SetValue(v.Stellen);
    PrefixEdit->setText(FromCp1252(v.Prefix));
    SuffixEdit->setText(FromCp1252(v.Suffix));
    cbPlus->setChecked(v.PlusSign);
    cb_AllChannels->setVisible(v.AllChannelsVisible);
    cb_AllChannels->setChecked(v.AllChannels);
    {
        // The box only mirrors flags_ here, so its toggled handler is kept from writing the flag
        // back and refreshing the examples halfway.
        const QSignalBlocker block(Zero);
        Zero->setChecked((flags_ & fmNoLeadingZeros) != 0);
    }
    // Needed even after the setters, since a control given the value it already had reports no
    // change, though the flags may be new.
    UpdateExamples();
}

TFormatDlgValues TFormatDlg::Values() const {
    TFormatDlgValues v;
    // Once the dialog has been shown with at least one kind bit set, exactly one is left, because
    // KindClicked clears the rest.
    v.Flags = flags_;
    // The places are read whether or not their spins are enabled, so a kind that ignores them
    // still hands them on unchanged.
    v.VK = VK->Value();
    v.NK = NK->Value();
    v.Stellen = fStellen->Value();
    v.Prefix = ToCp1252(PrefixEdit->text());
    v.Suffix = ToCp1252(SuffixEdit->text());
    v.PlusSign = cbPlus->isChecked();
    // isVisible would not do: after the dialog has closed it is false for each child, while
    // isHidden still tells what the caller asked for.
    v.AllChannelsVisible = !cb_AllChannels->isHidden();
    // A hidden box never counts as checked, even if SetValues checked it.
    v.AllChannels = v.AllChannelsVisible && cb_AllChannels->isChecked();
    return v;
}

void TFormatDlg::showEvent(QShowEvent* event) {
    // The button of the kind bit that is set, in the order fixed, float, hex, bin, exp, unformatted.
    const std::pair<uint8_t, QRadioButton*> order[] = {{fmFixed, FixedBtn},   {fmFloat, FloatBtn},
                                                        {fmHexadecimal, HexBtn}, {fmBinary, BinBtn},
                                                        {fmExponential, ExpBtn}, {fmUnformatted, UnformBtn}};
    // Only the first matching bit is used, and KindClicked then removes any other kind bits from
    // flags_. If none is set, no button is checked and the controls keep their enabled state.
    for (const auto& [bit, button] : order) {
        if (flags_ & bit) {
            button->setChecked(true);
            KindClicked(bit);
            break;
        }
    }
    {
        const QSignalBlocker block(Zero);
        Zero->setChecked((flags_ & fmNoLeadingZeros) != 0);
    }
    UpdateExamples();
    QDialog::showEvent(event);
}

void TFormatDlg::KindClicked(uint8_t kindBit) {
    // Replaces the kind and keeps the remaining bits: fixed with suppressed zeros becomes float
    // with the suppression bit still set, ready for a return to fixed.
    flags_ = uint8_t((flags_ & ~kKindBits) | kindBit);
    const bool fixed = kindBit == fmFixed;
    const bool places = kindBit == fmFloat || kindBit == fmExponential || kindBit == fmHexadecimal ||
                        kindBit == fmBinary;
    // Suppressing zeros and the places around the comma matter only to the fixed format. The boxes
    // are disabled, not cleared, so their settings come back with it.
    Zero->setEnabled(fixed);
    VK->setEnabled(fixed);
    NK->setEnabled(fixed);
    fStellen->setEnabled(places);
    cbPlus->setEnabled(fixed || kindBit == fmFloat || kindBit == fmExponential);
    UpdateExamples();
}

void TFormatDlg::UpdateExamples() {
    von->setText(MinExample());
    bis->setText(MaxExample());
}

QString TFormatDlg::MinExample() const {
    // Both examples take the current state of the controls, so a call before they are created
    // would fail. They differ only in the first argument.
    return Example(false, flags_, VK->Value(), NK->Value(), fStellen->Value(), cbPlus->isChecked(),
                   PrefixEdit->text(), SuffixEdit->text());
}

QString TFormatDlg::MaxExample() const {
    return Example(true, flags_, VK->Value(), NK->Value(), fStellen->Value(), cbPlus->isChecked(),
                   PrefixEdit->text(), SuffixEdit->text());
}

bool TFormatDlg::event(QEvent* event) {
    // Help events are offered to the help handler first; whatever it does not take goes on to
    // QDialog.
    if (HandleHelpEvent(event, kHelpContext)) return true;
    return QDialog::event(event);
}

bool ExecuteFormatDlg(const QString& caption, TFormatDlgValues& values, QWidget* parent) {
    // Without a parent the active window takes that role, so the dialog still opens over the
    // window in use.
    TFormatDlg dlg(parent ? parent : QApplication::activeWindow());
    dlg.setWindowTitle(caption);
    // Must precede exec, whose showEvent picks the kind button from these flags.
    dlg.SetValues(values);
    // Any result other than 1 leaves the caller's values untouched.
    if (dlg.exec() != 1) return false;
    values = dlg.Values();
    return true;
}

}  // namespace nemrix
