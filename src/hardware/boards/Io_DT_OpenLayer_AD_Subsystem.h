#pragma once
// The analog input subsystem of an Open Layers board (io_DT_OpenLayer): channels AI0 .. over the
// range each pin sets (the range dialog), read one by one in each step with the pin's factor as
// the gain. The first pin's differential flag makes every channel differential.
#include "hardware/boards/io_DT_OpenLayer.h"

namespace nemrix {

class TComboPropEditor;

class TOpenLayer_AD_Port : public TOpenLayerPort {
    NEMRIX_CLASS(TOpenLayer_AD_Port, TOpenLayerPort)
public:
    TOpenLayer_AD_Port();
};

class TOpenLayer_AD : public TOpenLayerDevice {
    NEMRIX_CLASS(TOpenLayer_AD, TOpenLayerDevice)
public:
    TOpenLayer_AD();

    void getKonfigData() override;
    void ApplyConfig() override;
    void ConfigureSubsystem() override;

    TComboPropEditor* ModeRow = nullptr;

protected:
    void StepSubsystem() override;
    std::vector<std::string> SubsystemEntries() const override;

private:
    int mode_ = 0;  // the dialog's "Modus": 0 single ended, 1 differential
};

void RegisterOpenLayerADDriver();

}  // namespace nemrix
