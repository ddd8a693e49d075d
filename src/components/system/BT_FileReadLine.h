#pragma once
// The line reader: loads its text file at run start (and again on a falling edge of "|RST") and
// puts the line chosen by the index input "i" (nearest integer, halves to even; 0-based) on the
// text output "$LN"; "/EOF" is high while the index lies outside the lines. Lines end at CR, LF or
// CR LF. Later changes to the file are seen only after a reload; another file confirmed in a window
// of the run is loaded at once, and its line at the index goes out in the next step.
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/OutsideActions.h"
#include "core/model/RunSettingsChange.h"
#include "components/system/FileCommon.h"

namespace nemrix {

class TBTFileReadLine : public TFileAccessBT, public TRunSettingsChange {
    NEMRIX_CLASS(TBTFileReadLine, TFileAccessBT)

public:
    static constexpr int kHelpContext = 18591;
    enum { kInIndex, kInReset };
    enum { kOutEof, kOutLine };

    TBTFileReadLine();

    std::vector<std::string> Lines;
    int64_t ShownIndex = -1;  // the index shown last; -1 after run start and reload
    bool LastReset = false;

    // Loads the lines of the file (an empty list when it is missing).
    void SimStart() override;
    void SettingsChangedInRun() override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
    void ListOutsideActions(TOutsideActions& actions) const;

    // The lines of a text: each ends at CR, LF or CR LF; a last line without an end counts too.
    static std::vector<std::string> SplitLines(const std::string& text);

private:
    std::string loadedName_;  // the file named at the last load
};

}  // namespace nemrix
