#pragma once
// The framed command protocol of the ELV serial I/O modules (PC-IO 16, CSI 7002, and the CSI 8 on
// its FTDI chip with the CSI 7002's escapes): a frame is SOH (01), a command letter, data bytes, a
// check byte and EOT (04); the check byte is the exclusive or of SOH, the letter and the data.
// Data and check bytes that equal SOH, EOT or DLE (10) travel as DLE and a substitute, which
// differs between the two modules:
//
//   byte   PC-IO 16   CSI 7002
//   01     10 81      10 11
//   04     10 84      10 14
//   10     10 90      10 20
//
// Answers are read with the reverse table; a DLE before any other byte stands for 10.
#include <cstdint>
#include <string>
#include <vector>

namespace nemrix {

class TCustomComm;

enum class TElvEscapes { PcIo16, Csi7002 };

inline constexpr uint8_t kElvSoh = 0x01;
inline constexpr uint8_t kElvEot = 0x04;
inline constexpr uint8_t kElvDle = 0x10;

// The byte as it travels: itself, or DLE and its substitute.
void AppendElvEscaped(std::vector<uint8_t>& bytes, uint8_t byte, TElvEscapes escapes);
// SOH, the letter, the escaped data, the escaped check byte, EOT.
std::vector<uint8_t> ElvFrame(uint8_t command, const std::vector<uint8_t>& data, TElvEscapes escapes);
// The bytes of an answer with the escapes undone.
std::vector<uint8_t> ElvUnescape(const std::string& bytes, TElvEscapes escapes);

// Both modules' ports alternate between sending and collecting; nothing waits inside a step.
//
// Output step: with nothing pending, a value equal to the last one sent does nothing; another
// value is sent as the frame and becomes the last value sent, and the port waits for the EOT
// acknowledgement (pending). While pending, one waiting byte is read; EOT ends the wait, other
// bytes are ignored.
void ElvOutputStep(TCustomComm& comm, bool& pending, int32_t& lastSent, int32_t value,
                   const std::vector<uint8_t>& frame);

// The answer buffer keeps this many bytes; further bytes are dropped until the EOT.
inline constexpr std::size_t kElvAnswerBuffer = 10;

// Input step: with nothing pending, the request goes out and the port waits. While pending, one
// waiting byte is added to the buffer; at EOT the data of the answer (from its second byte on,
// escapes undone, the EOT not included) is returned through data, the buffer emptied and the wait
// ended: true. False while the answer is still incomplete.
bool ElvInputStep(TCustomComm& comm, bool& pending, std::string& buffer, const std::vector<uint8_t>& request,
                  TElvEscapes escapes, std::vector<uint8_t>& data);

}  // namespace nemrix
