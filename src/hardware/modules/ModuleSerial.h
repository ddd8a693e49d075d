#pragma once
// Small transfers shared by the serial module drivers: requests go out as a few bytes, answers
// are taken one byte per step, never waiting for one.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "hardware/framework/DRV_Com.h"

class QIODevice;

namespace nemrix {

class TSerialInterface;
class TWriter;
class TReader;

// Writes the bytes (nothing while the port is closed).
void SendBytes(TCate& comm, std::initializer_list<uint8_t> bytes);
void SendBytes(TCate& comm, const std::vector<uint8_t>& bytes);
// Takes one byte when at least one is waiting; false when none is (or the port is closed).
bool TakeWaitingByte(TCate& comm, uint8_t& byte);
// Reads what is waiting, at most maxBytes (the rest stays queued), and appends it to the text;
// the count read (0 when nothing waits or the port is closed).
int32_t AppendWaitingBytes(TCate& comm, std::string& text, int32_t maxBytes);

// 8 data bits, no parity, 1 stop bit at the given rate; meter mode and GDM handshake off.
void SetLine8N1(TCate& comm, TBaudRate rate);

// A text line that a device sends in pieces, gathered across steps. A line that grows past
// kMaxLength without its end is dropped: the bytes up to its end are skipped and it delivers
// nothing, so a peer that never ends its line cannot make the buffer grow without bound.
struct TTextLine {
    static constexpr std::size_t kMaxLength = 65536;
    std::string Text;
    bool Dropping = false;
    void Clear() {
        Text.clear();
        Dropping = false;
    }
};
// Takes the bytes that wait when it is called (no more, so a peer that never stops sending cannot
// hold the step), in reads of at most `chunk` bytes. A byte for which isEnd is true ends the line:
// onLine gets the line (without the end byte) and the end byte, the line is emptied, and reading
// stops when onLine returns false (the rest of that read is dropped). Other bytes are appended.
// Returns the bytes read.
int32_t ReadTextLines(TCate& comm, TTextLine& line, int32_t chunk, const std::function<bool(uint8_t byte)>& isEnd,
                      const std::function<bool(const std::string& text, uint8_t end)>& onLine);
// The text without leading and trailing bytes up to the blank (control characters included).
std::string TrimBlanks(const std::string& text);
// The text split at every separator into trimmed fields.
std::vector<std::string> SplitTrimmedFields(const std::string& text, char separator);

class TIOPort;
// Channel pins "Kanal k" (translated) labelled CHk, range 0..5.0: pins are appended or removed at
// the end until the port has `count`; the pins that stay keep their names and settings.
void SetChannelCount(TIOPort& port, int count);
// Pin i := TextToValue of field i of the line split at the separator (fields trimmed); a pin
// without a field gets 0.
void SetPinsFromFields(TIOPort& port, const std::string& line, char separator);

// The record of the drivers that append their COM number as one raw byte (no type tag): the
// driver record, then the byte. Reading selects that COM number and hands the port object to the
// ports.
void WriteRecordWithComByte(TSerialInterface& driver, QIODevice* stream, TWriter& writer);
void ReadRecordWithComByte(TSerialInterface& driver, QIODevice* stream, TReader& reader);
// The same with the COM number as an Integer.
void WriteRecordWithComInteger(TSerialInterface& driver, QIODevice* stream, TWriter& writer);
void ReadRecordWithComInteger(TSerialInterface& driver, QIODevice* stream, TReader& reader);

}  // namespace nemrix
