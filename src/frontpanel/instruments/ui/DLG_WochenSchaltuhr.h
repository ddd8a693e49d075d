#pragma once
// TWochenUhr_Dlg: the switching-time dialog of the weekly and the daily time switch. It edits a
// working copy of the switch's list, kept sorted: a record is added from the controls (hour,
// minute, second, the weekday for the weekly switch, on or off), a line of the list selected
// loads its record into the controls and from then on the controls edit it in place; a record
// or, after a question, all of them can be deleted. It also edits the element's text and
// background colours (with a preview), its hint and whether it can be edited at run time. The
// element fills it, shows it (Execute) and takes everything back on OK; Cancel changes nothing.
#include <QDialog>
#include <functional>

#include "frontpanel/instruments/Schaltzeiten.h"
#include "frontpanel/ui/PickColor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace nemrix {

class TColorShape;
class TKitSpinEdit;

class TWochenUhr_Dlg : public QDialog {
    Q_OBJECT
public:
    explicit TWochenUhr_Dlg(QWidget* parent = nullptr);
    ~TWochenUhr_Dlg() override;

    // FormShow, then the dialog modally; 1 on OK, 2 otherwise. Tests replace the modal loop: the
    // hook gets the shown dialog and returns the result.
    int Execute();
    static std::function<int(TWochenUhr_Dlg&)>& ExecHook();

    // The working list (the element's copies) and the help page of the title-bar help command.
    TSwitchingTimes Times;
    int HelpContext = 0;
    bool Updating = false;

    // The swatches and what shows them: the text colour also colours the preview's labels, the
    // background fills the preview.
    void SetTextColor(TColorValue colour);
    void SetBackgroundColor(TColorValue colour);

    // Whether the weekday drop-down is shown (the weekly switch).
    bool WeekdayShown() const;

    // Handlers and operations (form names).
    void FormShow();
    void NeuBtnClick();
    void DeleteBtnClick();
    void DeleteAllBtnClick();
    void ZeitenListboxClick();
    void STDChange();
    void RB_EinClick();
    void TagComboChange();
    void S_ZeichenMouseDown();
    void S_BKMouseDown();
    void SysCommandHelp();
    void ReadControls(TSchaltZeit& record);
    void RefreshList();
    void UpdateButtons();
    void ApplyControls();
    void ApplyLanguage();

    // Controls (form names).
    QGroupBox* GroupBox3 = nullptr;
    QLabel* Label4 = nullptr;
    TKitSpinEdit* STD = nullptr;
    TKitSpinEdit* MIN = nullptr;
    TKitSpinEdit* SEK = nullptr;
    QComboBox* TagCombo = nullptr;
    QRadioButton* RB_Ein = nullptr;
    QRadioButton* RB_Aus = nullptr;
    QPushButton* NeuBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* DeleteAllBtn = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* ZeitenListbox = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    TColorShape* S_Zeichen = nullptr;
    QLabel* Label2 = nullptr;
    TColorShape* S_BK = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    TColorShape* S_Vorschau = nullptr;
    QLabel* L_Vorschau = nullptr;
    QLabel* L_Vorschau2 = nullptr;
    QGroupBox* GB_Hint = nullptr;
    QLineEdit* HintEdit = nullptr;
    QCheckBox* cb_Editierbar = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    bool event(QEvent* event) override;

private:
    void FormCreate();
    // The index of the selected line, or -1.
    int SelectedLine() const;

    bool refreshing_ = false;  // the list is being rebuilt: its selection changes are no clicks
};

}  // namespace nemrix
