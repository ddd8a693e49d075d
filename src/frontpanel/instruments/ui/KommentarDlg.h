#pragma once
// The modal dialog that edits one comment note of the recorder chart: the commented point (x and
// y value), the note text, "&Standardtext" for the default text, the font (changed at once, kept
// even on Cancel), OK (1), Cancel (2) and delete (5).
#include <QDialog>
#include <QFont>
#include <functional>
#include <stdexcept>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;

namespace nemrix {

// The standard conversion error of a text that is not a floating-point number.
class EFloatConvertError : public std::runtime_error {
public:
    explicit EFloatConvertError(const std::string& text);
};

// The locale's standard float conversion (blanks around the number allowed, "." or the locale's
// separator); EFloatConvertError otherwise.
double StrToFloat(const std::string& text);

class TKommentarDlg : public QDialog {
public:
    explicit TKommentarDlg(QWidget* parent = nullptr);

    static constexpr int kDelete = 5;

    double XValue = 0;
    double YValue = 0;
    QFont* LabelFont = nullptr;  // the note's font, changed by the font button at once

    QGroupBox* GroupBox1;
    QLabel* Label2;
    QLineEdit* xEdit;
    QLabel* Label3;
    QLineEdit* yEdit;
    QLabel* Label4;
    QLineEdit* KommentarEdit;
    QPushButton* BitBtn1;
    QPushButton* defaultBtn;
    QPushButton* FontBtn;
    QPushButton* Button1;
    QPushButton* Button2;

    // The captions in the program's language.
    void ApplyLanguage();
    // xEdit and yEdit from XValue and YValue (general format, precision 4, 4 digits).
    void FormShow();
    // XValue and YValue from the edits; EFloatConvertError for a text that is no number.
    void FormClose();
    // The default text "x=" + x + " ; y=" + y from the edits.
    void defaultBtnClick();
    // The font dialog, initialised from LabelFont; its font is taken whether confirmed or not.
    void FontBtnClick();

    // Shows the dialog modally (or through Runner when set) and returns the modal result; a
    // conversion error at the close is reported by the standard error box and gives 2.
    int Execute();

    // Replaces the modal loop (tests): gets the shown dialog, returns the result.
    static std::function<int(TKommentarDlg&)> Runner;
    // Replaces the font dialog (tests): gets the initial font, returns the dialog's font.
    static std::function<QFont(const QFont&)> FontChooser;
};

}  // namespace nemrix
