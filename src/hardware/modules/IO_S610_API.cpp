/*
 * Runs the SERAI 6-10 transfer through a serial port object: run start and each step fetch the
 * port with OpenComm, wrap it in a TCommLines and pass that to the shared Serai610Idle and
 * Serai610Step.
 */
#include "hardware/modules/IO_S610_API.h"

#include "hardware/modules/IO_S610.h"

namespace nemrix {

TSerai610_APIAInPort::TSerai610_APIAInPort() { AddSerai610Pins(*this); }

void TSerai610_APIAInPort::SimStart() {
    TComLineAInPort::SimStart();
    if (TCate* comm = OpenComm(*this)) {
        TCommLines lines(*comm);
        Serai610Idle(lines);
    }
}

void TSerai610_APIAInPort::MachEsJetzt() {
    TCate* comm = OpenComm(*this);
    if (comm == nullptr) return;
    TCommLines lines(*comm);
    // Channel and LastTick go in by reference, so rotation and spacing carry over between steps.
    Serai610Step(*this, lines, Channel, LastTick);
}

TSerai610_API::TSerai610_API() {
    Name = "SERAI 6-10";
    InputCount = 0;
    SubPorts.push_back(std::make_unique<TSerai610_APIAInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TSerai610_API::Praefix() const { return "S610-"; }
std::string TSerai610_API::BiboName() const { return "SERAI 6-10"; }
std::string TSerai610_API::Beschriftung() const { return "SERAI 6-10"; }

void RegisterSerai610Api() { RegisterClass<TSerai610_API>(); }

}  // namespace nemrix
