#pragma once
// A single-line edit with a browse button that opens a file dialog and puts the chosen file name
// into the edit. TKitFileOpenEdit opens the open dialog, TKitFileSaveEdit the save dialog; both
// pass the edit's Filter and DefaultExt to the dialog.
//
// Filter uses the "description|patterns|description|patterns" form ("Graph (*.GRF)|*.GRF");
// patterns are matched regardless of case.
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace nemrix {

class TKitCustomFileEdit : public QWidget {
    Q_OBJECT
public:
    ~TKitCustomFileEdit() override;

    void SetText(const QString& text);
    QString GetText() const;
    // Index 0: maximum length of the text (0 = unlimited). Other indexes are ignored.
    void SetIntProp(int index, int value);
    int MaxLength() const { return maxLength_; }

    QString Filter;
    QString DefaultExt;
    QString Title;
    QString InitialDir;

    void SetCtlXP(bool on) { ctlXP_ = on; }  // kept only: Linux has no XP themes
    bool CtlXP() const { return ctlXP_; }

    // Opens the dialog; a confirmed choice becomes the text.
    void Browse();

    QLineEdit* Edit() const { return edit_; }
    QToolButton* Button() const { return button_; }

    std::function<void(TKitCustomFileEdit* sender)> OnChange;  // whenever the text changes

    // The dialog filter in Qt's form: "Graph (*.GRF *.grf)" lines.
    static QString QtFilter(const QString& filter);

protected:
    TKitCustomFileEdit(bool save, QWidget* owner);

private:
    bool save_;
    bool ctlXP_ = true;
    int maxLength_ = 0;
    QLineEdit* edit_;
    QToolButton* button_;
    QString lastFolder_;
};

}  // namespace nemrix
