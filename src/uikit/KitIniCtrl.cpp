/*
 * Keeps named strings in an INI file or in a per-root file that stands in for the registry,
 * encoding them on request. TKitIniCtrl turns a caller's section into the stored one, encodes the
 * value and then either opens the INI file through the installed opener or hands over to a
 * short-lived TKitRegIniFile, which adds the key path and escaping. Reading takes the same path
 * backwards. The opener is shared by the whole program and has to be installed before the first
 * access; the control itself remembers the last section, so the order of calls matters when a
 * blank name is passed.
 */
#include "uikit/KitIniCtrl.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

#include "uikit/KitClass.h"
#include "uikit/KitUtils.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// Guards g_opener alone; the controls and the opened files have no locking here.
std::mutex g_openerMutex;
TKitIniFileOpener g_opener;

const char kHex[] = "0123456789ABCDEF";

// Escapes what an INI line cannot carry: control bytes, "\" and outer blanks.
std::string EscapeValue(const std::string& value) {
    // Inner blanks and bytes from 0x80 up pass unchanged. For example, a blank followed by a\b
    // becomes \x20a\x5Cb, and a value of one blank becomes \x20.
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        const bool outerBlank = c == ' ' && (i == 0 || i + 1 == value.size());
        if (c < 0x20 || c == 0x7F || c == '\\' || outerBlank) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Returns -1 for a character that is no hex digit, which lets UnescapeValue tell a broken escape
// from the digit 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reverses EscapeValue. An incomplete or malformed escape is kept literally, so \x4 at the end
// stays as it is.
std::string UnescapeValue(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 3 < value.size() && value[i + 1] == 'x') {
            const int hi = HexDigit(value[i + 2]), lo = HexDigit(value[i + 3]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                // Steps over the whole escape, so its result is not scanned again: a stored
                // \x5Cx41 yields the text \x41, not the letter A.
                i += 3;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

// Creates the folder of a file about to be written.
void EnsureFolderOf(const std::string& fileName) {
    const QString folder = QFileInfo(PathToQ(fileName)).absolutePath();
    // mkpath creates missing parent folders as well and accepts a folder that already exists.
    if (!folder.isEmpty()) QDir().mkpath(folder);
}

}  // namespace

// Replaces the opener for later calls; files already open are unaffected. An empty function
// uninstalls it.
void SetKitIniFileOpener(TKitIniFileOpener opener) {
    std::lock_guard<std::mutex> lock(g_openerMutex);
    g_opener = std::move(opener);
}

std::unique_ptr<TKitIniFileIntf> KitOpenIniFile(const std::string& fileName) {
    TKitIniFileOpener opener;
    {
        // The opener is copied under the lock and called after its release. A slow opener then
        // blocks nobody, and one that calls SetKitIniFileOpener does not lock the same mutex
        // twice.
        std::lock_guard<std::mutex> lock(g_openerMutex);
        opener = g_opener;
    }
    return opener ? opener(fileName) : nullptr;
}

// The output has the length of the input and may contain zero bytes. With key 28461 (0x6F2D) the
// first "A" becomes 0x41 xor 0x6F = 0x2E; the state moves to 35108 (0x8924), so a second "A"
// becomes 0xC8.
std::string KitEncodeText(const std::string& text, uint16_t key) {
    std::string out(text.size(), '\0');
    uint16_t state = key;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) ^ (state >> 8));
        out[i] = static_cast<char>(c);
        // The cast keeps the low 16 bits. The constants must match those in KitDecodeText, or text
        // stored earlier no longer decodes.
        state = static_cast<uint16_t>((uint32_t(state) + c) * 27268u + 94264u);
    }
    return out;
}

std::string KitDecodeText(const std::string& text, uint16_t key) {
    std::string out(text.size(), '\0');
    uint16_t state = key;
    for (size_t i = 0; i < text.size(); ++i) {
        // The state advances with the encoded byte, which is the input here and the output in
        // KitEncodeText; both therefore run through the same states.
        const uint8_t c = static_cast<uint8_t>(text[i]);
        out[i] = static_cast<char>(c ^ (state >> 8));
        state = static_cast<uint16_t>((uint32_t(state) + c) * 27268u + 94264u);
    }
    return out;
}

uint32_t KitRootKeyHandle(TKitRegRootKey root) {
    switch (root) {
        case TKitRegRootKey::rpClassesRoot: return 0x80000000u;
        case TKitRegRootKey::rpCurrentUser: return 0x80000001u;
        case TKitRegRootKey::rpLocalMachine: return 0x80000002u;
        case TKitRegRootKey::rpUsers: return 0x80000003u;
        case TKitRegRootKey::rpCurrentConfig: return 0x80000005u;
        case TKitRegRootKey::rpDynData: return 0x80000006u;
    }
    // Reached only by a value outside the enum; 0 is none of the handles above.
    return 0;
}

// The name is also the file name in RootFileName, so changing one would cut the program off from
// the values stored under it.
std::string KitRootKeyName(TKitRegRootKey root) {
    switch (root) {
        case TKitRegRootKey::rpClassesRoot: return "HKEY_CLASSES_ROOT";
        case TKitRegRootKey::rpCurrentUser: return "HKEY_CURRENT_USER";
        case TKitRegRootKey::rpLocalMachine: return "HKEY_LOCAL_MACHINE";
        case TKitRegRootKey::rpUsers: return "HKEY_USERS";
        case TKitRegRootKey::rpCurrentConfig: return "HKEY_CURRENT_CONFIG";
        case TKitRegRootKey::rpDynData: return "HKEY_DYN_DATA";
    }
    return {};
}

// ---- TKitRegIniFile

TKitRegIniFile::TKitRegIniFile(TKitRegRootKey root, const std::string& keyPath, bool readOnly)
    : root_(root), keyPath_(keyPath), readOnly_(readOnly) {
    // The folder must exist before a file in it can be written. A read-only instance creates
    // nothing on disk.
    if (!readOnly) EnsureFolderOf(RootFileName(root));
    // May be null when no opener is installed; each access below tests it first.
    file_ = KitOpenIniFile(RootFileName(root));
    while (!keyPath_.empty() && keyPath_.front() == '\\') keyPath_.erase(0, 1);
    while (!keyPath_.empty() && keyPath_.back() == '\\') keyPath_.pop_back();
}

TKitRegIniFile::~TKitRegIniFile() = default;

std::string TKitRegIniFile::RootFileName(TKitRegRootKey root) {
    // Nothing is put between the prefix and "Registry/", so the prefix has to end in a separator.
    return KitPathPrefix(TKitPathPrefix::ppWindows, true) + "Registry/" + KitRootKeyName(root) + ".INI";
}

std::string TKitRegIniFile::Group(const std::string& section) const {
    if (section.empty()) return keyPath_;
    return keyPath_.empty() ? section : keyPath_ + "\\" + section;
}

std::string TKitRegIniFile::ReadString(const std::string& section, const std::string& ident,
                                       const std::string& defaultValue) {
    if (!file_) return defaultValue;
    // Tells a missing entry from one stored as an empty string. The default goes back as passed,
    // without unescaping.
    const std::string marker = "\x01";  // never produced by EscapeValue
    const std::string stored = file_->ReadString(Group(section), ident, marker);
    return stored == marker ? defaultValue : UnescapeValue(stored);
}

bool TKitRegIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    // A missing file and read-only mode both give a plain false.
    if (!file_ || readOnly_) return false;
    return file_->WriteString(Group(section), ident, EscapeValue(value));
}

bool TKitRegIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    if (!file_ || readOnly_) return false;
    return file_->DeleteKey(Group(section), ident);
}

// ---- TKitIniCtrl

TKitIniCtrl::TKitIniCtrl(QObject* owner) : TKitCustomComponent(owner) {}

TKitIniCtrl::~TKitIniCtrl() { Destroying(); }

void TKitIniCtrl::SetAlphaCounter(bool value) {
    if (value == alphaCounter_) return;
    alphaCounter_ = value;
    // Upholds the limit SetMaxEntries enforces from the other side. Switching off later does not
    // bring the old number back: 40 becomes 26 and stays 26.
    if (maxEntries_ > 26) maxEntries_ = 26;
}

void TKitIniCtrl::SetIniFile(const std::string& value) {
    iniFile_ = value;
    // An empty name stays empty, because GetIniFileName takes that as the sign to derive one.
    if (!iniFile_.empty() && !KitHasExtension(iniFile_)) iniFile_ += ".INI";
}

void TKitIniCtrl::SetMaxEntries(uint8_t value) {
    if (alphaCounter_ && value > 26) return;
    maxEntries_ = value;
}

void TKitIniCtrl::SetNetUser(bool value) {
    if (value == netUser_) return;
    netUser_ = value;
    // Fills user_ once. While NetUser is on, GetSection asks GetUserName again; after switching
    // off, this stored name is what it uses.
    if (value) user_ = GetUserName();
}

std::string TKitIniCtrl::GetUserName() const { return SysUserName(); }

std::string TKitIniCtrl::GetIniFileName() {
    // The derived name is stored, so IniFile() returns it from then on.
    if (iniFile_.empty()) iniFile_ = KitProgramPathStem() + ".INI";
    if (iniPrefix_ == TKitPathPrefix::ppFixed) return iniFile_;
    // Any folder in IniFile is dropped here; only its last part is joined to the prefix.
    return KitPathPrefix(iniPrefix_, true) + KitExtractFileName(iniFile_);
}

std::string TKitIniCtrl::GetRegPath() const {
    if (KitIsBlank(regPath_)) return KitRegistryPath();
    return regPath_.back() == '\\' ? regPath_ : regPath_ + "\\";
}

// Each non-blank call changes what a later blank name means. With Common off and user "bob",
// "Main" gives "bob.Main" in an INI file, and a following blank name gives "bob.Main" again,
// without a second prefix.
std::string TKitIniCtrl::GetSection(const std::string& section) {
    if (KitIsBlank(section)) return hasLastSection_ ? lastSection_ : std::string("Common");
    std::string result = section;
    if (UsesIniFile()) {
        if (!common_) result = (netUser_ ? GetUserName() : user_) + "." + section;
    } else if (section == "#ROOT") {
        result.clear();
    }
    lastSection_ = result;
    // A separate flag is needed because "#ROOT" leaves an empty lastSection_, which still counts
    // as the last one used.
    hasLastSection_ = true;
    return result;
}

std::string TKitIniCtrl::EncodeString(const std::string& text) {
    switch (cryptMode_) {
        case TKitIniCryptMode::icmKey: return KitEncodeText(text, encKey_);
        // Six-bit text is the outer layer, so DecodeString has to remove it before undoing the
        // key.
        case TKitIniCryptMode::icmTextKey: return KitToSixBitText(KitEncodeText(text, encKey_));
        case TKitIniCryptMode::icmCustom: {
            std::string out = text;
            // Without a handler the text passes unchanged. The two handlers must reverse each
            // other, or values and defaults come back altered.
            if (OnEncodeString) OnEncodeString(this, out);
            return out;
        }
    }
    return text;
}

std::string TKitIniCtrl::DecodeString(const std::string& text) {
    switch (cryptMode_) {
        case TKitIniCryptMode::icmKey: return KitDecodeText(text, encKey_);
        case TKitIniCryptMode::icmTextKey: return KitDecodeText(KitFromSixBitText(text), encKey_);
        case TKitIniCryptMode::icmCustom: {
            std::string out = text;
            if (OnDecodeString) OnDecodeString(this, out);
            return out;
        }
    }
    return text;
}

std::string TKitIniCtrl::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& defaultValue) {
    const std::string sec = GetSection(section);
    // The default is encoded too, since the last line decodes whatever it got, stored value or
    // default.
    const std::string def = encoded_ ? EncodeString(defaultValue) : defaultValue;
    std::string stored = def;
    if (UsesIniFile()) {
        if (auto file = KitOpenIniFile(GetIniFileName())) stored = file->ReadString(sec, ident, def);
    } else {
        // Read-only, so a mere read creates no registry folder.
        TKitRegIniFile reg(regRoot_, GetRegPath(), true);
        stored = reg.ReadString(sec, ident, def);
    }
    return encoded_ ? DecodeString(stored) : stored;
}

bool TKitIniCtrl::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    const std::string sec = GetSection(section);
    const std::string stored = encoded_ ? EncodeString(value) : value;
    if (UsesIniFile()) {
        const std::string fileName = GetIniFileName();
        // Only writing creates the folder; ReadString and DeleteKey leave the disk layout alone.
        EnsureFolderOf(fileName);
        auto file = KitOpenIniFile(fileName);
        return file && file->WriteString(sec, ident, stored);
    }
    TKitRegIniFile reg(regRoot_, GetRegPath(), false);
    // TKitRegIniFile escapes the encoded text, so control bytes produced by the key survive in the
    // file.
    return reg.WriteString(sec, ident, stored);
}

bool TKitIniCtrl::DeleteKey(const std::string& section, const std::string& ident) {
    const std::string sec = GetSection(section);
    if (UsesIniFile()) {
        auto file = KitOpenIniFile(GetIniFileName());
        return file && file->DeleteKey(sec, ident);
    }
    // Opened for writing, because a read-only instance refuses to delete.
    TKitRegIniFile reg(regRoot_, GetRegPath(), false);
    return reg.DeleteKey(sec, ident);
}

}  // namespace nemrix
