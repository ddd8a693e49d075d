/*
 * Builds a searchable list of component names from the palette's library files and matches search
 * texts against it. Build empties the index, reads each named library file into one scratch
 * palette through ReadLibraryInto and passes the component entries to Add, which keeps the first
 * key given for a name. A name and its key sit at the same position in two vectors, which KeyOf
 * relies on.
 */
#include "core/palette/SearchIndex.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>

#include "core/files/FileErrors.h"
#include "core/model/Iobt.h"
#include "core/palette/Bibo.h"
#include "core/stream/Codepage.h"
#include "platform/FileName.h"

namespace nemrix {

void ReadLibraryInto(TBibo& bibo, const std::string& file, std::vector<TUnreadLibrary>& unread) {
    // Cleared before the existence test, so a missing file leaves no entries of the previous group
    // in a reused palette.
    bibo.Clear();
    const QFileInfo info(PathToQ(file));
    if (!info.exists() && !info.isSymLink()) return;  // not installed
    try {
        bibo.LoadFile(file);
    } catch (const std::exception& error) {
        // The entries read before the fault count.
        QString message = ShownErrorMessage(error);
        // The path is put in front only when the message lacks it, so it does not appear twice.
        if (!message.contains(PathToQ(file))) message = PathToQ(file) + QStringLiteral(": ") + message;
        unread.push_back({file, message});
    }
}

void TSearchIndex::Clear() {
    names_.clear();
    keys_.clear();
    unread_.clear();
}

bool TSearchIndex::Add(const std::string& name, const std::string& key) {
    if (std::find(names_.begin(), names_.end(), name) != names_.end()) return false;
    names_.push_back(name);
    keys_.push_back(key);
    return true;
}

void TSearchIndex::Build(const TLibraryGroupTable& groups, const std::string& libraryFolder, const TKeyOf& keyOf) {
    Clear();
    // A palette of its own, never painted: the palette the user sees keeps its group.
    TBibo scan;
    scan.LayoutOnly = true;
    for (const TLibraryGroup& group : groups) {
        if (group.FileName.empty()) continue;
        ReadLibraryInto(scan, libraryFolder + group.FileName, unread_);
        for (const auto& entry : scan.Entries()) {
            const auto* component = dynamic_cast<const TIOBauteil*>(entry.get());
            if (component == nullptr) continue;
            // Without a keyOf function the class name serves as the key.
            Add(EntryName(*component), keyOf ? keyOf(*entry) : entry->ClassName());
        }
    }
    scan.Clear();
}

const std::string* TSearchIndex::KeyOf(const std::string& name) const {
    const auto it = std::find(names_.begin(), names_.end(), name);
    if (it == names_.end()) return nullptr;
    // The pointer leads into keys_, so a later Add, Clear or Build can invalidate it.
    return &keys_[static_cast<std::size_t>(it - names_.begin())];
}

std::vector<std::string> TSearchIndex::Find(const std::string& text) const {
    std::vector<std::string> found;
    for (const std::string& name : names_) {
        if (Matches(name, text)) found.push_back(name);
    }
    return found;
}

std::string TSearchIndex::EntryName(const TIOBauteil& entry) {
    std::string name = entry.GetTypeName();
    const std::size_t cr = name.find('\r');
    if (cr != std::string::npos) name[cr] = ' ';
    return name;
}

std::vector<std::string> TSearchIndex::Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    // Two blanks between a and b give "a", "" and "b", while "a " gives just "a", because start
    // then equals the size and the loop ends.
    while (start < text.size()) {
        const std::size_t blank = text.find(' ', start);
        if (blank == std::string::npos) {
            words.push_back(text.substr(start));
            break;
        }
        words.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
    return words;
}

bool TSearchIndex::Matches(const std::string& name, const std::string& text) {
    const std::string upperName = AnsiUpperCase(name);
    // Words may match in any order and inside longer words: "or 2" finds "2 NOR".
    for (const std::string& word : Words(text)) {
        if (word.empty() || upperName.find(AnsiUpperCase(word)) == std::string::npos) return false;
    }
    return true;
}

bool TSearchIndex::IsHardwareKey(const std::string& key) {
    return key.rfind(kHardwarePrefix, 0) == 0;
}

std::string TSearchIndex::DriverClassOfKey(const std::string& key) {
    // sizeof counts the closing NUL, so 9 - 1 = 8 characters are cut: "HardwareTX" gives "TX".
    return IsHardwareKey(key) ? key.substr(sizeof(kHardwarePrefix) - 1) : std::string();
}

}  // namespace nemrix
