/*
 * Loads vendor libraries at run time and fills the procedure pointers that the loader units bound
 * to their entries. Load walks the candidate files, tests each one for its required entries and
 * only then stores addresses; Unload sets the pointers back to null before it closes the library.
 * The handle tells whether a library is loaded, and the per-entry flags answer Serves and Lacking.
 * The folder and the two report hooks are shared by all libraries in the process.
 */
#include "platform/VendorLibrary.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <dlfcn.h>
#include <filesystem>
#include <utility>

namespace nemrix::platform {

namespace {

std::string g_libraryFolder;  // empty: the default
MissingLibraryHook g_missingHook;
MissingEntryHook g_missingEntryHook;

// An empty folder stays empty rather than becoming "/", because empty selects the default folder.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

// Both kinds of slash end the folder part, and only the last extension goes: "drv\ME4000.dll"
// gives "libME4000.so", "a.b.dll" gives "liba.b.so". A dot in first place is not taken as an
// extension.
std::string SharedObjectName(const std::string& windowsName) {
    std::string base = windowsName;
    const size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base.erase(0, slash + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    return "lib" + base + ".so";
}

// Before a QCoreApplication exists, the folder comes from the process's own link in /proc; if that
// cannot be read, the current folder "./" stands in.
std::string ExecutableFolder() {
    if (QCoreApplication::instance()) return WithSlash(QCoreApplication::applicationDirPath().toStdString());
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("./") : WithSlash(exe.parent_path().string());
}

std::string VendorLibraryFolder() {
    return g_libraryFolder.empty() ? ExecutableFolder() + "lib/" : g_libraryFolder;
}

void SetVendorLibraryFolder(const std::string& folder) { g_libraryFolder = WithSlash(folder); }

void SetMissingLibraryHook(MissingLibraryHook hook) { g_missingHook = std::move(hook); }

void SetMissingEntryHook(MissingEntryHook hook) { g_missingEntryHook = std::move(hook); }

void ReportMissingEntries(const std::string& reportCaption, const std::string& file, const std::string& entries) {
    // An installed entry hook takes over the whole report: neither the log nor the missing-library
    // hook is used then.
    if (g_missingEntryHook) {
        g_missingEntryHook(reportCaption, file, entries);
        return;
    }
    qWarning("%s: %s: entry %s missing", reportCaption.c_str(), file.c_str(), entries.c_str());
    if (g_missingHook) g_missingHook(reportCaption);
}

VendorLibrary::VendorLibrary(std::string windowsName, std::vector<VendorEntry> entries,
                             std::vector<std::string> linuxNames)
    : windowsName_(std::move(windowsName)), entries_(std::move(entries)), linuxNames_(std::move(linuxNames)) {}

VendorLibrary VendorLibrary::ForFile(std::string file, std::vector<VendorEntry> entries) {
    // The Windows name stays empty; the file name set next is what makes Candidates return that
    // single file.
    VendorLibrary library(std::string(), std::move(entries));
    library.file_ = std::move(file);
    return library;
}

// The handle is taken out of the source, so the source's destructor finds nothing loaded and
// neither closes the library nor clears the pointers now served by this object.
VendorLibrary::VendorLibrary(VendorLibrary&& other) noexcept
    : windowsName_(std::move(other.windowsName_)),
      file_(std::move(other.file_)),
      entries_(std::move(other.entries_)),
      linuxNames_(std::move(other.linuxNames_)),
      resolved_(std::move(other.resolved_)),
      handle_(std::exchange(other.handle_, nullptr)),
      loadedFrom_(std::move(other.loadedFrom_)),
      lastError_(std::move(other.lastError_)) {}

VendorLibrary::~VendorLibrary() { Unload(); }

VendorEntry UnderscoreEntry(const char* name, std::function<void(void*)> assign) {
    return {name, true, std::move(assign), std::string("_") + name};
}

void* VendorLibrary::Lookup(void* handle, const VendorEntry& entry) {
    void* address = ::dlsym(handle, entry.name.c_str());
    if (!address && !entry.fallbackName.empty()) address = ::dlsym(handle, entry.fallbackName.c_str());
    return address;
}

// The folder is read on each call, so a changed vendor folder takes effect at the next Load that
// has to search.
std::vector<std::string> VendorLibrary::Candidates() const {
    if (!file_.empty()) return {file_};
    std::vector<std::string> files = linuxNames_;
    files.push_back(VendorLibraryFolder() + SharedObjectName(windowsName_));
    return files;
}

bool VendorLibrary::Load() {
    if (handle_) return true;
    lastError_.clear();
    for (const std::string& file : Candidates()) {
        // RTLD_NOW makes a library with unresolved symbols fail here rather than at a later call.
        // RTLD_LOCAL keeps its symbols from resolving those of libraries loaded afterwards.
        void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            lastError_ += (lastError_.empty() ? "" : "; ") + std::string(why ? why : file + ": cannot be loaded");
            continue;
        }
        std::string missing;
        // Required entries are checked before any pointer is assigned, so no pointer ever refers
        // into a file that is rejected and closed.
        for (const VendorEntry& entry : entries_) {
            if (!entry.optional && !Lookup(handle, entry)) {
                missing = entry.name;
                break;
            }
        }
        if (!missing.empty()) {
            ::dlclose(handle);
            lastError_ += (lastError_.empty() ? "" : "; ") + file + ": entry " + missing + " missing";
            continue;
        }
        // The second pass also assigns null for absent optional entries and records for each entry
        // whether it was found, under either of its names.
        resolved_.assign(entries_.size(), false);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            void* address = Lookup(handle, entries_[i]);
            resolved_[i] = address != nullptr;
            entries_[i].assign(address);
        }
        handle_ = handle;
        loadedFrom_ = file;
        // Drops the reasons collected from earlier candidates that failed.
        lastError_.clear();
        return true;
    }
    // No candidate fitted: the pointers are set to null, and lastError_ keeps one reason per file,
    // joined by "; ".
    ClearEntries();
    return false;
}

void ReportMissingLibrary(const std::string& reportCaption, const std::string& what) {
    if (g_missingHook) {
        g_missingHook(reportCaption);
    } else {
        qWarning("%s: %s missing", reportCaption.c_str(), what.c_str());
    }
}

bool VendorLibrary::LoadOrReport(const std::string& reportCaption) {
    if (Load()) return true;
    ReportMissingLibrary(reportCaption, (file_.empty() ? windowsName_ : file_) + " (" + lastError_ + ")");
    return false;
}

bool VendorLibrary::Serves(const std::vector<std::string>& entryNames) const {
    return handle_ != nullptr && Lacking(entryNames).empty();
}

// A name the library never declared counts as lacking. While nothing is loaded resolved_ is empty,
// so the index check makes every name lacking.
std::vector<std::string> VendorLibrary::Lacking(const std::vector<std::string>& entryNames) const {
    std::vector<std::string> lacking;
    for (const std::string& name : entryNames) {
        bool found = false;
        for (std::size_t i = 0; i < entries_.size() && !found; ++i) {
            found = entries_[i].name == name && i < resolved_.size() && resolved_[i];
        }
        if (!found) lacking.push_back(name);
    }
    return lacking;
}

// A false result can still leave the library loaded, for drivers that need other entries.
bool VendorLibrary::LoadFor(const std::vector<std::string>& entryNames) { return Load() && Serves(entryNames); }

bool VendorLibrary::LoadOrReport(const std::string& reportCaption, const std::vector<std::string>& entryNames) {
    if (!Load()) return LoadOrReport(reportCaption);
    const std::vector<std::string> lacking = Lacking(entryNames);
    if (lacking.empty()) return true;
    std::string missing;
    for (const std::string& name : lacking) missing += (missing.empty() ? "" : ", ") + name;
    ReportMissingEntries(reportCaption, std::filesystem::path(loadedFrom_).filename().string(), missing);
    return false;
}

void VendorLibrary::Unload() {
    if (!handle_) return;
    // The pointers must be cleared while the library is still mapped; after dlclose they could
    // refer to unmapped code.
    ClearEntries();
    ::dlclose(handle_);
    handle_ = nullptr;
    loadedFrom_.clear();
}

void VendorLibrary::ClearEntries() {
    // Each entry needs a callable assign, since calling an empty std::function throws. The entries
    // themselves stay, so the library can be loaded again.
    for (const VendorEntry& entry : entries_) entry.assign(nullptr);
    resolved_.clear();
}

}  // namespace nemrix::platform
