#pragma once
// TCH341A: the generic CH341A device. On every falling edge of "|CLK" it calls one function of the
// CH341 library, chosen in the property page ("Funktion"), with parameters from "wa" .. "wd" and
// the text "$w"; results go to "ra" .. "rd", the text "$r" and "ERR" (5.0 when the library
// reported failure, 0.0 otherwise).
//
// Numbers taken from pins are rounded to integers (nearest, halves to even). Lengths the circuit
// gives must lie in 0 .. 1000 (the buffer's size); otherwise no call is made and ERR is 5.0. Write
// functions pass a zero-filled 1000-byte buffer that holds the bytes of "$w". "$r" receives exactly
// the bytes read. A function whose entry the library lacks sets ERR 5.0 and calls nothing.
//
// Record: the driver record, then Integer function index (0 .. 21).
#include <string>
#include <vector>

#include "hardware/modules/CH341Common.h"

namespace nemrix {

class TCH341APort : public TIOPort {
    NEMRIX_CLASS(TCH341APort, TIOPort)

public:
    static constexpr int kWa = 0;     // wa .. wd: 0 .. 3
    static constexpr int kTextIn = 4;
    static constexpr int kClock = 5;
    static constexpr int kRa = 6;     // ra .. rd: 6 .. 9
    static constexpr int kTextOut = 10;
    static constexpr int kError = 11;
    static constexpr int kBufferSize = 1000;

    explicit TCH341APort(const int32_t& function);
    // On a falling "|CLK": the chosen function, once.
    void MachEsJetzt() override;
    void SimStart() override;

private:
    // The call of the chosen function; false when it failed, was refused or has no entry.
    bool Call(int32_t function);
    int32_t N(int pin) const;
    void SetText(const uint8_t* bytes, std::size_t count);
    void SetState(uint32_t state);

    const int32_t& function_;
};

class TCH341A : public TCH341LibraryDevice {
    NEMRIX_CLASS(TCH341A, TCH341LibraryDevice)

public:
    static constexpr int kFunctionCount = 22;

    TCH341A();

    int32_t Function = 0;

    TCH341APort& Port() const { return static_cast<TCH341APort&>(*SubPorts[0]); }
    // The function names of the drop-down, in index order.
    static const std::vector<std::string>& FunctionNames();

    void getKonfigData() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterCH341A();

}  // namespace nemrix
