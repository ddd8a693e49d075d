#pragma once
// The maker's CH341-based USB modules, all on "CH341DLL.dll":
//   TVOLQUR_DAC        "Feltra": two-channel 12-bit D/A converter, fed by one SPI-like bit stream
//                      on D4 (data), D2 (clock) and D0 (select) whenever either value changes;
//   TVOLQUR_ADC        "Gorvik": eight-channel 12-bit A/D converter on I2C, eight single-ended and
//                      four differential channels with automatic range and polarity switching,
//                      one conversion per step (paced by the request delay);
//   TVOLQUR_ADC_PT100  "Gorvik (PT100)": the same converter measuring four PT100 sensors, each
//                      against a shunt resistor (channel pairs 0/1 .. 6/7);
//   TVOLQUR_Sudrik     "USB Sudrik": eight relays behind a shift register on D5 (data), D3 (clock)
//                      and D0 (latch).
//
// Records: the driver record; Gorvik adds Integer REFCMP and Integer request delay, Gorvik (PT100)
// Integer reference value (kept, not used) and Integer request delay.
#include <array>
#include <optional>

#include "hardware/modules/CH341Common.h"

namespace nemrix {

// ===================================================================================== Feltra

class TVOLQUR_DAC_Port : public TIOPort {
    NEMRIX_CLASS(TVOLQUR_DAC_Port, TIOPort)

public:
    static constexpr int kStreamLength = 100;

    TVOLQUR_DAC_Port();
    // When A or B changed since the last write: one bit stream with both frames.
    void MachEsJetzt() override;

    int32_t LastA = -1;
    int32_t LastB = -1;

    // The 100 bytes that set A and B (raw values 0 .. 4095).
    static std::array<uint8_t, kStreamLength> BitStream(int32_t a, int32_t b);
};

class TVOLQUR_DAC : public TCH341LibraryDevice {
    NEMRIX_CLASS(TVOLQUR_DAC, TCH341LibraryDevice)

public:
    TVOLQUR_DAC();
    TVOLQUR_DAC_Port& Port() const { return static_cast<TVOLQUR_DAC_Port&>(*SubPorts[0]); }
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

protected:
    bool EntriesPresent() const override;
    // D0 .. D5 outputs, D0 high; the next step writes.
    void AfterStart() override;
};

// ===================================================================================== Gorvik

// The converter's channels and their scan: 0 .. 7 single-ended, 8 .. 11 the pairs 0-1 .. 6-7.
class TVOLQUR_ADC_Port : public TIOPort {
    NEMRIX_CLASS(TVOLQUR_ADC_Port, TIOPort)

public:
    static constexpr int kChannels = 12;
    static constexpr uint8_t kHighRange = 8;
    static constexpr uint8_t kNegative = 0x40;
    static constexpr int kDisableOption = 8;  // the pin's ninth option integer

    // The A/D port with its twelve channels (lastChannel 11), or, for the PT100 driver, the bare
    // scan over channels 0 .. 7 (its pins are added by the driver).
    explicit TVOLQUR_ADC_Port(int lastChannel = kChannels - 1);

    std::array<uint8_t, kChannels> Range{};
    std::array<uint8_t, kChannels> Polarity{};
    std::array<int32_t, kChannels> Reading{};
    int Next = 0;
    int Current = 0;

    // One conversion of channel k: its command written, two bytes read; 0 when the transfer fails.
    int32_t Convert(int k);
    // One conversion; true when a channel was converted (Current is then that channel).
    bool Scan();
    bool Disabled(int k) const;

    // The pacing of the steps by the request delay (performance counter).
    bool Due(int32_t delayMs);
    void SimStart() override;

private:
    int lastChannel_;
    std::optional<int64_t> lastStep_;
};

class TVOLQUR_ADC_Input : public TVOLQUR_ADC_Port {
    NEMRIX_CLASS(TVOLQUR_ADC_Input, TVOLQUR_ADC_Port)

public:
    explicit TVOLQUR_ADC_Input(const int32_t& refcmp, const int32_t& delay);
    void MachEsJetzt() override;

private:
    const int32_t& refcmp_;
    const int32_t& delay_;
};

// What both converter drivers share: the request delay, the library entries, the stream mode at
// run start and the pin dialog with "Kanal deaktivieren".
class TVOLQUR_ADC_Base : public TCH341LibraryDevice {
    NEMRIX_CLASS(TVOLQUR_ADC_Base, TCH341LibraryDevice)

public:
    int32_t RequestDelay = 0;

    TVOLQUR_ADC_Port& Port() const { return static_cast<TVOLQUR_ADC_Port&>(*SubPorts[0]); }
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    // The pin dialog of the pin editor: "Kanal deaktivieren" (and the PT100's shunt).
    void PinDialog(TPin& pin);

protected:
    TVOLQUR_ADC_Base() = default;
    bool EntriesPresent() const override;
    void BeforeStart() override;
    void InstallPinHandler();
    // The first Integer of the record: REFCMP, or the PT100's reference value.
    virtual int32_t& FirstField() = 0;
    virtual bool HasShunt() const { return false; }
};

class TVOLQUR_ADC : public TVOLQUR_ADC_Base {
    NEMRIX_CLASS(TVOLQUR_ADC, TVOLQUR_ADC_Base)

public:
    TVOLQUR_ADC();

    int32_t Refcmp = 4095;  // mV for 4095 counts

    void getKonfigData() override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

protected:
    int32_t& FirstField() override { return Refcmp; }
    // Disabled channels' pins 0.
    void AfterStart() override;
};

class TVOLQUR_PT100_Port : public TVOLQUR_ADC_Port {
    NEMRIX_CLASS(TVOLQUR_PT100_Port, TVOLQUR_ADC_Port)

public:
    static constexpr int kScansPerStep = 13;
    static constexpr int kShuntOption = 5;  // the pin's sixth option integer
    static constexpr long double kFailed = 10000.0L;

    explicit TVOLQUR_PT100_Port(const int32_t& delay);
    void MachEsJetzt() override;

    // The sensor's temperature (°C) from the readings across sensor and shunt; kFailed when it
    // cannot be computed.
    static long double Temperature(int32_t sensorReading, int32_t shuntReading, int32_t shunt);

private:
    const int32_t& delay_;
};

class TVOLQUR_ADC_PT100 : public TVOLQUR_ADC_Base {
    NEMRIX_CLASS(TVOLQUR_ADC_PT100, TVOLQUR_ADC_Base)

public:
    TVOLQUR_ADC_PT100();

    int32_t Reference = 700;

    void getKonfigData() override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

protected:
    std::string ReportCaption() const override { return "Gorvik(PT100)"; }
    int32_t& FirstField() override { return Reference; }
    bool HasShunt() const override { return true; }
    // Every pin 0, with a median over 99 readings.
    void AfterStart() override;
};

// ===================================================================================== Sudrik

class TVOLQUR_Sudrik_Port : public TIOPort {
    NEMRIX_CLASS(TVOLQUR_Sudrik_Port, TIOPort)

public:
    static constexpr int kWaitMs = 5;

    TVOLQUR_Sudrik_Port();
    // When the relays changed: the byte shifted out and latched.
    void MachEsJetzt() override;

    uint8_t LastSent = 0;  // kept across runs
};

class TVOLQUR_Sudrik : public TCH341LibraryDevice {
    NEMRIX_CLASS(TVOLQUR_Sudrik, TCH341LibraryDevice)

public:
    TVOLQUR_Sudrik();
    TVOLQUR_Sudrik_Port& Port() const { return static_cast<TVOLQUR_Sudrik_Port&>(*SubPorts[0]); }
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

protected:
    bool EntriesPresent() const override;
};

void RegisterVolqurModules();

}  // namespace nemrix
