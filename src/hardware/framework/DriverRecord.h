#pragma once
// Reading a driver's record all or nothing: a record that breaks off (or holds a value the driver
// refuses) leaves the driver as it was, and the read error goes on to the caller.
#include <functional>

class QIODevice;

namespace nemrix {

class TIOInterface;
class TReader;

// Keeps the driver's record as it writes it now, runs `read` and, when that throws, reads the
// kept record back with `read` before the error goes on.
void ReadDriverRecordOrRestore(TIOInterface& driver, QIODevice* stream, TReader& reader,
                               const std::function<void(QIODevice* stream, TReader& reader)>& read);

}  // namespace nemrix
