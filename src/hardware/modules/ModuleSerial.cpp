/*
 * Shared helpers for serial module drivers: sending bytes, taking received ones, assembling text
 * lines, filling pins from fields and storing the COM number. The receive helpers ask the queue
 * count first and request no more than it reports. ReadTextLines keeps an unfinished line in the
 * caller's TTextLine, so the same object must be passed on every call. The record helpers come in
 * pairs, and a record must be read by the counterpart of the helper that wrote it.
 */
#include "hardware/modules/ModuleSerial.h"

#include <algorithm>

#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/text/Translator.h"
#include "hardware/framework/IO_srial.h"

namespace nemrix {

void SendBytes(TCate& comm, std::initializer_list<uint8_t> bytes) {
    // The explicit vector selects the other overload; passing the list on unchanged would call
    // this one again.
    SendBytes(comm, std::vector<uint8_t>(bytes));
}

void SendBytes(TCate& comm, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return;
    comm.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

bool TakeWaitingByte(TCate& comm, uint8_t& byte) {
    if (comm.InQueCount() < 1) return false;
    return comm.Read(&byte, 1) == 1;
}

int32_t AppendWaitingBytes(TCate& comm, std::string& text, int32_t maxBytes) {
    // A negative queue count or maxBytes ends in the test below, before it could become a huge
    // string size.
    const int32_t waiting = std::min(comm.InQueCount(), maxBytes);
    if (waiting <= 0) return 0;
    std::string bytes(static_cast<std::size_t>(waiting), '\0');
    const int32_t read = comm.Read(bytes.data(), waiting);
    if (read <= 0) return 0;
    text.append(bytes, 0, static_cast<std::size_t>(read));
    return read;
}

void SetLine8N1(TCate& comm, TBaudRate rate) {
    comm.SetBaudRate(rate);
    comm.SetDatabits(TDataBits::_8);
    comm.SetParity(TParity::None);
    comm.SetStopbits(TStopBits::_1);
    comm.SetMultimeter(false);
    comm.SetBisteGDM(false);
}

int32_t ReadTextLines(TCate& comm, TTextLine& line, int32_t chunk, const std::function<bool(uint8_t byte)>& isEnd,
                      const std::function<bool(const std::string& text, uint8_t end)>& onLine) {
    // The count is taken once, so bytes arriving during the loop wait for the next call and a
    // steady sender cannot keep it running.
    int32_t left = comm.InQueCount();
    int32_t total = 0;
    std::string bytes;
    while (left > 0 && chunk > 0) {
        bytes.resize(static_cast<std::size_t>(std::min(left, chunk)));
        const int32_t read = comm.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
        if (read <= 0) break;
        left -= read;
        total += read;
        for (int32_t i = 0; i < read; ++i) {
            const auto byte = static_cast<uint8_t>(bytes[static_cast<std::size_t>(i)]);
            if (isEnd(byte)) {
                const bool dropped = line.Dropping;
                // The line is moved out and cleared before onLine runs, so the next line starts
                // empty even when the callback ends the reading.
                std::string text = std::move(line.Text);
                line.Clear();
                // When onLine returns false, the bytes of this chunk after the end byte are not
                // processed, though total includes them. With a chunk of 1 there are none.
                if (!dropped && !onLine(text, byte)) return total;
                continue;
            }
            if (line.Dropping) continue;
            // An overlong line is discarded up to its end byte and never reaches onLine. Dropping
            // lives in the caller's object, so this also holds when the end arrives in a later
            // call.
            if (line.Text.size() >= TTextLine::kMaxLength) {
                line.Text.clear();
                line.Dropping = true;
                continue;
            }
            line.Text.push_back(static_cast<char>(byte));
        }
    }
    return total;
}

// Trims every byte up to 0x20, control characters included. The unsigned cast matters where char
// is signed: bytes from 0x80 on would be negative there and would be trimmed too.
std::string TrimBlanks(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<uint8_t>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<uint8_t>(text[last - 1]) <= ' ') --last;
    return text.substr(first, last - first);
}

std::vector<std::string> SplitTrimmedFields(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Gives one field more than there are separators: "a;;b" split at ';' yields "a", "" and "b",
    // and an empty text yields one empty field.
    for (;;) {
        const std::size_t at = text.find(separator, start);
        fields.push_back(TrimBlanks(text.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) return fields;
        start = at + 1;
    }
}

void SetChannelCount(TIOPort& port, int count) {
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    if (port.Pins.size() > n) port.Pins.resize(n);
    const std::string word = Translate("Kanal");
    while (port.Pins.size() < n) {
        // Numbering goes on from the pins kept: growing from 2 to 4 adds CH3 and CH4 and leaves
        // the first two untouched.
        const std::string k = std::to_string(port.Pins.size() + 1);
        port.AddPin(word + " " + k, "CH" + k, 0.0L, 5.0L, false).Direction = port.IsInputPort ? 0 : 1;
    }
}

void SetPinsFromFields(TIOPort& port, const std::string& line, char separator) {
    const std::vector<std::string> fields = SplitTrimmedFields(line, separator);
    for (std::size_t i = 0; i < port.Pins.size(); ++i) {
        // A short line sets the remaining pins to 0 instead of leaving old values; surplus fields
        // are ignored.
        port.Pins[i]->SetValue(i < fields.size() ? TextToValue(fields[i]) : 0.0L);
    }
}

void WriteRecordWithComInteger(TSerialInterface& driver, QIODevice* stream, TWriter& writer) {
    // The qualified name bypasses virtual dispatch; otherwise a driver whose writeToStream calls
    // this helper would recurse.
    driver.TIOInterface::writeToStream(stream, writer);
    writer.WriteInteger(int32_t{driver.ComNumber()});
}

void ReadRecordWithComInteger(TSerialInterface& driver, QIODevice* stream, TReader& reader) {
    driver.TIOInterface::readFromStream(stream, reader);
    driver.SetComPort(reader.ReadInteger());
    driver.UpdatePorts();
}

void WriteRecordWithComByte(TSerialInterface& driver, QIODevice* stream, TWriter& writer) {
    driver.TIOInterface::writeToStream(stream, writer);
    const auto com = static_cast<uint8_t>(driver.ComNumber());
    // One raw byte without the type mark of an Integer, so ReadRecordWithComInteger cannot read
    // this record.
    writer.Write(&com, 1);
}

void ReadRecordWithComByte(TSerialInterface& driver, QIODevice* stream, TReader& reader) {
    driver.TIOInterface::readFromStream(stream, reader);
    uint8_t com = 0;
    reader.Read(&com, 1);
    driver.SetComPort(com);
    driver.UpdatePorts();
}

}  // namespace nemrix
