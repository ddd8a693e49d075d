#pragma once
// The kit file-name edits: a kit edit whose browse button opens a file dialog and puts the chosen
// file name into the text. TKitFileOpenEdit opens the open dialog, TKitFileSaveEdit the save
// dialog; both pass the edit's Options, Title, InitialDir, Filter and DefaultExt to the dialog,
// which runs through the kit's dialog runner.
//
// Filter uses the "description|patterns|description|patterns" form ("Graph (*.GRF)|*.GRF");
// patterns are matched regardless of case. The maximum length (SetIntProp index 0) limits typing
// and SetText; a longer text already in the edit stays.
//
// Of the dialog options those the file dialog has a counterpart for take effect: ofOverwritePrompt
// (the save dialog asks before replacing a file), ofFileMustExist, ofPathMustExist (the folder of a
// typed name must exist), ofForceShowHidden, ofNoDereferenceLinks; the read-only check box is
// always hidden. The others are kept.
//
// The save edit remembers the folder of the last name taken (Enter, or a name chosen in the
// dialog) and starts the dialog there when the text names no existing folder.
#include <QString>

#include "uikit/ui/KitCustomBrowseEdit.h"

namespace nemrix {

enum TOpenOption : unsigned {
    ofReadOnly = 1u << 0, ofOverwritePrompt = 1u << 1, ofHideReadOnly = 1u << 2, ofNoChangeDir = 1u << 3,
    ofShowHelp = 1u << 4, ofNoValidate = 1u << 5, ofAllowMultiSelect = 1u << 6, ofExtensionDifferent = 1u << 7,
    ofPathMustExist = 1u << 8, ofFileMustExist = 1u << 9, ofCreatePrompt = 1u << 10, ofShareAware = 1u << 11,
    ofNoReadOnlyReturn = 1u << 12, ofNoTestFileCreate = 1u << 13, ofNoNetworkButton = 1u << 14,
    ofNoLongNames = 1u << 15, ofOldStyleDialog = 1u << 16, ofNoDereferenceLinks = 1u << 17,
    ofEnableIncludeNotify = 1u << 18, ofEnableSizing = 1u << 19, ofDontAddToRecent = 1u << 20,
    ofForceShowHidden = 1u << 21,
};
using TOpenOptions = unsigned;

class TKitCustomFileEdit : public TKitCustomBrowseEdit {
    Q_OBJECT
public:
    ~TKitCustomFileEdit() override;

    TOpenOptions Options = ofHideReadOnly;
    QString Filter;
    QString DefaultExt;
    QString Title;
    QString InitialDir;

    // The text while focused or without MinimizeName, else the full name.
    QString Filename() const { return FullText(); }
    void SetFilename(const QString& name) { SetFullText(name); }
    // Only the name part shows while the edit is not focused.
    bool FilenameOnly() const { return filenameOnly_; }
    void SetFilenameOnly(bool value);
    // The save edit's remembered folder.
    const QString& LastFolder() const { return lastFolder_; }

    // Focuses the edit and opens the dialog: OnBeforeBrowse, the dialog, on confirmation the chosen
    // name as the text (OnChange, then OnDlgChange), OnBrowse; both with the dialog as sender.
    void Browse() override;

    // The dialog filter in Qt's form: "Graph (*.GRF *.grf)" lines.
    static QString QtFilter(const QString& filter);

protected:
    TKitCustomFileEdit(bool save, QWidget* owner);
    // Enter in the save edit takes the typed name (its folder is remembered).
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers) override;

private:
    void TakeName(const QString& name);

    bool save_;
    QString lastFolder_;
};

}  // namespace nemrix
