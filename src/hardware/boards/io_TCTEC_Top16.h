#pragma once
// TTop16: one channel of a TC-TEC TOP16DIO module (TFTDIDevice, description "TCTEC TOP16DIO"),
// used as digital input, digital output, analog input with gain select, PWM output or counter.
// The module speaks short ASCII commands ending in CR at 115200 8N1:
//   "#0000"                  read the digital lines        reply 6 bytes, characters 2..3 hex
//   "#" data mask            set a digital output          reply 6 bytes, characters 2..3 hex
//   "#" gain letter channel  read an analog input          reply 6 bytes, characters 2..5 hex
//   "#P" channel value       set a PWM output              reply 4 bytes
//   "#I" channel             read a counter                reply 6 bytes, characters 2..5 hex
// Several channel devices of one module (the same device number) share its handle: the first to
// start opens and sets up the module, the last to stop resets and closes it. A module has at most
// one command outstanding; its channel devices take turns. What the module awaits is emptied when
// the module opens afresh: a channel device stopped and started again while others keep the module
// open leaves their commands awaited, and the reply to its own command, when one is on its way,
// is taken by the module's next turn and dropped. The first command goes out 200 ms
// after the start, then one turn every 10 ms: a device sends, or reads the reply of its command.
//
// Record: the driver record, then the channel and the function index as Integers.
// GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/modules/io_FTDI_D2XX.h"

namespace nemrix {

class TTop16_Port : public TFTDIPort {
    NEMRIX_CLASS(TTop16_Port, TFTDIPort)
public:
    TTop16_Port();
    // The pins and caption of a function (0 .. 4) on a channel (1 .. 8); pins that are already
    // those of the function and channel stay as they are.
    void Build(int function, int channel);
};

class TTop16 : public TFTDIDevice {
    NEMRIX_CLASS(TTop16, TFTDIDevice)
public:
    enum TFunction { DigitalInput, DigitalOutput, AnalogInput, PwmOutput, CounterInput };
    static constexpr uint32_t kFirstCommandMs = 200;
    static constexpr uint32_t kTurnMs = 10;
    static constexpr int kChannelRowWidth = 60;

    TTop16();
    ~TTop16() override;

    TTop16_Port& ChannelPort() const { return static_cast<TTop16_Port&>(*SubPorts[0]); }

    uint32_t Interval = kFirstCommandMs;
    int32_t Function = DigitalInput;
    int32_t Channel = 1;
    int32_t LastPwm = 0;
    uint32_t CounterTotal = 0;
    bool CounterReset = false;

    // The command of the next turn without its CR; empty when there is nothing to send.
    std::string NextCommand();
    // Sends the next command; the device then awaits the reply.
    void SendCommand();
    // Takes the reply of the outstanding command.
    void ReadReply();
    // Whether the device awaits a reply.
    bool AwaitsReply() const;
    // The length of the reply to its commands.
    uint32_t ReplySize() const;
    // Pins and pin table for the function and channel.
    void RebuildPins();

    void MachEsJetzt() override;
    void SimStart() override;
    void SimStop() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override;

private:
    // Leaves the awaiting-reply list and the module (closed by the last of its channel devices).
    void ReleaseModule();
    bool holdsModule_ = false;
    int moduleNumber_ = 0;  // the device number the module was taken under
};

// The function names of the page, in index order.
const std::vector<std::string>& Top16FunctionNames();
// The characters [first, first + count) of a reply read as a hexadecimal number; false when the
// reply is shorter or one of them is no hexadecimal digit.
bool Top16ReplyHex(const std::string& reply, std::size_t first, std::size_t count, uint32_t& value);

void RegisterTop16Driver();

}  // namespace nemrix
