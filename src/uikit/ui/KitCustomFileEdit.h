#pragma once
// The kit file-name edits: a kit edit whose browse button opens a file dialog and puts the chosen
// file name into the text. TKitFileOpenEdit opens the open dialog, TKitFileSaveEdit the save
// dialog; both pass the edit's Filter and DefaultExt to the dialog.
//
// Filter uses the "description|patterns|description|patterns" form ("Graph (*.GRF)|*.GRF");
// patterns are matched regardless of case. The maximum length (SetIntProp index 0) limits typing
// and SetText; a longer text already in the edit stays.
#include <QString>

#include "uikit/ui/KitCustomBrowseEdit.h"

namespace nemrix {

class TKitCustomFileEdit : public TKitCustomBrowseEdit {
    Q_OBJECT
public:
    ~TKitCustomFileEdit() override;

    QString Filter;
    QString DefaultExt;
    QString Title;
    QString InitialDir;

    // Focuses the edit and opens the dialog; a confirmed choice becomes the text (OnChange, then
    // OnDlgChange fire).
    void Browse() override;

    // The dialog filter in Qt's form: "Graph (*.GRF *.grf)" lines.
    static QString QtFilter(const QString& filter);

protected:
    TKitCustomFileEdit(bool save, QWidget* owner);

private:
    bool save_;
    QString lastFolder_;
};

}  // namespace nemrix
