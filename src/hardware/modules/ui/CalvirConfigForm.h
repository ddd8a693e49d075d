#pragma once
// TCalvirConfigForm: the configuration dialog of the Kivra Calvir module. It edits the twelve line
// records and the four pair records, shows the module's picture beside its connector lines, saves
// and loads "*.CALVIR" files and uploads the configuration to a module on a chosen COM port. One
// instance serves the program's life (InstallCalvirDialog); the driver's page copies the
// configuration and COM number in before it shows and out after OK. Run as the stand-alone tool it
// uploads on OK and closes only on success.
//
// File: the channel records, then Integer COM number, Integer language choice, Integer memory
// choice (a file without the three integers loads with COM 3 and the first choices).
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "hardware/modules/CalvirPicture.h"
#include "hardware/modules/IO_VolqurCalvir.h"
#include "uikit/ui/KitClickList.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace nemrix {

class TKitSpinEdit;

// The module's picture (CalvirPicture.h) at its own size.
class TCalvirModuleView : public QWidget {
    Q_OBJECT
public:
    explicit TCalvirModuleView(QWidget* parent = nullptr);
    void SetPicture(TCalvirPicture picture);
    const TCalvirPicture& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TCalvirPicture picture_;
};

class TCalvirConfigForm : public QDialog, public TCalvirForm {
    Q_OBJECT
public:
    static constexpr const char* kRecentFile = "Recent_Config.Calvir";
    static constexpr int kDefaultCom = 3;

    explicit TCalvirConfigForm(bool standalone = false, QWidget* parent = nullptr);
    ~TCalvirConfigForm() override;

    // TCalvirForm
    void SetFormCaption(const QString& caption) override;
    int ShowModal() override;
    TCalvirConfig& Config() override { return config_; }
    int ComNumber() const override;
    void SetComNumber(int com) override;

    QGroupBox* ChannelGroup;
    QComboBox* channel_combo;
    QComboBox* Mode_Combo;
    QLineEdit* Name_Edit;
    QLabel* ModeLabel;
    QLabel* NameLabel;
    QGroupBox* AlarmGroup;
    QComboBox* Alarm_Combo;
    QComboBox* cbAlarmMode;
    QLabel* ConditionLabel;
    QGroupBox* LimitsGroup;
    QLineEdit* High_Edit;
    QLineEdit* Low_Edit;
    QLabel* HighLabel;
    QLabel* LowLabel;
    QLabel* HighUnitLabel;
    QLabel* LowUnitLabel;
    QLabel* HighLimitLabel;
    QLabel* LowLimitLabel;
    QGroupBox* SensorGroup;
    QLineEdit* SensUnit_Edit;
    QLineEdit* Factor_Edit;
    QLineEdit* Offset_Edit;
    QLabel* UnitLabel;
    QLabel* FactorLabel;
    QLabel* OffsetLabel;
    QLabel* RangeLabel;
    QLabel* LowRangeLabel;
    QLabel* HighRangeLabel;
    QGroupBox* ReferenceGroup;
    QComboBox* VRefCombo;
    TKitSpinEdit* VrefSpin;
    QGroupBox* ModuleGroup;
    TCalvirModuleView* ModulePicture;
    QLabel* SelectLabel;
    TKitClickList* lbChannelSelect;  // a click or a key that moves its line chooses the channel
    QListWidget* PinList;
    QProgressBar* ProgressBar;
    QPushButton* UploadBtn;
    TKitSpinEdit* com_Spin;
    QLabel* ConnectLabel;
    QLabel* LanguageLabel;
    QComboBox* cbSprache;
    QComboBox* cbMemSel;
    QPushButton* LoadBtn;
    QPushButton* SaveBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    bool Standalone() const { return standalone_; }
    // The warning of a failed upload of the stand-alone tool and the message of an unreadable
    // file (a message box unless replaced).
    std::function<void(const QString& caption, const QString& text)> OnMessage;
    // The file chosen in the load and save dialogs (the file dialogs unless replaced); empty when
    // none was chosen.
    std::function<QString(bool save)> OnChooseFile;

    void ApplyLanguage();
    void FillModeCombo();
    void ShowChannel();
    void UpdateVisibility();
    void UpdateLabels();
    bool DoUpload();
    // Errors as text (empty when saved or read); path is a file name (the system's bytes).
    std::string SaveToFile(const std::string& path);
    std::string LoadFromFile(const std::string& path);

    int SelectedChannel() const;
    // The six mode names in the current language.
    static std::vector<std::string> ModeNames();
    // A number with two decimals and the locale's decimal separator.
    static std::string FixedText(double value);

    // Published handlers.
    void FormShow();
    void channel_comboChange();
    void lbChannelSelectClick();
    void Mode_ComboChange();
    void Name_EditChange();
    void High_EditChange();
    void Low_EditChange();
    void Factor_EditChange();
    void Offset_EditChange();
    void SensUnit_EditChange();
    void Alarm_ComboChange();
    void cbAlarmModeChange();
    void VRefComboChange();
    void VrefSpinChange();
    void com_SpinChange();
    void cbSpracheChange();
    void UploadBtnClick();
    void OKBtnClick();
    void CancelBtnClick();
    void LoadBtnClick();
    void SaveBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TChannelData& Current();
    void ReadRecent();
    void WriteRecent();

    TCalvirConfig config_;
    bool standalone_ = false;
    bool showing_ = false;  // ShowChannel fills the controls: no defaults, no record writes
    bool ownsTable_ = false;
};

TCalvirConfigForm* CalvirConfigDlg();
void InstallCalvirDialog();

}  // namespace nemrix
