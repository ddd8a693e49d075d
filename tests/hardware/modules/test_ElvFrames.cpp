// The framed protocol of the ELV serial modules: frames with their check bytes and the two
// modules' escapes, and answers read back through the reverse tables.
#include <gtest/gtest.h>

#include "hardware/modules/ElvFrames.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ElvFrames, FramesWithCheckBytesAndEscapes) {
    const struct {
        uint8_t command;
        std::vector<uint8_t> data;
        TElvEscapes escapes;
        std::string frame;
    } cases[] = {
        // PC-IO 16: set outputs (low, high), reset, read inputs.
        {'C', {0x01, 0x01}, TElvEscapes::PcIo16, Bytes({0x01, 0x43, 0x10, 0x81, 0x10, 0x81, 0x42, 0x04})},
        {'C', {0x43, 0x00}, TElvEscapes::PcIo16, Bytes({0x01, 0x43, 0x43, 0x00, 0x10, 0x81, 0x04})},
        {'C', {0x04, 0x00}, TElvEscapes::PcIo16, Bytes({0x01, 0x43, 0x10, 0x84, 0x00, 0x46, 0x04})},
        {'C', {0x10, 0x00}, TElvEscapes::PcIo16, Bytes({0x01, 0x43, 0x10, 0x90, 0x00, 0x52, 0x04})},
        {'S', {}, TElvEscapes::PcIo16, Bytes({0x01, 0x53, 0x52, 0x04})},
        {'F', {}, TElvEscapes::PcIo16, Bytes({0x01, 0x46, 0x47, 0x04})},
        // CSI 7002: set relays, read inputs.
        {'A', {0x05}, TElvEscapes::Csi7002, Bytes({0x01, 0x41, 0x05, 0x45, 0x04})},
        {'A', {0x04}, TElvEscapes::Csi7002, Bytes({0x01, 0x41, 0x10, 0x14, 0x44, 0x04})},
        {'A', {0x50}, TElvEscapes::Csi7002, Bytes({0x01, 0x41, 0x50, 0x10, 0x20, 0x04})},
        {'A', {0x01}, TElvEscapes::Csi7002, Bytes({0x01, 0x41, 0x10, 0x11, 0x41, 0x04})},
        {'D', {}, TElvEscapes::Csi7002, Bytes({0x01, 0x44, 0x45, 0x04})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(ElvFrame(c.command, c.data, c.escapes)), c.frame) << c.command << " " << c.data.size();
    }
}

TEST(ElvFrames, AnswersWithTheEscapesUndone) {
    const struct {
        std::string bytes;
        TElvEscapes escapes;
        std::string data;
    } cases[] = {
        {Bytes({0x10, 0x84, 0x00}), TElvEscapes::PcIo16, Bytes({0x04, 0x00})},
        {Bytes({0x10, 0x81, 0x10, 0x90}), TElvEscapes::PcIo16, Bytes({0x01, 0x10})},
        {Bytes({0x10, 0x11, 0x10, 0x14, 0x10, 0x20}), TElvEscapes::Csi7002, Bytes({0x01, 0x04, 0x10})},
        {Bytes({0x10, 0x11}), TElvEscapes::PcIo16, Bytes({0x10})},   // the other module's escape
        {Bytes({0x10, 0x55, 0x07}), TElvEscapes::Csi7002, Bytes({0x10, 0x07})},
        {Bytes({0x22, 0x10}), TElvEscapes::Csi7002, Bytes({0x22, 0x10})},  // a DLE at the end
        {"", TElvEscapes::PcIo16, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(ElvUnescape(c.bytes, c.escapes)), c.data);
}

}  // namespace
}  // namespace nemrix::hwtest
