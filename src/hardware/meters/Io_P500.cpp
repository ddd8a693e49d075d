/*
 * Reads a thermometer that sends a line of text for each request. Requests and replies run
 * separately: a timer in the port writes the request, while MachEsJetzt collects whatever has
 * arrived, byte by byte, until line_ yields a complete line for the pin. The driver's SimStart and
 * SimStop switch the timer, so nothing is asked for outside a run.
 */
#include "hardware/meters/Io_P500.h"

#include "core/text/PinValueText.h"
#include "core/text/Translator.h"

namespace nemrix {

TP500InPort::TP500InPort() {
    Name = ByLanguage("Temperaturf\xFChler", "Temperature sensors", "Capteurs de temp\xE9rature");
    AddPin(ByLanguage("Temperatur 1", "Temperature 1", "Temp\xE9rature 1"), "T1", 0.0L, 5.0L, false);
    SetIsInput(true);
    timer_.SetInterval(kRequestMs);
    timer_.SetEnabled(false);
    timer_.SetOnTimer([this] { SendText("A"); });
}

void TP500InPort::MachEsJetzt() {
    if (!HasPort() || Comm->InQueCount() <= 0) return;
    char byte = 0;
    if (Comm->Read(&byte, 1) != 1) return;
    std::vector<std::string> lines;
    // line_ holds the bytes between steps; lines stays empty until the terminator arrives, so the
    // pin keeps its old value meanwhile.
    line_.Append(std::string(1, byte), lines);
    for (const std::string& line : lines) PinAt(0).SetValue(TextToValue(line));
}

TP500::TP500() {
    Name = ByLanguage("Dostmann Thermometer", "Dostmann thermometer", "Thermom\xE8tre Dostmann");
    IsLegacy = true;
    SubPorts.push_back(std::make_unique<TP500InPort>());
    InputCount = 0;
    BuildPinTable();
    UpdatePorts();
}

std::string TP500::BiboName() const {
    return ByLanguage("Dostmann\rThermometer", "Dostmann\rthermometer", "Thermom\xE8tre\rDostmann");
}

void TP500::InitComPort(TCate& comm) {
    TSerialInstrument::InitComPort(comm);
    SetLine(comm, TBaudRate::___2400, TDataBits::_8, TParity::None, TStopBits::_2);
    comm.SetMultimeter(false);
}

void TP500::SimStart() {
    TSerialInstrument::SimStart();
    std::shared_ptr<TCate> comm = Comm();
    // Without a port the timer stays off, as there is nowhere to write the request.
    if (comm->Port() == NoPort) return;
    SetModemLines(*comm, true, false);
    Port().RequestTimer().SetEnabled(true);
    // Removes a partial line of the previous run, which would otherwise be joined to the first
    // reply.
    Port().Line().Clear();
}

void TP500::SimStop() {
    // The timer goes off before the base class stops, so no request falls into the shutdown.
    Port().RequestTimer().SetEnabled(false);
    TSerialInstrument::SimStop();
}

}  // namespace nemrix
