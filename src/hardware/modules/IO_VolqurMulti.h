#pragma once
// TVOLQUR_Multi: the Kivra Moxen module, ports B, C and D with selectable directions and six A/D
// channels (family conventions in VolqurCommon.h).
//
// Request (7 bytes, when one is due and no reply is awaited): the reference code; the data-direction
// bytes of B, C, D inverted as whole bytes (a high "HI=INPUT" pin goes out as 0, bits without a pin
// as 1); the write bytes of B, C, D. Reply (15 bytes, taken one byte per step): ports B, C, D, then
// six A/D readings, 16-bit big-endian. No reply time-out: an unanswered request leaves the driver
// awaiting until the next run start.
//
// A newly made driver reports no input pins: the hosting component takes them with the first
// property edit or record read.
//
// Record (after the driver record): the COM number as one raw byte, Integers reference source,
// reference mV, request delay.
#include <string>

#include "hardware/modules/VolqurCommon.h"

namespace nemrix {

class TVOLQUR_MultiAInPort : public TVolqurADPort {
    NEMRIX_CLASS(TVOLQUR_MultiAInPort, TVolqurADPort)
public:
    TVOLQUR_MultiAInPort() : TVolqurADPort(5.0L) {}
};

class TVOLQUR_Multi : public TVolqurInterface {
    NEMRIX_CLASS(TVOLQUR_Multi, TVolqurInterface)

public:
    static constexpr int kRequestSize = 7;
    static constexpr int kReplySize = 15;
    static constexpr int kDelayRowWidth = 120;

    TVOLQUR_Multi();

    // Ports B, C, D (index 0..2) of each kind.
    TVOLQUR_DigitalPort& ReadPort(int index) const { return Digital(index); }
    TVOLQUR_DigitalPort& WritePort(int index) const { return Digital(3 + index); }
    TVOLQUR_DigitalPort& DirectionPort(int index) const { return Digital(6 + index); }
    TVOLQUR_MultiAInPort& AD() const { return static_cast<TVOLQUR_MultiAInPort&>(*SubPorts[9]); }

    std::string ReplyText;

    void MachEsJetzt() override;
    void getKonfigData() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

protected:
    // The reply text cleared.
    void ResetExchange() override;

private:
    TVOLQUR_DigitalPort& Digital(int index) const {
        return static_cast<TVOLQUR_DigitalPort&>(*SubPorts[static_cast<std::size_t>(index)]);
    }
    void TakeReply();
};

void RegisterVolqurMulti();

}  // namespace nemrix
