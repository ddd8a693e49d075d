/*
 * Builds the complete Bluetooth module, then removes its output port, which leaves only analog
 * polling.
 */
#include "hardware/boards/io_HTRONIC_HB627.h"

namespace nemrix {

THTronic_HB627::THTronic_HB627() {
    Name = "H-TRONIC HB627";
    RemoveOutputs();
}

}  // namespace nemrix
