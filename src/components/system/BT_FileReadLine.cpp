/*
 * Loads a text file into memory and shows the line that the index input selects. SimStart reads
 * and splits the file; Calculate then works from Lines without touching the disk, until a falling
 * reset or a changed file name loads it again. ShownIndex remembers what the outputs show, so they
 * are set only when the index changes.
 */
#include "components/system/BT_FileReadLine.h"

#include <QFile>
#include <cmath>
#include <limits>

#include "components/digital/DigitalCommon.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "platform/FileName.h"

namespace nemrix {

TBTFileReadLine::TBTFileReadLine() : TFileAccessBT("RD", false) {
    SetInputCount(2);
    SetOutputCount(2);
    TypeTag = "RDLN";
    HelpContext = kHelpContext;
    FileName = ProgramFolder + "Data/Lines.txt";
}

std::vector<std::string> TBTFileReadLine::SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        // CR, LF and the pair CR LF each end one line. "a\r\nb\n" gives "a" and "b": the pair is
        // skipped as one, and the final LF adds no empty line. "a\n\nb" keeps the empty line in
        // the middle.
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

void TBTFileReadLine::SimStart() {
    // The name is noted before loading, even if that fails, so SettingsChangedInRun reloads only
    // when the name has really changed.
    loadedName_ = FileName;
    Lines.clear();
    FileError.clear();
    const std::string path = ReadTargetOf(FileName);
    QByteArray bytes;
    std::string error;
    if (ReadProjectFile(path, kMaxReadFileBytes, bytes, &error)) {
        Lines = SplitLines(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } else if (!error.empty()) {
        RefuseFile(error, path);
    }
    // The next Calculate sets the outputs again for an index from 0 up, even if the same index was
    // shown before the reload.
    ShownIndex = -1;
}

void TBTFileReadLine::SettingsChangedInRun() {
    if (FileName != loadedName_) SimStart();
}

void TBTFileReadLine::ListOutsideActions(TOutsideActions& actions) const {
    ListFileRead(actions, ReadTargetOf(FileName));
}

void TBTFileReadLine::Calculate() {
    // Beyond the integer range (or not a number) an index is simply outside the lines.
    const long double value = std::nearbyint(GetInputValue(kInIndex));
    constexpr long double kLimit = 9.0e18L;
    // This default stands for values the cast could not hold and for NaN, which fails both
    // comparisons; it lies beyond the last line.
    int64_t index = std::numeric_limits<int64_t>::max();
    if (value >= -kLimit && value <= kLimit) index = static_cast<int64_t>(value);
    const bool reset = GetInputBool(kInReset);
    // The reset is handled before the index is compared, so the same call already shows the line
    // from the reloaded file.
    if (reset != LastReset) {
        LastReset = reset;
        if (!reset) SimStart();
    }
    if (index == ShownIndex) return;
    const bool outside = index < 0 || index >= static_cast<int64_t>(Lines.size());
    SetOutputBool(kOutEof, outside);
    SetOutputText(kOutLine, outside ? std::string() : Lines[static_cast<std::size_t>(index)]);
    ShownIndex = index;
}

void TBTFileReadLine::NameInputPins() { NamePins(Inputs, {"i", "|RST"}); }

void TBTFileReadLine::NameOutputPins() { NamePins(Outputs, {"/EOF", "$LN"}); }

std::string TBTFileReadLine::GetTypeName() const {
    return ByLanguage("Datei\rReadLine", "File\rReadLine", "Fichier\rReadLine");
}

}  // namespace nemrix
