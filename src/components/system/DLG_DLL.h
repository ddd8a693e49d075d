#pragma once
// The dialog of the user-library component as the engine sees it: the path, the library the
// dialog loads for itself to list its exports, the listing, the configure button's state and the
// handlers of the form. A widget dialog (installed as presenter) mirrors it and calls the
// handlers; tests call them directly.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/system/BT_DLL.h"

namespace nemrix {

class TDLLDlg;

class TDLLPresenter {
public:
    virtual ~TDLLPresenter() = default;
    // Shows the dialog modally (FormShow first, FormClose last); 1 when confirmed with OK.
    virtual int Execute(TDLLDlg& dialog) = 0;
};
// The presenter in force (none: the dialog counts as cancelled). The caller keeps ownership.
void SetDLLPresenter(TDLLPresenter* presenter);

class TDLLDlg {
public:
    static constexpr int kHelpContext = TBTDLL::kHelpContext;
    static constexpr int kClientWidth = 369;
    static constexpr int kClientHeight = 246;

    // The path, and the component's user arrays that Configure and CConfigure work on.
    TDLLDlg(std::string path, TBTDLL::ExtendedArray& extendedUser, TBTDLL::DoubleArray& doubleUser);
    ~TDLLDlg();
    TDLLDlg(const TDLLDlg&) = delete;
    TDLLDlg& operator=(const TDLLDlg&) = delete;

    // Asked by Button1Click with the folder to start in: the chosen file, or nothing.
    std::function<std::optional<std::string>(const std::string& folder)> ChooseFile;

    // ---- what the form shows
    const std::string& Path() const { return path_; }
    const std::string& LabelText() const { return label_; }
    const std::vector<std::string>& MemoLines() const { return memo_; }
    bool ConfigureEnabled() const { return configureEnabled_; }
    // Why the library was refused at its last load (no regular file, larger than any library): a
    // message that names the file, for the form to show; empty when it was not refused.
    const QString& Refusal() const { return refusal_; }
    bool LibraryLoaded() const;

    // ---- the texts of the current language
    static std::string WindowCaption();
    static std::string FileGroupText();
    static std::string FunctionsGroupText();
    static std::string CancelText();
    static std::string ImportText();
    static std::string ConfigureText();
    static std::string NoFileText();
    static std::string NoFunctionsText();
    // The file dialog's filter, "<name> (*.so)|*.so".
    static std::string FileFilter();

    // ---- the handlers
    void FormCreate();
    void FormShow();
    void FormClose();
    void Button1Click();
    void DlgBtnClick();

    // Through the presenter; 2 without one.
    int ShowModal();

private:
    void LoadAndList();
    void Unload();

    std::string path_;  // a file name (the system's bytes)
    TBTDLL::ExtendedArray& extendedUser_;
    TBTDLL::DoubleArray& doubleUser_;
    TUserLibraryEntries entries_;
    std::unique_ptr<platform::VendorLibrary> library_;
    std::string label_;
    std::vector<std::string> memo_;
    bool configureEnabled_ = false;
    QString refusal_;
};

}  // namespace nemrix
