#pragma once
// The multimeter model: a decoder object gathers a meter's bytes into frames, decodes each frame
// into a few channel values (SI values: 12.34 mV gives 0.01234) and a display text (number, blank,
// unit; " O.L" for an over-range reading), and watches for a silent meter.
//
// TMeterChannels is the channel store shared by the serial decoders (TMultimeter and its
// descendants) and the USB ones (THIDMultimeter): values, long and short channel names, the
// display text and the data-seen flag (USB: "valid"). A decode runs on one thread (the frame
// timer's, or the GUI thread for the polled meters) against a working copy of the values and the
// display text, which is published in one piece when the decode ends; Reading() hands the
// drivers values, display text and data seen together, under the decoder's lock. The names are
// set at construction and read by the GUI thread only.
//
// Display texts are Windows-1252 byte strings ("°" is B0, "µ" B5). Number texts are read without
// the process locale ("." is the decimal point); a text that is not a number gives 0.
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/model/ClassRegistry.h"
#include "core/text/TextUtils.h"

namespace nemrix {

// What the drivers read of a decoder in one go.
struct TMeterReading {
    std::vector<double> Values;  // index 0 = channel 1
    std::string DisplayText;
    bool DataSeen = false;
    bool Decoded = false;  // the decoder has published a decoded frame: its values are the meter's
};

// The number a meter's text holds: blanks around it ignored, an optional sign, digits with "."
// as the decimal point, an optional exponent. Anything else (also an empty text) gives 0.
double MeterTextValue(const std::string& text);
// value with the given decimals, "." before them and "," between thousands ("-12,340.000").
std::string FormatWithThousands(double value, int decimals);
// Characters first..last of text, counted from 1 (as far as the text reaches).
std::string Chars(const std::string& text, std::size_t first, std::size_t last);
// Everything from the first byte c on replaced by with (nothing when c is absent).
void ReplaceTailFrom(std::string& text, char c, const std::string& with);

class TMeterChannels : public TPersistent {
    NEMRIX_CLASS(TMeterChannels, TPersistent)

public:
    static constexpr char kMicro = '\xB5';
    static constexpr char kDegree = '\xB0';

    TMeterChannels();
    ~TMeterChannels() override;

    int KanalAnz() const { return kanalAnz_; }
    // Rebuilds the channels: n values of 0.0 and the names (by language unless the store names
    // them in German always).
    void SetChannelCount(int n, bool germanNames);
    std::vector<std::string> Names;
    std::vector<std::string> ShortNames;

    // Channel i (1-based) as published; 0.0 for i outside 1..KanalAnz.
    long double ChannelValue(int i) const;
    std::string DisplayText() const;
    bool DataSeen() const;
    void SetDataSeen(bool seen);
    TMeterReading Reading() const;

    // Factor of the unit's SI prefix: "psi" and the empty text 1; by the first character p n u µ
    // m k/K M G; anything else 1.
    static long double PrefixFactor(const std::string& unit);
    // The first run of "+-.0123456789E" characters; empty when there is none.
    static std::string ExtractNumber(const std::string& text);
    // Without leading and trailing blanks.
    static std::string TrimText(const std::string& text);

    // Every channel 0.0 (the working copy too when a decode runs on this thread).
    void ZeroValues();
    // Runs DecodeFrame against the working copy and publishes it.
    void Decode();
    // Overrides the channel names with "Overrange" / "OL" on the last channel.
    void NameOverrangeChannel();
    // Names channel i (1-based).
    void NameChannel(int i, const std::string& name, const std::string& shortName);

protected:
    // The protocol's decode step: reads the frame, writes Value(i) and Display().
    virtual void DecodeFrame();
    // Channel i (1-based) of the working copy; a channel outside the store is a scratch cell.
    double& Value(int i);
    std::string& Display() { return workDisplay_; }

    mutable std::mutex mutex_;  // the decoder's lock: published values, display text, flags

private:
    int kanalAnz_ = 0;
    std::vector<double> values_;        // published
    std::string displayText_;           // published
    bool dataSeen_ = false;
    bool decoded_ = false;              // a decode has published
    std::vector<double> work_;          // the decode's working copy
    std::string workDisplay_;
    double scratch_ = 0.0;
    std::thread::id decodingThread_;    // set while a decode runs
};

// The serial decoders' model base.
class TMultimeter : public TMeterChannels {
    NEMRIX_CLASS(TMultimeter, TMeterChannels)

public:
    TMultimeter();
    virtual void SetKanalAnz(int n) { SetChannelCount(n, false); }
};

}  // namespace nemrix
