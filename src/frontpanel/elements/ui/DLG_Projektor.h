#pragma once
// TProjektor_Dlg: the slide projector's property dialog. A tray of the pictures in slide order
// (number and file name) with buttons to add, delete and move a picture up or down, a preview of
// the selected picture, the hint text and, while the page edits, the run-time editing flag.
#include <QDialog>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace nemrix {

class TProjektor_Dlg : public QDialog {
public:
    static constexpr int kHelpContext = 18085;

    explicit TProjektor_Dlg(QWidget* parent = nullptr);
    ~TProjektor_Dlg() override;

    // The pictures (Windows-1252 names), edited in place.
    std::vector<std::string> List;  // the pictures' file names (the system's bytes)

    // The texts of the program's language (German: the form's own).
    void Localize();
    // The tray from the list: rows, header, buttons, preview.
    void RefreshGrid();
    void UpdateButtons();
    // The tray's selected row (1 … count; 0: none) and selecting one (previews its picture).
    int SelectedRow() const;
    void SelectRow(int row);
    // What the buttons do (Add asks for the file first).
    void AddPicture(const std::string& fileName);
    void DeleteSelected();
    void MoveSelected(int delta);

    // Shows the dialog modally; 1 on OK, 2 otherwise. Tests replace the modal loop: the hook gets
    // the dialog, as it would show, and returns the result.
    int Execute();
    static std::function<int(TProjektor_Dlg&)>& ExecHook();
    // The picture file the add button asks for; tests answer it. Empty: none chosen.
    static std::function<QString()>& OpenFileHook();

    // The preview's picture (null: nothing shown).
    const QImage& PreviewPicture() const { return preview_; }

    // Controls (form names).
    QGroupBox* GB_Tray = nullptr;
    QTableWidget* Grid = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* UpBtn = nullptr;
    QPushButton* DownBtn = nullptr;
    QGroupBox* GB_Preview = nullptr;
    QWidget* Image1 = nullptr;
    QGroupBox* GB_Hint = nullptr;
    QLineEdit* HintEdit = nullptr;
    QCheckBox* cb_Editierbar = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The picture of a row in the preview.
    void Preview(int row);
    // Prepares what showing does: the tray, row 1 selected and previewed.
    void PrepareShow();

    QImage preview_;
    bool prepared_ = false;
};

}  // namespace nemrix
