#include "hardware/modules/ModuleSerial.h"

#include <algorithm>

#include "core/stream/ObjectStream.h"
#include "hardware/framework/IO_srial.h"

namespace nemrix {

void SendBytes(TCate& comm, std::initializer_list<uint8_t> bytes) {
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
    const int32_t waiting = std::min(comm.InQueCount(), maxBytes);
    if (waiting <= 0) return 0;
    std::string bytes(static_cast<std::size_t>(waiting), '\0');
    const int32_t read = comm.Read(bytes.data(), waiting);
    if (read <= 0) return 0;
    text.append(bytes, 0, static_cast<std::size_t>(read));
    return read;
}

void WriteRecordWithComByte(TSerialInterface& driver, QIODevice* stream, TWriter& writer) {
    driver.TIOInterface::writeToStream(stream, writer);
    const auto com = static_cast<uint8_t>(driver.ComNumber());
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
