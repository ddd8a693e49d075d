#pragma once
// The quick search of components: every component name of the libraries once, with the key that
// creates it ("Hardware" + driver class for a hardware entry, else the component's class), and
// the matching of a search text against the names.
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/palette/LibraryGroups.h"

namespace nemrix {

class TBauteil;
class TBibo;
class TIOBauteil;

// A library file of the palette that is there but could not be read whole, and why (the
// message names the file).
struct TUnreadLibrary {
    std::string FileName;
    QString Message;
};
// Reads a library file into a palette model of its own: a file that is not there reads as
// nothing; one that cannot be read (no regular file, unreadable, a fault in its records) keeps
// the entries read before the fault and is added to unread.
void ReadLibraryInto(TBibo& bibo, const std::string& file, std::vector<TUnreadLibrary>& unread);

class TSearchIndex {
public:
    // The creation key of a palette entry.
    using TKeyOf = std::function<std::string(const TBauteil& entry)>;
    // The prefix of the keys of hardware entries; the driver's class name follows it.
    static constexpr char kHardwarePrefix[] = "Hardware";

    // Empties the index, then reads the library file of every record of the table (in record
    // order) that exists in the folder (which ends in a separator): each component entry's name is
    // added with its key once. A library that cannot be read adds the entries read before the
    // fault and is listed in Unread().
    void Build(const TLibraryGroupTable& groups, const std::string& libraryFolder, const TKeyOf& keyOf);
    const std::vector<TUnreadLibrary>& Unread() const { return unread_; }
    void Clear();
    // Appends the name with its key unless the index holds the name already; true when added.
    bool Add(const std::string& name, const std::string& key);

    // Parallel lists, in the order the names were added.
    const std::vector<std::string>& Names() const { return names_; }
    const std::vector<std::string>& Keys() const { return keys_; }
    // The key of a name; nullptr when the index does not hold it.
    const std::string* KeyOf(const std::string& name) const;
    // The names that match the text, in index order.
    std::vector<std::string> Find(const std::string& text) const;

    // The name of a palette entry: its caption with the first carriage return as a blank.
    static std::string EntryName(const TIOBauteil& entry);
    // The words of a search text: split at every blank, so that a leading blank or two blanks in
    // a row give an empty word; a blank at the end closes the last word.
    static std::vector<std::string> Words(const std::string& text);
    // Every word, upper-cased by the program's code page, is contained in the upper-cased name;
    // an empty word matches no name, and a text without words matches every name.
    static bool Matches(const std::string& name, const std::string& text);
    // The driver class named by a key, or an empty text when the key is no hardware key.
    static std::string DriverClassOfKey(const std::string& key);
    static bool IsHardwareKey(const std::string& key);

private:
    std::vector<std::string> names_;
    std::vector<std::string> keys_;
    std::vector<TUnreadLibrary> unread_;
};

}  // namespace nemrix
