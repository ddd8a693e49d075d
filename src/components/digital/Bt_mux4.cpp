/*
 * Supplies only the member data that TMuxBT needs; selection and drawing logic stay in the base.
 */
#include "components/digital/Bt_mux4.h"

namespace nemrix {

namespace {
const TMuxMember kBTMUX4Member = {{"4MUX", {"4-Kanal\rMultiplexer", "4-Channel\rMultiplexer", "Multiplexeur\r4 canaux"}, {"Mux (4)", "Mux (4)", "Mux (4)"}}, 2};
}  // namespace

TBTMUX4::TBTMUX4() : TMuxBT(kBTMUX4Member) {}

}  // namespace nemrix
