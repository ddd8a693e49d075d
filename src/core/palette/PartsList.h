#pragma once
// The parts list of a circuit: the components of a board counted by palette entry, group by group
// of the palette-group table, followed by the board's macros counted by name; on request each
// macro's inner board is listed below it, indented by three more blanks.
//
// Lines are Windows-1252 texts as the parts-list window shows them:
//   "<prefix><count>x <entry caption>"               any component
//   "<prefix><count>x <entry caption>, <k> Eingänge" AND, NAND, OR, NOR, EXOR, DA converter by input count
//   "<prefix><count>x <entry caption>, <k> Ausgänge" AD converter by output count
//   "" and "<prefix>--- <group caption> ---"         a group heading (with group headings)
//   "<prefix><count>x <macro name>"                  macros of one name
//
// Each library file is read once per list (into palette models of the list's own, laid out only),
// so listing never touches the palette the main window shows.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/palette/LibraryGroups.h"
#include "core/palette/SearchIndex.h"

namespace nemrix {

class TPlatine;

struct TPartsListOptions {
    bool GroupHeadings = false;  // "Gruppenüberschriften"
    bool ExpandMacros = false;   // "Makros aufschlüsseln"
};

class TPartsList {
public:
    // groups: the palette-group table; libraryFolder: the folder of the library files (with a
    // trailing "/").
    TPartsList(const TLibraryGroupTable& groups, std::string libraryFolder, TPartsListOptions options);
    ~TPartsList();
    TPartsList(const TPartsList&) = delete;
    TPartsList& operator=(const TPartsList&) = delete;

    // The list's title in the program's language.
    static std::string Title();

    // Appends the lines of the board, each after indent blanks.
    void ListBoard(const TPlatine& board, int indent, std::vector<std::string>& lines);

    // The palette of a record of the table, read on first use; nullptr when its library file does
    // not exist. A file that cannot be read to its end keeps the entries read before the fault and
    // is listed in Unread().
    const TBibo* Library(int record);
    const std::vector<TUnreadLibrary>& Unread() const { return unread_; }

private:
    const TLibraryGroupTable& groups_;
    std::string folder_;
    TPartsListOptions options_;
    std::array<std::unique_ptr<TBibo>, kLibraryGroupCount> libraries_;
    std::array<bool, kLibraryGroupCount> read_{};
    std::vector<TUnreadLibrary> unread_;
};

}  // namespace nemrix
