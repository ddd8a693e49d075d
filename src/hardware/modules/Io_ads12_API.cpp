/*
 * Reads the converter through an open serial port object, handing one Ads12Step per simulation
 * step the pins, the control lines and the channel kept in the port.
 */
#include "hardware/modules/Io_ads12_API.h"

#include "hardware/modules/IO_ADS12.h"

namespace nemrix {

TADS12_APIAInPort::TADS12_APIAInPort() { AddAds12Pins(*this); }

void TADS12_APIAInPort::SimStart() {
    TComLineAInPort::SimStart();
    // A run starts from channel 0, wherever the last one stopped.
    Channel = 0;
}

void TADS12_APIAInPort::MachEsJetzt() {
    TCate* comm = OpenComm(*this);
    if (comm == nullptr) return;
    // The port object stays valid while this port holds it, also when it closes during a wait.
    std::shared_ptr<TCate> held = Comm;
    TCommLines lines(*held);
    // The callback holds its own share of the port object and tells the step whether the port is
    // still open.
    Ads12Step(*this, lines, Channel, [held] { return held->IsOpen(); });
}

TADS12_API::TADS12_API() {
    Name = Ads12Name();
    IsLegacy = true;
    InputCount = 0;
    SubPorts.push_back(std::make_unique<TADS12_APIAInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TADS12_API::Praefix() const { return "ADS"; }
std::string TADS12_API::BiboName() const { return "ELV - ADS12"; }
std::string TADS12_API::Beschriftung() const { return "ELV - ADS12"; }

void RegisterAds12Api() { RegisterClass<TADS12_API>(); }

}  // namespace nemrix
