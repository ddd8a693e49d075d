#pragma once
// The digital output subsystem of an Open Layers board (io_DT_OpenLayer): pins DO0 .. (up to 16)
// written as one word to the chosen port ("Port A" .. "Port F") whenever the word changed.
#include "hardware/boards/io_DT_OpenLayer.h"

namespace nemrix {

class TComboPropEditor;

class TOpenLayer_DOUT_Port : public TOpenLayerPort {
    NEMRIX_CLASS(TOpenLayer_DOUT_Port, TOpenLayerPort)
public:
    TOpenLayer_DOUT_Port();
};

class TOpenLayer_DOUT : public TOpenLayerDevice {
    NEMRIX_CLASS(TOpenLayer_DOUT, TOpenLayerDevice)
public:
    TOpenLayer_DOUT();

    int32_t PortChoice = 0;
    uint16_t CurrentWord = 0;
    uint16_t LastWritten = 0;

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

void RegisterOpenLayerDOUTDriver();

}  // namespace nemrix
