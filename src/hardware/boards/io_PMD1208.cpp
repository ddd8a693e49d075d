/*
 * Steps the three modules of this family with shared code, letting the library convert between
 * counts and volts. TPMD1208LS builds six sub-ports and steps them by index. The FS classes differ
 * in their name and in the output port at index 1, whose virtual RangeCode() changes the range
 * used by the inherited loop.
 */
#include "hardware/boards/io_PMD1208.h"

#include "core/text/Translator.h"
#include "hardware/boards/DLL_cbw32.h"

namespace nemrix {

void TPMD1208LS_AInPort::MachEsJetzt() {
    for (int i = 0; i < Channels(); ++i) {
        if (!Serving()) return;
        const int32_t code = RangeCode(i);
        uint16_t counts = 0;
        float volts = 0.0f;
        cbw::cbAIn(Board(), i, code, &counts);
        // Counts mean volts only under the range they were read with, so both calls take the same
        // code.
        cbw::cbToEngUnits(Board(), code, counts, &volts);
        if (TPin* pin = PinOrNull(i)) pin->SetValue(static_cast<long double>(volts));
        Wait();
    }
}

TPMD1208LS_AOutPort::TPMD1208LS_AOutPort() {
    Name = ByLanguage("Analog OUT", "Analogue OUT", "Analogique OUT");
    for (int n = 0; n <= 1; ++n) AddPin(Name + std::to_string(n), "DA" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TPMD1208LS_AOutPort::MachEsJetzt() {
    for (int i = 0; i < 2; ++i) {
        if (!Serving()) return;
        const TPin* pin = PinOrNull(i);
        const float volts = pin != nullptr ? static_cast<float>(pin->GetValue()) : 0.0f;
        uint16_t counts = 0;
        cbw::cbFromEngUnits(Board(), RangeCode(), volts, &counts);
        cbw::cbAOut(Board(), i, RangeCode(), counts);
        Wait();
    }
}

// The prefix drops the first four characters: "PMD-1208LS" gives "1208LS-". A name shorter than
// four characters would make substr throw.
TPMD1208LS::TPMD1208LS(const std::string& name) : TPMDDiffBoard(name), prefix_(name.substr(4) + "-") {
    NeededEntries = {"cbAIn", "cbAOut", "cbToEngUnits", "cbFromEngUnits"};
    SubPorts.push_back(std::make_unique<TPMD1208LS_AInPort>());
    SubPorts.push_back(std::make_unique<TPMD1208LS_AOutPort>());
    SubPorts.push_back(std::make_unique<TPMD1208LS_PortA>());
    SubPorts.push_back(std::make_unique<TPMD1208LS_PortB>());
    SubPorts.push_back(std::make_unique<TPMD1208LS_Control>());
    SubPorts.push_back(std::make_unique<TPMD1208LS_Counter>());
    FinishPorts();
    SetDiffMode(false);
}

void TPMD1208LS::UseFsOutputs() {
    // Replacing the element destroys the LS port but keeps index 1, so the order in MachEsJetzt
    // still holds; references to the old port end here.
    SubPorts[1] = std::make_unique<TPMD1208FS_AOutPort>();
    Rebuild();
}

std::string TPMD1208LS::Praefix() const { return prefix_; }

std::vector<std::pair<TIOPort*, const char*>> TPMD1208LS::DirectionPorts() const {
    return {{&PortA(), "Port A"}, {&PortB(), "Port B"}};
}

void TPMD1208LS::MachEsJetzt() { StepPorts({4, 2, 3, 1, 5, 0}); }

// The base constructor has to finish first, since it creates the slot that UseFsOutputs replaces.
TPMD1208FS::TPMD1208FS(const std::string& name) : TPMD1208LS(name) { UseFsOutputs(); }

void RegisterPMD1208Drivers() {
    RegisterClass<TPMD1208LS>();
    RegisterClass<TPMD1208FS>();
    RegisterClass<TPMD1408FS>();
}

}  // namespace nemrix
