#include "core/ui/BoardPartsList.h"

#include <QApplication>
#include <QCheckBox>
#include <string>
#include <vector>

#include "core/palette/PartsList.h"
#include "core/ui/DLG_Stueckliste.h"
#include "core/ui/Main.h"

namespace nemrix {

namespace {

// The wait cursor while the list is made, also when making it fails.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

void RunPartsList(TForm1& form) {
    TPlatine* board = form.ShownBoard();
    if (board == nullptr) board = &form.MainBoard();
    TSList& window = form.PartsListWindow();
    // The window belongs to the main window: the command reaches the form as long as it exists.
    window.Aktualisieren = [&form](TSList*) { RunPartsList(form); };
    const TWaitCursor wait;
    window.show();
    window.raise();
    TPartsListOptions options;
    options.GroupHeadings = window.CB_Gruppen->isChecked();
    options.ExpandMacros = window.CB_Makros->isChecked();
    TPartsList list(form.LibraryGroups(), form.LibraryFolderPath(), options);
    std::vector<std::string> lines{TPartsList::Title(), std::string()};
    list.ListBoard(*board, 0, lines);
    window.SetLines(lines);
    form.SayUnreadLibraries(list.Unread(), true);
}

}  // namespace nemrix
