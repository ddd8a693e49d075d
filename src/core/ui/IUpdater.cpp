/*
 * Looks on an FTP server for a newer program file and downloads it on request into a new folder,
 * without starting it. SearchUpdate fetches the folder's listing and lets FindUpdateInListing read
 * date and size from it; the date is compared with the program's file time, the size checks the
 * download. Searches run on a worker thread in RunOffGuiThread while a nested event loop keeps the
 * window alive, and searching_ and pendingDone_ put off a close until that thread has been joined.
 * A download reports through FTPWork and ends in DownloadFinished.
 */
#include "core/ui/IUpdater.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QProgressDialog>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <stdlib.h>
#include <thread>

#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "core/ui/ScreenFit.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"
#include "platform/FileName.h"
#include "platform/Locale.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

namespace {

constexpr char kUpdateSection[] = "UPDATE";
constexpr char kUpdateFolder[] = "UPDATE";
constexpr int kLightGreen = 0xB3FFB3;  // $00BBGGRR
constexpr int kLightRed = 0x8080FF;

QString Q(const std::string& text) { return FromCp1252(text); }
QString Q(const char* text) { return FromCp1252(text); }

// Red is the lowest byte: 0x8080FF gives red 0xFF, green 0x80 and blue 0x80. Passing the number
// straight to QColor would swap red and blue.
QColor FromBgr(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Changes just A to Z, whatever the locale. The length stays the same, so a position found in the
// lowered text is valid in the original too, which FindUpdateInListing relies on.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// A listing field as a number, as the program's integer conversion reads it: leading blanks, then
// decimal digits only, within 64 bits. Anything else is a conversion error.
int64_t FieldToInt(const std::string& field) {
    size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    // An empty or blank field is an error rather than 0, so that a missing column makes the line
    // unreadable instead of giving a false value.
    if (i == field.size()) throw std::runtime_error("'" + field + "' is not a valid integer value");
    int64_t value = 0;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        // Signs and trailing blanks fail as well: " 12" gives 12, but "12 " throws. A result is
        // therefore never negative.
        if (c < '0' || c > '9') throw std::runtime_error("'" + field + "' is not a valid integer value");
        // Tested before the multiplication, because signed overflow is undefined. With
        // 922337203685477580 read so far, a next digit 7 still gives the largest 64-bit value,
        // while 8 is refused.
        if (value > (std::numeric_limits<int64_t>::max() - (c - '0')) / 10)
            throw std::runtime_error("'" + field + "' is not a valid integer value");
        value = value * 10 + (c - '0');
    }
    return value;
}

// Control characters count as blanks here. The unsigned cast keeps bytes from 0x80 up, which may
// be negative as plain char, from being cut off as well.
std::string Trimmed(const std::string& text) {
    size_t a = 0;
    size_t b = text.size();
    while (a < b && static_cast<unsigned char>(text[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ') --b;
    return text.substr(a, b - a);
}

// substr throws std::out_of_range for a start beyond the end, which the listing readers do not
// catch. A short line gives an empty field instead, which FieldToInt then rejects with the error
// they do catch.
std::string Field(const std::string& line, size_t from, size_t count) {
    return from < line.size() ? line.substr(from, count) : std::string();
}

// A folder of this user's own inside the temporary folder, readable by nobody else; a new one for
// every download. Empty when none could be made.
QString MakeOwnDownloadFolder() {
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/nemrix-update-XXXXXX"));
    // mkdtemp creates the folder with access for its owner alone and writes the final name over
    // the X's, so the buffer must be writable and holds the result afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return QFile::decodeName(pattern);
}

int Box(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok) {
    return KitMessageBox(parent, icon, caption, text, buttons);
}

}  // namespace

TUpdateSettings& UpdateSettings() {
    static TUpdateSettings settings;
    return settings;
}

// A missing key takes the value of a fresh TUpdateSettings, not the one read before, so a second
// reading does not mix old and new. The host alone is trimmed; user and password stay exactly as
// read.
void ReadUpdateSettings(TIniFile& mainSettings) {
    TUpdateSettings defaults;
    TUpdateSettings& s = UpdateSettings();
    s.Host = Trimmed(mainSettings.ReadString(kUpdateSection, "Host", defaults.Host));
    s.User = mainSettings.ReadString(kUpdateSection, "User", defaults.User);
    s.Password = mainSettings.ReadString(kUpdateSection, "Password", defaults.Password);
}

// Asks just whether the host can be parsed, without contacting it. The parsed parts are dropped,
// since ConnectNow parses the host again.
bool UpdateServerConfigured() {
    QString host;
    int port = 0;
    return !UpdateSettings().Host.empty() && platform::ParseFtpHost(Q(UpdateSettings().Host), host, port);
}

TIUpdater::TIUpdater(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IUpdater"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font = platform::MakeFont(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    setFixedSize(360, 246);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    QPalette black = Panel1->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    Panel1->setPalette(black);
    Panel1->setGeometry(8, 8, 344, 100);
    auto label = [this](const char* name, int x, int y, int w) {
        auto* l = new QLabel(Panel1);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, w, 18);
        return l;
    };
    Label2 = label("Label2", 10, 8, 170);
    L_PrgDatum = label("L_PrgDatum", 184, 8, 150);
    Label3 = label("Label3", 10, 28, 170);
    L_UpdateDatum = label("L_UpdateDatum", 184, 28, 150);
    Label1 = label("Label1", 10, 48, 170);
    L_UpdateSize = label("L_UpdateSize", 184, 48, 150);
    L_Status = label("L_Status", 4, 74, 336);
    L_Status->setAlignment(Qt::AlignCenter);
    QFont bold = font;
    bold.setBold(true);
    L_Status->setFont(bold);
    for (QLabel* value : {L_PrgDatum, L_UpdateDatum, L_UpdateSize}) value->setText(QStringLiteral("???"));

    // This red frame reaches 2 pixels beyond the search button on each side (6 against 8 on the
    // left, 354 against 352 on the right). As it is created before the button, it lies beneath it.
    // FormKeyDown and FormKeyUp show and hide it.
    SH_Control = new QFrame(this);
    SH_Control->setObjectName(QStringLiteral("SH_Control"));
    SH_Control->setGeometry(6, 114, 348, 29);
    SH_Control->setStyleSheet(QStringLiteral("QFrame#SH_Control { border: 2px solid #FF0000; }"));
    SH_Control->hide();
    B_SucheUpdates = new QPushButton(this);
    B_SucheUpdates->setObjectName(QStringLiteral("B_SucheUpdates"));
    B_SucheUpdates->setGeometry(8, 116, 344, 25);
    B_Download = new QPushButton(this);
    B_Download->setObjectName(QStringLiteral("B_Download"));
    B_Download->setGeometry(8, 148, 344, 25);
    // Stays off until a search has found the file, because the download needs updateSize_ from the
    // listing.
    B_Download->setEnabled(false);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(8, 182, 252, 18);
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    B_DownloadAbbruch = new QPushButton(this);
    B_DownloadAbbruch->setObjectName(QStringLiteral("B_DownloadAbbruch"));
    B_DownloadAbbruch->setGeometry(266, 178, 86, 25);
    B_DownloadAbbruch->setEnabled(false);
    cb_Auto = new QCheckBox(this);
    cb_Auto->setObjectName(QStringLiteral("cb_Auto"));
    cb_Auto->setGeometry(8, 214, 250, 20);
    cb_Auto->hide();
    B_Beenden = new QPushButton(this);
    B_Beenden->setObjectName(QStringLiteral("B_Beenden"));
    B_Beenden->setGeometry(266, 212, 86, 25);

    connect(B_SucheUpdates, &QPushButton::clicked, this, [this] { B_SucheUpdatesClick(); });
    connect(B_Download, &QPushButton::clicked, this, [this] { B_DownloadClick(); });
    connect(B_DownloadAbbruch, &QPushButton::clicked, this, [this] { B_DownloadAbbruchClick(); });
    connect(B_Beenden, &QPushButton::clicked, this, [this] { done(2); });

    // Key preview: the form sees every key before the control that has the focus.
    installEventFilter(this);
    // Reaches just the children that exist now, so this has to come after the last control is
    // created. A key that a child ignores travels on to the form and passes the filter again,
    // which does no harm, as the key handlers merely set a state.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    FormCreate();
}

TIUpdater::~TIUpdater() { ftp_.Disconnect(); }

void TIUpdater::FormCreate() {
    ApplyLanguage();
    // The running program is the default; RunInternetUpdate puts the caller's file in its place.
    SetProgramFile(QCoreApplication::applicationFilePath());
}

void TIUpdater::ApplyLanguage() {
    const int language = LanguageIndex();
    auto text = [language](const char* german, const char* english, const char* french) {
        return Q(ByLanguage(language, german, english, french));
    };
    setWindowTitle(text("Internet Update", "Internet Update", "Mise \xE0 jour Internet"));
    Label2->setText(text("Aktuelle Programmversion vom:", "Current version from:", "Version courante du:"));
    Label3->setText(text("Verf\xFCgbares Update vom:", "Available update from:", "Version disponible:"));
    Label1->setText(text("Dateigr\xF6sse:", "Filesize:", "Taille du fichier:"));
    B_SucheUpdates->setText(text("&Suche nach verf\xFCgbarem Update...", "&Search for update...",
                                 "&Recherche d\xB4une mise \xE0 jour..."));
    B_Download->setText(text("&Update starten...", "Start &update...", "&D\xE9" "but de la mise \xE0 jour..."));
    B_DownloadAbbruch->setText(text("&Abbrechen", "C&ancel", "&Annuler"));
    B_Beenden->setText(text("&Beenden", "&Close", "&Fermer"));
    cb_Auto->setText(text("Au&tomatisch benachrichtigen", "Au&tomatic notification", "&Information automatique"));
}

void TIUpdater::SetProgramFile(const QString& path) {
    programFile_ = path;
    SetProgramFileTime(QFileInfo(path).lastModified());
}

void TIUpdater::SetProgramFileTime(const QDateTime& time) {
    programTime_ = time;
    L_PrgDatum->setText(time.isValid() ? platform::FormatShortDate(time.date()) : QStringLiteral("???"));
}

// Runs on the worker thread and so touches no widget. True needs both the login and the change
// into the update folder; after a failure in the second step the session may still be open, which
// is why the callers disconnect when this returns false.
bool TIUpdater::ConnectNow() {
    const TUpdateSettings& settings = UpdateSettings();
    platform::FtpLogin login;
    if (!platform::ParseFtpHost(Q(settings.Host), login.Host, login.Port)) return false;
    login.User = Q(settings.User);
    login.Password = Q(settings.Password);
    ftp_.ConnectTimeoutMs = 15000;
    ftp_.ReadTimeoutMs = 10000;
    return ftp_.Connect(login) && ftp_.ChangeDir(QLatin1String(kUpdateFolder));
}

// Runs the work on a thread of its own and returns after it has ended, while the window goes on
// handling events. False means that the user cancelled or asked for the window to close, and the
// callers then drop the results. The work passed in captures the caller's local variables by
// reference, so this must never return before the join.
bool TIUpdater::RunOffGuiThread(const std::function<void()>& work) {
    bool cancelled = false;
    QEventLoop loop;
    std::unique_ptr<QProgressDialog> progress;
    if (showProgress_) {
        progress = std::make_unique<QProgressDialog>(
            Q(ByLanguage("Verbindung zum Server...", "Connecting to the server...", "Connexion au serveur...")),
            Q(ByLanguage("&Abbrechen", "C&ancel", "&Annuler")), 0, 0, this);
        progress->setWindowTitle(windowTitle());
        progress->setWindowModality(Qt::ApplicationModal);
        // A connection that is made quickly shows no progress window at all.
        progress->setMinimumDuration(700);
        // Cancelling does not leave the loop by itself. Abort makes the blocked FTP call give up,
        // the work returns, and the worker's own quit then ends the loop.
        QObject::connect(progress.get(), &QProgressDialog::canceled, &loop, [this, &cancelled] {
            cancelled = true;
            ftp_.Abort();
        });
    }
    searching_ = true;
    ftp_.ResetAbort();  // a cancelled download before does not stop this search
    std::thread worker([&] {
        work();
        // The quit is queued, not called directly: if the work ends before loop.exec() has
        // started, the event waits and stops the loop once it runs, whereas a direct quit would be
        // lost and exec would not return.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    searching_ = false;
    if (cancelled || pendingDone_ >= 0) ftp_.Disconnect();  // the session may stand anywhere
    if (pendingDone_ >= 0) {
        const int result = pendingDone_;
        pendingDone_ = -1;
        // A close that was asked for during the work is carried out now. It is posted so that the
        // methods still using the dialog can return first, and since searching_ is already false,
        // done() closes the window this time.
        QMetaObject::invokeMethod(this, [this, result] { done(result); }, Qt::QueuedConnection);
        return false;
    }
    return !cancelled;
}

// Returns nothing: the caller asks ftp_.Connected() afterwards. A cancelled attempt ends without a
// message, since the user knows about it.
void TIUpdater::ConnectServer() {
    bool ok = true;
    const bool done = RunOffGuiThread([&] { ok = ConnectNow(); });
    if (!done) return;
    if (!ok) {
        // The login may have worked and just the folder change failed. Disconnecting makes
        // Connected() false in that case too, so B_DownloadClick does not go on in the wrong
        // folder.
        ftp_.Disconnect();
        Box(this, QMessageBox::Critical, QStringLiteral("Update"),
            Q(ByLanguage("Es kann keine Verbindung zum Server aufgebaut werden.", "Can\xB4t connect to the server.",
                         "Can\xB4t connect to the server.")));
    }
}

namespace {

// The entry's line in the layout of a DOS-style listing: "MM-DD-YY  hh:mmAP  <size> <name>";
// false when the line is not in that layout.
bool ReadDosEntry(const std::string& line, size_t at, TUpdateEntry& entry) {
    try {
        // The columns are fixed: month at 0, day at 3, year at 6, so "03-15-24" is 15 March 2024.
        // Text in these places that is not a number throws and ends in false, which gives the Unix
        // layout its turn.
        const int64_t month = FieldToInt(Field(line, 0, 2));
        const int64_t day = FieldToInt(Field(line, 3, 2));
        const int64_t year = 2000 + FieldToInt(Field(line, 6, 2));
        if (month > 12 || day > 31) return false;
        const QDate date(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
        // Catches what the limits above let through, such as month 0 or 30 February.
        if (!date.isValid()) return false;
        // The size stands between column 24 and the name. A name that begins at or before that
        // column leaves an empty text, which is a conversion error. Size and date are set after
        // all checks, so a failed attempt leaves the entry as it was.
        entry.Size = FieldToInt(Trimmed(at > 24 ? line.substr(24, at - 24) : std::string()));
        entry.Date = date;
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// Runs of blanks and control characters separate words and never produce empty ones: "  a   b "
// gives "a" and "b".
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
        const size_t from = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ') ++i;
        if (i > from) words.push_back(text.substr(from, i - from));
    }
    return words;
}

// The entry's line in the layout of a Unix-style listing: "<mode> <links> <owner> <group> <size>
// Mon DD YYYY <name>", the year in place of "hh:mm" for a file older than half a year. A date
// with a time of day lies in the last twelve months (not after today); false when the line is
// not in that layout.
bool ReadUnixEntry(const std::string& line, size_t at, TUpdateEntry& entry) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    // Only the part before the name is split, and its columns are counted from the end, so a
    // listing without a group column works as well. In "-rw-r--r-- 1 ftp ftp 52480 Mar 15 2024"
    // the last word is the year, then backwards come day 15, month Mar and size 52480.
    const std::vector<std::string> words = Words(line.substr(0, at));
    // The mode is one type letter and nine rights, ten characters in all. Five words are the least
    // with which the size at n - 4 is a word other than the mode.
    if (words.size() < 5 || words.front().size() != 10 || words.front().find_first_of("-dlbcps") != 0) return false;
    const size_t n = words.size();
    int month = 0;
    for (int m = 0; m < 12; ++m) {
        if (Lower(words[n - 3]) == kMonths[m]) month = m + 1;
    }
    // Month names are matched in English without regard to case; any other word here means a
    // different layout.
    if (month == 0) return false;
    try {
        const int64_t day = FieldToInt(words[n - 2]);
        const std::string& yearOrTime = words[n - 1];
        const int64_t size = FieldToInt(words[n - 4]);
        if (day < 1 || day > 31) return false;
        QDate date;
        const size_t colon = yearOrTime.find(':');
        if (colon == std::string::npos) {
            const int64_t year = FieldToInt(yearOrTime);
            // The limit comes before the cast to int, which would cut a larger 64-bit number down
            // to some other year.
            if (year > 9999) return false;
            date = QDate(static_cast<int>(year), month, static_cast<int>(day));
        } else {
            const int64_t hour = FieldToInt(yearOrTime.substr(0, colon));
            const int64_t minute = FieldToInt(yearOrTime.substr(colon + 1));
            if (hour > 23 || minute > 59) return false;
            const QDate today = platform::GetClock().Now().date();
            date = QDate(today.year(), month, static_cast<int>(day));
            // The listing leaves the year out, so this year is tried first and the one before it
            // when the date lies more than a day ahead. On 10 January 2025 "Dec 20 14:05" becomes
            // 20 December 2024, while "Jan 11" stays in 2025.
            if (date.isValid() && date > today.addDays(1)) date = QDate(today.year() - 1, month, static_cast<int>(day));
        }
        if (!date.isValid()) return false;
        entry.Size = size;
        entry.Date = date;
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

}  // namespace

std::string UnreadableListingText(const std::string& line) {
    // The server's line, as far as it goes to show, without control characters.
    std::string shown;
    for (const char c : line.substr(0, 200)) shown += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
    return std::string(ByLanguage("Der Eintrag des Updates in der Dateiliste des Servers kann nicht gelesen werden:",
                      "The update's entry in the server's file list cannot be read:",
                      "L'entr\xE9" "e de la mise \xE0 jour dans la liste des fichiers du serveur est illisible :")) +
           "\r\n" + shown;
}

// Takes the first line that contains the name, without regard to case. No such line is a normal
// result with Found not set, but a matching line that neither layout can read throws, so the
// caller can tell "not there" from "not readable".
TUpdateEntry FindUpdateInListing(const std::vector<std::string>& lines, const std::string& fileName) {
    TUpdateEntry entry;
    const std::string name = Lower(fileName);
    // An empty name would be found at position 0 of every line.
    if (name.empty()) return entry;
    for (const std::string& line : lines) {
        const size_t at = Lower(line).find(name);
        if (at == std::string::npos) continue;
        if (!ReadDosEntry(line, at, entry) && !ReadUnixEntry(line, at, entry)) {
            throw std::runtime_error(UnreadableListingText(line));
        }
        entry.Found = true;
        return entry;
    }
    return entry;
}

// Uses an open connection again or makes one in the same worker run. False has several causes, and
// listed_ tells them apart for B_SucheUpdatesClick: it is true only when the server's list has
// arrived. On success updateDate_ and updateSize_ hold the entry for the comparison and the
// download; otherwise they keep their former values.
bool TIUpdater::SearchUpdate() {
    bool connectFailed = false;
    bool listed = false;
    std::vector<std::string> lines;
    const bool connected = ftp_.Connected();
    listed_ = false;
    const bool done = RunOffGuiThread([&] {
        if (!connected && !ConnectNow()) {
            connectFailed = true;
            return;
        }
        // A failed listing leaves no lines, and the search counts as not made.
        listed = ftp_.List(QStringLiteral("*.*"), lines);
    });
    if (!done) return false;
    listed_ = listed && !connectFailed;
    if (connectFailed) {
        ftp_.Disconnect();
        Box(this, QMessageBox::Critical, QStringLiteral("Update"),
            Q(ByLanguage("Es kann keine Verbindung zum Server aufgebaut werden.", "Can\xB4t connect to the server.",
                         "Can\xB4t connect to the server.")));
        return false;
    }
    try {
        const TUpdateEntry entry = FindUpdateInListing(lines, updateFileName_);
        if (!entry.Found) return false;
        updateDate_ = entry.Date;
        updateSize_ = entry.Size;
        return true;
    } catch (...) {
        HandleApplicationException(std::current_exception());
        return false;
    }
}

bool TIUpdater::IsUpdateAvailable() {
    // The listing supplies a day without a reliable time, so its midnight is compared. A program
    // file of 15 March, 09:00, is not outdated by an update of 15 March, but it is by one of 16
    // March.
    return SearchUpdate() && QDateTime(updateDate_, QTime(0, 0)) > programTime_;
}

void TIUpdater::ShowStatus(const QString& text, int bgrColor) {
    QPalette p = L_Status->palette();
    p.setColor(QPalette::WindowText, FromBgr(bgrColor));
    L_Status->setPalette(p);
    L_Status->setText(text);
}

void TIUpdater::B_SucheUpdatesClick() {
    // Ctrl switches the transfer from passive to active FTP. It is taken from the key events or
    // from the mouse click itself, as the key may have been pressed while another window had the
    // focus. The click's flag is used once and cleared, so a later start from the keyboard does
    // not inherit it.
    const bool ctrl = ctrlHeld_ || clickWithCtrl_;
    clickWithCtrl_ = false;
    ftp_.Passive = !ctrl;
    B_SucheUpdates->setEnabled(false);
    B_Download->setEnabled(false);
    const bool found = SearchUpdate();
    if (found) {
        L_UpdateDatum->setText(platform::FormatShortDate(updateDate_));
        // Rounds to whole kB, with halves going to the even number in the default rounding mode:
        // 1536 bytes show as 2 kB, and so do 2560.
        const long double kb = std::nearbyint(static_cast<long double>(updateSize_) / 1024.0L);
        L_UpdateSize->setText(QString::number(static_cast<qint64>(kb)) + QStringLiteral(" kB"));
    } else {
        L_UpdateDatum->setText(QStringLiteral("???"));
        L_UpdateSize->setText(QStringLiteral("???"));
    }
    // Any file found can be downloaded, even one no newer than the program; just the status line
    // below judges the dates.
    B_Download->setEnabled(found);
    B_SucheUpdates->setEnabled(true);
    if (!found && !listed_) {
        // Without the server's listing nothing is known about updates.
        ShowStatus(Q(ByLanguage("- nicht gepr\xFC" "ft: keine Verbindung -", "- not checked: no connection -",
                                "- non v\xE9rifi\xE9 : pas de connexion -")),
                   kLightRed);
    } else if (!found) {
        ShowStatus(Q(ByLanguage("- kein Update verf\xFCgbar-", "- no update available -", "- no update available -")),
                   kLightGreen);
    } else if (QDateTime(updateDate_, QTime(0, 0)) > programTime_) {
        ShowStatus(Q(ByLanguage("Aktualisierung empfohlen!", "Update recommended!", "Mise \xE0 jour recommand\xE9!")),
                   kLightRed);
    } else {
        ShowStatus(Q(ByLanguage("+++ aktuell +++", "+++ up-to-date +++", "+++ \xE0 jour +++")), kLightGreen);
    }
}

void TIUpdater::B_DownloadClick() {
    if (ftp_.Downloading()) return;
    cancelled_ = false;
    B_SucheUpdates->setEnabled(false);
    B_Download->setEnabled(false);
    B_Beenden->setEnabled(false);
    B_DownloadAbbruch->setEnabled(true);
    if (!ftp_.Connected()) ConnectServer();
    // ConnectServer has already shown its message, or the user cancelled, so it is enough to give
    // the buttons back.
    if (!ftp_.Connected()) {
        EnableAfterTransfer();
        return;
    }
    const QString folder = MakeOwnDownloadFolder();
    // The progress bar counts in int: larger sizes go in steps of a power of two.
    barDivisor_ = 1;
    while (updateSize_ / barDivisor_ > std::numeric_limits<int>::max()) barDivisor_ *= 2;
    // For 3221225472 bytes the divisor becomes 2 and the range ends at 1610612736, which fits an
    // int. The minimum of 1 keeps an empty file from giving the range 0 to 0, which Qt shows as a
    // busy bar.
    ProgressBar->setRange(0, static_cast<int>(std::max<int64_t>(updateSize_ / barDivisor_, 1)));
    ProgressBar->setValue(0);
    const QString name = PathToQ(updateFileName_);
    // An empty target tells DownloadFinished that no folder was made and there is none to remove.
    target_ = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
    QString error;
    if (folder.isEmpty()) {
        error = QStringLiteral("No folder for the download in %1.").arg(QDir::tempPath());
    } else if (!ftp_.BeginDownload(
                   name, target_, [this](int64_t bytes) { FTPWork(bytes); },
                   [this](bool ok, const QString& message) { DownloadFinished(ok, message); })) {
        error = ftp_.ErrorString();
    }
    // A download that could not start takes the same way out as one that broke off, so removing
    // the folder and reporting the error are done in one place.
    if (!error.isEmpty()) DownloadFinished(false, error);
}

void TIUpdater::FTPWork(int64_t bytes) {
    if (cancelled_) return;
    // Uses the same divisor as the range. More bytes than the listing announced stop at the
    // maximum, since QProgressBar ignores a value outside its range.
    ProgressBar->setValue(static_cast<int>(std::min<int64_t>(bytes / barDivisor_, ProgressBar->maximum())));
}

// Handles three endings: a failure is reported, a cancel just gives the buttons back, and a
// finished file is measured and hashed before its path is shown.
void TIUpdater::DownloadFinished(bool ok, const QString& error) {
    ftp_.Wait();
    // Nothing was saved: the download's own folder goes again.
    if (!ok && !target_.isEmpty()) QDir().rmdir(QFileInfo(target_).absolutePath());
    if (!ok && !cancelled_) {
        // The transfer failed: the client's error, the buttons as during the transfer.
        HandleApplicationException(std::make_exception_ptr(std::runtime_error(error.toStdString())));
        return;
    }
    if (ok && !cancelled_) {
        // The file must be the one listed; its checksum is worked out off the GUI thread.
        const qint64 size = QFileInfo(target_).size();
        if (size != updateSize_) {
            // The file goes first, because rmdir removes only an empty folder.
            QFile::remove(target_);
            QDir().rmdir(QFileInfo(target_).absolutePath());
            HandleApplicationException(std::make_exception_ptr(std::runtime_error(
                "The downloaded file has " + std::to_string(size) + " bytes, the listing said " +
                std::to_string(updateSize_) + ".")));
            EnableAfterTransfer();
            return;
        }
        QByteArray sha;
        const bool saved = showProgress_;
        // The progress window speaks of connecting to the server, which would be wrong during
        // hashing. The former setting is put back afterwards.
        showProgress_ = false;
        RunOffGuiThread([&] {
            QFile file(target_);
            QCryptographicHash hash(QCryptographicHash::Sha256);
            if (file.open(QIODevice::ReadOnly) && hash.addData(&file)) sha = hash.result().toHex();
        });
        showProgress_ = saved;
        const QString path = QDir::toNativeSeparators(target_);
        Box(this, QMessageBox::Information, Q(ByLanguage("Update", "Update", "Mise \xE0 jour")),
            Q(ByLanguage("Das Update wurde gespeichert:\r", "The update has been saved:\r",
                         "La mise \xE0 jour a \xE9t\xE9 enregistr\xE9" "e :\r")) +
                path +
                Q(ByLanguage("\rGr\xF6\xDF" "e: ", "\rSize: ", "\rTaille : ")) + QString::number(size) +
                Q(ByLanguage(" Bytes", " bytes", " octets")) + QStringLiteral("\rSHA-256: ") +
                QString::fromLatin1(sha) +
                Q(ByLanguage("\rEs wird nicht automatisch gestartet.", "\rIt is not started automatically.",
                             "\rElle n'est pas lanc\xE9" "e automatiquement.")));
    }
    EnableAfterTransfer();
}

void TIUpdater::EnableAfterTransfer() {
    cancelled_ = false;
    B_SucheUpdates->setEnabled(true);
    B_Download->setEnabled(true);
    B_Beenden->setEnabled(true);
    B_DownloadAbbruch->setEnabled(false);
}

// Merely asks the transfer to stop. With cancelled_ set, FTPWork ignores late progress, so the bar
// stays at 0, and DownloadFinished shows no error for the broken transfer and enables the buttons
// again.
void TIUpdater::B_DownloadAbbruchClick() {
    ftp_.Abort();
    ProgressBar->setValue(0);
    cancelled_ = true;
}

void TIUpdater::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Either sign is enough, because platforms differ in whether the event of the Ctrl key itself
    // already carries the modifier.
    if (key == Qt::Key_Control || modifiers.testFlag(Qt::ControlModifier)) {
        ctrlHeld_ = true;
        SH_Control->show();
    }
}

void TIUpdater::FormKeyUp(int key, Qt::KeyboardModifiers modifiers) {
    // The second test also ends the state when Ctrl was let go in another window: the next key
    // released here without Ctrl clears it.
    if (key == Qt::Key_Control || !modifiers.testFlag(Qt::ControlModifier)) {
        ctrlHeld_ = false;
        SH_Control->hide();
    }
}

void TIUpdater::FormClose() {
    // A running transfer ends and its thread is joined before the connection goes; a search's
    // thread still uses the connection: it is only told to stop.
    ftp_.Abort();
    if (!searching_) ftp_.Disconnect();
}

// Only watches: each event is passed on to QDialog, so the controls work as usual.
bool TIUpdater::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        FormKeyDown(key->key(), key->modifiers());
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        FormKeyUp(key->key(), key->modifiers());
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // The filter sees the release before the button turns it into a click, so the flag is up
        // to date when B_SucheUpdatesClick reads it.
        if (watched == B_SucheUpdates)
            clickWithCtrl_ = static_cast<QMouseEvent*>(event)->modifiers().testFlag(Qt::ControlModifier);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Esc and the window's close button end up here as well, through QDialog::reject. During a search
// RunOffGuiThread is still on the stack, so the result is only stored and that method posts this
// call again after the join. Rejected is 0, which is why pendingDone_ uses -1 for "none".
void TIUpdater::done(int result) {
    FormClose();
    if (searching_) {
        pendingDone_ = result;  // the search stops at once; the window closes when it has
        return;
    }
    QDialog::done(result);
}

// Passes updateInfo in and out through the check box, whichever way the window was closed. In
// quiet mode the window appears just when a newer file exists; the early returns leave updateInfo
// unchanged.
void RunInternetUpdate(QWidget* owner, const QString& programFile, bool& updateInfo, bool quiet) {
    if (quiet && !UpdateServerConfigured()) return;
    TIUpdater dialog(owner);
    dialog.SetProgramFile(programFile);
    dialog.SetUpdateFileName(kUpdateFileName);
    dialog.cb_Auto->show();
    dialog.cb_Auto->setChecked(updateInfo);
    if (quiet) {
        // The window is not on screen yet, so a progress dialog would appear out of nowhere. It is
        // allowed again before exec, for searches the user starts.
        dialog.SetShowProgress(false);
        if (!dialog.IsUpdateAvailable()) return;
        // The check above filled no labels. This second search shows date, size and status and
        // enables the download, using the connection again if it is still open.
        dialog.B_SucheUpdatesClick();
        dialog.SetShowProgress(true);
    }
    dialog.exec();
    updateInfo = dialog.cb_Auto->isChecked();
}

}  // namespace nemrix
