#pragma once
// The analog output subsystem of an Open Layers board (io_DT_OpenLayer): channels AO0 .. over the
// range each pin sets (the range dialog); a channel is written only when its value changed, with
// the pin's factor as the gain.
#include "hardware/boards/io_DT_OpenLayer.h"

namespace nemrix {

class TOpenLayer_DA_Port : public TOpenLayerPort {
    NEMRIX_CLASS(TOpenLayer_DA_Port, TOpenLayerPort)
public:
    TOpenLayer_DA_Port();
};

class TOpenLayer_DA : public TOpenLayerDevice {
    NEMRIX_CLASS(TOpenLayer_DA, TOpenLayerDevice)
public:
    TOpenLayer_DA();

    void getKonfigData() override;
    void ConfigureSubsystem() override;
    // Every channel's last value sent is forgotten, so the first step writes them all.
    void SimStart() override;

protected:
    void StepSubsystem() override;
    std::vector<std::string> SubsystemEntries() const override;
};

void RegisterOpenLayerDADriver();

}  // namespace nemrix
