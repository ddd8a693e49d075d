#pragma once
// TKitCustomBrowseEdit: a single-line kit edit with one built-in button (custom button 0, flat,
// width 18) that opens a selection dialog and puts its result into the text. A click on the
// button calls Browse, then OnBrowse with the edit as sender. Browse does nothing here; the file
// and folder edits open their dialogs, and call OnBeforeBrowse and OnBrowse with the dialog as
// sender around it.
//
// Display form: the edit keeps the full name (the text as typed or chosen) and, while it is not
// focused, may show a shorter form of it: the name part (FilenameOnly of the file edits) and/or
// the text shortened in the middle to the text rectangle's width (MinimizeName). Entering the
// field with MinimizeName shows the full name again; leaving it rebuilds the display form and puts
// the caret at 1, scrolled to the start. A text set while unfocused that equals the full name or
// its display form keeps the full name; any other text becomes the new full name.
#include "uikit/ui/KitCustomEdit.h"

namespace nemrix {

class TKitCustomBrowseEdit : public TKitCustomEdit {
    Q_OBJECT
public:
    explicit TKitCustomBrowseEdit(QWidget* parent = nullptr);

    virtual void Browse() {}
    // The built-in button.
    TKitSpeedButton* BrowseButton() const;

    bool MinimizeName() const { return minimizeName_; }
    // Switching it off puts the full name back first.
    void SetMinimizeName(bool value);

    TNotifyEvent OnDlgChange;     // the dialog changed the text
    TNotifyEvent OnBeforeBrowse;  // the dialog is prepared; the sender is the dialog
    TNotifyEvent OnBrowse;        // after the button's dialog closed

    void DoBtnClick(QObject* button, int index) override;

protected:
    // The text while focused or without MinimizeName, else the full name.
    QString FullText() const;
    // SetText, then (unless focused) the display form.
    void SetFullText(const QString& text);
    // The form shown for a full name while the edit is not focused.
    QString DisplayFormOf(const QString& full) const;
    // Takes the text as the full name (unless it is the full name's display form) and shows the
    // display form.
    void RebuildDisplayForm();
    // Sets a rule of the display form (FilenameOnly, MinimizeName) and shows the new form.
    void ChangeDisplayRule(bool& rule, bool value);
    bool filenameOnly_ = false;

    void TextReplaced() override;
    // Showing another form of the same full name is no change.
    void DoChange() override;
    void FocusEntered(bool byMouse) override;
    void FocusLeft() override;
    void TakeTypedValue() override;

private:
    void TakeTextAsFullName();

    bool minimizeName_ = false;
    bool rebuilding_ = false;
    QString fullName_;
};

}  // namespace nemrix
