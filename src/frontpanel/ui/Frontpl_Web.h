#pragma once
// Web publishing of the front panels. The web-server companion program serves the browsers and
// asks this program for its pages over a line protocol on a local TCP link; the front-panel
// window connects to it (TFrontplatte::StartWebPublishing) and its TWebThread answers the
// companion's requests. TWebThread keeps the name of the reader that serves the link, but it runs
// in the GUI thread: it reads lines as they arrive on the window's socket, so every request is
// answered between two board steps, with plain calls into the window and its pages.
//
// Requests (lines end with LF, a CR before it dropped; lines longer than 100000 characters are
// split; every line this program sends ends with CR LF):
//   "Name?", data folder           -> the window caption, the current WebClientNo; then the new
//                                     WebClientNo is read; the icon goes to
//                                     "TempFiles/<WebClientNo>.JPG", the help file beside it
//   "Action!", form text, code     -> nothing; the form goes to the root page's web forms
//   "FPL=<panel>", request text    -> line count, lines (the head first when the request text is
//                                     empty); then one acknowledgement line is read
//   "ShutDown!"                    -> the link is stopped
//
// The link is served only when the companion's socket belongs to this user and the data folder
// it names is the companion data folder of the local settings; files are written only into that
// folder's "TempFiles".
#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <string>
#include <vector>

class QIODevice;

namespace nemrix {

class TFrontplatte;
class TIniFile;
using TWebPage = std::vector<std::string>;

// The local settings of the link (section "WEBSERVER" of the main settings file).
struct TWebLinkSettings {
    // File names (the system's bytes); in the settings file as PathToRecordField keeps them.
    std::string CompanionPath;  // "Path"; empty: the program folder's companion
    std::string DataFolder;     // "DataFolder"; empty: WebServerDataFolder()
    uint16_t Port = 31234;      // "Port"
};
TWebLinkSettings& WebLinkSettings();
void ReadWebLinkSettings(TIniFile& ini);
// The companion program to start: the setting, else ProgramFolder + "TessoWebServer/TessoWebServer10".
std::string CompanionProgramPath();
// The companion's data folder with a trailing "/": the setting, else WebServerDataFolder().
std::string CompanionDataFolder();
// The address a browser on this computer opens to see the published panels: the companion's
// HTTP address and port from "TessoWebServer.ini" of its data folder (section "Http", keys
// "Address" and "Port"), "http://127.0.0.1:8080/" by default.
std::string CompanionBrowserAddress();

// One item of a web form as the web user typed it: "+" is a blank, then %XX sequences are
// decoded (so an encoded "%2B" stays a "+").
std::string DecodeWebFormText(const std::string& text);

class TWebThread : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLineLength = 100000;

    // Serves the window's client (its socket, or any device that carries the lines); reads what
    // arrives from now on.
    TWebThread(TFrontplatte& window, QIODevice& client);
    ~TWebThread() override;

    // Serves every request whose lines have arrived.
    void Execute();
    // The ten head lines (nine without a refresh line); the action flag gives a 5-second refresh
    // once.
    void AddPageHead(TWebPage& page);
    // The next complete line (a CR before its LF dropped); false while none is complete. A line
    // longer than kMaxLineLength is dropped whole and read as an empty line with overlong set: an
    // action text that does not fit is refused, never cut.
    bool ReadLine(std::string& line, bool& overlong);
    // Ends the service: nothing more is read or answered.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Set after an action request: the next page reloads after 5 seconds.
    bool ActionFlag = false;

private:
    enum class TWait { Request, Folder, Number, ActionText, ActionCode, PageText, Acknowledgement };
    void Received();
    void Handle(const std::string& line);
    void Send(const TWebPage& lines);
    void NameFolder(const std::string& folder);
    void NewClientNo(const std::string& text);
    void ApplyAction(const std::string& code);
    void AnswerPage(const std::string& request);

    TFrontplatte& window_;
    QIODevice& client_;
    QByteArray buffer_;
    TWait wait_ = TWait::Request;
    std::string actionText_;
    std::string panelText_;
    bool executing_ = false;
    bool terminated_ = false;
    // The rest of an overlong line is still to be dropped up to its end.
    bool skipping_ = false;
    // The action text did not fit: its code applies nothing.
    bool actionRefused_ = false;
};

}  // namespace nemrix
