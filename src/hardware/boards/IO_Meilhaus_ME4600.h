#pragma once
// TME4600: the Meilhaus ME-4600 multifunction board through "ME4000.dll" (on Linux libME4000.so),
// whose loader heads this unit: 1 .. 32 analog inputs, each with its own range (2,5 V or 10 V),
// polarity and input mode, 4 analog outputs of -10 .. +10 V and the digital ports A .. D of 8 bits,
// each an input or an output.
//
// The per-channel settings live in the option fields of the input pins and so travel with the pin
// records: input mode in the first option byte (0 single-ended, 1 differential), polarity in the
// second (0 unipolar, 1 bipolar), range in the low byte of the first option Integer (0 "2,5 V",
// 1 "10 V"); the library's range and mode codes, worked out at every start, in the second and
// third option Integers.
//
// The property dialog applies the channel count and the port directions at once while it is open;
// the pin editor's configure button opens the channel settings of the chosen input, and its info
// line tells them ("2.5 Volt, unipolar, single-ended").
//
// GUI thread only.
#include <cstdint>

#include "hardware/boards/MeilhausCommon.h"

namespace nemrix {

class TSpinPropEditor;

namespace me4000 {
extern int32_t (*me4000AISingle)(int32_t board, int32_t channel, int32_t range, int32_t mode, int32_t trigger,
                                 int32_t triggerEdge, int32_t timeout, int16_t* digit);
extern int32_t (*me4000AIDigitToVolt)(int32_t digit, int32_t range, double* volt);
extern int32_t (*me4000AOVoltToDigit)(double volt, int16_t* digit);
extern int32_t (*me4000AOSingle)(int32_t board, int32_t channel, int32_t trigger, int32_t triggerEdge,
                                 int32_t timeout, int32_t digit);
extern int32_t (*me4000DIOConfig)(int32_t board, int32_t port, int32_t mode);
extern int32_t (*me4000DIOGetByte)(int32_t board, int32_t port, int32_t* value);
extern int32_t (*me4000DIOSetByte)(int32_t board, int32_t port, int32_t value);
}  // namespace me4000

bool LoadME4000Library();
bool ME4000LibraryLoaded();
void FreeME4000Library();
platform::VendorLibrary& ME4000Library();

// The library's range code of a channel (0x20201 .. 0x20204) and its mode code (0x20301, 0x20302).
int32_t ME4600RangeCode(const TPin& channel);
int32_t ME4600ModeCode(const TPin& channel);
// "2.5 Volt, unipolar, single-ended" and the like.
std::string ME4600ChannelInfo(const TPin& channel);

class TME4600AInPort : public TMeilhausPort {
    NEMRIX_CLASS(TME4600AInPort, TMeilhausPort)
public:
    static constexpr int kMaxChannels = 32;
    TME4600AInPort();
    // Adds channels at the end (single-ended, unipolar, 2,5 V) or removes them from the end.
    void SetChannelCount(int count);

    void SimStart() override;
    void MachEsJetzt() override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

private:
    // Every channel's range and mode codes are the run's (worked out at its start).
    void MarkRunOptions();
};

class TME4600AOutPort : public TMeilhausPort {
    NEMRIX_CLASS(TME4600AOutPort, TMeilhausPort)
public:
    static constexpr long double kLimit = 10.0L;
    TME4600AOutPort();
    void SimStart() override;
    void MachEsJetzt() override;
};

class TME4600DPort : public TMeilhausPort {
    NEMRIX_CLASS(TME4600DPort, TMeilhausPort)
public:
    explicit TME4600DPort(char letter = 'A');
    // 0 input, 1 output: the pins' direction and the caption follow.
    void SetDirection(int direction);
    int Direction() const { return direction_; }
    // The letter and its 8 pins.
    void SetLetter(char letter);
    char Letter() const { return letter_; }

    void SimStart() override;
    void MachEsJetzt() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

    // The last byte written; kept from run to run (0 when the port is made).
    int32_t LastWritten = 0;

private:
    void SetCaption();
    char letter_ = 'A';
    int direction_ = 0;
};

class TME4600 : public TMeilhausBoard {
    NEMRIX_CLASS(TME4600, TMeilhausBoard)
public:
    TME4600();
    TME4600AInPort& AInPort() const { return static_cast<TME4600AInPort&>(*SubPorts[0]); }
    TME4600AOutPort& AOutPort() const { return static_cast<TME4600AOutPort&>(*SubPorts[1]); }
    TME4600DPort& DPort(int index) const { return static_cast<TME4600DPort&>(*SubPorts[2 + index]); }

    // n within 1 .. 32 channels; the pin table follows.
    void SetChannelCount(int count);
    // 4 analog outputs and 8 pins per digital output port.
    int ComputeInputCount() const;

    std::string ReportCaption() const override { return "ME4600"; }
    // Reports a missing library, then shows the dialog all the same.
    int RunConfigDialog() override;
    void getKonfigData() override;
    void ApplyConfig() override;

    // The channel settings dialog of an input pin (the pin editor's configure button).
    void EditChannel(TPin& pin);
    // The chosen pin's settings into the pin editor's info line.
    void ShowChannelInfo();

    // Dialog copies.
    int ChannelCount = 4;
    int Directions[4] = {0, 0, 0, 0};

private:
    void ApplyAtOnce();
    TSpinPropEditor* channelRow_ = nullptr;
    TComboPropEditor* directionRows_[4] = {};
};

void RegisterME4600Driver();

}  // namespace nemrix
