#pragma once
// The byte reader: reads its file one byte per falling edge of "|CLK" onto the outputs D0..D7
// (D0 the least significant bit); "/EOF" is high while data remain (judged before the read). The
// reset input "/RST" is sampled on the rising clock edge: going low clears D0..D7 and rewinds, and
// no byte is read while it stays low. The file is opened and closed again on every falling edge,
// so another program may write it between reads.
#include <cstdint>

#include "core/model/OutsideActions.h"
#include "components/system/FileCommon.h"

namespace nemrix {

class TBTFileRead : public TByteFileBT {
    NEMRIX_CLASS(TBTFileRead, TByteFileBT)

public:
    static constexpr int kHelpContext = 18585;
    // Inputs and outputs ("/EOF" is output 0, D0..D7 are outputs 8 down to 1).
    enum { kInClock, kInReset };
    static constexpr int kOutEof = 0;
    static constexpr int DataOutput(int bit) { return 8 - bit; }

    TBTFileRead();

    int64_t ReadPosition = 0;  // bytes from the start of the file

    void SimStart() override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
    void ListOutsideActions(TOutsideActions& actions) const;

private:
    // The file name resolved (and stored back), opened for reading at the read position.
    void Open();
    bool AtEnd();
    // The next byte, or 0 when none could be read.
    uint8_t ReadByte();
    void DriveByte(uint8_t value);
};

}  // namespace nemrix
