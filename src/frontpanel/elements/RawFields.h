#pragma once
// Raw fields of element records: fixed-width values written without value tags, little-endian,
// and short strings as a length byte followed by a fixed number of characters. Readers never read
// past a field's width: a length byte above the width reads as the width.
#include <cstdint>
#include <string>

namespace nemrix {

class TReader;
class TWriter;

void WriteRawByte(TWriter& writer, uint8_t value);
uint8_t ReadRawByte(TReader& reader);
void WriteRawInt16(TWriter& writer, int value);
int16_t ReadRawInt16(TReader& reader);
void WriteRawInt32(TWriter& writer, int32_t value);
int32_t ReadRawInt32(TReader& reader);
void WriteRawDouble(TWriter& writer, double value);
double ReadRawDouble(TReader& reader);
// A 6-byte real (core/stream/RealCodecs.h).
void WriteRawReal48(TWriter& writer, long double value);
long double ReadRawReal48(TReader& reader);
// A length byte and `width` characters (the text cut to width, the rest zero).
void WriteRawShortString(TWriter& writer, const std::string& text, std::size_t width);
std::string ReadRawShortString(TReader& reader, std::size_t width);

}  // namespace nemrix
