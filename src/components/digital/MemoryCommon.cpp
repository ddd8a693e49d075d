/*
 * Implements the common part of the memory components: content addressed by the first inputs,
 * eight data outputs, a hexadecimal text file and the editor. With AutoLoad set, a run starts by
 * reading the file into Content; Show then drives the outputs and remembers the value in
 * LastValue. The number of address inputs determines Size(), and loading, streaming and editing
 * all work on that many bytes, so the pin count must be right before any of them runs.
 */
#include "components/digital/MemoryCommon.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "components/digital/DLG_RAM_ROM.h"
#include "components/digital/DigitalCommon.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/model/FilePlaces.h"
#include "core/model/OutsideActions.h"
#include "core/model/ValueScope.h"
#include "core/run/RunServices.h"
#include "core/text/formats.h"
#include "platform/FileName.h"
#include "platform/RegularFile.h"

namespace nemrix {

namespace {
// Lower-case letters are not digits here and give -1 like any other character.
int UpperHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string MemoryFilePath(const std::string& fileName) { return ResolveDataFile(fileName); }

int LoadMemoryFile(const std::string& fileName, uint8_t* content, int size, bool userChosen, std::string* error) {
    // Clearing comes first, so a file that fails leaves all zeros and a short one leaves zeros
    // after its last byte. The return value is the number of bytes stored.
    std::fill(content, content + size, uint8_t{0});
    if (error != nullptr) error->clear();
    // Far above any memory file (four bytes a line for 64 KiB).
    constexpr int64_t kMemoryFileBound = 16 * 1024 * 1024;
    const std::string path = MemoryFilePath(fileName);
    QByteArray bytes;
    if (userChosen) {
        // The user picked it in the editor: any regular file of theirs.
        const platform::RegularFile file = platform::OpenRegularFile(path, kMemoryFileBound);
        if (file.fd < 0) return 0;
        const bool ok = platform::ReadBounded(file.fd, kMemoryFileBound, bytes);
        ::close(file.fd);
        if (!ok) return 0;
    } else if (!ReadProjectFile(path, kMemoryFileBound, bytes, error)) {
        return 0;
    }
    // Line by line, at most 1 MiB of a line at a time (a longer one goes on in the next piece).
    constexpr qsizetype kLineBound = 1 << 20;
    int stored = 0;
    qsizetype start = 0;
    while (stored < size && start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        end = std::min(end, start + kLineBound);
        // Looks for two adjacent hexadecimal digits, moving on by one character after a miss and
        // by two after a hit. "0x4F" misses at "0x" and "x4" and then stores 4F; in "A1B" the last
        // digit has no partner and is dropped. Pairs beyond size are ignored.
        for (qsizetype i = start; i + 1 < end && stored < size; ++i) {
            const int high = UpperHexDigit(bytes[i]);
            const int low = UpperHexDigit(bytes[i + 1]);
            if (high < 0 || low < 0) continue;
            content[stored++] = static_cast<uint8_t>(high * 16 + low);
            ++i;
        }
        start = end;
    }
    return stored;
}

bool SaveMemoryFile(const std::string& fileName, const uint8_t* content, int size, std::string* error) {
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray text;
    // Each byte takes two digits, a carriage return and a line feed.
    text.reserve(size * 4);
    for (int i = 0; i < size; ++i) {
        text.append(kHex[content[i] >> 4]);
        text.append(kHex[content[i] & 15]);
        text.append("\r\n");
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile file(PathToQ(fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error != nullptr) *error = ToCp1252(file.errorString());  // not a file name
        return false;
    }
    return true;
}

TMemoryBT::TMemoryBT(const char* tag, int helpContext, int extraInputs, int defaultBits)
    : extraInputs_(extraInputs) {
    ElementClassName.clear();
    TypeTag = tag;
    HasDialog = true;
    HelpContext = helpContext;
    SetOutputCount(8);
    // The inputs are the address lines plus the extra ones; labels and ReadAddress count the
    // address lines from input 0, so the extra inputs come after them.
    SetInputCount(defaultBits + extraInputs);
}

// Ten address bits give 1024 bytes. The clamp keeps the size within the supported range whatever
// the pin count is.
int TMemoryBT::Size() const { return 1 << std::clamp(AddressBits(), kMinAddressBits, kMaxAddressBits); }

void TMemoryBT::SetAddressBits(int bits) {
    SetInputCount(std::clamp(bits, kMinAddressBits, kMaxAddressBits) + extraInputs_);
    LayoutPins();
}

void TMemoryBT::SimStart() {
    // No byte value equals -1, so the first Show of a run drives the outputs.
    LastValue = -1;
    // Remembered even without AutoLoad, so that SettingsChangedInRun can tell a new file name from
    // other changed settings.
    runFileName_ = FileName;
    // The file is read at the run's start and stop.
    FileError.clear();
    if (!AutoLoad) return;
    LoadFile();
}

void TMemoryBT::LoadFile() {
    LoadMemoryFile(FileName, Content.data(), Size(), false, &FileError);
    // While the run is stopping, the error is kept in FileError but not printed.
    if (!FileError.empty() && !stopping_) {
        // The file refused: the copy the stored name led to (as LoadMemoryFile looks it up).
        qWarning("%s: %s: %s", Cp1252ToUtf8(Label()).c_str(), MemoryFilePath(FileName).c_str(),
                 Cp1252ToUtf8(FileError).c_str());
    }
}

// Only a changed file name leads to a reload, and only with AutoLoad set. Without it the new name
// is just noted, so switching AutoLoad on later does not by itself load the file.
void TMemoryBT::SettingsChangedInRun() {
    if (FileName == runFileName_) return;
    runFileName_ = FileName;
    if (!AutoLoad) return;
    FileError.clear();
    LoadFile();
}

void TMemoryBT::SimStop() {
    const TValueScope<bool> stopping(stopping_, true);
    TGrundBT::SimStop();
}

void TMemoryBT::NameInputPins() { NameNumberedPins(Inputs, 0, AddressBits(), "A", false); }

// D7 belongs to output 0 and D0 to output 7, which must match the bit order Show drives.
void TMemoryBT::NameOutputPins() { NameNumberedPins(Outputs, 0, 8, "D", true); }

void TMemoryBT::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawBodyText(canvas, TypeTag, 0);
}

std::string TMemoryBT::GetTypeName() const { return TypeTag; }

std::string TMemoryBT::GetHintText() {
    std::string hint = TGrundBT::GetHintText() + "\r" + std::to_string(Size()) + " Bytes";
    if (AutoLoad && !FileName.empty()) {
        // Both separators are accepted, so "data\rom.txt" and "data/rom.txt" both show as
        // "rom.txt".
        const std::size_t slash = FileName.find_last_of("\\/");
        hint += "\r" + (slash == std::string::npos ? FileName : FileName.substr(slash + 1));
    }
    return hint;
}

// Input 0 is bit 0 of the address: A0 and A2 high give 5.
int TMemoryBT::ReadAddress() const { return ReadBits(*this, 0, std::clamp(AddressBits(), 0, kMaxAddressBits)); }

void TMemoryBT::Show(int value) {
    // An unchanged value is not driven again. Code that sets the outputs some other way must reset
    // LastValue, or the next equal value is skipped.
    if (value == LastValue) return;
    // Output 7 - i carries bit i.
    DriveBits(*this, 0, 8, value);
    LastValue = value;
}

// Size() clamps and would hide a pin count out of range, so a stored one is checked here and
// refused.
void TMemoryBT::CheckStoredSize() const {
    const int bits = AddressBits();
    if (bits < kMinAddressBits || bits > kMaxAddressBits) throw StreamReadError();
}

void TMemoryBT::ReadContent(TReader& reader) {
    const int size = Size();
    if (!reader.HasBytesLeft(size)) throw StreamReadError();
    // Reading into a separate buffer leaves Content untouched if the read throws. Bytes beyond the
    // stored size become zero.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    reader.Read(bytes.data(), bytes.size());
    std::fill(Content.begin(), Content.end(), uint8_t{0});
    std::copy(bytes.begin(), bytes.end(), Content.begin());
}

void TMemoryBT::WriteContent(TWriter& writer) const {
    // The content is what the circuit and the editor write, not a setting: a record of the
    // settings leaves it out.
    if (RecordingSettingsOnly()) return;
    // Only Size() bytes are written, so the reader needs the same number of address inputs in
    // place before it calls ReadContent.
    writer.Write(Content.data(), static_cast<std::size_t>(Size()));
}

// The editor works on a copy of the content, and the component changes only after the result 1.
// FillGrid is called once size, base and content are set, since the grid shows them.
int TMemoryBT::EditProperties() {
    THexEditor editor;
    editor.FormCreate();
    editor.Caption = GetCaption();
    editor.HelpContext = HelpContext;
    editor.cb_GroesseChange(AddressBits() - kMinAddressBits);
    editor.AutoLoad = AutoLoad;
    editor.FileName = FileName;
    editor.SetDisplayBase(DisplayBase);
    // The size before editing is kept because SetAddressBits below changes what Size() returns.
    const int opened = Size();
    std::copy(Content.begin(), Content.begin() + opened, editor.Content.begin());
    editor.FillGrid();
    const bool structure = StructureRowsAllowed();
    editor.RuntimeEditVisible = structure;
    editor.SizeEnabled = structure;
    editor.RuntimeEditChecked = RuntimeAdjustable;
    const int result = editor.Execute();
    if (result != 1) return result;
    RuntimeAdjustable = editor.RuntimeEditChecked;
    // The new size must be in force before the merge, whose loop runs up to Size().
    SetAddressBits(editor.SizeIndex() + kMinAddressBits);
    AutoLoad = editor.AutoLoad;
    FileName = editor.FileName;
    // The bits the user changed; what the circuit wrote meanwhile stays. Beyond the size the
    // editor opened with, the content is what it showed.
    for (int i = 0; i < Size(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        const uint8_t changed = i < opened ? editor.Changed[at] : uint8_t{0xFF};
        // Only the bits set in the mask come from the editor: content F0, editor 01 and mask 01
        // give F1. After growing from 256 to 512 bytes, bytes 256 to 511 use the mask FF and are
        // taken over whole.
        Content[at] = static_cast<uint8_t>((Content[at] & ~changed) | (editor.Content[at] & changed));
    }
    DisplayBase = editor.DisplayBase();
    return result;
}

void TMemoryBT::ListOutsideActions(TOutsideActions& actions) const {
    // The path is looked up the same way as in LoadMemoryFile, so the file listed is the one a run
    // reads.
    if (AutoLoad && !FileName.empty()) ListFileRead(actions, MemoryFilePath(FileName));
}

std::vector<std::string> TMemoryBT::PackageFiles() const {
    if (!AutoLoad || FileName.empty()) return {};
    return {MemoryFilePath(FileName)};
}

}  // namespace nemrix
