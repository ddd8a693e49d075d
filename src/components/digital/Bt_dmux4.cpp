/*
 * Hands one constant table entry to TDemuxBT, which carries all the behaviour of this component.
 */
#include "components/digital/Bt_dmux4.h"

namespace nemrix {

namespace {
const TMuxMember kBTDMUX4Member = {{"4DMX", {"4-Kanal\rDemultiplexer", "4-Channel\rDemultiplexer", "D\xE9multiplexeur\r4 canaux"}, {"DMux (4)", "DMux (4)", "DMux (4)"}}, 2};
}  // namespace

TBTDMUX4::TBTDMUX4() : TDemuxBT(kBTDMUX4Member) {}

}  // namespace nemrix
