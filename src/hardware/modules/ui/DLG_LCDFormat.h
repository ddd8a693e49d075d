#pragma once
// TLCDFormatDLG: the number format of one LCD insert: digits, decimals, the high and low texts,
// sign, leading zeros and flush right. Which controls are enabled and how many digits are allowed
// follow the insert's kind; OK writes the values back into the insert. One instance per edit.
#include <QDialog>

#include "hardware/modules/LcdScreens.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nemrix {

class TKitSpinEdit;

class TLCDFormatDLG : public QDialog {
    Q_OBJECT
public:
    explicit TLCDFormatDLG(QWidget* parent = nullptr);

    TKitSpinEdit* StellenEdit;
    TKitSpinEdit* NachkommaEdit;
    QLineEdit* HTextEdit;
    QLineEdit* LTextEdit;
    QCheckBox* cbVorzeichen;
    QCheckBox* cbNullen;  // asks to suppress leading zeros: the opposite of the insert's flag
    QCheckBox* cbRechtsbuendig;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QLabel* StellenLabel;
    QLabel* NachkommaLabel;

    // The insert's values into the controls, with the digits maximum (the display's columns for
    // %BAR and STRING, else 8) and the controls the kind uses enabled.
    void ShowInsert(const TInsert& insert, int displayColumns);
    // The controls' values back into the insert.
    void TakeInsert(TInsert& insert) const;
};

// A spin edit of the LCD forms: 1 .. max, at x, y in the given width.
TKitSpinEdit* NewLcdSpin(QWidget* parent, const char* name, int max, int x, int y, int width);

}  // namespace nemrix
