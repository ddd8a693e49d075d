/*
 * Reads meters attached as USB HID devices and turns their reports into channel values and a
 * display line. For the stream meters InitDevice sends the Configuration feature report,
 * ReadReport strips the count bytes and builds Frame, and DecodeFrame hands the result to Publish
 * or sets the channels itself. Their SendRequest also runs a countdown that zeroes the values when
 * it has run out. TMetexHID has no countdown: it asks for each reading, and a failed write zeroes
 * its values.
 */
#include "hardware/meters/Mm_USBMeters.h"

#include "hardware/meters/Mm_Segment.h"

namespace nemrix {

namespace {

const std::vector<uint8_t> kBridge2400 = {0x00, 0x18, 0x09, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00};
const std::vector<uint8_t> kBridge9600 = {0x00, 0x80, 0x25, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00};
const std::vector<uint8_t> kBridgeUt803 = {0x00, 0x00, 0x4B, 0x00, 0x00, 0x02};
const std::vector<uint8_t> kBridgeUt803II = {0x00, 0x00, 0x4B, 0x00, 0x00, 0x03};
const std::vector<uint8_t> kBridgeVc850 = {0x00, 0x60, 0x09, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
const std::vector<uint8_t> kBridgeVc870 = {0x00, 0x80, 0x25, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00};

constexpr int kCountdownA = 20;
constexpr int kCountdownB = 30;

}  // namespace

// ------------------------------------------------------------------------------------------ base

THIDReportMeter::THIDReportMeter(std::vector<uint8_t> configuration, int countdown, int channels)
    : Configuration(std::move(configuration)), countdownStart_(countdown) {
    SetKanalAnz(channels);
    if (channels > 1) NameOverrangeChannel();
}

void THIDReportMeter::InitDevice() {
    if (DeviceHandle == platform::kNoHidHandle || Configuration.empty()) return;
    platform::Hid().SendFeature(DeviceHandle, Configuration.data(), Configuration.size());
}

// The count is tested before it is lowered, so the call that takes it from 1 to 0 still reports a
// valid reading; the next one marks it invalid and zeroes the values.
void THIDReportMeter::SendRequest() {
    SetValid(countdown_ > 0);
    if (countdown_ > 0) {
        --countdown_;
    } else {
        ZeroValues();
    }
}

std::string THIDReportMeter::ReadReports() {
    std::string bytes;
    if (DeviceHandle == platform::kNoHidHandle) return bytes;
    uint8_t report[64];
    while (bytes.size() < kUsbReadMax) {
        const int n = platform::Hid().Read(DeviceHandle, report,
                                            std::min(sizeof report, kUsbReadMax - bytes.size()));
        if (n <= 0) break;
        bytes.append(reinterpret_cast<const char*>(report), std::size_t(n));
    }
    return bytes;
}

void THIDReportMeter::Publish(const TDigitReading& reading) {
    Value(1) = reading.Value;
    Display() = reading.Display;
    // The last channel is the overrange flag, 5 or 0; a meter with a single channel has none.
    if (KanalAnz() > 1) Value(KanalAnz()) = reading.Overrange ? 5.0 : 0.0;
}

// ------------------------------------------------------------------------------------------ stream A

void THIDStreamAMeter::ReadReport() {
    if (DeviceHandle == platform::kNoHidHandle) return;
    Raw += ReadReports();
    while (Raw.size() > kReport) {
        const std::string report = Raw.substr(0, kReport);
        Raw.erase(0, kReport);
        if (uint8_t(report[1]) == 0xF0) continue;
        // The low four bits of byte 1 count the payload, which starts at byte 2; the cap keeps the
        // loop inside the report. A frame may end in mid-report, with further bytes following it.
        const std::size_t n = std::min<std::size_t>(uint8_t(report[1]) & 0x0F, kReport - 2);
        for (std::size_t k = 2; k < n + 2; ++k) {
            Frame += report[k];
            if (IsFrameEnd(uint8_t(report[k]))) EndOfFrame();
        }
        if (Frame.size() >= kMaxFrame) Frame.clear();  // a wrong bridge setting: no end byte comes
    }
}

TVC9x0USB::TVC9x0USB() : THIDStreamAMeter(kBridge2400, kCountdownA, 1) {}

// A frame counts if it has more than 10 bytes and starts with 0x8A, which is removed before
// decoding. Frame is cleared either way, so joining in mid-frame costs just that piece.
void TVC9x0USB::EndOfFrame() {
    if (Frame.size() > 10 && uint8_t(Frame[0]) == 0x8A) {
        Frame.erase(0, 1);
        Decode();
        Restart();
    }
    Frame.clear();
}

void TVC9x0USB::DecodeFrame() {
    TDigitReading reading;
    if (DecodeVC9x0Frame(Frame, reading)) Publish(reading);
}

TVC8x0USB::TVC8x0USB() : THIDStreamAMeter(kBridge2400, kCountdownA, 1) {}

void TVC8x0USB::EndOfFrame() {
    // Up to 13 bytes the frame is kept, not cleared: an end byte seen that early is taken as data
    // and more bytes are awaited.
    if (Frame.size() <= 13) return;
    Decode();
    Restart();
    Frame.clear();
}

void TVC8x0USB::DecodeFrame() {
    // The frame ends at its end byte; the serial decoder reads it at byte 13.
    const std::string frame = Frame.size() > 14 ? Frame.substr(Frame.size() - 14) : Frame;
    TSegmentReading reading;
    if (!DecodeVC8x0Frame(frame, reading)) return;
    Value(1) = reading.Value;
    Display() = reading.Display;
}

TVC1008::TVC1008() : THIDStreamAMeter(kBridge9600, kCountdownA, 1) {}

void TVC1008::SendRequest() {
    if (DeviceHandle != platform::kNoHidHandle) {
        static const uint8_t kAsk[9] = {0x00, 0x02, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        platform::Hid().Write(DeviceHandle, kAsk, sizeof kAsk);
    }
    THIDReportMeter::SendRequest();
}

void TVC1008::EndOfFrame() {
    Decode();
    Restart();
    Frame.clear();
}

void TVC1008::DecodeFrame() {
    std::string number = Chars(Frame, 21, 26);
    // An overload text has to come in more than kOverloadFrames frames running before it gets
    // through as " O.L"; a normal number in between starts the count again.
    if (number.find('L') != std::string::npos) {
        if (overload_ < kOverloadFrames) {
            ++overload_;
            return;
        }
        number = " O.L";
    }
    overload_ = 0;
    const std::size_t dot = number.find('.');
    const int point = dot == std::string::npos ? 0 : static_cast<int>(dot) + 1;
    // A moved decimal point is taken as a range change: this frame is dropped and so are the next
    // kSettleFrames with the same point. "012.34" gives point 4, "0123.4" gives 5; 0 means no
    // point.
    if (point != point_) {
        point_ = point;
        settle_ = kSettleFrames;
        return;
    }
    if (settle_ >= 1) {
        --settle_;
        return;
    }
    std::string unit;
    for (char c : Chars(Frame, 27, 29)) {
        if (c == '?') {
            unit += "Ohm";
        } else if (c == 'u') {
            unit += kMicro;
        } else {
            unit += c;
        }
    }
    Value(1) = static_cast<double>(MeterTextValue(TrimText(number)) * PrefixFactor(unit));
    Display() = number + " " + unit;
}

// ------------------------------------------------------------------------------------------ stream B

THIDStreamBMeter::THIDStreamBMeter(std::vector<uint8_t> configuration, int channels, bool sixBits,
                                   TDigitDecoder decoder)
    : THIDReportMeter(std::move(configuration), kCountdownB, channels), sixBits_(sixBits), decoder_(decoder) {}

void THIDStreamBMeter::ReadReport() {
    if (DeviceHandle == platform::kNoHidHandle) return;
    std::string bytes = ReadReports();
    if (sixBits_) {
        // Drops the two top bits: 0xB5 becomes 0x35, the digit 5. CR and LF lie below 0x40 and the
        // count sits in the low four bits, so the framing survives.
        for (char& c : bytes) c = static_cast<char>(uint8_t(c) & 0x3F);
    }
    Raw.clear();
    std::size_t i = 0;
    // A count byte is followed by that many payload bytes, and zero bytes between such runs are
    // skipped: 02 31 32 00 01 33 gives "123". The cap holds a run cut off at the end within bytes.
    while (i < bytes.size()) {
        const uint8_t length = uint8_t(bytes[i]);
        if (length == 0) {
            ++i;
            continue;
        }
        const std::size_t n = std::min<std::size_t>(length & 0x0F, bytes.size() - i - 1);
        Raw.append(bytes, i + 1, n);
        i += n + 1;
    }
    // Raw starts empty at each call, so a frame has to arrive whole within one; of several lines
    // the first is used.
    const std::size_t end = Raw.find("\r\n");
    if (end == std::string::npos) return;
    const std::string frame = Raw.substr(0, end);
    Raw.erase(0, end + 2);
    if (!Accepts(frame)) return;
    Frame = frame + "\r\n";
    Decode();
    Restart();
}

void THIDStreamBMeter::DecodeFrame() {
    TDigitReading reading;
    if (decoder_ != nullptr && decoder_(Frame, reading)) Publish(reading);
}

TUT803USB::TUT803USB() : TUT803USB(2) {}

TUT803USB::TUT803USB(uint8_t format)
    : THIDStreamBMeter(format == 2 ? kBridgeUt803 : kBridgeUt803II, 2, true, DecodeUT803Frame) {}

TUT803USBII::TUT803USBII() : TUT803USB(3) {}

TVC850USB::TVC850USB() : THIDStreamBMeter(kBridgeVc850, 2, false, DecodeVC850Frame) {}

TVC870USB::TVC870USB() : THIDStreamBMeter(kBridgeVc870, 3, false, nullptr) {}

// decoder_ is null for this meter, so decoding happens here. Publish fills channel 1 and the
// overrange flag on channel 3; channel 2 is the second reading.
void TVC870USB::DecodeFrame() {
    TDigitReading reading;
    if (!decoding_.Decode(Frame, reading)) return;
    Publish(reading);
    Value(2) = reading.Second;
}

TUT61EUSB::TUT61EUSB() : THIDStreamBMeter({0x00, 0x00, 0x4B, 0x00, 0x00, 0x02}, 2, true, DecodeUT61EBlock) {}

void TUT61EUSB::InitDevice() {
    Configuration = {0x00, 0x00, 0x4B, 0x00, 0x00, static_cast<uint8_t>(format_)};
    THIDReportMeter::InitDevice();
    if (DeviceHandle != platform::kNoHidHandle) retries_ = kRetries;
}

// After kRetries requests without a live countdown, the next one switches format_ between 2 and 3
// and sends that setting; with the device open, InitDevice then refills retries_. live is read
// first because the base call lowers the countdown.
void TUT61EUSB::SendRequest() {
    const bool live = Countdown() > 0;
    THIDReportMeter::SendRequest();
    if (live) {
        retries_ = kRetries;
    } else if (retries_ > 0) {
        --retries_;
    } else {
        format_ = format_ == 2 ? 3 : 2;
        InitDevice();
    }
}

// ------------------------------------------------------------------------------------------ M-3890D

namespace {

struct MetexHidUnits {
    uint8_t code;
    const char* units[3];
};

const MetexHidUnits kMetexHidUnits[] = {
    {0x00, {"mV", " ", "mV"}},   {0x01, {"V", " ", "V"}},         {0x20, {"Ohm", " ", "Ohm"}},
    {0x21, {"kOhm", " ", "kOhm"}}, {0x22, {"MOhm", " ", "MOhm"}}, {0x30, {"uA", " ", "uA"}},
    {0x31, {"mA", " ", "mA"}},   {0x40, {"mA", " ", "mA"}},       {0x50, {"A", " ", "A"}},
    {0x60, {"uA", "uA", "kHz"}}, {0x61, {"mA", "mA", "kHz"}},     {0x70, {"mA", "mA", "kHz"}},
    {0x80, {"A", "A", "kHz"}},   {0x90, {"kHz", "kHz", "V"}},     {0x91, {"MHz", "MHz", "V"}},
    {0xA0, {"nF", " ", "nF"}},   {0xA1, {"uF", " ", "uF"}},       {0xB0, {"Hz", " ", "V"}},
    {0xE1, {"mV", "mV", " "}},   {0xE2, {"hFE", " ", "hFE"}},     {0xE3, {"\xB0" "C", "\xB0" "C", "\xB0" "F"}},
    {0xE4, {" ", " ", "V"}},     {0xF6, {"V", "db", "kHz"}},
};

// Builds the sign, four digits from two bytes and the point from three flag bits: flags 0x05 with
// 0x12 0x34 give "-12.34". A nibble of 15 becomes '0' + 15, the character '?', which DecodeFrame
// tests as overrange.
std::string MetexHidNumber(const std::string& frame, std::size_t flags, std::size_t first) {
    const uint8_t f = uint8_t(frame[flags]);
    const bool p = f & 0x04, q = f & 0x02;
    std::string number = (f & 0x01) ? "-" : "";
    const uint8_t digits[4] = {uint8_t(uint8_t(frame[first]) >> 4), uint8_t(uint8_t(frame[first]) & 0x0F),
                               uint8_t(uint8_t(frame[first + 1]) >> 4), uint8_t(uint8_t(frame[first + 1]) & 0x0F)};
    const int pointAfter = p && q ? 1 : p ? 2 : q ? 3 : 0;
    for (int d = 0; d < 4; ++d) {
        number += static_cast<char>('0' + digits[d]);
        if (d + 1 == pointAfter) number += '.';
    }
    return number;
}

}  // namespace

TMetexHID::TMetexHID() {
    SetKanalAnz(4);
    NameOverrangeChannel();
}

void TMetexHID::SendRequest() {
    if (DeviceHandle == platform::kNoHidHandle) return;
    static const uint8_t kAsk[3] = {0x00, 0x41, 0x41};
    if (platform::Hid().Write(DeviceHandle, kAsk, sizeof kAsk) < 0) {
        SetValid(false);
        ZeroValues();
    }
}

void TMetexHID::ReadReport() {
    if (DeviceHandle == platform::kNoHidHandle) return;
    uint8_t report[9] = {};
    const int n = platform::Hid().Read(DeviceHandle, report, sizeof report);
    if (n <= 0) return;
    // Appends all nine bytes even after a short read, with zeros in the rest, so that
    // DecodeFrame's fixed offsets hold. 0xFA in the last byte ends the frame.
    Frame.append(reinterpret_cast<const char*>(report), sizeof report);
    if (Frame.size() > kMaxFrame) Frame.clear();
    if (report[8] == 0xFA) {
        if (!Frame.empty()) Decode();
        Frame.clear();
    }
}

void TMetexHID::DecodeFrame() {
    if (Frame.size() < 18) return;
    const uint8_t code = uint8_t(Frame[6]);
    const MetexHidUnits* units = nullptr;
    for (const auto& entry : kMetexHidUnits) {
        if (entry.code == code) units = &entry;
    }
    // Each reading has a flag byte and two digit bytes. The highest index used is 13, so the 18
    // bytes checked above, two reports, are enough.
    const std::size_t flags[3] = {1, 5, 10};
    const std::size_t digits[3] = {3, 7, 12};
    for (int d = 0; d < 3; ++d) {
        const std::string number = MetexHidNumber(Frame, flags[d], digits[d]);
        const std::string unit = units != nullptr ? units->units[d] : "";
        Value(d + 1) = static_cast<double>(MeterTextValue(number) * PrefixFactor(unit));
        if (d == 0) {
            Display() = number + " " + unit;
            Value(4) = number.find('?') != std::string::npos ? 5.0 : 0.0;
        }
    }
    SetValid(true);
}

}  // namespace nemrix
