#pragma once
// TByte_Dlg ("Bytefolgen definieren"): the editor of the 256 byte sequences of the COM sequence
// sender. A grid of two columns: the row labels " $00" .. " $FF" under the header " Nr.", and the
// sequence texts; instructions in the current language and a preview of the current row's bytes
// (on showing, on every key release in the grid, its cell editor included, and every mouse press
// on it; a cell being edited shows what is typed so far). One instance lives for the whole
// program (InstallByteDialog).
#include <QDialog>
#include <QPointer>

#include "hardware/protocols/ByteSequences.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace nemrix {

class TByte_Dlg : public QDialog, public TByteSequenceForm {
    Q_OBJECT
public:
    explicit TByte_Dlg(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;        // instructions
    QTableWidget* Grid;           // row 0: the header; rows 1..256: " $00" .. " $FF" and the texts
    QLabel* Monitor;              // "Übertragungsvorschau (HEX)"
    QPlainTextEdit* MonitorMemo;  // the preview
    QPushButton* Button1;         // cancel, result 2
    QPushButton* Button2;         // OK, result 1

    // The current row's bytes as " XX" each, at most 255 characters.
    void UpdatePreview();

    // TPropForm / TByteSequenceForm.
    void SetFormCaption(const QString& caption) override;
    int ShowModal() override;
    void SetSequences(const std::vector<std::string>& texts) override;
    std::vector<std::string> Sequences() const override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TByteCellDelegate;
    QPointer<QWidget> cellEditor_;  // the open cell editor, if any
    int cellEditorRow_ = -1;
};

// The program's one dialog, made on first use; installed as the byte-sequence form.
TByte_Dlg* ByteDlg();
void InstallByteDialog();

}  // namespace nemrix
