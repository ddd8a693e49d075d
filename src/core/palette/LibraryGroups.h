#pragma once
// The palette groups of the main window: a table of 60 records (caption, library file name,
// heading) and the drop-down menu that lists them under five headings, with the next/previous
// group navigation of the palette buttons. The widgets only mirror this model.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nemrix {

inline constexpr int kLibraryGroupCount = 60;
inline constexpr int kDefaultLibraryGroup = 16;  // "Anzeigen"
inline constexpr int kLibraryHeadingCount = 5;
inline constexpr int kSeparatorTag = 999;
inline constexpr std::size_t kGroupCaptionLength = 30;   // String[30]
inline constexpr std::size_t kGroupFileNameLength = 20;  // String[20]

struct TLibraryGroup {
    std::string Caption;   // Windows-1252; "&&" stands for one "&" in menus and buttons
    std::string FileName;  // exact, case-sensitive file name in the library folder
    uint8_t Heading = 0;   // 0 front-panel elements, 1 logic, 2 analogue, 3 miscellaneous, 4 hardware
};

using TLibraryGroupTable = std::array<TLibraryGroup, kLibraryGroupCount>;

// The table in the current language (LanguageIndex): German captions, replaced for English or
// French; record 39 is the text lookup of "Hotkeys" in every language.
TLibraryGroupTable BuildLibraryGroupTable();

// The German heading captions, index = heading.
const std::array<const char*, kLibraryHeadingCount>& LibraryHeadingCaptions();
// The glyph names of the headings ("LED", "GATTER", "ANALOG", "DIVERSES", "HARDWARE"), index =
// heading: the palette button shows its group's heading glyph.
const std::array<const char*, kLibraryHeadingCount>& LibraryHeadingGlyphs();

// The order in which the main window adds its menu items: a record number, or -h for a separator
// under heading h.
const std::vector<int>& LibraryMenuOrder();

// The menu: per heading its items in order; an item is a record number (its tag) or kSeparatorTag.
class TLibraryMenu {
public:
    using THeading = std::vector<int>;

    TLibraryMenu() = default;
    // Built from the table and LibraryMenuOrder (AddLibraryMenuItem for each entry).
    explicit TLibraryMenu(const TLibraryGroupTable& table);

    // Index 0 or more adds that record under its heading; a negative index adds a separator under
    // heading -index.
    void AddItem(const TLibraryGroupTable& table, int index);

    const std::array<THeading, kLibraryHeadingCount>& Headings() const { return headings_; }

    // (heading, item) of the first item whose tag equals the tag, or (-1, -1).
    std::pair<int, int> FindPosition(int tag) const;
    // The record shown after / before the one with the given tag: the next item of the heading
    // (skipping one separator), else the first item of the next heading that has items (after the
    // last heading back to the first); previous likewise backwards. An unknown tag counts as
    // heading 0 before its first item.
    int NextGroup(int tag) const;
    int PreviousGroup(int tag) const;

private:
    int CountRealItems(int heading) const;
    int FirstItem(int heading) const;
    int LastItem(int heading) const;

    std::array<THeading, kLibraryHeadingCount> headings_;
};

// The library folder below a program folder (with a trailing "/").
std::string LibraryFolder(const std::string& programFolder);

}  // namespace nemrix
