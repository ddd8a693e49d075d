/*
 * Assembles the PMD-1024 from five sub-ports, whose order here fixes the indices used by the
 * accessors and by StepPorts in the header, and names ports A, B and C as those with a selectable
 * direction.
 */
#include "hardware/boards/io_PMD1024.h"

namespace nemrix {

TPMD1024::TPMD1024() : TPMDPortBoard("PMD-1024") {
    SubPorts.push_back(std::make_unique<TPMD1024_PortA>());
    SubPorts.push_back(std::make_unique<TPMD1024_PortB>());
    SubPorts.push_back(std::make_unique<TPMD1024_PortC>());
    SubPorts.push_back(std::make_unique<TPMD1024_Control>());
    SubPorts.push_back(std::make_unique<TPMD1024_Counter>());
    FinishPorts();
}

std::vector<std::pair<TIOPort*, const char*>> TPMD1024::DirectionPorts() const {
    return {{&PortA(), "Port A"}, {&PortB(), "Port B"}, {&PortC(), "Port C"}};
}

void TPMD1024::ApplyBoardConfig() {
    ConfigurePorts();
    Rebuild();
}

void RegisterPMD1024Driver() { RegisterClass<TPMD1024>(); }

}  // namespace nemrix
