#pragma once
// TELVAnalyser: the ELV analyser on the parallel port (data at the base address, status at
// base + 1, control at base + 2), with 12 latched outputs and 12 inputs. The outputs go out as two
// bytes on the data lines, each latched by a control-line strobe; the inputs are read one at a time:
// a selector byte on the data lines, a 1 ms settling wait, then the ACK line (low = input high).
// Outputs and inputs are served on alternating steps; an input scan takes at least 12 ms, during
// which the circuit keeps stepping. The outputs are cleared at every run start and the control
// value 4 is written at every stop. The address rows, port access, the warning without a road and
// the info lines are the parallel port's; a base address below 255 touches no register.
#include "hardware/framework/Io_lpt.h"

namespace nemrix {

class TELVAnalyserDOutPort : public TDOutPort {
    NEMRIX_CLASS(TELVAnalyserDOutPort, TDOutPort)
public:
    TELVAnalyserDOutPort();
    void MachEsJetzt() override;
    // The output sequence for the word (bit n - 1 = output An); nothing unless running at a card
    // address.
    void WriteOutputs(uint16_t word);
};

class TELVAnalyserDInPort : public TDInPort {
    NEMRIX_CLASS(TELVAnalyserDInPort, TDInPort)
public:
    // Selector bytes of inputs E1 .. E12.
    static uint8_t Selector(int input);

    TELVAnalyserDInPort();
    void MachEsJetzt() override;
};

class TELVAnalyser : public TLPTInterface {
    NEMRIX_CLASS(TELVAnalyser, TLPTInterface)

public:
    TELVAnalyser();

    TELVAnalyserDOutPort& OutPort() const { return static_cast<TELVAnalyserDOutPort&>(*SubPorts[0]); }
    TELVAnalyserDInPort& InPort() const { return static_cast<TELVAnalyserDInPort&>(*SubPorts[1]); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void SimStart() override;
    void SimStop() override;
    void ClearPins() override;
    void MachEsJetzt() override;

    // True: the next step serves the outputs; false: the inputs (the first step after construction).
    bool PortToggle = false;
};

void RegisterElvAnalyser();

}  // namespace nemrix
