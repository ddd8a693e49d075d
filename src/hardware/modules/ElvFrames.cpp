/*
 * Builds and reads escaped serial frames and moves them through a port one small step at a time.
 * The step functions keep no state of their own: the caller owns the pending flag, the last value
 * and the buffer, and passes the same ones on each call. Escaping keeps a raw EOT out of the data
 * and check byte, which is why the input step can take the first one it sees as the end of the
 * answer.
 */
#include "hardware/modules/ElvFrames.h"

#include "hardware/framework/DRV_Com.h"

namespace nemrix {

namespace {

struct TEscape {
    uint8_t byte;
    uint8_t substitute;
};

constexpr TEscape kPcIo16[] = {{kElvSoh, 0x81}, {kElvEot, 0x84}, {kElvDle, 0x90}};
constexpr TEscape kCsi7002[] = {{kElvSoh, 0x11}, {kElvEot, 0x14}, {kElvDle, 0x20}};

// Returns a reference to an array of three, so the loops know its length; both tables must keep
// that size.
const TEscape (&Table(TElvEscapes escapes))[3] { return escapes == TElvEscapes::PcIo16 ? kPcIo16 : kCsi7002; }

}  // namespace

void AppendElvEscaped(std::vector<uint8_t>& bytes, uint8_t byte, TElvEscapes escapes) {
    for (const TEscape& escape : Table(escapes)) {
        if (escape.byte == byte) {
            bytes.push_back(kElvDle);
            bytes.push_back(escape.substitute);
            return;
        }
    }
    bytes.push_back(byte);
}

std::vector<uint8_t> ElvFrame(uint8_t command, const std::vector<uint8_t>& data, TElvEscapes escapes) {
    std::vector<uint8_t> frame{kElvSoh, command};
    // The check byte is built from the unescaped values. For command 41 and data 04 it is 01 ^ 41
    // ^ 04 = 44, and the PC-IO 16 frame is 01 41 10 84 44 04.
    uint8_t check = kElvSoh ^ command;
    for (uint8_t byte : data) {
        AppendElvEscaped(frame, byte, escapes);
        check ^= byte;
    }
    AppendElvEscaped(frame, check, escapes);
    frame.push_back(kElvEot);
    return frame;
}

std::vector<uint8_t> ElvUnescape(const std::string& bytes, TElvEscapes escapes) {
    std::vector<uint8_t> out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        if (byte != kElvDle) {
            out.push_back(byte);
            continue;
        }
        // Stays 10 when the DLE is the last byte or its follower is not in the table; such a
        // follower is consumed and lost.
        uint8_t value = kElvDle;
        if (i + 1 < bytes.size()) {
            const auto next = static_cast<uint8_t>(bytes[++i]);
            for (const TEscape& escape : Table(escapes)) {
                if (escape.substitute == next) value = escape.byte;
            }
        }
        out.push_back(value);
    }
    return out;
}

namespace {

// Asking the queue first keeps Read from being called with nothing to fetch.
bool TakeByte(TCustomComm& comm, uint8_t& byte) { return comm.InQueCount() >= 1 && comm.Read(&byte, 1) == 1; }

}  // namespace

void ElvOutputStep(TCustomComm& comm, bool& pending, int32_t& lastSent, int32_t value,
                   const std::vector<uint8_t>& frame) {
    if (!pending) {
        // A value that changes while an acknowledgement is pending is not queued; the first call
        // after the EOT compares the then current value with lastSent.
        if (value == lastSent) return;
        lastSent = value;
        comm.Write(frame.data(), static_cast<int32_t>(frame.size()));
        pending = true;
        return;
    }
    uint8_t byte = 0;
    if (TakeByte(comm, byte) && byte == kElvEot) pending = false;
}

bool ElvInputStep(TCustomComm& comm, bool& pending, std::string& buffer, const std::vector<uint8_t>& request,
                  TElvEscapes escapes, std::vector<uint8_t>& data) {
    if (!pending) {
        comm.Write(request.data(), static_cast<int32_t>(request.size()));
        pending = true;
        return false;
    }
    uint8_t byte = 0;
    if (!TakeByte(comm, byte)) return false;
    if (byte != kElvEot) {
        // Bytes beyond the limit are dropped, but the EOT is still recognised, so an overlong
        // answer also ends the wait.
        if (buffer.size() < kElvAnswerBuffer) buffer.push_back(static_cast<char>(byte));
        return false;
    }
    // The first byte (SOH) is not evaluated.
    data = ElvUnescape(buffer.size() > 1 ? buffer.substr(1) : std::string(), escapes);
    buffer.clear();
    pending = false;
    return true;
}

}  // namespace nemrix
