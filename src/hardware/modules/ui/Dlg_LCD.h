#pragma once
// TLCDDlg: the screen editor of the parallel-port LCD. It picks the display type and one of 256
// screens, lists the screen's inserts as program lines, places them (row, column, literal or
// input), opens the number format of one (TLCDFormatDLG) and previews the screen as the display
// would show it. One instance serves every LCD driver for the program's life (InstallLcdDialogs):
// the driver fills its 256 screens before its property dialog opens and takes them back on OK.
// Cancel puts back what the editor held when it was shown.
#include <QColor>
#include <QDialog>
#include <array>

#include "hardware/modules/IO_LCD.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace nemrix {

class TKitSpinEdit;
class TLCDPreview;

class TLCDDlg : public QDialog, public TLCDScreenForm {
    Q_OBJECT
public:
    static constexpr QRgb kPreviewColor = 0xFFC2FD82;  // RGB 194, 253, 130
    static constexpr int kCellWidth = 8;
    static constexpr int kCellHeight = 16;

    explicit TLCDDlg(QWidget* parent = nullptr);

    QComboBox* TypeCombo;
    QComboBox* cbScreen;
    QGroupBox* gbDisplay;
    QWidget* Display;
    TLCDPreview* PaintBox1;
    QGroupBox* gbProgramm;
    QListWidget* lbInsertType;
    QPushButton* AddBtn;
    QPushButton* DelBtn;
    QListWidget* lbProgramm;
    TKitSpinEdit* seZeile;
    TKitSpinEdit* seSpalte;
    QLineEdit* TextEdit;
    QComboBox* cbKanal;  // lies over TextEdit
    QPushButton* FormatBtn;
    QLabel* ParamLabel;
    QCheckBox* cb_clearOnStop;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // The screen chosen in the screen list (nullptr when none) and its insert chosen in the
    // program list (nullptr when none).
    TLCDScreen* CurrentScreen();
    TInsert* SelectedInsert();
    int DisplayTypeIndex() const;

    // After every change: the add button, the preview's size and picture, the program list and
    // the selected insert's parameters; with nothing selected the first line is selected.
    void Refresh();
    void ShowParameters();
    void AddBtnClick();
    // Selects the line above, then removes the selected insert (DelBtnClick refreshes afterwards).
    void DeleteSelectedInsert();
    void DelBtnClick();
    // The format form for the selected insert; `run` plays the form's modal part (the widget's
    // exec when empty) and gives its result.
    void FormatBtnClick(const std::function<int(class TLCDFormatDLG&)>& run = {});
    void FormShow();

    // TLCDScreenForm.
    TLCDScreen& Screen(int index) override;
    int TypeIndex() const override;
    void SetTypeIndex(int type) override;
    int ScreenIndex() const override;
    void SetScreenIndex(int screen) override;
    bool ClearOnStopChecked() const override;
    void SetClearOnStopChecked(bool on) override;
    void SetFormCaption(const QString& caption) override;
    int ShowModal() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillProgramList();

    std::array<TLCDScreen, kLcdScreenCount> screens_;
    bool refreshing_ = false;
};

// The preview: the chosen screen's inserts drawn cell by cell in Courier New, the selected insert
// in bold, characters past the display's columns left out.
class TLCDPreview : public QWidget {
    Q_OBJECT
public:
    explicit TLCDPreview(TLCDDlg& dialog, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TLCDDlg& dialog_;
};

// The program's one editor, made on first use.
TLCDDlg* LCDDlg();
// Installs the editor's maker for the LCD drivers.
void InstallLcdDialogs();

}  // namespace nemrix
