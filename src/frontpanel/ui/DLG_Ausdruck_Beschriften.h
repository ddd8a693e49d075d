#pragma once
// TprTextDlg: the headline (at most 40 characters) and the comment lines of a printout. It has no
// cancel button: "Beschriftung fertigstellen" closes with 1, closing the window with 2.
#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace nemrix {

class TprTextDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHeadlineLength = 40;

    explicit TprTextDlg(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* HeadlineEdit;
    QLabel* Label2;
    QPlainTextEdit* Memo1;
    QPushButton* OKBtn;

    void ApplyLanguage();

    // Windows-1252 texts of the two fields.
    std::string Headline() const;
    void SetHeadline(const std::string& text);
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);

    void reject() override { done(2); }
};

}  // namespace nemrix
