#pragma once
// The property dialog of the switch element: representation, default state, the page of the
// representation (stock pictures, button, user pictures, plastic lamp), hint, run-time editing
// and the hotkeys. The unit also names the stock types and colours.
#include <QDialog>
#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontpanel/elements/StreamPicture.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace nemrix {

class TGradBtn;
class TIAgaloLED;
class TKitFontComboBox;
class TKitFontSizeComboBox;
class TKitSpinEdit;
class TSchalter;
class THotkey;

enum class TSchalterTyp : uint8_t {
    Kippschalter, Druckschalter, Wippschalter, Drehschalter, Kippschalter2, Wippe1, Wippe2, Wippe3, Wippe4,
    Drehschalter2, Drucktaster
};
enum class TFarbe : uint8_t { schwarz, gruen, gelb, rot, blau };

// The list texts in the current language (Windows-1252).
std::vector<std::string> SchalterTypTexts();
std::vector<std::string> FarbeTexts();
std::vector<std::string> RepresentationTexts();

class TSchalterDlg : public QDialog {
public:
    // Filled from the element (hotkeys are edited in the element's own hotkeys).
    explicit TSchalterDlg(TSchalter& element, QWidget* parent = nullptr);
    ~TSchalterDlg() override;

    // Shows the dialog modally; 1 on OK (the element then takes the settings), 2 otherwise.
    // Tests replace the modal loop: the hook gets the filled dialog and returns the result.
    int Execute();
    static std::function<int(TSchalterDlg&)>& ExecHook();

    // What OK does to the element.
    void ApplyTo(TSchalter& element);

    // Controls (form names).
    QComboBox* TypCombo = nullptr;
    QRadioButton* RB_DefOn = nullptr;
    QRadioButton* RB_DefOff = nullptr;
    QGroupBox* GB_Default = nullptr;
    QGroupBox* GB_Bitmap = nullptr;
    QGroupBox* GB_Button = nullptr;
    QGroupBox* GB_Btmap3 = nullptr;
    QGroupBox* GB_Plastik = nullptr;
    QComboBox* Typ = nullptr;
    QComboBox* Farbe = nullptr;
    QLabel* StockPreview = nullptr;
    QLineEdit* Text = nullptr;
    TKitFontComboBox* FontName = nullptr;
    TKitFontSizeComboBox* FontSize = nullptr;
    QToolButton* StyleButtons[4] = {};
    QComboBox* cbFontFX = nullptr;
    QComboBox* cbVerlauf = nullptr;
    QPushButton* BeginSwatch = nullptr;
    QPushButton* EndSwatch = nullptr;
    QPushButton* FontSwatch = nullptr;
    TGradBtn* PreviewButton = nullptr;
    QLabel* UserPreview = nullptr;
    QCheckBox* CB_Transparent = nullptr;
    QPushButton* LampSwatch = nullptr;
    QComboBox* CB_Form = nullptr;
    QComboBox* cbWinkel = nullptr;
    TKitSpinEdit* SE_Rand = nullptr;
    TIAgaloLED* PreviewLamp = nullptr;
    QLineEdit* HintEdit = nullptr;
    QCheckBox* cb_Editierbar = nullptr;
    QPushButton* HotBtn = nullptr;
    QTimer* VorschauTimer = nullptr;

    int DialogRotation = 0;
    TStreamPicture OnBitmap;
    TStreamPicture OffBitmap;
    bool PreviewState = false;

    // Operations of the dialog's controls.
    void ShowRepresentationPage();
    void ShowStockPreview();
    void ShowUserBitmapPreview();
    void ShowLampSettings();
    void UpdateButtonPreview();
    void RotateStock(int step);        // BitBtn1 (−1) and BitBtn2 (+1)
    void RotateUserBitmaps(int tag);   // BitBtn5 (0, anticlockwise) and BitBtn6 (1, clockwise)
    bool LoadUserBitmap(int tag, const QString& fileName);  // BitBtn3 (0, off) and BitBtn4 (1, on)
    void EditHotkeys();
    void TimerTick();

protected:
    // The title bar's help button and F1 open the dialog's help page.
    bool event(QEvent* event) override;

private:
    void BuildControls();
    void Fill(TSchalter& element);
    void SetSwatch(QPushButton* swatch, uint32_t colour);
    uint32_t SwatchColor(const QPushButton* swatch) const;
    void PickSwatch(QPushButton* swatch);

    TSchalter& element_;
};

}  // namespace nemrix
