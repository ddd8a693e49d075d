#pragma once
// The byte writer: appends one byte composed from D0..D7 (D0 the least significant bit) to its
// file on every rising edge of "|CLK" while enabled; the reset input "/RST" is sampled on the
// falling clock edge, and going low empties the file. The writer opens and closes its file for
// every byte, so other programs can use the file between steps.
#include "core/model/OutsideActions.h"
#include "components/system/FileCommon.h"

namespace nemrix {

class TBTFileWrite : public TByteFileBT {
    NEMRIX_CLASS(TBTFileWrite, TByteFileBT)

public:
    static constexpr int kHelpContext = 18590;
    static constexpr int kInClock = 8;
    static constexpr int kInReset = 9;

    TBTFileWrite();

    void Calculate() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;
    void ListOutsideActions(TOutsideActions& actions) const;

private:
    // Opens the file for appending (created when missing); a name whose folder does not exist is
    // resolved as a data file first (and stored back).
    void Open();
    // Empties the file in place (another program that holds it sees it empty too) and leaves it
    // open for the next byte.
    void Truncate();
};

}  // namespace nemrix
