#pragma once
// TKitBrowseEdit: a single-line edit with one flat button (width 18) that opens the folder browse
// dialog and puts the chosen folder into the text. With StartWithLast the dialog starts in the
// folder the text names.
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace nemrix {

class TKitBrowseEdit : public QWidget {
    Q_OBJECT
public:
    explicit TKitBrowseEdit(QWidget* owner = nullptr);
    ~TKitBrowseEdit() override;

    // Nothing when equal; the caret goes to the start.
    void SetText(const QString& text);
    QString GetText() const;

    bool StartWithLast = false;
    QString Title;

    // Opens the folder dialog; a confirmed folder becomes the text (OnDlgChange fires).
    void Browse();
    // The dialog itself: gets the start folder, returns the chosen folder or an empty text when
    // cancelled (tests install their own).
    std::function<QString(QWidget* parent, const QString& title, const QString& start)> ChooseFolder;

    std::function<void(TKitBrowseEdit* sender)> OnChange;     // whenever the text changes
    std::function<void(TKitBrowseEdit* sender)> OnDlgChange;  // the dialog changed the text

    QLineEdit* Edit() const { return edit_; }
    QToolButton* Button() const { return button_; }

private:
    QLineEdit* edit_;
    QToolButton* button_;
};

}  // namespace nemrix
