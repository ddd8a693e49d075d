#pragma once
// Windows INI files: "[section]" headers and "key=value" lines. Section and key names are compared
// without regard to case (Windows-1252 letters), values are byte strings (Windows-1252) returned as
// they stand in the file, with the blanks around them removed. A missing file reads as empty.
//
// With AutoFlush on (the default) the object behaves like the platform's INI routines: every write
// goes to the file at once, and reads see changes that another object or program made to the file
// meanwhile. With AutoFlush off the object is an in-memory copy that UpdateFile() writes back.
// Every save writes a temporary file in the same folder and renames it over the old one; a failed
// save leaves the old file as it was.
//
// Not thread-safe: one object belongs to one thread.
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RegularFile.h"
#include "uikit/KitIniFileIntf.h"

namespace nemrix {

class TIniFile : public TKitIniFileIntf {
public:
    // fileName: the file's name as the system has it (platform/FileName.h). With Links::Refuse
    // (a file kept beside a project) a symbolic link or anything but a regular file in the file's
    // place is neither read nor written nor replaced: the object reads as empty, every save fails
    // and Refusal() tells why.
    explicit TIniFile(const std::string& fileName, bool autoFlush = true, platform::Links links = platform::Links::Follow);
    explicit TIniFile(const QString& fileName, bool autoFlush = true, platform::Links links = platform::Links::Follow);
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;
    ~TIniFile() override;  // with AutoFlush off, unsaved changes are dropped: call UpdateFile()

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) override;
    // Decimal, or hexadecimal after "$" or "0x" (an optional sign first); anything else, an empty
    // value or a number outside 32 bits gives the default.
    int32_t ReadInteger(const std::string& section, const std::string& ident, int32_t defaultValue);
    // An integer value: true when not 0; not an integer: the default.
    bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue);
    // Decimal point or comma accepted; not a number: the default.
    double ReadFloat(const std::string& section, const std::string& ident, double defaultValue);

    // The writers return false when the value could not be stored (a name with a line break, or
    // with AutoFlush on, a failed save; ErrorString() then tells why). Line breaks inside a value
    // are stored as blanks so that a value can never add lines or sections to the file.
    bool WriteString(const std::string& section, const std::string& ident, const std::string& value) override;
    bool WriteInteger(const std::string& section, const std::string& ident, int32_t value);
    bool WriteBool(const std::string& section, const std::string& ident, bool value);  // "1" / "0"
    bool WriteFloat(const std::string& section, const std::string& ident, double value);  // "1.5", "1E-5"

    bool SectionExists(const std::string& section);
    bool ValueExists(const std::string& section, const std::string& ident);
    std::vector<std::string> ReadSections();                             // in file order
    std::vector<std::string> ReadSection(const std::string& section);    // the keys
    std::vector<std::string> ReadSectionValues(const std::string& section);  // "key=value"
    bool EraseSection(const std::string& section);
    bool DeleteKey(const std::string& section, const std::string& ident) override;

    const std::string& FileName() const { return fileName_; }  // the system's bytes
    const QString& FilePath() const { return path_; }

    bool AutoFlush() const { return autoFlush_; }
    void SetAutoFlush(bool on) { autoFlush_ = on; }
    bool Modified() const { return dirty_; }

    // Writes the contents to the file (temporary file, flushed to disk, renamed over the old one).
    // Returns false and keeps the old file when that fails.
    bool UpdateFile();
    const QString& ErrorString() const { return error_; }
    // Why the file's place was refused (Link, NotRegular), as found by the last read or save;
    // None when it was not.
    platform::RegularFileError Refusal() const { return refusal_; }

    // Files larger than this are read only this far and then never written back; lines longer than
    // kMaxLineLength bytes are skipped.
    static constexpr int64_t kMaxFileSize = 16 * 1024 * 1024;
    static constexpr std::size_t kMaxLineLength = 64 * 1024;

private:
    struct Line {
        std::string key;     // empty for lines that are not "key=value"
        std::string folded;  // key in the compared form
        std::string value;
        std::string raw;     // the line as read; empty once the entry was changed
        bool entry = false;
    };
    struct Section {
        std::string name;
        std::string folded;
        std::string rawHeader;
        std::vector<Line> lines;
    };
    struct Stamp {
        bool exists = false;
        uint64_t dev = 0, ino = 0;
        int64_t size = 0, mtimeSec = 0, mtimeNsec = 0;
        bool operator==(const Stamp&) const = default;
    };

    void Load();
    void Refresh();  // AutoFlush on: reload when the file changed on disk
    Stamp CurrentStamp() const;
    bool Save(bool syncToDisk);
    bool Changed();  // after a modification: save when AutoFlush is on
    std::string Serialize() const;
    Section* FindSection(const std::string& section);
    Line* FindLine(Section& s, const std::string& folded);
    const std::string* FindValue(const std::string& section, const std::string& ident);

    std::string fileName_;
    QString path_;
    bool autoFlush_;
    platform::Links links_;
    platform::RegularFileError refusal_ = platform::RegularFileError::None;
    bool dirty_ = false;
    bool truncated_ = false;  // file was too large to be held completely
    Stamp stamp_;
    QString error_;
    std::vector<Line> preamble_;  // lines before the first section
    std::vector<Section> sections_;
};

// Lets the kit's INI control keep its files and registry roots in TIniFile files.
void RegisterKitIniFiles();

}  // namespace nemrix
