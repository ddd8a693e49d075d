/*
 * Reads a driver's settings through a callback and, if that throws, puts the driver back to the
 * state saved beforehand.
 */
#include "hardware/framework/DriverRecord.h"

#include <QBuffer>
#include <QByteArray>

#include "core/stream/ObjectStream.h"
#include "hardware/framework/Io_ports.h"

namespace nemrix {

void ReadDriverRecordOrRestore(TIOInterface& driver, QIODevice* stream, TReader& reader,
                               const std::function<void(QIODevice* stream, TReader& reader)>& read) {
    QByteArray before;
    {
        QBuffer buffer(&before);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(&buffer);
        driver.writeToStream(&buffer, writer);
        // Flushed while the buffer is still open, so that the snapshot is complete.
        writer.FlushBuffer();
    }
    try {
        read(stream, reader);
    } catch (...) {
        QBuffer buffer(&before);
        buffer.open(QIODevice::ReadOnly);
        TReader back(&buffer);
        // The same callback replays the snapshot, then the first exception goes on to the caller.
        read(&buffer, back);
        throw;
    }
}

}  // namespace nemrix
