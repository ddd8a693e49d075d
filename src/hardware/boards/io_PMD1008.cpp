/*
 * Steps a PMD-1008 by moving values between the pins of its sub-ports and the cbw calls of the
 * Universal Library. TPMD1008 holds the ports in SubPorts, and its MachEsJetzt passes their
 * indices to StepPorts, so the position of each port in the constructor matters. The line
 * directions come before the output lines, and the counter reset before the counter. The port
 * loops here check Serving() before each hardware call and wait after it, while one file-wide
 * guard keeps all PMD-1008 modules from starting another step until the current one ends.
 */
#include "hardware/boards/io_PMD1008.h"

#include "core/text/Translator.h"
#include "hardware/boards/DLL_cbw32.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

// One guard for every PMD-1008: no module steps inside the wait of another.
bool guard = false;

}  // namespace

// ===================================================================================== ports

void TPMD1008_AInPort::MachEsJetzt() {
    for (int i = 0; i < Channels(); ++i) {
        if (!Serving()) return;  // the run may have ended inside the last wait
        uint16_t counts = 0;
        cbw::cbAIn(Board(), i, RangeCode(i), &counts);
        if (TPin* pin = PinOrNull(i)) pin->SetRawValue(counts);
        Wait();
    }
}

TPMD1008_AOutPort::TPMD1008_AOutPort() {
    Name = ByLanguage("Analog OUT", "Analogue OUT", "Analogique OUT");
    for (int n = 0; n <= 1; ++n) {
        TPin& pin = AddPin(Name + std::to_string(n), "DA" + std::to_string(n), 0.0L, 5.0L, false);
        // Ten bits make 1023 the top raw count, which stands for 5 V, so MachEsJetzt can pass the
        // raw value to cbAOut unconverted.
        pin.RawMax = 1023;
    }
    SetIsInput(false);
}

void TPMD1008_AOutPort::MachEsJetzt() {
    for (int i = 0; i < 2; ++i) {
        if (!Serving()) return;
        const TPin* pin = PinOrNull(i);
        // A missing pin drives its output to 0 instead of leaving the last level standing.
        const int32_t counts = pin != nullptr ? pin->GetRawValue() : 0;
        cbw::cbAOut(Board(), i, cbw_code::kUni5Volts, counts);
        Wait();
    }
}

TPMD1008_IO_IN0bis3::TPMD1008_IO_IN0bis3() {
    Name = "Digital IN DI0..DI3";
    AddDigitalPins("Digital IN", "DI", 0, 3);
    SetIsInput(true);
}

void TPMD1008_IO_IN0bis3::MachEsJetzt() {
    // Taken once before the loop, because the waits between the lines would otherwise give the
    // four pins different stamps.
    const int64_t now = platform::GetClock().PerformanceCounter();
    for (int bit = 0; bit < 4; ++bit) {
        if (!Serving()) return;
        uint16_t value = 0;
        cbw::cbDBitIn(Board(), cbw_code::kBitPort, bit, &value);
        if (TPin* pin = PinOrNull(bit)) {
            pin->SetValue(value == 1 ? TPin::kHigh : TPin::kLow);
            pin->TimeStamp = now;
        }
        Wait();
    }
}

TPMD1008_IO_OUT0bis3::TPMD1008_IO_OUT0bis3() {
    Name = "Digital OUT DO0..DO3";
    AddDigitalPins("Digital OUT", "DO", 0, 3);
    SetIsInput(false);
}

void TPMD1008_IO_OUT0bis3::MachEsJetzt() {
    for (int bit = 0; bit < 4; ++bit) {
        if (!Serving()) return;
        const TPin* pin = PinOrNull(bit);
        cbw::cbDBitOut(Board(), cbw_code::kBitPort, bit, pin != nullptr && pin->IsHigh() ? 1 : 0);
        Wait();
    }
}

TPMD1008_DIR0bis3::TPMD1008_DIR0bis3() {
    Name = ByLanguage("Richtung DR0..DR3 (Low=Ausgang)", "Direction DR0..DR3 (Low=Output)",
                      "Direction DR0..DR3 (Bas=Sortie)");
    AddDigitalPins(ByLanguage("Richtung DR", "Direction DR", "Direction DR"), "DR", 0, 3);
    SetIsInput(false);
}

void TPMD1008_DIR0bis3::MachEsJetzt() {
    if (!Serving()) return;
    // Only bits 0..3 remain, so the mask lies in 0..15 and the start value of LastMask cannot
    // match: the first step reaches the loop.
    const uint32_t mask = GetPinsAsWord() & 0x0Fu;
    if (mask == LastMask) return;
    LastMask = mask;
    for (int line = 0; line < 4; ++line) {
        if (!Serving()) return;
        const bool input = (mask >> line) & 1u;
        if (input == LastInput[line]) continue;
        cbw::cbDConfigBit(Board(), cbw_code::kBitPort, line, TULBoard::DirectionCode(input));
        LastInput[line] = input;
        Wait();
    }
}

TPMD1008_PortA::TPMD1008_PortA() : TULBytePort(cbw_code::kPortA, "A") {}

TPMD1008_PortB::TPMD1008_PortB() : TULBytePort(cbw_code::kPortB, "B") {}

// ===================================================================================== driver

TPMD1008::TPMD1008() : TPMDDiffBoard("PMD-1008") {
    NeededEntries = {"cbAIn", "cbAOut"};
    // The accessors cast fixed indices (0, 1, 4, 5, 6, 7) without a check, so a new port goes at
    // the end, or the indices there and in MachEsJetzt must move along.
    SubPorts.push_back(std::make_unique<TPMD1008_AInPort>());
    SubPorts.push_back(std::make_unique<TPMD1008_AOutPort>());
    SubPorts.push_back(std::make_unique<TPMD1008_IO_IN0bis3>());
    SubPorts.push_back(std::make_unique<TPMD1008_IO_OUT0bis3>());
    SubPorts.push_back(std::make_unique<TPMD1008_DIR0bis3>());
    SubPorts.push_back(std::make_unique<TPMD1008_PortA>());
    SubPorts.push_back(std::make_unique<TPMD1008_PortB>());
    SubPorts.push_back(std::make_unique<TPMD1008_PortC>());
    SubPorts.push_back(std::make_unique<TPMD1008_Control>());
    SubPorts.push_back(std::make_unique<TPMD1008_Counter>());
    FinishPorts();
    SetDiffMode(false);
    HelpContext = 18832;
}

std::string TPMD1008::Praefix() const { return ByLanguage("PMD", "mLb", "mLb"); }

bool TPMD1008::Stepping() { return guard; }

std::vector<std::pair<TIOPort*, const char*>> TPMD1008::DirectionPorts() const {
    return {{&PortA(), "Port A"}, {&PortB(), "Port B"}, {&PortC(), "Port C"}};
}

void TPMD1008::ApplyBoardConfig() { ConfigureDiffBoard(); }

void TPMD1008::MachEsJetzt() {
    // A call from inside a wait of any PMD-1008, this one included, returns at once; that step is
    // dropped, not made up later.
    if (guard) return;
    guard = true;
    // Clears the guard on each way out, exceptions included; left set, it would stop every
    // PMD-1008.
    struct TRelease {
        ~TRelease() { guard = false; }
    } release;
    // Counter reset, line directions, ports A, B, C, lines out, analog outputs, counter, analog
    // inputs, lines in.
    StepPorts({8, 4, 5, 6, 7, 3, 1, 9, 0, 2});
}

void RegisterPMD1008Driver() { RegisterClass<TPMD1008>(); }

}  // namespace nemrix
