/*
 * Differs from its sibling demultiplexers only in the table entry passed to TDemuxBT, which does
 * the work.
 */
#include "components/digital/Bt_dmux8.h"

namespace nemrix {

namespace {
const TMuxMember kBTDMUX8Member = {{"8DMX", {"8-Kanal\rDemultiplexer", "8-Channel\rDemultiplexer", "D\xE9multiplexeur\r8 canaux"}, {"DMux (8)", "DMux (8)", "DMux (8)"}}, 3};
}  // namespace

TBTDMUX8::TBTDMUX8() : TDemuxBT(kBTDMUX8Member) {}

}  // namespace nemrix
