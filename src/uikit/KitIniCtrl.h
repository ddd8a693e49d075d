#pragma once
// The kit's INI control: named string values kept either in an INI file or under a registry key,
// with per-user sections and an optional reversible encoding of the stored text.
//
// Linux has no registry: a registry root is a per-user INI-format file in the user's
// configuration folder ("Registry/HKEY_CURRENT_USER.INI" ...), in which the key path and the
// section form the group. Both targets go through the program's INI file class; the kit reaches
// it through TKitIniFileIntf, which the program installs (SetKitIniFileOpener).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "uikit/KitCustomComponent.h"
#include "uikit/KitIniFileIntf.h"
#include "uikit/KitSysQuery.h"

namespace nemrix {

// Hides text from casual reading; it protects nothing, so nothing secret is stored through it.
// A 16-bit state starts as the key; each output byte is the input byte xor the state's high byte,
// and the state advances with the encoded byte: (state + byte) * 27268 + 94264.
std::string KitEncodeText(const std::string& text, uint16_t key);
std::string KitDecodeText(const std::string& text, uint16_t key);

enum class TKitRegRootKey { rpClassesRoot, rpCurrentUser, rpLocalMachine, rpUsers, rpCurrentConfig, rpDynData };
enum class TKitIniTarget { itIniFile, itRegistry, itAuto };
enum class TKitIniCryptMode { icmKey, icmTextKey, icmCustom };

// The handle value of a root ($80000001 for the current user ...).
uint32_t KitRootKeyHandle(TKitRegRootKey root);
// "HKEY_CURRENT_USER" ...
std::string KitRootKeyName(TKitRegRootKey root);

// One registry key as a group of the root's file. Values are stored with control characters, "\"
// and outer blanks escaped, so every byte string comes back as written.
class TKitRegIniFile {
public:
    TKitRegIniFile(TKitRegRootKey root, const std::string& keyPath, bool readOnly);
    ~TKitRegIniFile();

    // The file that holds the root.
    static std::string RootFileName(TKitRegRootKey root);

    std::string ReadString(const std::string& section, const std::string& ident, const std::string& defaultValue);
    bool WriteString(const std::string& section, const std::string& ident, const std::string& value);
    bool DeleteKey(const std::string& section, const std::string& ident);

private:
    std::string Group(const std::string& section) const;

    TKitRegRootKey root_;
    std::string keyPath_;
    bool readOnly_;
    std::unique_ptr<TKitIniFileIntf> file_;
};

using TKitIniCryptEvent = std::function<void(QObject* sender, std::string& text)>;

class TKitIniCtrl : public TKitCustomComponent {
    Q_OBJECT
public:
    static constexpr uint16_t kDefaultEncKey = 28461;

    explicit TKitIniCtrl(QObject* owner = nullptr);
    ~TKitIniCtrl() override;

    bool AlphaCounter() const { return alphaCounter_; }
    void SetAlphaCounter(bool value);
    bool Common() const { return common_; }
    void SetCommon(bool value) { common_ = value; }
    const std::string& IniFile() const { return iniFile_; }
    // A name without extension gets ".INI".
    void SetIniFile(const std::string& value);
    TKitPathPrefix IniPrefix() const { return iniPrefix_; }
    void SetIniPrefix(TKitPathPrefix value) { iniPrefix_ = value; }
    uint8_t MaxEntries() const { return maxEntries_; }
    // Refused above 26 while AlphaCounter is on.
    void SetMaxEntries(uint8_t value);
    bool NetUser() const { return netUser_; }
    // Switching on makes User the current user's name.
    void SetNetUser(bool value);
    const std::string& User() const { return user_; }
    void SetUser(const std::string& value) { user_ = value; }
    const std::string& RegPath() const { return regPath_; }
    void SetRegPath(const std::string& value) { regPath_ = value; }
    TKitRegRootKey RegRoot() const { return regRoot_; }
    void SetRegRoot(TKitRegRootKey value) { regRoot_ = value; }
    TKitIniTarget Target() const { return target_; }
    void SetTarget(TKitIniTarget value) { target_ = value; }
    uint16_t EncKey() const { return encKey_; }
    void SetEncKey(uint16_t value) { encKey_ = value; }
    bool Encoded() const { return encoded_; }
    void SetEncoded(bool value) { encoded_ = value; }
    TKitIniCryptMode CryptMode() const { return cryptMode_; }
    void SetCryptMode(TKitIniCryptMode value) { cryptMode_ = value; }
    TKitIniCryptEvent OnEncodeString;
    TKitIniCryptEvent OnDecodeString;

    // The target in use: itAuto works as the registry.
    bool UsesIniFile() const { return target_ == TKitIniTarget::itIniFile; }

    std::string ReadString(const std::string& section, const std::string& ident, const std::string& defaultValue);
    bool WriteString(const std::string& section, const std::string& ident, const std::string& value);
    bool DeleteKey(const std::string& section, const std::string& ident);

    // The INI file's full name: IniFile (the program's name with ".INI" when empty) in the folder
    // of IniPrefix, or unchanged with ppFixed.
    std::string GetIniFileName();
    // RegPath with a trailing "\", or the application's registry path when it is blank.
    std::string GetRegPath() const;
    // The section as stored: the last one used for a blank name ("Common" at first), with the
    // user prefix in INI files without Common, the key itself for "#ROOT" in the registry.
    std::string GetSection(const std::string& section);

    virtual std::string GetUserName() const;
    virtual std::string EncodeString(const std::string& text);
    virtual std::string DecodeString(const std::string& text);

private:
    bool alphaCounter_ = false;
    bool common_ = true;
    std::string iniFile_;
    TKitPathPrefix iniPrefix_ = TKitPathPrefix::ppWindows;
    uint8_t maxEntries_ = 16;
    bool netUser_ = false;
    std::string user_;
    std::string regPath_;
    TKitRegRootKey regRoot_ = TKitRegRootKey::rpCurrentUser;
    TKitIniTarget target_ = TKitIniTarget::itAuto;
    uint16_t encKey_ = kDefaultEncKey;
    bool encoded_ = false;
    TKitIniCryptMode cryptMode_ = TKitIniCryptMode::icmKey;
    std::string lastSection_;
    bool hasLastSection_ = false;
};

}  // namespace nemrix
