#pragma once
// The byte writer: appends one byte composed from D0..D7 (D0 the least significant bit) to its
// file on every rising edge of "|CLK" while enabled; the reset input "/RST" is sampled on the
// falling clock edge, and going low empties the file. The writer opens and closes its file for
// every byte, so other programs can use the file between steps.
#include <QFile>

#include "components/system/FileCommon.h"

namespace nemrix {

class TBTFileWrite : public TFileAccessBT {
    NEMRIX_CLASS(TBTFileWrite, TFileAccessBT)

public:
    static constexpr int kHelpContext = 18590;
    static constexpr int kInClock = 8;
    static constexpr int kInReset = 9;

    TBTFileWrite();

    bool LastClock = false;
    bool LastReset = true;
    bool Enabled = true;

    void SimStart() override;
    void SimStop() override;
    void Calculate() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;

protected:
    void AfterDialog() override { Close(); }

private:
    // Opens the file for appending (created when missing); a name whose folder does not exist is
    // resolved as a data file first (and stored back).
    void Open();
    void Close();
    // Empties the file in place (another program that holds it sees it empty too) and leaves it
    // open for the next byte.
    void Truncate();

    QFile file_;
};

}  // namespace nemrix
