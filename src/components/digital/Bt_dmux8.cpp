#include "components/digital/Bt_dmux8.h"

namespace nemrix {

namespace {
const TMuxMember kMember = {{"8DMX", {"8-Kanal\rDemultiplexer", "8-Channel\rDemultiplexer", "D\xE9multiplexeur\r8 canaux"}, {"DMux (8)", "DMux (8)", "DMux (8)"}}, 3};
}  // namespace

TBTDMUX8::TBTDMUX8() : TDemuxBT(kMember) {}

}  // namespace nemrix
