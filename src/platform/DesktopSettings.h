#pragma once
// The desktop's own settings: the keys of the desktop settings schemas (org.gnome.desktop.*, kept
// by GNOME, Cinnamon, Budgie and most GTK desktops), read and written as text in the notation of the
// settings tool ("uint32 500", "true", "'rgb'"). The program goes through the source in force: the
// machine's settings tool unless a test installed another. A key the desktop does not have, and an
// answer that is not of the key's type, read as absent; a write counts only when the desktop holds
// the new value afterwards.
#include <QString>

#include <cstdint>
#include <optional>

namespace nemrix::platform {

class DesktopSettingsSource {
public:
    virtual ~DesktopSettingsSource() = default;
    // The value of a key in text form; nullopt when the desktop has no such key.
    virtual std::optional<QString> Read(const QString& schema, const QString& key) const = 0;
    // Asks the desktop to take a value (text form). The answer is not trusted: callers read back.
    virtual void Write(const QString& schema, const QString& key, const QString& value) const = 0;
};

// The "gsettings" tool of the machine (at most two seconds a run); no tool, no schema or no key
// reads as absent. An answer is kept for a second, so that a circuit reading a setting at every
// step does not start the tool at every step; a write forgets the key's answer. Writes reach the
// desktop only where its settings service runs (a desktop session); elsewhere they are lost and
// the value stays.
class GSettingsToolSource : public DesktopSettingsSource {
public:
    std::optional<QString> Read(const QString& schema, const QString& key) const override;
    void Write(const QString& schema, const QString& key, const QString& value) const override;
};

// The source in force. The caller keeps ownership of an installed source; nullptr restores the tool.
const DesktopSettingsSource& DesktopSettings();
void SetDesktopSettings(const DesktopSettingsSource* source);

class ScopedDesktopSettings {
public:
    explicit ScopedDesktopSettings(const DesktopSettingsSource& source) { SetDesktopSettings(&source); }
    ~ScopedDesktopSettings() { SetDesktopSettings(nullptr); }
    ScopedDesktopSettings(const ScopedDesktopSettings&) = delete;
    ScopedDesktopSettings& operator=(const ScopedDesktopSettings&) = delete;
};

// Text forms: an integer with or without its type word ("uint32 500", "-3"), "true"/"false", a
// quoted string ('rgb' or "rgb", backslash escapes). nullopt for anything else.
std::optional<int64_t> ParseDesktopInteger(const QString& text);
std::optional<bool> ParseDesktopBoolean(const QString& text);
std::optional<QString> ParseDesktopString(const QString& text);

// Typed reads through the source in force.
std::optional<int64_t> DesktopInteger(const char* schema, const char* key);
std::optional<bool> DesktopBoolean(const char* schema, const char* key);
std::optional<QString> DesktopString(const char* schema, const char* key);

// Typed writes, checked by reading back: true only when the desktop had the key and now holds the
// value; a key the desktop lacks is not written.
bool SetDesktopInteger(const char* schema, const char* key, int64_t value);
bool SetDesktopBoolean(const char* schema, const char* key, bool value);
bool SetDesktopString(const char* schema, const char* key, const QString& value);

}  // namespace nemrix::platform
