/*
 * Passes its texts and one number to TMuxBT, which holds all the multiplexer behaviour.
 */
#include "components/digital/Bt_mux2.h"

namespace nemrix {

namespace {
const TMuxMember kBTMUX2Member = {{"2MUX", {"2-Kanal\rMultiplexer", "2-Channel\rMultiplexer", "Multiplexeur\r2 canaux"}, {"Mux (2)", "Mux (2)", "Mux (2)"}}, 1};
}  // namespace

TBTMUX2::TBTMUX2() : TMuxBT(kBTMUX2Member) {}

}  // namespace nemrix
