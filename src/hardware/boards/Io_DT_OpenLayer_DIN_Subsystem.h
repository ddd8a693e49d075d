#pragma once
// The digital input subsystem of an Open Layers board (io_DT_OpenLayer): the chosen port ("Port
// A" .. "Port F") read as one word into the pins DI0 .. (up to 16) in every step.
#include "hardware/boards/io_DT_OpenLayer.h"

namespace nemrix {

class TComboPropEditor;

class TOpenLayer_DIN_Port : public TOpenLayerPort {
    NEMRIX_CLASS(TOpenLayer_DIN_Port, TOpenLayerPort)
public:
    TOpenLayer_DIN_Port();
};

class TOpenLayer_DIN : public TOpenLayerDevice {
    NEMRIX_CLASS(TOpenLayer_DIN, TOpenLayerDevice)
public:
    TOpenLayer_DIN();

    int32_t PortChoice = 0;

    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void ConfigureSubsystem() override;

    TComboPropEditor* PortRow = nullptr;

protected:
    void ReadRecord(QIODevice* stream, TReader& reader) override;
    void StepSubsystem() override;
    std::vector<std::string> SubsystemEntries() const override;
};

void RegisterOpenLayerDINDriver();

}  // namespace nemrix
