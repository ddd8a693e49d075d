/*
 * Keeps the state behind the user-library dialog and lists what the chosen library exports.
 * Choosing a file, configuring and showing the form all end in LoadAndList, which drops the loaded
 * library, opens the file through the approvals, loads it and rebuilds the label, the memo and the
 * button state. The entries are usable as long as library_ is loaded, so Unload clears both
 * together. A presenter runs the form and calls the handlers.
 */
#include "components/system/DLG_DLL.h"

#include <unistd.h>
#include <vector>

#include "components/system/BT_DLL.h"

#include "core/files/FileErrors.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "platform/LibraryApproval.h"
#include "platform/VendorLibrary.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {
TDLLPresenter* g_presenter = nullptr;
}  // namespace

void SetDLLPresenter(TDLLPresenter* presenter) { g_presenter = presenter; }

TDLLDlg::TDLLDlg(std::string path, TBTDLL::ExtendedArray& extendedUser, TBTDLL::DoubleArray& doubleUser)
    : path_(std::move(path)), extendedUser_(extendedUser), doubleUser_(doubleUser) {
    // Sets up an empty form; the library is not loaded before FormShow.
    FormCreate();
}

TDLLDlg::~TDLLDlg() { Unload(); }

std::string TDLLDlg::WindowCaption() { return ByLanguage("DLL-Import", "DLL import", "Import DLL"); }
std::string TDLLDlg::FileGroupText() { return ByLanguage("DLL-Datei", "DLL file", "Fichier DLL"); }
std::string TDLLDlg::FunctionsGroupText() {
    // The literal is split after \xE9 because a hex escape takes in every hex digit that follows,
    // and the e of "es" is one.
    return ByLanguage("Importierte Funktionen", "Imported functions", "Fonctions import\xE9" "es");
}
std::string TDLLDlg::CancelText() { return ByLanguage("&Abbrechen", "&Cancel", "&Annuler"); }
std::string TDLLDlg::ImportText() { return ByLanguage("&DLL importieren...", "&Import DLL...", "&Importer DLL..."); }
std::string TDLLDlg::ConfigureText() {
    return ByLanguage("&Einstellungen...", "&Configure...", "&Configurer...");
}
std::string TDLLDlg::NoFileText() { return ByLanguage("Keine DLL-Datei geladen.", "No DLL file loaded.", ""); }
std::string TDLLDlg::NoFunctionsText() {
    return ByLanguage("Keine Funktionen importiert.", "No functions imported.", "");
}
std::string TDLLDlg::FileFilter() {
    return std::string(ByLanguage("Gemeinsame Bibliotheken", "Shared libraries", "Biblioth\xE8ques partag\xE9" "es")) +
           " (*.so)|*.so";
}

bool TDLLDlg::LibraryLoaded() const { return library_ && library_->Loaded(); }

void TDLLDlg::FormCreate() {
    label_.clear();
    memo_.clear();
    configureEnabled_ = false;
}

void TDLLDlg::FormShow() { LoadAndList(); }

void TDLLDlg::FormClose() { Unload(); }

void TDLLDlg::Unload() {
    library_.reset();
    // The entries point into the library just released, so they are emptied too; after a failed
    // load LoadAndList then finds nothing to call.
    entries_ = TUserLibraryEntries();
}

void TDLLDlg::Button1Click() {
    refusal_.clear();
    if (!ChooseFile) return;
    // Starting in the folder of the current library.
    const std::string resolved = ResolveUserLibrary(path_);
    // Cuts the file name off the end and keeps the separator: /opt/x.so with the name part x.so
    // leaves /opt/.
    const std::string folder = resolved.substr(0, resolved.size() - FileNamePart(resolved).size());
    const std::optional<std::string> chosen = ChooseFile(folder);
    // A cancelled choice keeps the path, the listing and the loaded library.
    if (!chosen || chosen->empty()) return;
    // Choosing the file is the user's approval of it.
    platform::LibraryApprovals().Approve(SystemPath(*chosen));
    path_ = *chosen;
    LoadAndList();
}

void TDLLDlg::DlgBtnClick() {
    // The arrays are references to the owner's, so what the library writes there stays even if the
    // dialog is then cancelled.
    if (entries_.Configure) entries_.Configure(extendedUser_.data());
    if (entries_.CConfigure) entries_.CConfigure(doubleUser_.data());
    // Loads the library afresh, so the input and output counts in the memo are asked for again
    // after configuring.
    LoadAndList();
}

void TDLLDlg::LoadAndList() {
    memo_.clear();
    refusal_.clear();
    Unload();
    const std::string file = ResolveUserLibrary(path_);
    if (!file.empty()) {
        const std::string local = SystemPath(file);
        // Loaded from the bytes that were approved, as the component loads it.
        platform::LibraryApproval& approvals = platform::LibraryApprovals();
        // Discards refusals left from earlier loads, so that the loop below reports those of this
        // open.
        approvals.TakeRefusedLibraries();
        const int fd = approvals.OpenForLoad(local);
        for (const platform::RefusedLibrary& refused : approvals.TakeRefusedLibraries()) {
            refusal_ = FileOpenMessage(refused.file, OpenRefusalReason(refused.refusal));
        }
        if (fd >= 0) {
            std::vector<int> spare;
            // The load name stands for the open descriptor, so fd and the spare copies stay open
            // until Load has returned and are closed whether it succeeded or not.
            library_ = entries_.LibraryFor(DescriptorLoadName(fd, spare), false);
            if (!library_->Load()) Unload();
            ::close(fd);
            for (int copy : spare) ::close(copy);
        }
    }
    label_ = path_.empty() ? NoFileText() : PathToText(path_);
    const TUserLibraryEntries& e = entries_;
    // The two counts are obtained by calling into the library; the functions in the table below
    // are merely tested for presence and listed by name.
    if (e.NumInputs) memo_.push_back("NumInputs = " + std::to_string(e.NumInputs()));
    if (e.NumOutputs) memo_.push_back("NumOutputs = " + std::to_string(e.NumOutputs()));
    const std::pair<const char*, bool> found[] = {
        {"NumInputsEx", e.NumInputsEx != nullptr},   {"NumOutputsEx", e.NumOutputsEx != nullptr},
        {"CNumInputsEx", e.CNumInputsEx != nullptr}, {"CNumOutputsEx", e.CNumOutputsEx != nullptr},
        {"InputName", e.InputName != nullptr},       {"GetInputName", e.GetInputName != nullptr},
        {"OutputName", e.OutputName != nullptr},     {"GetOutputName", e.GetOutputName != nullptr},
        {"SimStart", e.SimStart != nullptr},         {"SimStop", e.SimStop != nullptr},
        {"CSimStart", e.CSimStart != nullptr},       {"CSimStop", e.CSimStop != nullptr},
        {"Calculate", e.Calculate != nullptr},       {"CCalculate", e.CCalculate != nullptr},
        {"CalculateEx", e.CalculateEx != nullptr},   {"CCalculateEx", e.CCalculateEx != nullptr},
        {"Configure", e.Configure != nullptr},       {"CConfigure", e.CConfigure != nullptr}};
    for (const auto& [name, present] : found) {
        if (present) memo_.emplace_back(name);
    }
    configureEnabled_ = e.Configure != nullptr || e.CConfigure != nullptr;
    if (memo_.empty()) memo_.push_back(NoFunctionsText());
}

int TDLLDlg::ShowModal() {
    if (g_presenter == nullptr) return 2;
    return g_presenter->Execute(*this);
}

}  // namespace nemrix
