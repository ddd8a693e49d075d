#include "components/digital/Bt_mux8.h"

namespace nemrix {

namespace {
const TMuxMember kMember = {{"8MUX", {"8-Kanal\rMultiplexer", "8-Channel\rMultiplexer", "Multplixeur\r8 canaux"}, {"Mux (8)", "Mux (8)", "Mux (8)"}}, 3};
}  // namespace

TBTMUX8::TBTMUX8() : TMuxBT(kMember) {}

}  // namespace nemrix
