/*
 * Plays a file out byte by byte onto eight data outputs, driven by a clock. The rising edge
 * samples the reset input; the falling edge opens the file at ReadPosition, reports whether data
 * remain, reads a byte if enabled, and closes the file. ReadPosition carries the progress from one
 * opening to the next.
 */
#include "components/system/BT_FileRead.h"

#include <limits>
#include <unistd.h>

#include "components/digital/DigitalCommon.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "platform/FileName.h"

namespace nemrix {

TBTFileRead::TBTFileRead() : TByteFileBT("RD", false) {
    SetInputCount(2);
    SetOutputCount(9);
    TypeTag = "FileRead";
    HelpContext = kHelpContext;
    FileName = ProgramFolder + "Data/Bytes.txt";
}

void TBTFileRead::Open() {
    Close();
    FileName = ReadTargetOf(FileName);
    // Read one byte at a time: the file's size needs no bound.
    std::string error;
    const int fd = OpenProjectReadFile(FileName, std::numeric_limits<int64_t>::max(), &error);
    if (fd < 0) {
        if (!error.empty()) RefuseFile(error, FileName);
        return;
    }
    // AutoCloseHandle lets File close the descriptor once the open succeeds. When it fails, the
    // descriptor still belongs to this method and is closed by hand.
    if (!File.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    // A position beyond the end reads nothing, like the end itself.
    if (!File.seek(ReadPosition)) File.close();
}

bool TBTFileRead::AtEnd() { return !File.isOpen() || ReadPosition >= File.size(); }

uint8_t TBTFileRead::ReadByte() {
    if (!File.isOpen()) return 0;
    char byte = 0;
    const qint64 n = File.read(&byte, 1);
    if (n <= 0) return 0;
    // The position moves only after a successful read, so a byte appended to the file later is
    // picked up at the next clock.
    ReadPosition += n;
    return static_cast<uint8_t>(byte);
}

void TBTFileRead::DriveByte(uint8_t value) {
    // Bit 0 goes to output 8 and bit 7 to output 1, so 0x81 raises outputs 1 and 8.
    for (int bit = 0; bit < 8; ++bit) SetOutputBool(DataOutput(bit), ((value >> bit) & 1) != 0);
}

void TBTFileRead::SimStart() {
    TByteFileBT::SimStart();
    DriveByte(0);
    ReadPosition = 0;
}

void TBTFileRead::Calculate() {
    const bool clock = GetInputBool(kInClock);
    if (clock == LastClock) return;
    if (clock) {
        const bool reset = GetInputBool(kInReset);
        Enabled = reset;
        if (reset != LastReset && !reset) {
            DriveByte(0);
            Close();
            ReadPosition = 0;
        }
        LastReset = reset;
    } else {
        Open();
        // This comes before ReadByte, which moves the position: while the last byte is being
        // output the signal is still high, and it falls one clock later.
        SetOutputBool(kOutEof, !AtEnd());
        if (Enabled) DriveByte(ReadByte());
        Close();
    }
    LastClock = clock;
}

void TBTFileRead::ListOutsideActions(TOutsideActions& actions) const {
    ListFileRead(actions, ReadTargetOf(FileName));
}

void TBTFileRead::NameInputPins() { NamePins(Inputs, {"|CLK", "/RST"}); }

void TBTFileRead::NameOutputPins() { NamePins(Outputs, {"/EOF", "D7", "D6", "D5", "D4", "D3", "D2", "D1", "D0"}); }

std::string TBTFileRead::GetTypeName() const {
    return ByLanguage("Datei\rBytes lesen", "File\rRead bytes", "Fichier\rLecture octets");
}

}  // namespace nemrix
