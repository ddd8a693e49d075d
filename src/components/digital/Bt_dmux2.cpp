/*
 * Sets up TDemuxBT as the 2-channel demultiplexer through a constant record with its tag and
 * names.
 */
#include "components/digital/Bt_dmux2.h"

namespace nemrix {

namespace {
const TMuxMember kBTDMUX2Member = {{"2DMX", {"2-Kanal\rDemultiplexer", "2-Channel\rDemultiplexer", "D\xE9multiplexeur\r2 canaux"}, {"DMux", "DMux", "DMux"}}, 1};
}  // namespace

TBTDMUX2::TBTDMUX2() : TDemuxBT(kBTDMUX2Member) {}

}  // namespace nemrix
