#pragma once
// TPCIAnalogkarte: the Kolter PCI analog card, one driver for four board types:
//   0 "PCI-AD"     16 analog inputs, a digital output and a digital input
//   1 "PCI-AD/DA"  the same with four 12-bit analog outputs
//   2 "PCI-DA"     the analog outputs and the two digital lines
//   3 "PCI-ADGVT"  16 analog inputs of the 16-bit converter with a longer settling time
// The input range is set by a jumper on the card; the page's range row says which. The type
// rebuilds the port set (in the dialog at design time, at every apply, on loading); the stored
// type and range come before the driver record, so the ports exist before their pins are read.
#include <string>
#include <vector>

#include "hardware/modules/KolterCardCommon.h"

namespace nemrix {

class TComboPropEditor;

namespace pcianalog {

class TADInPort : public TKolterConversionPort {
    NEMRIX_CLASS(TADInPort, TKolterConversionPort)
public:
    static constexpr int kRangeCount = 6;

    TADInPort();
    // Index into RangeList(); another index gives -10..10 (V).
    void SetRange(int index);
    static const std::vector<std::string>& RangeList();

    double SettlingMs = 0.05;
    int32_t JumperRange = 0;

protected:
    bool ConversionReady() override;
    uint16_t ReadConversion() override;
    // Selects the channel and waits the settling time.
    void SelectChannel(uint8_t channel) override;
    void StartConversion() override;
};

// Four 12-bit outputs at base + 32 + 8i (low byte) and base + 36 + 8i (high bits); reading
// base + 29 moves them to the outputs.
class TDAOutPort : public TAOutPort {
    NEMRIX_CLASS(TDAOutPort, TAOutPort)
public:
    TDAOutPort();
    void MachEsJetzt() override;
};

class TDigitalOutPort : public TIOPort {
    NEMRIX_CLASS(TDigitalOutPort, TIOPort)
public:
    TDigitalOutPort();
    void MachEsJetzt() override;
};

class TDigitalInPort : public TIOPort {
    NEMRIX_CLASS(TDigitalInPort, TIOPort)
public:
    TDigitalInPort();
    void MachEsJetzt() override;
};

}  // namespace pcianalog

class TPCIAnalogkarte : public TKolterPortInterface {
    NEMRIX_CLASS(TPCIAnalogkarte, TKolterPortInterface)

public:
    static constexpr int kTypeCount = 4;
    static constexpr int kTypeDA = 2;
    static constexpr int kTypeADGVT = 3;

    TPCIAnalogkarte();

    static const std::vector<std::string>& TypeList();
    // Frees the ports and builds those of the type.
    void BuildPorts(int type);
    // Whether the ports are those of the type, in its order. Confirming and reading back keep
    // them then (a run goes on on the ports it started); another type rebuilds them.
    bool PortsOfType(int type) const;
    // The analog input port, or null when the type has none.
    pcianalog::TADInPort* InputPort() const;

    // Page handlers: a new type rebuilds the ports at once (design time only); a new range
    // applies to the inputs at once.
    void TypeChanged();
    void RangeChanged();

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    // Grants base .. base + 60.
    uint32_t RequestPortAccess() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

    int32_t CardType = 1;
    int32_t JumperRange = 0;
    // Bound to the page's rows.
    int ChosenType = 1;
    int ChosenRange = 0;

private:
    bool AtDesignTime() const { return !EditedWhileRunning && !EditedInRuntimeMode; }
    TComboPropEditor* typeCombo_ = nullptr;
    TComboPropEditor* rangeCombo_ = nullptr;
};

void RegisterPciAnalogkarte();

}  // namespace nemrix
