#pragma once
// The counter/timer subsystem of an Open Layers board (io_DT_OpenLayer): seven settings chosen in
// the dialog and passed at the run start; the output frequency "FRQ" and pulse width "PW" restart
// the counter/timer when they change; "CNT" shows the events counted.
#include <array>

#include "hardware/boards/io_DT_OpenLayer.h"

namespace nemrix {

class TComboPropEditor;

class TOpenLayer_CT_Port : public TOpenLayerPort {
    NEMRIX_CLASS(TOpenLayer_CT_Port, TOpenLayerPort)
public:
    // "FRQ", "PW" (set by the circuit) and "CNT".
    TOpenLayer_CT_Port();
};

// One setting of the counter/timer: its row caption, the library's base code and the choices
// (the code passed is base + the choice's index).
struct TOpenLayerCTSetting {
    const char* caption;
    uint32_t base;
    std::vector<std::string> choices;
};
// Mode, clock source, gate type, cascade, pulse type, start edge, stop edge.
const std::array<TOpenLayerCTSetting, 7>& OpenLayerCTSettings();

class TOpenLayer_CT : public TOpenLayerDevice {
    NEMRIX_CLASS(TOpenLayer_CT, TOpenLayerDevice)
public:
    TOpenLayer_CT();

    // The seven choices, in the order of OpenLayerCTSettings.
    std::array<int32_t, 7> Choices{};

    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void ConfigureSubsystem() override;
    // The board is opened afresh: the first step sets a frequency or pulse width other than 0.
    void SimStart() override;
    // The counter/timer stops before the subsystem is released.
    void SimStop() override;

    std::array<TComboPropEditor*, 7> SettingRows{};

protected:
    void ReadRecord(QIODevice* stream, TReader& reader) override;
    void StepSubsystem() override;
    std::vector<std::string> SubsystemEntries() const override;
};

void RegisterOpenLayerCTDriver();

}  // namespace nemrix
