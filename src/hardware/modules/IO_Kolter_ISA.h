#pragma once
// Kolter ISA port cards:
//   TAD12LC  16 analog inputs (12 bit, 0..5 V or -2.5..2.5 V) and the port A of an 8255 as an
//            8-bit digital port; the 8255 control word goes to base + 3 at run start.
//   TOpto3   16 opto outputs (one word at base + 2) and 16 inverted opto inputs (base, base + 1).
//   TADGVT   16 analog inputs of a 16-bit converter read out serially, bit by bit; each register
//            write is issued six times, which gives the card its settling time.
//   TDAC4    4 analog outputs (12 bit, -10..10 V) at the fixed address 0x300; its property action
//            only tells what the card is.
// No register of a card below base address 255 is touched.
#include <string>
#include <vector>

#include "hardware/modules/Io_8255.h"
#include "hardware/modules/KolterCardCommon.h"

namespace nemrix {

// ===================================================================================== AD12LC

class TAD12AInPort : public TKolterConversionPort {
    NEMRIX_CLASS(TAD12AInPort, TKolterConversionPort)
public:
    TAD12AInPort();
    // 0..5 V (unipolar) or -2.5..2.5 V over the counts 0..4095.
    void SetPolarity(bool unipolar);
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

    bool Unipolar = true;

protected:
    bool ConversionReady() override;
    uint16_t ReadConversion() override;
    void SelectChannel(uint8_t channel) override;
    void StartConversion() override;
};

// The 8255's port A on the card, named "IO-Port" in either direction, pins P1..P8.
class TAD12DigitalPort : public T8255PortA {
    NEMRIX_CLASS(TAD12DigitalPort, T8255PortA)
public:
    TAD12DigitalPort();

protected:
    std::string DirectionName(bool input) const override;
};

class TAD12LC : public TKolterPortInterface {
    NEMRIX_CLASS(TAD12LC, TKolterPortInterface)

public:
    static constexpr uint8_t kOutputControlWord = 0x88;
    static constexpr uint8_t kInputBit = 0x10;

    TAD12LC();

    TAD12AInPort& AnalogPort() const { return static_cast<TAD12AInPort&>(*SubPorts.at(0)); }
    TAD12DigitalPort& DigitalPort() const { return static_cast<TAD12DigitalPort&>(*SubPorts.at(1)); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    // Grants base .. base + 7.
    uint32_t RequestPortAccess() override;
    // While running at a card address: the conversion forgotten, the control word written, the
    // pins cleared.
    void ClearPins() override;
    void SimStart() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

    int32_t ControlWord = 0x98;
    // Bound to the page's rows: 0 unipolar / 1 bipolar; 0 input / 1 output.
    int Polarity = 0;
    int Direction = 0;

private:
    void ApplyDirection();
    std::vector<std::string> polarityList_;
    std::vector<std::string> directionList_;
};

// ===================================================================================== Opto-3

class TOpto3DOutPort : public TDOutPort {
    NEMRIX_CLASS(TOpto3DOutPort, TDOutPort)
public:
    TOpto3DOutPort();
    void MachEsJetzt() override;
};

class TOpto3DInPort : public TDInPort {
    NEMRIX_CLASS(TOpto3DInPort, TDInPort)
public:
    TOpto3DInPort();
    void MachEsJetzt() override;
};

class TOpto3 : public TKolterPortInterface {
    NEMRIX_CLASS(TOpto3, TKolterPortInterface)

public:
    TOpto3();

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    // Grants base .. base + 6.
    uint32_t RequestPortAccess() override;
    void getKonfigData() override;
    void ApplyConfig() override;
};

// ===================================================================================== ADGVT

class TADGVTAInPort : public TKolterConversionPort {
    NEMRIX_CLASS(TADGVTAInPort, TKolterConversionPort)
public:
    static constexpr int kRangeCount = 3;
    // The register writes of the card are repeated this often.
    static constexpr int kWriteRepeats = 6;

    TADGVTAInPort();
    // 0: +/- 10/3 V, 1: +/- 5 V, 2: +/- 10 V over the counts 0..65535.
    void SetRange(int index);
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

    int32_t Range = 2;

protected:
    bool ConversionReady() override;
    uint16_t ReadConversion() override;
    void SelectChannel(uint8_t channel) override;
    void StartConversion() override;

private:
    void Write(uint16_t port, uint8_t value);
    void Clock(uint8_t value) { Write(static_cast<uint16_t>(BaseAddress + 1), value); }
};

class TADGVT : public TKolterPortInterface {
    NEMRIX_CLASS(TADGVT, TKolterPortInterface)

public:
    TADGVT();

    TADGVTAInPort& Port() const { return static_cast<TADGVTAInPort&>(*SubPorts.at(0)); }
    static const std::vector<std::string>& RangeList();

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    // Grants base .. base + 1 at a card address; below it nothing is asked and the request counts
    // as done.
    uint32_t RequestPortAccess() override;
    void UpdatePorts() override;
    // At a card address: the conversion forgotten and the pins cleared.
    void ClearPins() override;
    void SimStart() override;
    void getKonfigData() override;
    void ApplyConfig() override;
};

// ===================================================================================== DAC-4

class TDAC4AOutPort : public TAOutPort {
    NEMRIX_CLASS(TDAC4AOutPort, TAOutPort)
public:
    TDAC4AOutPort();
    void MachEsJetzt() override;
};

class TDAC4 : public TKolterPortInterface {
    NEMRIX_CLASS(TDAC4, TKolterPortInterface)

public:
    static constexpr uint16_t kFixedAddress = 0x300;

    TDAC4();

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    // Grants base .. base + 8.
    uint32_t RequestPortAccess() override;
    void SimStart() override;
    void ApplyConfig() override;
    // The card has no settings: a message tells what it is, and the edit counts as confirmed.
    int RunConfigDialog() override;
    // The message's lines in the current language.
    static std::string InfoText();
};

void RegisterKolterIsaCards();

}  // namespace nemrix
