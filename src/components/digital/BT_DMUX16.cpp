/*
 * Hands TDemuxBT a constant record with the tag, the texts and the number 4.
 */
#include "components/digital/BT_DMUX16.h"

namespace nemrix {

namespace {
const TMuxMember kBTDMUX16Member = {{"16DMX", {"16-Kanal\rDemultiplexer", "16-Channel\rDemultiplexer", "D\xE9multiplexeur\r16 canaux"}, {"DMux (16)", "DMux (16)", "DMux (16)"}}, 4};
}  // namespace

TBTDMUX16::TBTDMUX16() : TDemuxBT(kBTDMUX16Member) {}

}  // namespace nemrix
