/*
 * Holds an INI file in memory as lines grouped by section, so that a save can put comments, blank
 * lines and unchanged entries back in their own spelling. Load parses the file and stamps it; with
 * AutoFlush on, Refresh loads again when the stamp on disk differs. Lookups compare folded names
 * and take the first match. Writers change the lines and end in Changed, which saves at once or
 * only marks the object as modified. After a load that could not see the whole file, Save refuses
 * to write.
 */
#include "core/stream/IniFile.h"

#include <memory>

#include "core/stream/Codepage.h"
#include "core/stream/DecimalText.h"
#include "platform/FileName.h"
#include "platform/RegularFile.h"
#include "platform/SafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <limits>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace nemrix {

namespace {

// In the Latin block a capital lies 32 below its small letter (0xC4 becomes 0xE4); 0xD7 is the
// multiplication sign and stays. The switch holds letters at other distances.
unsigned char FoldByte(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
        case 0x8A: return 0x9A;  // Š
        case 0x8C: return 0x9C;  // Œ
        case 0x8E: return 0x9E;  // Ž
        case 0x9F: return 0xFF;  // Ÿ
        default: return c;
    }
}

std::string Fold(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
    return out;
}

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

// Integer text as the platform's StrToIntDef reads it.
bool ParseInteger(const std::string& text, int32_t& result) {
    // result is set only on success, so a caller must test the return value first.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= text.size()) return false;
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
        // Tested after each digit, so v fits 32 bits before the next multiplication and cannot
        // wrap, however long the text.
        if (v > 0xFFFFFFFFull) return false;
    }
    if (hex) {
        const auto u = static_cast<uint32_t>(v);
        // Hexadecimal is taken as a 32-bit pattern: "$FFFFFFFF" gives -1, and so does "-$1" by
        // unsigned wrap-around.
        result = static_cast<int32_t>(negative ? (0u - u) : u);
        return true;
    }
    // The signed range reaches one further below zero: "-2147483648" passes, "2147483648" does
    // not.
    if (negative ? v > 2147483648ull : v > 2147483647ull) return false;
    result = static_cast<int32_t>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
    return true;
}

bool ParseFloat(std::string text, double& result) {
    // "1,5" reads as 1.5, but "1,234.5" becomes "1.234.5" and is refused for its second point.
    for (char& c : text) {
        if (c == ',') c = '.';
    }
    long double v = 0;
    if (!ParseDecimal(text, v)) return false;
    result = static_cast<double>(v);
    return true;
}

// Shortest general form with 15 significant digits: "1.5", "0.1", "1E-5", "1E15".
std::string FormatFloat(double value) {
    char buf[64];
    // 15 digits hide binary rounding (0.1 + 0.2 is written as "0.3"), but a double that needs 17
    // does not read back bit for bit. to_chars ignores the locale, so the point stays a point.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    // to_chars gives the exponent a sign and at least two digits: "1E+15" becomes "1E15" and
    // "1E-05" becomes "1E-5".
    const std::size_t e = s.find('E');
    if (e != std::string::npos && s != "NAN" && s.find("INF") == std::string::npos) {
        std::string mant = s.substr(0, e);
        std::string exp = s.substr(e + 1);
        std::string sign;
        if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
            if (exp[0] == '-') sign = "-";
            exp.erase(0, 1);
        }
        while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
        s = mant + "E" + sign + exp;
    }
    return s;
}

}  // namespace

TIniFile::TIniFile(const std::string& fileName, bool autoFlush, platform::Links links)
    : fileName_(fileName), path_(PathToQ(fileName)), autoFlush_(autoFlush), links_(links) {
    Load();
}

TIniFile::TIniFile(const QString& fileName, bool autoFlush, platform::Links links)
    : fileName_(PathFromQ(fileName)), path_(fileName), autoFlush_(autoFlush), links_(links) {
    Load();
}

TIniFile::~TIniFile() = default;

// What Refresh compares. Where links are refused it describes the link itself, otherwise the file
// it leads to. Device and inode help tell a file renamed into place from the old one even when
// size and time agree. If the query fails, exists stays false.
TIniFile::Stamp TIniFile::CurrentStamp() const {
    Stamp s;
    struct stat st {};
    const QByteArray name = QFile::encodeName(path_);
    if ((links_ == platform::Links::Refuse ? ::lstat(name.constData(), &st) : ::stat(name.constData(), &st)) == 0) {
        s.exists = true;
        s.dev = static_cast<uint64_t>(st.st_dev);
        s.ino = static_cast<uint64_t>(st.st_ino);
        s.size = static_cast<int64_t>(st.st_size);
        s.mtimeSec = static_cast<int64_t>(st.st_mtim.tv_sec);
        s.mtimeNsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
    }
    return s;
}

void TIniFile::Load() {
    preamble_.clear();
    sections_.clear();
    dirty_ = false;
    truncated_ = false;
    // Taken before reading, so that a change made during the read differs from it and the next
    // Refresh loads again.
    stamp_ = CurrentStamp();

    refusal_ = platform::RegularFileError::None;
    // A missing file leaves truncated_ false, so a save may create it.
    if (!stamp_.exists) return;
    // Only a regular file is read (a FIFO or device named here would block or never end).
    const platform::RegularFile file =
        platform::OpenRegularFile(QFile::encodeName(path_).toStdString(), std::numeric_limits<int64_t>::max(), links_);
    if (file.fd < 0) {
        // It exists but cannot be read: never overwrite what we could not see.
        truncated_ = true;
        if (file.error == platform::RegularFileError::Link || file.error == platform::RegularFileError::NotRegular) {
            refusal_ = file.error;
        }
        error_ = file.error == platform::RegularFileError::Link         ? QStringLiteral("%1: a symbolic link").arg(path_)
                 : file.error == platform::RegularFileError::NotRegular ? QStringLiteral("%1: not a regular file").arg(path_)
                                                                        : QStringLiteral("%1: unreadable").arg(path_);
        return;
    }
    // Read as much as the file holds, on to the end should it have grown meanwhile, and never
    // beyond the limit.
    QByteArray data;
    // Whatever data holds after a failure is still parsed and can be looked up; truncated_ keeps
    // it from replacing the fuller file.
    if (!platform::ReadBounded(file.fd, kMaxFileSize, data)) {
        truncated_ = true;
        error_ = QStringLiteral("%1: file too large or unreadable").arg(path_);
    }
    ::close(file.fd);

    Section* current = nullptr;
    const char* p = data.constData();
    const char* end = p + data.size();
    while (p < end) {
        const char* q = p;
        while (q < end && *q != '\n' && *q != '\r') ++q;
        const std::size_t len = static_cast<std::size_t>(q - p);
        std::string raw(p, len);
        // CR LF is one break; a lone CR or LF ends a line too. A break at the end of the file adds
        // no empty line, as the loop stops there.
        if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n') ++q;
        p = (q < end) ? q + 1 : q;
        if (len > kMaxLineLength) continue;

        const std::string t = Trim(raw);
        if (!t.empty() && t[0] == '[') {
            const std::size_t close = t.find(']');
            Section s;
            // In "[Main]" close is 5, so the name is 4 bytes from index 1. Without a closing
            // bracket the rest of the line is the name.
            s.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            s.folded = Fold(s.name);
            s.rawHeader = raw;
            sections_.push_back(std::move(s));
            // push_back may move the sections, so the pointer is taken anew each time.
            current = &sections_.back();
            continue;
        }
        Line line;
        line.raw = raw;
        const std::size_t eq = t.find('=');
        // The first "=" splits: "a=b=c" has the key "a" and the value "b=c". Finding one also
        // proves that t is not empty, so t[0] is valid.
        if (eq != std::string::npos && t[0] != ';') {
            line.key = Trim(t.substr(0, eq));
            if (!line.key.empty()) {
                line.entry = true;
                line.folded = Fold(line.key);
                line.value = Trim(t.substr(eq + 1));
            }
        }
        if (!line.entry) line.key.clear();
        (current ? current->lines : preamble_).push_back(std::move(line));
    }
}

void TIniFile::Refresh() {
    if (!autoFlush_) return;
    // Load drops the lines in memory and with them every pointer into them, so methods call
    // Refresh before any lookup.
    if (CurrentStamp() != stamp_) Load();
}

TIniFile::Section* TIniFile::FindSection(const std::string& section) {
    const std::string f = Fold(Trim(section));
    // When a section occurs twice, only the first is searched.
    for (Section& s : sections_) {
        if (s.folded == f) return &s;
    }
    return nullptr;
}

TIniFile::Line* TIniFile::FindLine(Section& s, const std::string& folded) {
    for (Line& l : s.lines) {
        if (l.entry && l.folded == folded) return &l;
    }
    return nullptr;
}

// The pointer leads into sections_ and lasts until the next reload or change, so the text must be
// copied or parsed before either.
const std::string* TIniFile::FindValue(const std::string& section, const std::string& ident) {
    Refresh();
    Section* s = FindSection(section);
    if (!s) return nullptr;
    Line* l = FindLine(*s, Fold(Trim(ident)));
    return l ? &l->value : nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) {
    const std::string* v = FindValue(section, ident);
    return v ? *v : defaultValue;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& ident,
                              int32_t defaultValue) {
    const std::string* v = FindValue(section, ident);
    int32_t result;
    return (v && ParseInteger(*v, result)) ? result : defaultValue;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) {
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& ident,
                           double defaultValue) {
    const std::string* v = FindValue(section, ident);
    double result;
    return (v && ParseFloat(*v, result)) ? result : defaultValue;
}

bool TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) {
    const std::string sec = Trim(section);
    const std::string key = Trim(ident);
    // A "]" in the section or a "=" in the key would be split elsewhere on the next load, and the
    // entry not found again.
    if (HasLineBreak(sec) || HasLineBreak(key) || key.empty() || key.find('=') != std::string::npos ||
        sec.find(']') != std::string::npos) {
        error_ = QStringLiteral("invalid section or key name");
        return false;
    }
    std::string v = value;
    for (char& c : v) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    v = Trim(v);

    // Reloads before changing, since a save from older lines would undo what others wrote
    // meanwhile.
    Refresh();
    Section* s = FindSection(sec);
    if (!s) {
        // A blank line before a new section, as long as the file has something in it already.
        std::vector<Line>& last = sections_.empty() ? preamble_ : sections_.back().lines;
        // A changed entry has an empty raw as well, so its flag is tested to tell it from a real
        // blank line. An empty file gets no separator.
        if (!(sections_.empty() && preamble_.empty()) &&
            (last.empty() || !Trim(last.back().raw).empty() || last.back().entry)) {
            last.push_back(Line{});
        }
        Section ns;
        ns.name = sec;
        ns.folded = Fold(sec);
        sections_.push_back(std::move(ns));
        s = &sections_.back();
    }
    const std::string folded = Fold(key);
    if (Line* l = FindLine(*s, folded)) {
        if (l->value == v) return true;  // nothing changes
        l->value = v;
        // With raw empty, Serialize builds the line from key and value; the key keeps the file's
        // spelling.
        l->raw.clear();
    } else {
        Line nl;
        nl.entry = true;
        nl.key = key;
        nl.folded = folded;
        nl.value = v;
        // After the last entry, so that blank lines and comments at the end stay there.
        auto pos = s->lines.end();
        for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
            if (it->entry) pos = it + 1;
        }
        // pos at the end means that the last line is an entry or that there is none; in the second
        // case the new entry goes above the comments.
        if (pos == s->lines.end() && !s->lines.empty()) {
            bool anyEntry = false;
            for (const Line& l : s->lines) anyEntry = anyEntry || l.entry;
            if (!anyEntry) pos = s->lines.begin();
        }
        s->lines.insert(pos, std::move(nl));
    }
    return Changed();
}

bool TIniFile::WriteInteger(const std::string& section, const std::string& ident, int32_t value) {
    return WriteString(section, ident, std::to_string(value));
}

bool TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    return WriteString(section, ident, value ? "1" : "0");
}

bool TIniFile::WriteFloat(const std::string& section, const std::string& ident, double value) {
    return WriteString(section, ident, FormatFloat(value));
}

bool TIniFile::SectionExists(const std::string& section) {
    Refresh();
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) {
    return FindValue(section, ident) != nullptr;
}

std::vector<std::string> TIniFile::ReadSections() {
    Refresh();
    std::vector<std::string> out;
    for (const Section& s : sections_) {
        bool seen = false;
        for (const std::string& n : out) seen = seen || Fold(n) == s.folded;
        if (!seen) out.push_back(s.name);
    }
    return out;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) {
    Refresh();
    std::vector<std::string> out;
    if (Section* s = FindSection(section)) {
        for (const Line& l : s->lines) {
            // FindLine gives the first line with this key, so later duplicates fail the comparison
            // and only reachable entries are listed.
            if (l.entry && FindLine(*s, l.folded) == &l) out.push_back(l.key);
        }
    }
    return out;
}

std::vector<std::string> TIniFile::ReadSectionValues(const std::string& section) {
    Refresh();
    std::vector<std::string> out;
    if (Section* s = FindSection(section)) {
        for (const Line& l : s->lines) {
            if (l.entry && FindLine(*s, l.folded) == &l) out.push_back(l.key + "=" + l.value);
        }
    }
    return out;
}

bool TIniFile::EraseSection(const std::string& section) {
    Refresh();
    const std::string f = Fold(Trim(section));
    const std::size_t before = sections_.size();
    // Erases duplicates too; a second section of that name would otherwise surface on the next
    // read. Finding none is a success without a save.
    std::erase_if(sections_, [&](const Section& s) { return s.folded == f; });
    if (sections_.size() == before) return true;
    return Changed();
}

bool TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    Refresh();
    Section* s = FindSection(section);
    if (!s) return true;
    const std::string f = Fold(Trim(ident));
    const std::size_t before = s->lines.size();
    // Later lines with the same key go as well, or the next one would become the value.
    std::erase_if(s->lines, [&](const Line& l) { return l.entry && l.folded == f; });
    if (s->lines.size() == before) return true;
    return Changed();
}

bool TIniFile::Changed() {
    dirty_ = true;
    return autoFlush_ ? Save(false) : true;
}

bool TIniFile::UpdateFile() {
    return Save(true);
}

std::string TIniFile::Serialize() const {
    std::string out;
    const auto put = [&out](const Line& l) {
        // A blank line has an empty raw too; the entry flag keeps it blank.
        out += l.raw.empty() && l.entry ? l.key + "=" + l.value : l.raw;
        out += "\r\n";
    };
    for (const Line& l : preamble_) put(l);
    for (const Section& s : sections_) {
        out += s.rawHeader.empty() ? "[" + s.name + "]" : s.rawHeader;
        out += "\r\n";
        for (const Line& l : s.lines) put(l);
    }
    return out;
}

bool TIniFile::Save(bool syncToDisk) {
    // Memory holds only part of the file or nothing of it, and writing that would destroy the
    // rest.
    if (truncated_) {
        // A place refused at the read keeps its reason in error_.
        if (refusal_ == platform::RegularFileError::None) {
            error_ = QStringLiteral("%1 could not be read completely and is not overwritten").arg(path_);
        }
        return false;
    }
    // Written through a symbolic link to the file it names, keeping the link (unless refused).
    const std::string data = Serialize();
    platform::SafeSaveFile file(path_, links_);
    const QString target = file.TargetPath();
    bool ok = file.Open();
    ok = ok && file.Write(data.data(), static_cast<qint64>(data.size()));
    // Both failure paths leave dirty_ alone, so Modified() goes on reporting a change not yet on
    // disk.
    if (!ok) {
        refusal_ = file.Refusal();
        error_ = QStringLiteral("%1: %2").arg(target, file.ErrorString());
        return false;
    }
    if (!file.Commit(syncToDisk)) {
        refusal_ = file.Refusal();
        error_ = QStringLiteral("%1: cannot replace the file (%2)").arg(target, file.ErrorString());
        return false;
    }
    dirty_ = false;
    // Without a new stamp the next Refresh would take this save for a foreign change and load
    // again.
    stamp_ = CurrentStamp();
    return true;
}

void RegisterKitIniFiles() {
    // Opened with the constructor's defaults: each write is saved at once and links are followed.
    SetKitIniFileOpener([](const std::string& fileName) -> std::unique_ptr<TKitIniFileIntf> {
        return std::make_unique<TIniFile>(fileName);
    });
}

}  // namespace nemrix
