#pragma once
// Small transfers shared by the serial module drivers: requests go out as a few bytes, answers
// are taken one byte per step, never waiting for one.
#include <cstdint>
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

// The record of the drivers that append their COM number as one raw byte (no type tag): the
// driver record, then the byte. Reading selects that COM number and hands the port object to the
// ports.
void WriteRecordWithComByte(TSerialInterface& driver, QIODevice* stream, TWriter& writer);
void ReadRecordWithComByte(TSerialInterface& driver, QIODevice* stream, TReader& reader);

}  // namespace nemrix
