#pragma once
// What the laboratory instruments on a COM port share: the driver record followed by the COM
// number as one raw byte; ports that talk to the driver's shared port object with text commands;
// and a line buffer that never grows without bound.
//
// GUI thread only, like the board steps that serve the ports.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

// Collects received text and hands out the lines ending in `end` (without it). A line that runs
// past kMaxLine characters without its end is dropped whole, up to and including its end, and
// never handed out: no reply of these instruments comes near that length.
class TLineBuffer {
public:
    static constexpr std::size_t kMaxLine = 4096;

    // dropLineFeed: a line feed right after an end character belongs to that end (CR LF replies
    // split at the CR).
    explicit TLineBuffer(char end, bool dropLineFeed = false) : end_(end), dropLineFeed_(dropLineFeed) {}

    // Appends the text and moves every completed line to lines (in order).
    void Append(const std::string& text, std::vector<std::string>& lines);
    void Clear();
    // The text of the incomplete line so far.
    const std::string& Pending() const { return pending_; }

private:
    char end_;
    bool dropLineFeed_;
    bool dropping_ = false;      // inside an over-long line
    bool afterEnd_ = false;      // the last character was an end character
    std::string pending_;
};

// A port of an instrument driver on the driver's shared port object.
class TInstrumentPort : public TSerialPort {
    NEMRIX_CLASS(TInstrumentPort, TSerialPort)

public:
    static constexpr int kMaxRead = 1000;

    // A COM port is set on the port object.
    bool HasPort() const;
    // Writes the bytes (nothing without a port).
    void SendText(const std::string& text);
    // Waits (at most maxMs on the program clock) until the port has sent what it was given: a stop
    // right after a last command would otherwise purge the command before it left.
    void WaitSent(uint32_t maxMs);
    // Reads at most max waiting bytes and returns their text up to the first zero byte.
    std::string ReadWaitingText(int max = kMaxRead);

protected:
    // The pin's value; a value that is no number counts as 0.0.
    long double NumberAt(int index) const;
    // The pin counts as on (strictly above 2.5).
    bool OnAt(int index) const { return PinAt(index).GetValue() > TPin::kThreshold; }
};

// The base of the instrument drivers whose record ends in the COM number as one raw byte.
class TSerialInstrument : public TSerialInterface {
    NEMRIX_CLASS(TSerialInstrument, TSerialInterface)

public:
    // The driver record, then the COM number as one byte without a type tag.
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    // Reads both and selects that COM port (a number above 100 selects none).
    void readFromStream(QIODevice* stream, TReader& reader) override;

protected:
    // Rate, data bits, parity and stop bits of a port object.
    static void SetLine(TCate& comm, TBaudRate rate, TDataBits data, TParity parity, TStopBits stop);
};

// Sets RTS and DTR of an open port. A port that refuses its modem lines (a pseudo-terminal, an
// adapter without them) is logged and used without them: the run goes on.
void SetModemLines(TCate& comm, bool rts, bool dtr);

// A pin of an instrument: its description in German, English and French, its label and range.
struct TPinText {
    const char* german;
    const char* english;
    const char* french;
    const char* label;
    long double low;
    long double high;
};

// Adds the pins (not editable) in the current language; a language index above 2 adds none.
void AddInstrumentPins(TIOPort& port, const std::vector<TPinText>& pins);

}  // namespace nemrix
