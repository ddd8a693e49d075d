#pragma once
// The passwords of the mail accounts the e-mail components use. They never go into project files
// or packages: they live in a file of the user's own ("MailAccounts.dat" in the user's
// configuration folder, readable by the user only), one per server, port and login name.
//
// The file: a first line "NEMRIX mail accounts 1", then one line per account holding server, port,
// login name and password, each base64-encoded, separated by blanks. Lines that do not parse are
// skipped. The file is read on every look-up (another copy of the program may have changed it)
// and saved through a temporary file.
#include <map>
#include <string>
#include <tuple>

namespace nemrix {

class TMailCredentials {
public:
    // The program's store (its file in the user's configuration folder).
    static TMailCredentials& Instance();

    // The file (a file name, the system's bytes); empty: the default in UserConfigFolder(). Tests
    // point it elsewhere.
    void SetFilePath(const std::string& path);
    std::string FilePath() const;

    // The password stored for the account; false when there is none.
    bool Find(const std::string& server, int port, const std::string& login, std::string& password) const;
    // Stores the password of the account (an empty one removes it) and saves the file. False when
    // the file could not be written: the password is then kept for this session only.
    bool Store(const std::string& server, int port, const std::string& login, const std::string& password);

private:
    // Server (blanks around removed, letter case ignored), port, login name.
    using TKey = std::tuple<std::string, int, std::string>;
    using TTable = std::map<TKey, std::string>;
    static TKey KeyOf(const std::string& server, int port, const std::string& login);
    TTable Load() const;
    bool Save(const TTable& table) const;

    std::string path_;
    TTable unsaved_;  // accounts whose save failed, with their passwords ("" for a removal)
};

}  // namespace nemrix
