#pragma once
// TTVicInterface: the base of every driver that reaches its device through I/O ports (parallel
// port, ISA and PCI port cards, port relays). At run start it chooses the road to the ports:
//   - the driver's own port range granted by the port driver: direct access (the driver start of
//     TIOInterface decides the flag);
//   - otherwise the port-access library, opened for the run and closed at the run's end;
//   - otherwise no road: one warning "Port access failed!" per run, whichever port-I/O driver
//     meets the failure first; reads answer 3, writes are dropped, and the run goes on.
// TKolterPortInterface marks one card vendor's drivers; when such a driver gives the warning, the
// vendor's help page on port access opens in the web browser as well.
//
// GUI thread only.
#include <string>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

class TTVicInterface : public TIOInterface {
    NEMRIX_CLASS(TTVicInterface, TIOInterface)

public:
    void SimStart() override;
    void SimStop() override;
};

class TKolterPortInterface : public TTVicInterface {
    NEMRIX_CLASS(TKolterPortInterface, TTVicInterface)
};

// The vendor's help page on port access that the TKolterPortInterface family opens with the
// warning; an empty address opens nothing.
const std::string& KolterPortHelpAddress();
void SetKolterPortHelpAddress(const std::string& address);

}  // namespace nemrix
