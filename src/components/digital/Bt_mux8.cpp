/*
 * Binds one constant member entry to the shared TMuxBT logic and adds no behaviour itself.
 */
#include "components/digital/Bt_mux8.h"

namespace nemrix {

namespace {
const TMuxMember kBTMUX8Member = {{"8MUX", {"8-Kanal\rMultiplexer", "8-Channel\rMultiplexer", "Multplixeur\r8 canaux"}, {"Mux (8)", "Mux (8)", "Mux (8)"}}, 3};
}  // namespace

TBTMUX8::TBTMUX8() : TMuxBT(kBTMUX8Member) {}

}  // namespace nemrix
