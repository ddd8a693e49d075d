/*
 * Hands the shared multiplexer class a constant record of texts and the number 4, and adds no
 * behaviour.
 */
#include "components/digital/BT_MUX16.h"

namespace nemrix {

namespace {
const TMuxMember kBTMUX16Member = {{"16MUX", {"16-Kanal\rMultiplexer", "16-Channel\rMultiplexer", "Multiplexeur\r16 canaux"}, {"Mux (16)", "Mux (16)", "Mux (16)"}}, 4};
}  // namespace

TBTMUX16::TBTMUX16() : TMuxBT(kBTMUX16Member) {}

}  // namespace nemrix
