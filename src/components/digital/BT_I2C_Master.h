#pragma once
// The I2C bus master built from the circuit's own pins. The user's command program (START,
// addresses, data bytes, acknowledge handling, STOP, one loop) is expanded at a falling "|NOW"
// edge into a queue of elementary bus steps, which are then played one per level change of "CLK"
// or, with the internal clock, one per board step. "/SCL" and "/SDA" are open-collector style
// outputs (high pulls the line low); the bus comes back on "SDA". The bytes to send are the
// characters of "$WR"; the bytes received appear on "$RD" when the queue has run empty.
//
// One transfer flag is shared by every I2C master of the program: while one master's queue holds
// a transfer, falling "|NOW" edges at every master are ignored.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBT_I2C_Master : public TGrundBT {
    NEMRIX_CLASS(TBT_I2C_Master, TGrundBT)

public:
    static constexpr int kHelpContext = 18757;
    // Pins.
    enum : int { inSDA = 0, inSCL = 1, inADR = 2, inWR = 3, inCLK = 4, inNOW = 5 };
    enum : int { outERR = 0, outBSY = 1, outRD = 2, outSCL = 3, outSDA = 4 };
    // Program commands, as stored.
    enum TCommand : int {
        cmdStart = 0,
        cmdReadAddress = 1,
        cmdWriteAddress = 2,
        cmdDataByte = 3,
        cmdReceiveByte = 4,
        cmdStop = 5,
        cmdAcknowledge = 6,
        cmdWaitAcknowledge = 7,
        cmdNoAcknowledge = 8,
        cmdLoopStart = 9,
        cmdLoopEnd = 10,
    };
    static constexpr int kCommandCount = 11;
    // Bus steps: 0 pull SCL low, 1 release SCL, 2 pull SDA low, 3 release SDA, 4..11 sample SDA
    // into bit (code - 4) of the receive byte, 12 wait for the acknowledge.
    static constexpr uint8_t kWaitAcknowledge = 12;
    // An acknowledge wait ends after more than this many milliseconds without one.
    static constexpr uint32_t kAcknowledgeTimeoutMs = 1000;
    static constexpr int kMinLoops = 1;
    static constexpr int kMaxLoops = 100000;
    // The most bus steps one expansion queues (a long program looped many times stops there).
    static constexpr std::size_t kMaxQueuedSteps = std::size_t{1} << 26;

    TBT_I2C_Master();

    void Paint(QPainter* canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    int EditProperties() override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

    // The list line of a command code; empty outside 0..10.
    static std::string CommandText(int code);
    // The address byte of an "ADR" value: clamped to 0..127, taken to the nearest integer
    // (halves to even), doubled. The read address adds 1.
    static int AddressByte(long double adr);

    std::vector<int> Program;  // command codes in execution order
    bool InternalClock = true;
    int Loops = 1;

    const std::deque<uint8_t>& Queue() const { return queue_; }
    const std::string& ReceivedText() const { return received_; }
    // A transfer of any I2C master is in progress.
    static bool TransferRunning();

private:
    void StartTransfer();
    void AppendByte(int byte);
    void PlayStep();
    void RemoveStep();

    std::deque<uint8_t> queue_;
    bool prevClk_ = false;
    bool prevNow_ = false;
    uint8_t receiveByte_ = 0;
    std::string received_;
    std::string data_;
    int dataIndex_ = 1;
    int loopCounter_ = 0;
    uint32_t waitStart_ = 0;
};

}  // namespace nemrix
