/*
 * Expands a program of bus commands into a queue of small line steps and plays them one by one on
 * the SCL and SDA outputs. Calculate starts the expansion when NOW falls and plays a step on each
 * clock change, or on every call with the internal clock. A high output pulls its bus line low and
 * a low output releases it. The flag gTransferRunning is shared by all masters: it blocks a new
 * transfer while one runs, and makes an idle master release both lines.
 */
#include "components/digital/BT_I2C_Master.h"

#include <algorithm>
#include <cmath>

#include "components/digital/Dlg_I2C_Programm.h"
#include "core/stream/ObjectStream.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {
// Set while any master's queue holds the steps of a transfer.
bool gTransferRunning = false;

// CommandText indexes this table with the command code, so the order of the texts is the order of
// the codes.
const char* const kCommandTexts[TBT_I2C_Master::kCommandCount] = {
    "START",
    "  SEND READ ADDRESS",
    "  SEND WRITE ADDRESS",
    "  SEND DATA BYTE",
    "  RECEIVE DATA BYTE",
    "STOP",
    "  ACKNOWLEDE",
    "  WAIT ACKNOWLEDGE",
    "  NO ACKNOWLEDE",
    "----- LOOP START -----",
    "-----  LOOP END  -----",
};

const char kBodyText[] = "I\xB2" "C Master";
}  // namespace

TBT_I2C_Master::TBT_I2C_Master() {
    ElementClassName.clear();
    TypeTag = "I2CM";
    HasDialog = true;
    HelpContext = kHelpContext;
    SetInputCount(6);
    SetOutputCount(5);
    NameInputPins();
    NameOutputPins();
    LayoutPins();
}

bool TBT_I2C_Master::TransferRunning() { return gTransferRunning; }

std::string TBT_I2C_Master::CommandText(int code) {
    if (code < 0 || code >= kCommandCount) return {};
    return kCommandTexts[code];
}

// Gives the write address byte, an even number from 0 to 254; the caller adds 1 for reading. An
// input of 80.6 becomes 81 and then 162, whereas doubling first would give 161.2 and round to the
// odd 161.
int TBT_I2C_Master::AddressByte(long double adr) {
    // The negated test also catches NaN, which a plain "adr < 0" would let through to the integer
    // conversion.
    if (!(adr >= 0.0L)) adr = 0.0L;
    if (adr > 127.0L) adr = 127.0L;
    // Rounded before doubling, so that the write address is always even.
    return 2 * static_cast<int>(std::nearbyint(adr));
}

void TBT_I2C_Master::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawBodyText(canvas, kBodyText, 0);
}

std::string TBT_I2C_Master::GetTypeName() const { return kBodyText; }

void TBT_I2C_Master::NameInputPins() {
    static const char* const labels[] = {"SDA", "SCL", "ADR", "$WR", "CLK", "|NOW"};
    for (std::size_t i = 0; i < Inputs.size() && i < 6; ++i) Inputs[i]->PinLabel = labels[i];
}

void TBT_I2C_Master::NameOutputPins() {
    static const char* const labels[] = {"ERR", "BSY", "$RD", "/SCL", "/SDA"};
    for (std::size_t i = 0; i < Outputs.size() && i < 5; ++i) Outputs[i]->PinLabel = labels[i];
}

// ---- the record

void TBT_I2C_Master::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteBoolean(InternalClock);
    writer.WriteInteger(static_cast<int32_t>(Loops));
    writer.WriteInteger(static_cast<int32_t>(Program.size()));
    for (int code : Program) writer.WriteInteger(static_cast<int32_t>(code));
}

void TBT_I2C_Master::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    const bool internalClock = reader.ReadBoolean();
    const int32_t loops = reader.ReadInteger();
    const int32_t n = reader.ReadInteger();
    // Every stored code takes at least two bytes (tag and value).
    if (n < 0 || !reader.HasBytesLeft(int64_t{n} * 2)) throw InvalidPropertyValue();
    // The codes are collected in a local list, so a bad code throws before the clock choice, the
    // loop count or the program is replaced.
    std::vector<int> program;
    program.reserve(static_cast<std::size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        const int32_t code = reader.ReadInteger();
        if (code < 0 || code >= kCommandCount) throw InvalidPropertyValue();
        program.push_back(code);
    }
    InternalClock = internalClock;
    Loops = std::clamp<int32_t>(loops, kMinLoops, kMaxLoops);
    Program = std::move(program);
}

// ---- the dialog

int TBT_I2C_Master::EditProperties() {
    TI2C_Dlg dialog;
    dialog.HelpContext = HelpContext;
    dialog.Commands = Program;
    dialog.InternalClk = InternalClock;
    dialog.Loops = Loops;
    const int result = dialog.Execute();
    if (result == 1) {
        Program.clear();
        for (int code : dialog.Commands) {
            // Codes outside the table are dropped here, while the same codes in a stream reject
            // the record.
            if (code >= 0 && code < kCommandCount) Program.push_back(code);
        }
        InternalClock = dialog.InternalClk;
        Loops = std::clamp(dialog.Loops, kMinLoops, kMaxLoops);
    }
    return result;
}

// ---- the run

void TBT_I2C_Master::SimStart() {
    prevClk_ = false;
    // A NOW input that is already high at the start counts as a rising edge, which starts nothing;
    // the transfer waits for the fall.
    prevNow_ = false;
    queue_.clear();
    // Steps 1 and 3 release SCL and SDA. They are played before any transfer and do not set the
    // shared flag.
    queue_.push_back(1);
    queue_.push_back(3);
    SetOutputBool(outERR, false);
    SetOutputBool(outBSY, false);
    receiveByte_ = 0;
    received_.clear();
    waitStart_ = 0;
    gTransferRunning = false;
    loopCounter_ = 0;
}

// Queues 24 steps, highest bit first: set SDA (3 for a one, 2 for a zero), release SCL, pull SCL
// low. SDA thus changes only while SCL is low. For 0xA0 the queue gets 3 1 0, 2 1 0, 3 1 0 and
// then five times 2 1 0.
void TBT_I2C_Master::AppendByte(int byte) {
    for (int bit = 7; bit >= 0; --bit) {
        queue_.push_back(((byte >> bit) & 1) != 0 ? 3 : 2);
        queue_.push_back(1);
        queue_.push_back(0);
    }
}

// Expands the whole program at once. The address and data text are read here, so later changes at
// those inputs do not affect a transfer already queued.
void TBT_I2C_Master::StartTransfer() {
    const int address = AddressByte(GetInputValue(inADR));
    received_.clear();
    data_ = GetInputText(inWR);
    dataIndex_ = 1;
    const std::size_t before = queue_.size();
    // The limit is tested before each command, so the command that crosses it is still queued
    // whole.
    const std::size_t limit = before + kMaxQueuedSteps;
    const auto firstLoopStart = std::find(Program.begin(), Program.end(), static_cast<int>(cmdLoopStart));
    // Each pass back to the loop start uses one; a second LOOP START inside the body, which the
    // dialog never makes, cannot keep the expansion going for ever.
    int jumps = Loops;
    const std::size_t n = Program.size();
    std::size_t pc = 0;
    while (pc < n && queue_.size() <= limit) {
        const int code = Program[pc];
        ++pc;
        switch (code) {
            case cmdStart:
                // The start condition: with both lines released, SDA falls while SCL is high, then
                // SCL goes low. The data text begins again at its first character.
                queue_.insert(queue_.end(), {3, 1, 2, 0});
                dataIndex_ = 1;
                break;
            case cmdReadAddress:
                AppendByte(address + 1);
                break;
            case cmdWriteAddress:
                AppendByte(address);
                break;
            case cmdDataByte:
                if (!data_.empty()) {
                    AppendByte(static_cast<uint8_t>(data_[static_cast<std::size_t>(dataIndex_ - 1)]));
                    // The index stops at the last character, which is then repeated: "AB" with
                    // three data commands sends A, B, B. An empty text queues nothing for the
                    // command.
                    if (dataIndex_ < static_cast<int>(data_.size())) ++dataIndex_;
                }
                break;
            case cmdReceiveByte:
                // SDA is released first so that the addressed device can drive it. Codes 11 down
                // to 4 sample bits 7 down to 0, each while SCL is high.
                queue_.push_back(3);
                for (int bit = 7; bit >= 0; --bit) queue_.insert(queue_.end(), {1, static_cast<uint8_t>(4 + bit), 0});
                break;
            case cmdStop:
                // The stop condition: SDA is held low while SCL is released, then rises with SCL
                // high.
                queue_.insert(queue_.end(), {2, 1, 3});
                break;
            case cmdAcknowledge:
                queue_.insert(queue_.end(), {2, 1, 0});
                break;
            case cmdWaitAcknowledge:
                // The wait stands between releasing SCL and pulling it low, so the clock stays
                // high until the wait ends.
                queue_.insert(queue_.end(), {3, 1, kWaitAcknowledge, 0});
                break;
            case cmdNoAcknowledge:
                queue_.insert(queue_.end(), {3, 1, 0});
                break;
            case cmdLoopStart:
                loopCounter_ = Loops;
                break;
            case cmdLoopEnd:
                // With Loops = 3 the count goes to 2, 1 and 0 at the loop end, giving two jumps
                // back and three passes in all.
                if (loopCounter_ > 0) --loopCounter_;
                if (loopCounter_ > 0 && firstLoopStart != Program.end() && jumps > 0) {
                    --jumps;
                    // The target is the command after LOOP START, since running that command again
                    // would reload the counter.
                    pc = static_cast<std::size_t>(firstLoopStart - Program.begin()) + 1;
                }
                break;
            default:
                break;
        }
    }
    // A program that queues nothing starts no transfer and blocks no other master.
    if (queue_.size() > before) gTransferRunning = true;
}

// Taking the last step also clears the shared flag, which lets another master start.
void TBT_I2C_Master::RemoveStep() {
    queue_.pop_front();
    if (queue_.empty()) gTransferRunning = false;
}

void TBT_I2C_Master::PlayStep() {
    if (queue_.empty()) {
        // The received text is put out only once the queue is empty, so a reader never gets a
        // half-finished transfer from this call.
        SetOutputText(outRD, received_);
        SetOutputBool(outBSY, false);
        // Another master's transfer is on the bus: leave both lines to it.
        if (gTransferRunning) {
            SetOutputBool(outSCL, false);
            SetOutputBool(outSDA, false);
        }
        return;
    }
    SetOutputBool(outBSY, true);
    // The step is only looked at here; an acknowledge wait stays at the front and is tested again
    // on later calls until it ends.
    const uint8_t step = queue_.front();
    switch (step) {
        case 0:
            SetOutputBool(outSCL, true);
            break;
        case 1:
            SetOutputBool(outSCL, false);
            break;
        case 2:
            SetOutputBool(outSDA, true);
            break;
        case 3:
            SetOutputBool(outSDA, false);
            break;
        case kWaitAcknowledge: {
            // A low SDA is the acknowledge from the other device.
            if (!GetInputBool(inSDA)) {
                waitStart_ = 0;
                SetOutputBool(outERR, false);
                RemoveStep();
                return;
            }
            const uint32_t now = platform::GetClock().TickCount();
            // A start reading of 0 stands for "no wait running": the next reading starts it.
            if (waitStart_ == 0) waitStart_ = now;
            // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to
            // 0x10 it gives 32.
            if (waitStart_ != 0 && static_cast<uint32_t>(now - waitStart_) > kAcknowledgeTimeoutMs) {
                waitStart_ = 0;
                // A timeout does not end the transfer: the remaining steps still play, and ERR
                // stays high until a later acknowledge arrives or the run restarts.
                SetOutputBool(outERR, true);
                RemoveStep();
            }
            return;
        }
        default: {
            // Codes 4..11 stand for bits 0..7, so code 11 gives the mask 0x80. Setting or clearing
            // each bit in turn leaves nothing of the previous byte.
            const auto mask = static_cast<uint8_t>(1u << (step - 4));
            receiveByte_ = GetInputBool(inSDA) ? static_cast<uint8_t>(receiveByte_ | mask)
                                               : static_cast<uint8_t>(receiveByte_ & ~mask);
            // Bit 0 is sampled last, so at code 4 the byte is complete.
            if (step == 4) received_.push_back(static_cast<char>(receiveByte_));
            break;
        }
    }
    RemoveStep();
}

void TBT_I2C_Master::Calculate() {
    const bool now = GetInputBool(inNOW);
    if (now != prevNow_) {
        prevNow_ = now;
        // The edge is recorded even while a transfer runs, so a request made then is dropped and
        // not carried out later.
        if (!now && !gTransferRunning) StartTransfer();
    }
    const bool clk = GetInputBool(inCLK);
    // Both clock edges count, so one full clock period plays two steps. A transfer started just
    // above can play its first step in the same call.
    if (clk != prevClk_ || InternalClock) PlayStep();
    prevClk_ = clk;
}

}  // namespace nemrix
