#pragma once
// TBMCMEMADFO: the BMC meM-ADfo module through its device control: 8 relays, 8 opto inputs, 16
// analog inputs and one analog output. It is the meM-ADDA board (io_BMC_memADDA) with relays and
// opto inputs in place of the digital lines.
//
// GUI thread only.
#include "hardware/boards/io_BMC_memADDA.h"

namespace nemrix {

inline constexpr const char* kMemAdfoClassId = "{119E24F6-A019-11D4-83B3-00105A3831C1}";

class TBMCMEMADFO_Relais : public TBMCMemWordOutPort {
    NEMRIX_CLASS(TBMCMEMADFO_Relais, TBMCMemWordOutPort)
public:
    TBMCMEMADFO_Relais();
};

class TBMCMEMADFO_Opto : public TControlPort {
    NEMRIX_CLASS(TBMCMEMADFO_Opto, TControlPort)
public:
    TBMCMEMADFO_Opto();
    void MachEsJetzt() override;
};

class TBMCMEMADFO_AIN : public TBMCMEMADDA_AIN {
    NEMRIX_CLASS(TBMCMEMADFO_AIN, TBMCMEMADDA_AIN)
};

class TBMCMEMADFO_AOUT : public TBMCMEMADDA_AOUT {
    NEMRIX_CLASS(TBMCMEMADFO_AOUT, TBMCMEMADDA_AOUT)
};

class TBMCMEMADFO : public TBMCMemBoard {
    NEMRIX_CLASS(TBMCMEMADFO, TBMCMemBoard)
public:
    TBMCMEMADFO();
    TBMCMEMADFO_Relais& Relays() const { return PortAt<TBMCMEMADFO_Relais>(0); }
    TBMCMEMADFO_Opto& Opto() const { return PortAt<TBMCMEMADFO_Opto>(1); }
    TBMCMEMADFO_AIN& AIn() const { return PortAt<TBMCMEMADFO_AIN>(2); }
    TBMCMEMADFO_AOUT& AOut() const { return PortAt<TBMCMEMADFO_AOUT>(3); }
};

void RegisterMemADfoDriver();

}  // namespace nemrix
