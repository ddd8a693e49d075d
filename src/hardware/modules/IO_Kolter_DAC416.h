#pragma once
// TDAC416: the Kolter PCI-DAC 416/412 with four 16-bit analog outputs (words at base + 4i, moved
// to the outputs together by a write to base + 56) and two digital outputs (base + 60). The output
// range is 2.5, 5 or 10 V, unipolar or bipolar, as set on the card.
#include <string>
#include <vector>

#include "hardware/modules/KolterCardCommon.h"

namespace nemrix {

class TComboPropEditor;

namespace dac416 {

class TDAOutPort : public TAOutPort {
    NEMRIX_CLASS(TDAOutPort, TAOutPort)
public:
    static constexpr int kRangeCount = 3;

    TDAOutPort();
    // Maximum 2.5 V (0), 5 V (1) or 10 V (2 and above); minimum 0 when unipolar, else minus it.
    void SetRange();
    static const std::vector<std::string>& RangeList();
    void MachEsJetzt() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

    int32_t Range = 0;
    bool Unipolar = false;
};

class TDigitalOutPort : public TIOPort {
    NEMRIX_CLASS(TDigitalOutPort, TIOPort)
public:
    TDigitalOutPort();
    void MachEsJetzt() override;
};

}  // namespace dac416

class TDAC416 : public TKolterPortInterface {
    NEMRIX_CLASS(TDAC416, TKolterPortInterface)

public:
    TDAC416();

    dac416::TDAOutPort& AnalogPort() const { return static_cast<dac416::TDAOutPort&>(*SubPorts.at(0)); }

    // Page handler of both rows: the outputs take the chosen range and mode at once.
    void RangeChanged();

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    // Grants base .. base + 80.
    uint32_t RequestPortAccess() override;
    void getKonfigData() override;
    void ApplyConfig() override;

    // Bound to the page's rows: range index; 0 unipolar / 1 bipolar.
    int ChosenRange = 0;
    int ChosenMode = 1;

private:
    void TakeChoices();
    std::vector<std::string> modeList_;
    TComboPropEditor* rangeCombo_ = nullptr;
    TComboPropEditor* modeCombo_ = nullptr;
};

void RegisterDac416();

}  // namespace nemrix
