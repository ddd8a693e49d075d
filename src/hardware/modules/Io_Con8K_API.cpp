/*
 * Reads the Conrad 8-channel converter over a COM port, at most one exchange per call. The
 * interface owns a single input port, whose MachEsJetzt checks the interval, opens the line object
 * and hands its pins and Channel to Conrad8Exchange.
 */
#include "hardware/modules/Io_Con8K_API.h"

#include "core/text/Translator.h"
#include "hardware/modules/Io_con8k.h"

namespace nemrix {

namespace {

constexpr uint32_t kMinimumInterval = 2;  // ms

}  // namespace

T8KanalInterface_APIAInPort::T8KanalInterface_APIAInPort() {
    Name = HyphenedAnalogInputsName();
    AddConrad8Pins(*this);
}

void T8KanalInterface_APIAInPort::MachEsJetzt() {
    // The interval is tested first, so a call that comes too early returns before it asks for the
    // COM port.
    if (!Conrad8Due(LastTick, kMinimumInterval)) return;
    TCate* comm = OpenComm(*this);
    if (comm == nullptr) return;
    TCommLines lines(*comm);
    Conrad8Exchange(*this, lines, Channel);
}

T8KanalInterface_API::T8KanalInterface_API() {
    Name = ByLanguage("Conrad 8-Kanal", "Conrad 8 Channel", "8 canaux Conrad");
    IsLegacy = true;
    InputCount = 0;
    // Port() casts SubPorts[0] to this type, so this port must stay the first.
    SubPorts.push_back(std::make_unique<T8KanalInterface_APIAInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string T8KanalInterface_API::Praefix() const { return "C8K"; }
std::string T8KanalInterface_API::BiboName() const {
    return ByLanguage("CONRAD\r8-Kanal", "CONRAD\r8-Channel", "8 Canaux\rCONRAD");
}
std::string T8KanalInterface_API::Beschriftung() const { return "Conrad-8"; }

void Register8KanalInterfaceApi() { RegisterClass<T8KanalInterface_API>(); }

}  // namespace nemrix
