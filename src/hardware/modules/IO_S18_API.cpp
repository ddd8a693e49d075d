/*
 * Runs one converter reading per step: the open COM port is wrapped as a set of lines,
 * Serai18Conversion works them, and the result goes to the port's first pin. With no open port,
 * the pin keeps its value.
 */
#include "hardware/modules/IO_S18_API.h"

#include "hardware/modules/io_S18.h"

namespace nemrix {

TSerai18_APIAInPort::TSerai18_APIAInPort() { AddSerai18Pin(*this); }

void TSerai18_APIAInPort::SimStart() {
    TComLineAInPort::SimStart();
    if (TCate* comm = OpenComm(*this)) comm->SetBreak(true);
}

void TSerai18_APIAInPort::MachEsJetzt() {
    TCate* comm = OpenComm(*this);
    if (comm == nullptr) return;
    TCommLines lines(*comm);
    // The conversion calls the lambda for its clock waits, which keeps the timing with this port.
    SetRawResult(*this, 0, Serai18Conversion(lines, [this] { Delay(2); }));
    Delay(5);
}

TSerai18_API::TSerai18_API() {
    Name = "SERAI 1-8";
    IsLegacy = true;
    InputCount = 0;
    SubPorts.push_back(std::make_unique<TSerai18_APIAInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TSerai18_API::Praefix() const { return "SE-"; }
std::string TSerai18_API::BiboName() const { return "SERAI 1-8"; }
std::string TSerai18_API::Beschriftung() const { return ""; }

void RegisterSerai18Api() { RegisterClass<TSerai18_API>(); }

}  // namespace nemrix
