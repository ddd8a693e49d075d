/*
 * Runs a modal dialog that edits a point's x and y values, its text and its font, and holds the
 * number parsing this needs. Execute fills the edits from XValue and YValue, runs the modal loop
 * or its replacement, then parses the edits back into the same fields. The caller therefore sets
 * the values and LabelFont before Execute and reads the values and KommentarEdit afterwards. Texts
 * are CP1252 bytes outside the widgets and are converted on the way in and out.
 */
#include "frontpanel/instruments/ui/KommentarDlg.h"

#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <charconv>
#include <exception>

#include "core/stream/Codepage.h"
#include "core/stream/DecimalText.h"
#include "core/text/Translator.h"
#include "core/ui/ScreenFit.h"
#include "frontpanel/instruments/ChartMath.h"
#include "platform/Fonts.h"
#include "uikit/KitStartup.h"

namespace nemrix {

std::function<int(TKommentarDlg&)> TKommentarDlg::Runner;
std::function<QFont(const QFont&)> TKommentarDlg::FontChooser;

EFloatConvertError::EFloatConvertError(const std::string& text)
    : std::runtime_error("'" + text + "' ist kein g\xFCltiger Gleitkommawert") {}

// Trims spaces only and turns each comma into a point before parsing, so " 3,5 " becomes "3.5" and
// gives 3.5. The error quotes the text as it was passed in, not the trimmed copy.
double StrToFloat(const std::string& text) {
    std::string t = text;
    const auto first = t.find_first_not_of(' ');
    const auto last = t.find_last_not_of(' ');
    // A text that is empty or all spaces has no first position; it becomes an empty string here,
    // since substr would throw on npos.
    t = first == std::string::npos ? std::string() : t.substr(first, last - first + 1);
    for (char& c : t) {
        if (c == ',') c = '.';
    }
    long double v = 0;
    if (!ParseDecimal(t, v)) throw EFloatConvertError(text);
    return static_cast<double>(v);
}

namespace {
QString Q(const char* cp1252) { return FromCp1252(cp1252); }
}  // namespace

TKommentarDlg::TKommentarDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("KommentarDlg"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    setFixedSize(315, 191);
    setFont(platform::DialogFont());
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(8, 4, 300, 52);
    Label2 = new QLabel(GroupBox1);
    Label2->setGeometry(8, 22, 44, 16);
    xEdit = new QLineEdit(GroupBox1);
    xEdit->setGeometry(54, 20, 90, 21);
    Label3 = new QLabel(GroupBox1);
    Label3->setGeometry(154, 22, 44, 16);
    yEdit = new QLineEdit(GroupBox1);
    yEdit->setGeometry(200, 20, 90, 21);
    Label4 = new QLabel(this);
    Label4->setGeometry(8, 68, 40, 16);
    KommentarEdit = new QLineEdit(this);
    KommentarEdit->setGeometry(50, 66, 258, 21);
    // Two tool buttons: a click leaves the focus where it was, so that Return still presses OK.
    defaultBtn = new QPushButton(this);
    defaultBtn->setObjectName(QStringLiteral("defaultBtn"));
    defaultBtn->setGeometry(50, 94, 126, 23);
    defaultBtn->setFocusPolicy(Qt::NoFocus);
    FontBtn = new QPushButton(this);
    FontBtn->setObjectName(QStringLiteral("FontBtn"));
    FontBtn->setGeometry(182, 94, 126, 23);
    FontBtn->setFocusPolicy(Qt::NoFocus);
    BitBtn1 = new QPushButton(this);
    BitBtn1->setGeometry(8, 158, 140, 25);
    Button1 = new QPushButton(Q("&OK"), this);
    Button1->setGeometry(156, 158, 72, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(this);
    Button2->setGeometry(236, 158, 72, 25);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(kDelete); });
    connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(2); });
    // FormClose throws on a text that is no number. The exception is caught here because it must
    // not travel through Qt's signal and event handling.
    connect(defaultBtn, &QPushButton::clicked, this, [this] {
        try {
            defaultBtnClick();
        } catch (...) {
            HandleApplicationException(std::current_exception());
        }
    });
    connect(FontBtn, &QPushButton::clicked, this, [this] { FontBtnClick(); });
    // Has to come after all the widgets exist, because it sets their captions without null checks.
    ApplyLanguage();
}

void TKommentarDlg::ApplyLanguage() {
    setWindowTitle(Q(ByLanguage("Beschriftung bearbeiten", "Edit inscription", "Editer inscription")));
    GroupBox1->setTitle(Q(ByLanguage("kommentierter Punkt", "Point", "Point")));
    BitBtn1->setText(
        Q(ByLanguage("   Beschriftung &l\xF6schen", "      Delete inscription", "      Effacer inscription")));
    // The literal is split after \xE9 because the following "fa" would otherwise be read as
    // further hex digits of the escape.
    defaultBtn->setText(Q(ByLanguage("&Standardtext", "Default inscription", "Inscription par d\xE9" "faut")));
    Label2->setText(Q(ByLanguage("x-Wert:", "x-value:", "Valeur x:")));
    Label3->setText(Q(ByLanguage("y-Wert:", "y-value:", "Valeur y:")));
    Label4->setText(Q(ByLanguage("Text:", "Text:", "Texte:")));
    FontBtn->setText(Q(ByLanguage("Schri&ftart...", "&Font...", "&Fonte...")));
    Button2->setText(Q(ByLanguage("&Abbrechen", "&Cancel", "&Annuler")));
}

void TKommentarDlg::FormShow() {
    xEdit->setText(FromCp1252(ChartNumber(XValue, 4, 4)));
    yEdit->setText(FromCp1252(ChartNumber(YValue, 4, 4)));
}

// Both texts are parsed before either field is assigned, so a bad y value leaves XValue unchanged
// too.
void TKommentarDlg::FormClose() {
    const double x = StrToFloat(ToCp1252(xEdit->text()));
    const double y = StrToFloat(ToCp1252(yEdit->text()));
    XValue = x;
    YValue = y;
}

void TKommentarDlg::defaultBtnClick() {
    // Takes over the edited numbers first; if that throws, the note text stays as it was.
    FormClose();
    KommentarEdit->setText(
        FromCp1252("x=" + ChartNumber(XValue, 4, 4) + " ; y=" + ChartNumber(YValue, 4, 4)));
}

void TKommentarDlg::FontBtnClick() {
    // Without a font to edit, the button does nothing.
    if (LabelFont == nullptr) return;
    QFont chosen = *LabelFont;
    if (FontChooser) {
        chosen = FontChooser(*LabelFont);
    } else {
        QFontDialog dialog(*LabelFont, this);
        dialog.exec();
        // currentFont() follows the selection in the dialog, whereas selectedFont() is set only on
        // acceptance.
        chosen = dialog.currentFont();
    }
    *LabelFont = chosen;
}

int TKommentarDlg::Execute() {
    FormShow();
    const int result = Runner ? Runner(*this) : exec();
    try {
        // Runs for every result, including Cancel and delete, so XValue and YValue are overwritten
        // then as well and the caller must go by the result. An unreadable number turns even OK or
        // delete into 2.
        FormClose();
    } catch (...) {
        HandleApplicationException(std::current_exception());
        return 2;
    }
    return result;
}

}  // namespace nemrix
