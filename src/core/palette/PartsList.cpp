/*
 * Counts the components on a board against the palette libraries and appends the result as text
 * lines. ListBoard walks the group table, gets each group's palette through Library, which loads
 * it on first use and caches it, and matches the board's objects against its entries. Macros are
 * then grouped by name; with expansion on, ListBoard calls itself for their inner boards, so
 * nested levels share the cached palettes and the line list. An object that matches no entry and
 * is no macro leaves no line.
 */
#include "core/palette/PartsList.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

#include "core/board/BT_Makro.h"
#include "core/board/Schaltung.h"
#include "core/model/Iobt.h"
#include "core/palette/Bibo.h"
#include "core/palette/SearchIndex.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// Classes listed per input count (k = 2 .. 16), and the one listed per output count.
constexpr std::array<std::string_view, 6> kByInputs = {"TBTAnd", "TBTNand", "TBTOr", "TBTNor", "TBTExor", "TBTDAC"};
constexpr std::string_view kByOutputs = "TBTADC";
constexpr int kFewestPins = 2, kMostPins = 16;

// What an entry counts: its class and, for hardware, its driver class.
struct TEntryKey {
    std::string ClassName;
    std::string DriverClass;
    bool Hardware = false;

    // A plain entry matches on class name alone and its DriverClass is ignored; a hardware entry
    // also needs the same driver class, so entries of one class with different drivers are counted
    // apart.
    bool Matches(const TBauteil& object) const {
        if (object.ClassName() != ClassName) return false;
        return !Hardware || HardwareDriverClass(object) == DriverClass;
    }
};

std::string EntryCaption(const TBauteil& entry) {
    if (const auto* component = dynamic_cast<const TIOBauteil*>(&entry)) return TBibo::ItemCaption(*component);
    return entry.ClassName();
}

// Returns -1 for an object that is no TIOBauteil; that lies below kFewestPins, so the object is
// counted under no k.
int PinCount(const TBauteil& object, bool outputs) {
    const auto* component = dynamic_cast<const TIOBauteil*>(&object);
    if (component == nullptr) return -1;
    return outputs ? component->OutputCount : component->InputCount;
}

}  // namespace

TPartsList::TPartsList(const TLibraryGroupTable& groups, std::string libraryFolder, TPartsListOptions options)
    : groups_(groups), folder_(std::move(libraryFolder)), options_(options) {}

TPartsList::~TPartsList() = default;

std::string TPartsList::Title() {
    // The literal is split after \xFC because a hex escape takes in every hex digit that follows,
    // and the c would count as one.
    return ByLanguage("St\xFC" "ckliste", "Components list", "Liste de composants");
}

const TBibo* TPartsList::Library(int record) {
    if (record < 0 || record >= kLibraryGroupCount) return nullptr;
    if (!read_[record]) {
        // Marked before the attempt, so a missing or faulty file is tried only once and later
        // calls or nested boards add no second unread_ entry for it.
        read_[record] = true;
        const std::string file = folder_ + groups_[record].FileName;
        const QFileInfo info(PathToQ(file));
        if (!groups_[record].FileName.empty() && (info.exists() || info.isSymLink())) {
            auto bibo = std::make_unique<TBibo>();
            bibo->LayoutOnly = true;
            // The entries read before a fault are listed.
            ReadLibraryInto(*bibo, file, unread_);
            libraries_[record] = std::move(bibo);
        }
    }
    return libraries_[record].get();
}

void TPartsList::ListBoard(const TPlatine& board, int indent, std::vector<std::string>& lines) {
    // A negative indent would turn into a huge size_t, hence the clamp to zero.
    const std::string prefix(static_cast<std::size_t>(std::max(0, indent)), ' ');
    for (int record = 0; record < kLibraryGroupCount; ++record) {
        const TBibo* library = Library(record);
        if (library == nullptr) continue;
        bool headed = false;
        for (const std::unique_ptr<TBauteil>& entry : library->Entries()) {
            TEntryKey key{entry->ClassName(), HardwareDriverClass(*entry), false};
            key.Hardware = PaletteHardwareHooks().IsHardware && PaletteHardwareHooks().IsHardware(*entry);
            std::vector<const TBauteil*> matching;
            for (const std::unique_ptr<TBauteil>& object : board.Objects) {
                if (key.Matches(*object)) matching.push_back(object.get());
            }
            if (matching.empty()) continue;
            // The heading waits for the first entry with a match, so a group without one gets no
            // heading.
            if (options_.GroupHeadings && !headed) {
                lines.emplace_back();
                lines.push_back(prefix + "--- " + groups_[record].Caption + " ---");
                headed = true;
            }
            const std::string caption = EntryCaption(*entry);
            const bool byInputs = std::find(kByInputs.begin(), kByInputs.end(), key.ClassName) != kByInputs.end();
            const bool byOutputs = key.ClassName == kByOutputs;
            if (!byInputs && !byOutputs) {
                lines.push_back(prefix + std::to_string(matching.size()) + "x " + caption);
                continue;
            }
            const char* pins = byOutputs ? " Ausg\xE4nge" : " Eing\xE4nge";
            // One line per pin count in use: three matches with 2, 2 and 4 inputs give a "2x" line
            // for 2 and a "1x" line for 4. Objects with fewer than 2 or more than 16 pins get no
            // line here.
            for (int k = kFewestPins; k <= kMostPins; ++k) {
                const auto count = std::count_if(matching.begin(), matching.end(),
                                                 [&](const TBauteil* o) { return PinCount(*o, byOutputs) == k; });
                if (count > 0) lines.push_back(prefix + std::to_string(count) + "x " + caption + ", " + std::to_string(k) + pins);
            }
        }
    }

    std::size_t headingEnd = 0;
    if (options_.GroupHeadings) {
        lines.emplace_back();
        lines.push_back(prefix + ByLanguage("--- Makros ---", "--- Macros ---", "--- Macros ---"));
        headingEnd = lines.size();
    }
    std::vector<const TMakro*> macros;
    for (const std::unique_ptr<TBauteil>& object : board.Objects) {
        if (const auto* macro = dynamic_cast<const TMakro*>(object.get())) macros.push_back(macro);
    }
    std::vector<bool> counted(macros.size(), false);
    // Each name is reported where it first occurs: macros named A, B, A give "2x A", then "1x B".
    for (std::size_t i = 0; i < macros.size(); ++i) {
        if (counted[i]) continue;
        counted[i] = true;
        int count = 1;
        for (std::size_t j = i + 1; j < macros.size(); ++j) {
            if (!counted[j] && macros[j]->MacroName == macros[i]->MacroName) {
                counted[j] = true;
                ++count;
            }
        }
        lines.push_back(prefix + std::to_string(count) + "x " + macros[i]->MacroName);
        // The inner board of the first macro of a name stands for all of them, and the numbers
        // listed below it are not multiplied by count.
        if (options_.ExpandMacros && macros[i]->InnerBoard() != nullptr) {
            ListBoard(*macros[i]->InnerBoard(), indent + 3, lines);
            lines.emplace_back();
        }
    }
    // A macro heading with nothing below it goes again.
    if (options_.GroupHeadings && lines.size() == headingEnd) lines.resize(lines.size() - 2);
}

}  // namespace nemrix
