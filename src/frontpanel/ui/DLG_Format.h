#pragma once
// The number-format dialog that the format rows of the property pages open: the kind of a number
// format, its places, prefix, suffix and plus sign, with a minimum and a maximum example.
#include <QDialog>
#include <QString>

#include "core/model/Props.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QGroupBox;
class QPushButton;

namespace nemrix {

class TKitSpinEdit;

class TFormatDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 18030;

    explicit TFormatDlg(QWidget* parent = nullptr);

    // The caller's preset (before showing) and the confirmed state (after OK).
    void SetValues(const TFormatDlgValues& values);
    TFormatDlgValues Values() const;

    uint8_t Flags() const { return flags_; }  // the working copy of the kind flags
    QString MinExample() const;
    QString MaxExample() const;

    // The examples for a state of the dialog (prefix cut to 10 characters).
    static QString Example(bool maximum, uint8_t flags, int vk, int nk, int stellen, bool plus,
                           const QString& prefix, const QString& suffix);

    QRadioButton *FixedBtn, *FloatBtn, *ExpBtn, *HexBtn, *BinBtn, *UnformBtn;
    TKitSpinEdit *VK, *NK, *fStellen;
    QCheckBox *Zero, *cbPlus, *cb_AllChannels;
    QLineEdit *PrefixEdit, *SuffixEdit;
    QLabel *von, *bis;
    QPushButton *OKBtn, *CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Construction steps.
    void CreateKindControls();
    void CreateFrameGroup();
    void CreateExamplesGroup();
    void CreateButtons();
    void LayOut();
    void ConnectControls();

    void KindClicked(uint8_t kindBit);
    void UpdateExamples();
    void Translate();

    uint8_t flags_ = 0;
    QGroupBox *frameGroup_, *examplesGroup_;
    QLabel *vkLabel_, *nkLabel_, *stellenLabel_, *prefixLabel_, *suffixLabel_, *minLabel_, *maxLabel_;
};

// Shows the dialog titled with the caption, preset with the values; true on OK with the values
// as the user left them.
bool ExecuteFormatDlg(const QString& caption, TFormatDlgValues& values, QWidget* parent = nullptr);

}  // namespace nemrix
