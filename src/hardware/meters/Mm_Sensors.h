#pragma once
// Measuring instruments with text frames that are not multimeters: anemometer, hygrometer,
// thermometers, manometers and a light meter. None is asked for readings; most take the number
// straight from the frame with factor 1.
#include "hardware/meters/Mm_srial.h"

namespace nemrix {

class TSensorMeter : public TSerialMultimeter {
    NEMRIX_CLASS(TSensorMeter, TSerialMultimeter)
public:
    TSensorMeter() = default;
    void SendRequest() override {}

protected:
    // The value of a number text cut to its first 8 characters.
    static double NumberOf(const std::string& text);
};

class TAnemometer8903 : public TSensorMeter {
    NEMRIX_CLASS(TAnemometer8903, TSensorMeter)
public:
    explicit TAnemometer8903(int type = 9);

protected:
    void DecodeFrame() override;
};

class THygrometer8711 : public TSensorMeter {
    NEMRIX_CLASS(THygrometer8711, TSensorMeter)
public:
    explicit THygrometer8711(int type = 10);

protected:
    void DecodeFrame() override;
};

// Type 16: one channel; type 18: two.
class TThermometer8851 : public TSensorMeter {
    NEMRIX_CLASS(TThermometer8851, TSensorMeter)
public:
    explicit TThermometer8851(int type = 16);

protected:
    void DecodeFrame() override;
};

class TManometer82xxx : public TSensorMeter {
    NEMRIX_CLASS(TManometer82xxx, TSensorMeter)
public:
    explicit TManometer82xxx(int type = 17);

protected:
    void DecodeFrame() override;
};

// Value, "Overrange", "Underrange" and "Lux/Fc" from 16-character frames.
class TLX1108 : public TSensorMeter {
    NEMRIX_CLASS(TLX1108, TSensorMeter)
public:
    explicit TLX1108(int type = 22);

protected:
    void DecodeFrame() override;
};

// Pressure in pascal (channel 1) and in the display unit (channel 2).
class TManometer910 : public TSensorMeter {
    NEMRIX_CLASS(TManometer910, TSensorMeter)
public:
    explicit TManometer910(int type = 34);

protected:
    void DecodeFrame() override;
};

}  // namespace nemrix
