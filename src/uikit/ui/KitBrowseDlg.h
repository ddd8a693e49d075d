#pragma once
// TKitBrowseDlg: a non-visual component that shows the folder browse dialog (or, with its options,
// asks for a computer or a printer). Execute shows it modally through the kit's dialog runner and
// answers whether the user confirmed; the chosen folder is then in SelectedFolder (without a
// closing "/"), the chosen item's display name in DisplayName.
//
// The dialog is the kit's own: the caption above a folder tree on the file system, the status line
// (doStatusText or doShowPath), the name box (doAllowEdit), the new-folder button (doNewGUI unless
// doNewGUINoNewFolderBtn), OK and Cancel. A start folder (SelectedFolder) opens selected and in
// view with OK enabled (one that does not exist yet by its nearest folder, and an untouched OK
// answers it as it was given); the tree keeps it in view while the folders load and change until
// the user scrolls or chooses. Without one OK starts disabled unless doEnableOK and is enabled once
// the user selects a folder (a click on the selected folder selects it too). A typed name that names
// no folder raises OnValidate; a handler that sets Cancel keeps the dialog open, otherwise it
// closes unconfirmed.
//
// Linux has no network neighbourhood: with doBrowseForComputer the dialog asks for a computer's
// host name or address (checked for its syntax); confirming gives DisplayName the name and an
// empty SelectedFolder. With doBrowseForPrinter it offers the printers the system knows, by name.
// The special start folders Linux has map to their locations; the others show the whole file
// system from "/".
#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

#include "uikit/KitCustomComponent.h"

namespace nemrix {

enum TKitBrowseDlgOption : unsigned {
    doBrowseForComputer = 1u << 0,
    doBrowseForPrinter = 1u << 1,
    doDontGoBelowDomain = 1u << 2,
    doReturnFileSysAncestors = 1u << 3,
    doReturnFileSysDirs = 1u << 4,
    doStatusText = 1u << 5,
    doShowFiles = 1u << 6,
    doAllowEdit = 1u << 7,
    doNewGUI = 1u << 8,
    doNewGUINoNewFolderBtn = 1u << 9,
    doShowPath = 1u << 10,
    doEnableOK = 1u << 11,
};
using TKitBrowseDlgOptions = unsigned;
inline constexpr TKitBrowseDlgOptions kKitBrowseDlgDefaultOptions = doReturnFileSysDirs | doShowPath;

enum class TKitSystemFolders {
    bfoDesktop, bfoPrograms, bfoControlPanel, bfoPrinters, bfoPersonal, bfoFavorites, bfoStartup, bfoRecent,
    bfoSendto, bfoRecycleBin, bfoStartMenu, bfoDesktopDirectory, bfoMyComputer, bfoNetwork,
    bfoNetworkNeighborhood, bfoInternet, bfoFonts, bfoTemplates, bfoCommonStartMenu, bfoCommonPrograms,
    bfoCommonStartup, bfoCommonDesktopDirectory, bfoAppData, bfoPrintHood, bfoAltStartup, bfoCommonAltstartup,
    bfoCommonFavorites, bfoInternetChache, bfoCookies, bfoHistory, bfoProfile, bfoConnections, bfoCommonMusic,
    bfoCommonPictures, bfoCommonVideos, bfoCDBurnArea, bfpProfiles, bfoDesktopExpanded
};

// Placement of the dialog: the ordinals are KitPlaceWindow's positions.
enum class TKitDlgPosition {
    bpCustom, bpTopLeft, bpTopCenter, bpTopRight, bpCenterLeft, bpCenter, bpCenterRight, bpBottomLeft,
    bpBottomCenter, bpBottomRight
};
// The area the placement refers to: the ordinals are KitReferenceRect's kinds.
enum class TKitDlgPosRel { brScreen, brScreenWorkArea, brMainForm, brActiveWindow };

// The folder a start folder shows as the tree's root ("/" for those Linux lacks).
QString KitSystemFolderPath(TKitSystemFolders folder);
// Whether a text is a host name (letters, digits and hyphens in dot-separated labels) or an
// IPv4/IPv6 address.
bool KitIsComputerName(const QString& name);

class TKitBrowseDlg : public TKitCustomComponent {
    Q_OBJECT
public:
    using TSelectionChangeEvent = std::function<void(QObject* sender, QDialog* dialog, const QString& path)>;
    using TValidateEvent = std::function<void(QObject* sender, const QString& path, bool& cancel)>;

    explicit TKitBrowseDlg(QObject* owner = nullptr);
    ~TKitBrowseDlg() override;

    QString Caption;
    QString CaptionTitle;
    TKitSystemFolders StartFolder = TKitSystemFolders::bfoDesktopExpanded;
    TKitBrowseDlgOptions Options = kKitBrowseDlgDefaultOptions;
    TKitDlgPosition Position = TKitDlgPosition::bpCenter;
    TKitDlgPosRel RelatePos = TKitDlgPosRel::brActiveWindow;

    const QString& StatusText() const { return statusText_; }
    // An unchanged text is ignored; while the dialog is open it shows at once.
    void SetStatusText(const QString& text);
    const QString& SelectedFolder() const { return selectedFolder_; }
    // An unchanged folder is ignored; while the dialog is open it is selected at once.
    void SetSelectedFolder(const QString& folder);
    // The chosen item's display name (a folder's name, a computer's or a printer's).
    const QString& DisplayName() const { return displayName_; }
    // After a confirmed Execute: whether the user chose the folder himself (a click on a folder,
    // the one chosen at the start too, a key that moved the choice, a typed name, a new folder),
    // false when he confirmed the start folder untouched.
    bool ChosenByUser() const { return chosenByUser_; }
    // The open dialog (none outside Execute).
    QDialog* Dialog() const { return dialog_; }

    // Shows the dialog modally; true when the user confirmed a choice.
    bool Execute();

    TNotifyEvent OnInit;
    TSelectionChangeEvent OnSelectionChanged;
    TValidateEvent OnValidate;

private:
    friend class TKitBrowseDlgWindow;
    QString statusText_;
    QString selectedFolder_;
    QString displayName_;
    bool chosenByUser_ = false;
    QPointer<QDialog> dialog_;
};

}  // namespace nemrix
