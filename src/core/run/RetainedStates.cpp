/*
 * Carries component states and hardware settings between a board with its nested macro boards and
 * INI files. State sections take their prefix from the board's name, hardware sections from a
 * running board number that writing and reading must count alike. Both loaders look a section up
 * through one tag fallback per file, so a file written under another language's type tags is still
 * found. The file functions wrap these walks: they open the file, run the walk and report a
 * refusal or a failed write through errorText. The text pair at the end encodes strings with
 * control characters or outer spaces for a single INI value and decodes them again.
 */
#include "core/run/RetainedStates.h"

#include <QString>
#include <map>
#include <utility>
#include <vector>

#include "core/board/BT_Makro.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/model/Iobt.h"
#include "core/files/FileErrors.h"
#include "core/files/ProjectFile.h"
#include "core/run/CompactRun.h"
#include "core/run/RunServices.h"
#include "core/board/Schaltung.h"
#include "core/text/Translator.h"
#include "core/model/ValueScope.h"
#include "core/text/formats.h"

namespace nemrix {

namespace {

constexpr int kLanguages[] = {0, 1, 2};  // German, English, French

using projectfile::Lower;

// Prefix "1", tag "LED" and number 3 give "1.LED3". Nothing separates the tag from the number, so
// a name cannot be split back into the two with certainty.
std::string Section(const std::string& prefix, const std::string& tag, int number) {
    return prefix + "." + tag + std::to_string(number);
}

// Looks up the type tags of a component's class in the other languages, and tells whether a file
// could hold a section under such a tag at all (a section of the same board prefix and number).
class TTagFallback {
public:
    // The section names are collected once, in lower case, so the object describes the file as it
    // was at this moment. Sections added to ini later are not seen by MayHaveOtherTag.
    explicit TTagFallback(TIniFile& ini) {
        for (const std::string& section : ini.ReadSections()) sections_.push_back(Lower(section));
    }

    // Whether some section other than own could be prefix "." <tag> number for another tag.
    bool MayHaveOtherTag(const std::string& prefix, int number, const std::string& own) const {
        // This is a cheap filter and may say yes too often: for prefix "1" and number 3,
        // "1.lamp13" passes because it starts with "1." and ends in "3". TagToRead therefore still
        // asks for the exact section. A no is reliable and spares creating probe objects.
        const std::string head = Lower(prefix) + ".";
        const std::string tail = std::to_string(number);
        const std::string mine = Lower(own);
        for (const std::string& s : sections_) {
            // The length test demands at least one character of tag between head and tail. It also
            // keeps the subtraction in the tail comparison from going below zero.
            if (s == mine || s.size() <= head.size() + tail.size()) continue;
            if (s.compare(0, head.size(), head) != 0) continue;
            if (s.compare(s.size() - tail.size(), tail.size(), tail) != 0) continue;
            return true;
        }
        return false;
    }

    // The type tag the component would carry in the language.
    std::string TagIn(TIOBauteil& component, int language) {
        // Hardware components get their tag from the hook and bypass the cache. Without a hook, or
        // with an empty answer, the present tag comes back, which TagToRead then skips as nothing
        // new.
        if (IsHardwareComponent(component)) {
            const auto& hook = HardwareRunHooks().TypeTagInLanguage;
            std::string tag = hook ? hook(component, language) : std::string();
            return tag.empty() ? component.TypeTag.str() : tag;
        }
        // The tag is looked up by class and language, not by component, so many components of one
        // class cost one probe object per language.
        const auto key = std::make_pair(&component.ClassType(), language);
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
        std::string tag = component.TypeTag;
        // The probe must be created while the language index is switched, since its TypeTag is
        // taken as the tag of that language. TagToRead compares its candidates with
        // LanguageIndex(), so the switched value must not outlast this call.
        const TValueScope<int> probeLanguage(LanguageIndex, SetLanguageIndex, language);
        try {
            std::unique_ptr<TPersistent> probe = component.ClassType().Create();
            if (auto* other = dynamic_cast<TIOBauteil*>(probe.get())) tag = other->TypeTag;
        } catch (...) {
            // A class that cannot be made for the lookup keeps its own tag.
        }
        // The result is stored even when the probe failed, so a class that cannot be created is
        // not tried again for that language.
        cache_.emplace(key, tag);
        return tag;
    }

    // The tag whose section the component should read: its own when that section exists or no
    // other language's does; else the first of German, English, French that has one.
    std::string TagToRead(TIniFile& ini, TIOBauteil& component, const std::string& prefix) {
        const std::string own = Section(prefix, component.TypeTag, component.Number);
        // The component's own section wins even if one under another language's tag exists too.
        // The filter runs only when the own section is missing.
        if (ini.SectionExists(own) || !MayHaveOtherTag(prefix, component.Number, own)) return component.TypeTag;
        for (const int language : kLanguages) {
            if (language == LanguageIndex()) continue;
            const std::string tag = TagIn(component, language);
            if (tag == component.TypeTag) continue;
            if (ini.SectionExists(Section(prefix, tag, component.Number))) return tag;
        }
        return component.TypeTag;
    }

private:
    std::vector<std::string> sections_;
    std::map<std::pair<const TClassInfo*, int>, std::string> cache_;
};

// Sets the component's type tag for the lifetime of the guard.
class TBorrowedTag {
public:
    // The old tag is copied before it is overwritten, and the destructor puts it back even when
    // loading throws. The component must outlive the guard, which keeps a reference to it.
    TBorrowedTag(TIOBauteil& component, const std::string& tag) : component_(component), own_(component.TypeTag) {
        component_.TypeTag = tag;
    }
    ~TBorrowedTag() { component_.TypeTag = own_; }
    TBorrowedTag(const TBorrowedTag&) = delete;
    TBorrowedTag& operator=(const TBorrowedTag&) = delete;

private:
    TIOBauteil& component_;
    std::string own_;
};

// A macro's own state is not loaded here; the walk goes into its inner board instead, and a macro
// without one is skipped. Objects that are no TIOBauteil load directly, without a tag lookup.
void LoadBoardStates(TPlatine& board, TIniFile& ini, TTagFallback& fallback) {
    for (std::size_t i = 0; i < board.Objects.size(); ++i) {
        TBauteil* object = board.Objects[i].get();
        if (auto* macro = dynamic_cast<TMakro*>(object)) {
            if (macro->InnerBoard() != nullptr) LoadBoardStates(*macro->InnerBoard(), ini, fallback);
            continue;
        }
        auto* component = dynamic_cast<TIOBauteil*>(object);
        if (component == nullptr) {
            object->LoadState(ini, board.BoardName, false);
            continue;
        }
        const std::string tag = fallback.TagToRead(ini, *component, board.BoardName);
        if (tag == component->TypeTag) {
            component->LoadState(ini, board.BoardName, false);
        } else {
            // LoadState receives only the board's prefix, not a section name, so the other tag has
            // to be passed through the component's TypeTag for the length of the call.
            TBorrowedTag borrowed(*component, tag);
            component->LoadState(ini, board.BoardName, false);
        }
    }
}

void ReadBoardHardware(TPlatine& board, TIniFile& ini, int& counter, TTagFallback& fallback) {
    // The prefix is fixed before the macros raise counter. Boards are numbered depth first: with
    // macros A and B on the root and C inside A, the root is 1, A is 2, C is 3 and B is 4.
    const std::string prefix = std::to_string(counter);
    const auto& hooks = HardwareRunHooks();
    for (const auto& object : board.Objects) {
        if (!IsHardwareComponent(*object)) continue;
        auto* component = dynamic_cast<TIOBauteil*>(object.get());
        if (component == nullptr || !hooks.ReadSettings) continue;
        // The hook takes the full section name, so the tag found goes straight into it and the
        // component's TypeTag stays untouched.
        const std::string tag = fallback.TagToRead(ini, *component, prefix);
        hooks.ReadSettings(*component, ini, Section(prefix, tag, component->Number));
    }
    for (const auto& object : board.Objects) {
        auto* macro = dynamic_cast<TMakro*>(object.get());
        if (macro == nullptr) continue;
        // The number is used up even by a macro without an inner board. WriteHardwareIni does the
        // same; if only one of them did, all later boards would read the wrong sections.
        ++counter;
        if (macro->InnerBoard() != nullptr) ReadBoardHardware(*macro->InnerBoard(), ini, counter, fallback);
    }
}

// Succeeds when the file is not refused and either nothing was changed or the update worked;
// UpdateFile is called only for a modified file. On success errorText is left as it was.
bool Finish(TIniFile& ini, QString* errorText) {
    // A refused file is said even with nothing to write: the panel's settings go there as well.
    if (ini.Refusal() == platform::RegularFileError::None && (!ini.Modified() || ini.UpdateFile())) return true;
    if (errorText != nullptr) {
        *errorText = ini.Refusal() != platform::RegularFileError::None ? RefusedWriteMessage(ini.FileName(), ini.Refusal())
                                                                       : ini.ErrorString();
    }
    return false;
}

// A file kept beside the project is read only as a regular file in its own place; a refused one
// reads as empty (every component keeps its class's default), and errorText names it.
void Refused(const TIniFile& ini, QString* errorText) {
    // The text is cleared first, so after a read an empty errorText means that the file was not
    // refused.
    if (errorText == nullptr) return;
    errorText->clear();
    if (ini.Refusal() != platform::RegularFileError::None) *errorText = RefusedReadMessage(ini.FileName(), ini.Refusal());
}

}  // namespace

// ---- board walks

void SaveStates(TPlatine& board, TIniFile& ini) {
    BringPinsUpToDate(board);  // a state may be what an output holds
    for (std::size_t i = 0; i < board.Objects.size(); ++i) {
        TBauteil* object = board.Objects[i].get();
        if (auto* macro = dynamic_cast<TMakro*>(object)) {
            if (macro->InnerBoard() != nullptr) SaveStates(*macro->InnerBoard(), ini);
            continue;
        }
        object->SaveState(ini, board.BoardName);
    }
}

void LoadStates(TPlatine& board, TIniFile& ini) {
    // One fallback serves the whole recursion, so inner boards share the section list and the
    // cached tags.
    TTagFallback fallback(ini);
    LoadBoardStates(board, ini, fallback);
}

// Sections are written under the component's present tag. The order matters as in
// ReadBoardHardware: this board's components first, then the macros in Objects order, each raising
// counter before its inner board is entered.
void WriteHardwareIni(TPlatine& board, TIniFile& ini, int& counter) {
    const std::string prefix = std::to_string(counter);
    const auto& hooks = HardwareRunHooks();
    for (const auto& object : board.Objects) {
        if (!IsHardwareComponent(*object)) continue;
        auto* component = dynamic_cast<TIOBauteil*>(object.get());
        if (component == nullptr || !hooks.WriteSettings) continue;
        hooks.WriteSettings(*component, ini, Section(prefix, component->TypeTag, component->Number));
    }
    for (const auto& object : board.Objects) {
        auto* macro = dynamic_cast<TMakro*>(object.get());
        if (macro == nullptr) continue;
        ++counter;
        if (macro->InnerBoard() != nullptr) WriteHardwareIni(*macro->InnerBoard(), ini, counter);
    }
}

void ReadHardwareIni(TPlatine& board, TIniFile& ini, int& counter) {
    TTagFallback fallback(ini);
    ReadBoardHardware(board, ini, counter, fallback);
}

// ---- files

std::string StateFileName(const std::string& projectFileName) {
    return ProjectSettingsFileName(projectFileName.empty() ? ProgramFolder + "UNSAVED.PRJ" : projectFileName);
}

bool SaveComponentStates(TPlatine& root, const std::string& projectFileName, QString* errorText) {
    TIniFile ini(StateFileName(projectFileName), false, platform::Links::Refuse);
    SaveStates(root, ini);
    return Finish(ini, errorText);
}

void LoadComponentStates(TPlatine& root, const std::string& projectFileName, QString* errorText) {
    TIniFile ini(StateFileName(projectFileName), false, platform::Links::Refuse);
    Refused(ini, errorText);
    LoadStates(root, ini);
}

// The folder must end with its separator, because the rest is simply appended.
std::string HardwareIniName(const std::string& folder) { return folder + "Settings/HARDWARE.INI"; }

namespace {

// The hardware settings file's own folder ("Settings") in the package: a real folder, no link
// that would lead the file elsewhere.
std::string FolderOf(const std::string& fileName) {
    // Only '/' counts as a separator. A bare file name gives an empty folder, which
    // HardwareFolderRefusal accepts without a check.
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash);
}

// A refused folder is named itself, not the file that would lie in it.
platform::RegularFileError HardwareFolderRefusal(const std::string& fileName) {
    const std::string folder = FolderOf(fileName);
    return folder.empty() ? platform::RegularFileError::None : platform::PlainFolderPlace(folder);
}

}  // namespace

bool WriteHardwareSettings(TPlatine& root, const std::string& fileName, QString* errorText) {
    // The folder is checked before the file object is made, so with a refused folder no
    // component's settings are collected.
    if (const auto refusal = HardwareFolderRefusal(fileName); refusal != platform::RegularFileError::None) {
        if (errorText != nullptr) *errorText = RefusedFolderMessage(FolderOf(fileName), refusal);
        return false;
    }
    TIniFile ini(fileName, false, platform::Links::Refuse);
    // The root board's number must equal the start value in ReadHardwareSettings, since it becomes
    // the prefix of the root's sections.
    int counter = 1;
    WriteHardwareIni(root, ini, counter);
    return Finish(ini, errorText);
}

void ReadHardwareSettings(TPlatine& root, const std::string& fileName, QString* errorText) {
    // With a refused folder no component is touched. The function returns nothing, so errorText is
    // the caller's only sign of it.
    if (const auto refusal = HardwareFolderRefusal(fileName); refusal != platform::RegularFileError::None) {
        if (errorText != nullptr) *errorText = RefusedFolderMessage(FolderOf(fileName), refusal);
        return;
    }
    TIniFile ini(fileName, false, platform::Links::Refuse);
    Refused(ini, errorText);
    int counter = 1;
    ReadHardwareIni(root, ini, counter);
}

// ---- texts kept whole

namespace {
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::string EncodeStateText(const std::string& text) {
    // A leading quote forces quoting because DecodeStateText would otherwise take the text for an
    // encoded one. A backslash alone does not: C:\new is stored plain, and decoding leaves
    // unquoted values alone.
    bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '"');
    for (const char c : text) quote = quote || IsControl(static_cast<unsigned char>(c));
    if (!quote) return text;
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    // For example, the letter a, a tab, a quote and the letter b become "a\x09\"b" with the outer
    // quotes included. Bytes from 0x80 up are copied unchanged.
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (IsControl(u)) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string DecodeStateText(const std::string& value) {
    // Values without both outer quotes are returned as they stand. The size test rejects a lone
    // quote, which would otherwise count as its own opening and closing one.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
    std::string out;
    const std::size_t end = value.size() - 1;
    for (std::size_t i = 1; i < end; ++i) {
        const char c = value[i];
        // A backslash directly before the closing quote has nothing left to escape and is kept as
        // a character.
        if (c != '\\' || i + 1 >= end) {
            out += c;
            continue;
        }
        const char e = value[++i];
        if (e == 'r') {
            out += '\r';
        } else if (e == 'n') {
            // Both digits must lie before the closing quote. "\x09" gives 0 * 16 + 9, a tab, while
            // the incomplete "\x4" falls through to the last branch and yields x4.
            out += '\n';
        } else if (e == 'x' && i + 2 < end && HexDigit(value[i + 1]) >= 0 && HexDigit(value[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
            i += 2;
        } else {
            out += e;  // \\, \" and anything unknown: the character itself
        }
    }
    return out;
}

bool WriteStateText(TIniFile& ini, const std::string& section, const std::string& key, const std::string& text) {
    return ini.WriteString(section, key, EncodeStateText(text));
}

// Counterpart of WriteStateText: a key written by one should be read by the other, or the quotes
// and escapes would show up in the text.
std::string ReadStateText(TIniFile& ini, const std::string& section, const std::string& key) {
    return DecodeStateText(ini.ReadString(section, key, ""));
}

}  // namespace nemrix
