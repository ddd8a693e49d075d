#pragma once
// THT_Wetter: the HYGROSENS weather station on a COM port (4800 8N1), nine channels as pins:
// air temperature, relative humidity, dew point, absolute humidity, four light/AUX inputs and the
// air pressure. Its lines (longer than 6 characters): "I" lines are ignored; "V" + channel c
// (characters 2 ... 3, hex) + word w (characters 4 ... 7, hex) sets pin c for c = 1 ... 9:
//   1, 3  w signed / 100      2  w signed / 200      4  w unsigned / 100      5 ... 8  w unsigned
//   9     the single-precision number of characters 4 ... 11 (high word first), rounded to an
//         integer; a number that is not finite leaves the pin as it was.
// Record: the driver record, then the COM number as one raw byte.
#include <optional>
#include <string>

#include "hardware/modules/IO_HT_Feuchte.h"

namespace nemrix {

// The pin (channel - 1) and value of a line; none for other lines and channels.
std::optional<TSensorLineValue> DecodeWetterLine(const std::string& line);

class THT_WetterAInPort : public THTLinePort {
    NEMRIX_CLASS(THT_WetterAInPort, THTLinePort)

public:
    THT_WetterAInPort();

protected:
    void HandleLine(const std::string& line) override;
};

class THT_Wetter : public TSerialInterface {
    NEMRIX_CLASS(THT_Wetter, TSerialInterface)

public:
    THT_Wetter();

    THT_WetterAInPort& Data() const { return static_cast<THT_WetterAInPort&>(*SubPorts.at(0)); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void InitComPort(TCate& comm) override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

void RegisterHTWetter();

}  // namespace nemrix
