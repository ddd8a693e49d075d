#include "components/system/BT_FileWrite.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include "components/digital/DigitalCommon.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "platform/FileName.h"

namespace nemrix {

TBTFileWrite::TBTFileWrite() : TByteFileBT("WR", true) {
    SetInputCount(10);
    SetOutputCount(0);
    TypeTag = "FileWrite";
    HelpContext = kHelpContext;
    FileName = "DATA\\BYTES.TXT";
}

void TBTFileWrite::Open() {
    Close();
    if (FileName.empty()) return;
    // The file is found once, as the trust question found it: a name whose folder does not exist
    // writes the data file of its name, which then becomes the name. Only inside the folder the
    // name gives, and elsewhere than the data folder only while the project's outside actions are
    // allowed.
    std::string error;
    std::string path;
    const int fd = OpenWriteTarget(FileName, O_CREAT | O_APPEND, &error, &path);
    if (!path.empty() && path != LocalFilePath(FileName)) FileName = path;
    if (!error.empty()) {
        RefuseFile(error, path.empty() ? FileName : path);
        return;
    }
    if (fd < 0) return;
    if (!File.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) ::close(fd);
}

void TBTFileWrite::ListOutsideActions(TOutsideActions& actions) const { ListFileWrite(actions, WriteTargetOf(FileName)); }

void TBTFileWrite::Truncate() {
    Close();
    Open();
    if (File.isOpen()) File.resize(0);
}

void TBTFileWrite::Calculate() {
    const bool clock = GetInputBool(kInClock);
    if (clock == LastClock) return;
    if (!clock) {
        const bool reset = GetInputBool(kInReset);
        Enabled = reset;
        if (reset != LastReset && !reset) Truncate();
        LastReset = reset;
    } else if (Enabled) {
        const char byte = static_cast<char>(ReadBits(*this, 0, 8));
        if (!File.isOpen()) Open();
        if (File.isOpen()) File.write(&byte, 1);
        Close();
    }
    LastClock = clock;
}

void TBTFileWrite::NameInputPins() {
    NamePins(Inputs, {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "|CLK", "/RST"});
}

std::string TBTFileWrite::GetTypeName() const {
    return ByLanguage("Datei\rBytes schreiben", "File\rWrite bytes", "Ecriture octets\rdans fichier");
}

}  // namespace nemrix
