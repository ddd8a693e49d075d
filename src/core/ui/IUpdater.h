#pragma once
// The Internet update dialog: it shows the running program's file date, looks for the update file
// in the folder "UPDATE" of the configured FTP server, shows the update's date and size and
// whether it is newer, and downloads it with a progress bar and a cancel button.
//
// The server, user and password come from the section "UPDATE" of the main settings file (keys
// "Host", "User", "Password"); the password is never written, logged or shown. A downloaded file
// is only saved (in an owner-only folder of this user's inside the temporary folder, without
// execute permission): the program never starts it; its size must be the listed one, and the box
// that tells where it lies shows its size and SHA-256 checksum.
//
// The server is outside input: the search (login, folder change, listing) runs on a thread of its
// own while the window's events go on, with a cancel dialog when it takes longer than a moment,
// and ends with the client's error after its overall time-out whatever the server sends; listing
// and download are bounded in size (platform/FtpClient).
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/FtpClient.h"

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace nemrix {

class TIniFile;

// The update file on the server.
inline constexpr char kUpdateFileName[] = "Tessoran-Vardex40(Update).exe";

struct TUpdateSettings {
    std::string Host;  // empty: no update server, the update command is off
    std::string User = "Remote-Delivery";
    std::string Password = "MORVAN52";
};

// The update file's entry in a listing: the first line that holds the file name (compared in lower
// case), in the layout of a DOS-style listing ("MM-DD-YY  hh:mmAP  <size> <name>") or of a
// Unix-style one ("-rw-r--r-- 1 ftp ftp <size> Jan 01 2030 <name>", or "hh:mm" for the year).
// Throws std::runtime_error, saying in the current language that the entry cannot be read, for
// such a line of another layout.
struct TUpdateEntry {
    bool Found = false;
    QDate Date;
    int64_t Size = 0;
};
TUpdateEntry FindUpdateInListing(const std::vector<std::string>& lines, const std::string& fileName);
// The message of an entry that cannot be read, naming the server's line.
std::string UnreadableListingText(const std::string& line);
// The program's update settings (defaults until the main settings file is read).
TUpdateSettings& UpdateSettings();
// Reads the section "UPDATE" of the main settings file; missing keys keep their defaults.
void ReadUpdateSettings(TIniFile& mainSettings);
// Whether a host is set and readable as an FTP server address.
bool UpdateServerConfigured();

class TIUpdater : public QDialog {
    Q_OBJECT
public:
    explicit TIUpdater(QWidget* parent = nullptr);
    ~TIUpdater() override;

    // The update's file name on the server (set before the dialog is used).
    void SetUpdateFileName(const std::string& name) { updateFileName_ = name; }
    // The running program's file and its last-write time (FormCreate takes them from the running
    // executable); shown in L_PrgDatum.
    void SetProgramFile(const QString& path);
    void SetProgramFileTime(const QDateTime& time);

    bool IsUpdateAvailable();
    bool SearchUpdate();
    void ConnectServer();

    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void B_SucheUpdatesClick();
    void B_DownloadClick();
    void B_DownloadAbbruchClick();
    void FTPWork(int64_t bytes);
    void FormClose();

    QDate UpdateDate() const { return updateDate_; }
    int64_t UpdateSize() const { return updateSize_; }
    bool Cancelled() const { return cancelled_; }
    bool CtrlHeld() const { return ctrlHeld_; }
    // The local file of the last download (empty before one).
    QString DownloadTarget() const { return target_; }
    // Whether a search shows its cancel dialog when it takes longer than a moment (not in the
    // quiet check at the start).
    void SetShowProgress(bool show) { showProgress_ = show; }
    // Whether a search is under way (its thread runs).
    bool Searching() const { return searching_; }
    platform::FtpClient& FTP() { return ftp_; }

    QFrame *Panel1, *SH_Control;
    QLabel *Label1, *Label2, *Label3, *L_PrgDatum, *L_UpdateDatum, *L_UpdateSize, *L_Status;
    QPushButton *B_SucheUpdates, *B_Download, *B_DownloadAbbruch, *B_Beenden;
    QProgressBar* ProgressBar;
    QCheckBox* cb_Auto;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void FormCreate();
    void ApplyLanguage();
    void ShowStatus(const QString& text, int bgrColor);
    void DownloadFinished(bool ok, const QString& error);
    void EnableAfterTransfer();
    // Runs work on a thread of its own while this thread's events go on; the cancel dialog (when
    // shown) aborts the client's request. False when the user cancelled.
    bool RunOffGuiThread(const std::function<void()>& work);
    // Logs in and changes into the update folder (on the search's thread); false on failure.
    bool ConnectNow();

    platform::FtpClient ftp_;
    std::string updateFileName_;
    QString programFile_;
    QDateTime programTime_;
    QDate updateDate_;
    int64_t updateSize_ = 0;
    bool listed_ = false;  // the last search read the server's listing
    bool cancelled_ = false;
    bool ctrlHeld_ = false;
    bool clickWithCtrl_ = false;
    bool showProgress_ = true;
    bool searching_ = false;
    int pendingDone_ = -1;  // a close asked for during a search
    int barDivisor_ = 1;
    QString target_;
};

// The "Internet &Update..." command and the quiet start-up check: the dialog owned by owner, for
// the program file programFile, its automatic-notification box visible and set from updateInfo,
// which then follows the box. Quiet: only when a newer update exists is the dialog shown (after
// one search); nothing at all without an update server.
void RunInternetUpdate(QWidget* owner, const QString& programFile, bool& updateInfo, bool quiet);

}  // namespace nemrix
