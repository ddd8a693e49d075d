#pragma once
// Loading of vendor libraries by name at run time, the one mechanism behind every loader unit.
//
// A loader unit declares its library once: the Windows file name the project knows it by, its
// entry points (each bound to a global procedure pointer of the unit) and, where a vendor ships a
// Linux library that exports the same names with the same C signatures, that library's names.
// On Linux the candidates are tried in this order:
//   1. the vendor's Linux library names (bare names: the system's library search),
//   2. lib<name>.so in the program's library folder <program folder>/lib/ ("ME4000.dll" is
//      looked for as "libME4000.so").
// A library counts as loaded only when every required entry resolves; one without them is treated
// as missing (unloaded again, all pointers null), so no driver ever calls through a null pointer.
// Optional entries may be absent and then stay null. A failed load leaves the loaded flag false, so
// the next Load tries again (a library installed while the program runs is found then).
// Where several drivers share a library and each calls only some of its entries, those entries are
// optional and every driver names the ones it calls (LoadFor, Serves): a library without one of
// them serves the drivers that do not call it, and a driver that calls it says which entry of
// which file it lacks (LoadOrReport with the names, the missing-entry hook).
//
// A loader unit typically looks like this:
//
//   int32_t (*me4000AISingle)(int32_t, int32_t, int32_t, int32_t*) = nullptr;
//   ...
//   static platform::VendorLibrary& Me4000() {
//       static auto* lib = new platform::VendorLibrary("ME4000.dll", {
//           platform::RequiredEntry("me4000AISingle", me4000AISingle), ...});
//       return *lib;  // never freed: the library stays until it is unloaded or the process ends
//   }
//   bool LoadME4000Library() { return Me4000().Load(); }
//   void FreeME4000Library() { Me4000().Unload(); }
//
// Loading, unloading and calls happen in the GUI thread.
#include <functional>
#include <string>
#include <vector>

namespace nemrix::platform {

struct VendorEntry {
    std::string name;
    bool optional = false;
    std::function<void(void*)> assign;  // stores the address (or null) in the unit's pointer
    std::string fallbackName;           // looked up when the library does not export `name`
};

// An entry the drivers call: the library is missing without it.
template <typename Fn>
VendorEntry RequiredEntry(const char* name, Fn*& slot) {
    return {name, false, [&slot](void* address) { slot = reinterpret_cast<Fn*>(address); }, {}};
}

// An entry looked up but not needed: the library is fine without it.
template <typename Fn>
VendorEntry OptionalEntry(const char* name, Fn*& slot) {
    return {name, true, [&slot](void* address) { slot = reinterpret_cast<Fn*>(address); }, {}};
}

// An optional entry found under its name or, when the library lacks that, with a leading "_".
VendorEntry UnderscoreEntry(const char* name, std::function<void(void*)> assign);

class VendorLibrary {
public:
    VendorLibrary(std::string windowsName, std::vector<VendorEntry> entries,
                  std::vector<std::string> linuxNames = {});
    // A library of one given file (a user's own): only that file is tried, as it is named.
    static VendorLibrary ForFile(std::string file, std::vector<VendorEntry> entries);
    // Unloads the library when it is still loaded.
    ~VendorLibrary();
    VendorLibrary(const VendorLibrary&) = delete;
    VendorLibrary& operator=(const VendorLibrary&) = delete;
    VendorLibrary(VendorLibrary&& other) noexcept;

    // True when the library is loaded (already or now). No message.
    bool Load();
    // Load; when the library is still missing, reports it with the driver's caption through the
    // missing-library hook. Returns whether it is loaded.
    bool LoadOrReport(const std::string& reportCaption);
    // True when the library is loaded and exports every named entry (names the library declares).
    bool Serves(const std::vector<std::string>& entryNames) const;
    // The named entries the loaded library does not export (all of them while it is not loaded).
    std::vector<std::string> Lacking(const std::vector<std::string>& entryNames) const;
    // Load, then Serves: the library is there for a driver that calls the named entries.
    bool LoadFor(const std::vector<std::string>& entryNames);
    // LoadFor; when the library is missing, reports it with the driver's caption through the
    // missing-library hook; when it lacks some of the entries, reports the caption, the loaded
    // file's name and those entries through the missing-entry hook.
    bool LoadOrReport(const std::string& reportCaption, const std::vector<std::string>& entryNames);
    // Releases the library when it is loaded and clears the flag and every pointer.
    void Unload();
    bool Loaded() const { return handle_ != nullptr; }

    const std::string& WindowsName() const { return windowsName_; }
    // The files tried, in order.
    std::vector<std::string> Candidates() const;
    // The file that was loaded (empty while not loaded).
    const std::string& LoadedFrom() const { return loadedFrom_; }
    // Why the last load failed (empty after a success).
    const std::string& LastError() const { return lastError_; }

private:
    void ClearEntries();
    static void* Lookup(void* handle, const VendorEntry& entry);

    std::string windowsName_;
    std::string file_;  // the one file of ForFile (empty: the Windows name's candidates)
    std::vector<VendorEntry> entries_;
    std::vector<std::string> linuxNames_;
    std::vector<bool> resolved_;  // per entry: found in the loaded library
    void* handle_ = nullptr;
    std::string loadedFrom_;
    std::string lastError_;
};

// Reports a missing library with the driver's caption through the missing-library hook (the same
// report as LoadOrReport gives), for a driver whose library is there but whose device is not.
void ReportMissingLibrary(const std::string& reportCaption, const std::string& what);

// "ME4000.dll" → "libME4000.so": the file name's last extension replaced.
std::string SharedObjectName(const std::string& windowsName);

// The program's folder with a trailing "/".
std::string ExecutableFolder();
// Where the program's own copies of vendor libraries live: <program folder>/lib/ unless set.
std::string VendorLibraryFolder();
// Sets the folder (with or without trailing "/"); empty restores the default.
void SetVendorLibraryFolder(const std::string& folder);

// How a missing library is reported (the driver-required warning); without a hook the report
// goes to the log.
using MissingLibraryHook = std::function<void(const std::string& caption)>;
void SetMissingLibraryHook(MissingLibraryHook hook);

// How a library that is there but lacks entries a driver calls is reported: the driver's caption,
// the library's file name (without its folder) and the missing entries, ", "-separated. Without a
// hook the report goes to the missing-library hook (the caption) and the log.
using MissingEntryHook =
    std::function<void(const std::string& caption, const std::string& file, const std::string& entries)>;
void SetMissingEntryHook(MissingEntryHook hook);
void ReportMissingEntries(const std::string& reportCaption, const std::string& file, const std::string& entries);

}  // namespace nemrix::platform
