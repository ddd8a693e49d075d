#pragma once
// Kolter PCI digital and counter cards:
//   TPCIDigitalkarte  one driver for five variants of relays, opto couplers and TTL lines:
//                     0 "8 REL", 1 "16 REL", 2 "16 REL / 16 OPTO-IN", 3 "16 IN / 16 OUT (TTL)",
//                     4 "16 IN / 16 OUT (OPTO)". Outputs are one word at base, inputs two bytes
//                     at base + 4 and base + 5 (the opto inputs inverted). The stored type comes
//                     before the driver record, so the ports exist before their pins are read.
//   TCounter1         three signed 24-bit counters in blocks of 32 registers and three digital
//                     outputs; the counting oscillator is chosen and the counters cleared at every
//                     run start.
#include <string>
#include <vector>

#include "hardware/modules/KolterCardCommon.h"

namespace nemrix {

class TComboPropEditor;

class TRel16Port : public TDOutPort {
    NEMRIX_CLASS(TRel16Port, TDOutPort)
public:
    TRel16Port();
    void MachEsJetzt() override;
};

class TRel8Port : public TDOutPort {
    NEMRIX_CLASS(TRel8Port, TDOutPort)
public:
    TRel8Port();
    void MachEsJetzt() override;
};

class TTTL16OutPort : public TRel16Port {
    NEMRIX_CLASS(TTTL16OutPort, TRel16Port)
public:
    TTTL16OutPort();
};

class TOpto16OutPort : public TRel16Port {
    NEMRIX_CLASS(TOpto16OutPort, TRel16Port)
public:
    TOpto16OutPort();
};

class TOpto16InPort : public TDInPort {
    NEMRIX_CLASS(TOpto16InPort, TDInPort)
public:
    TOpto16InPort();
    void MachEsJetzt() override;
};

class TTTL16InPort : public TDInPort {
    NEMRIX_CLASS(TTTL16InPort, TDInPort)
public:
    TTTL16InPort();
    void MachEsJetzt() override;
};

class TPCIDigitalkarte : public TKolterPortInterface {
    NEMRIX_CLASS(TPCIDigitalkarte, TKolterPortInterface)

public:
    static constexpr int kTypeCount = 5;

    TPCIDigitalkarte();

    static const std::vector<std::string>& TypeList();
    // Frees the ports and builds those of the type; a type outside the list leaves none.
    void BuildPorts(int type);
    // Page handler: a new type rebuilds the ports at once (design time only).
    void TypeChanged();

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    // Grants base .. base + 5.
    uint32_t RequestPortAccess() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

    int32_t CardType = 4;
    int ChosenType = 4;  // bound to the page's type row

private:
    bool AtDesignTime() const { return !EditedWhileRunning && !EditedInRuntimeMode; }
    // The ports of the type, built when the ports are of another one: ports of the type stay as
    // they are, with what the pin dialog gave their pins.
    void EnsurePorts(int type);
    int builtType_ = -1;  // the type the ports were built for
    TComboPropEditor* typeCombo_ = nullptr;
};

class TCounter1CounterPort : public TDInPort {
    NEMRIX_CLASS(TCounter1CounterPort, TDInPort)
public:
    TCounter1CounterPort();
    void MachEsJetzt() override;
};

class TCounter1DigitalPort : public TDOutPort {
    NEMRIX_CLASS(TCounter1DigitalPort, TDOutPort)
public:
    TCounter1DigitalPort();
    void MachEsJetzt() override;
};

class TCounter1 : public TKolterPortInterface {
    NEMRIX_CLASS(TCounter1, TKolterPortInterface)

public:
    TCounter1();

    static const std::vector<std::string>& OscillatorList();

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    // Grants base .. base + 255.
    uint32_t RequestPortAccess() override;
    // At a card address: the oscillator chosen, the three counters cleared, the pins cleared.
    void ClearPins() override;
    void SimStart() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

    // 0 external via connector pin 21, 1 the 4 MHz option, 2 the 20 MHz oscillator.
    int32_t Oscillator = 2;
    int ChosenOscillator = 2;  // bound to the page's row
};

void RegisterKolterPciDigitalCards();

}  // namespace nemrix
