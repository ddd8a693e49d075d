#pragma once
// Meters behind a USB HID serial bridge: the bridge forwards the meter's serial bytes inside input
// reports and takes its serial configuration as a feature report. Each decoder configures the
// bridge at run start (InitDevice), keeps the meter's liveness in every poll (SendRequest),
// unpacks the reports into the meter's serial frame (ReadReport) and decodes it with the serial
// twin's decoder. All of it runs in the GUI thread on the 200 ms poll timer.
//
// Stream A (VC 9x0, VC 8x0, VC 1008): 9-byte reports, byte 1 the payload length (0xF0: empty),
// payload from byte 2; a report is taken only while more than 9 bytes are buffered. Stream B
// (UT803, VC 850, VC 870, UT61E): each read is walked as length byte + payload, the line up to
// CR LF is the frame. Lengths are clamped to the bytes present, and a stream-A frame that reaches
// 900 bytes without its end byte is cleared.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/meters/Mm_CodedDigit.h"
#include "hardware/meters/Mm_HIDmulti.h"

namespace nemrix {

// Bytes read in one poll at most.
inline constexpr std::size_t kUsbReadMax = 900;

// The report-stream decoders: bridge configuration, liveness countdown, the decoded reading.
class THIDReportMeter : public THIDMultimeter {
    NEMRIX_CLASS(THIDReportMeter, THIDMultimeter)
public:
    THIDReportMeter(std::vector<uint8_t> configuration, int countdown, int channels);

    // Sends the bridge configuration (when a device is open).
    void InitDevice() override;
    // Liveness: valid while the countdown runs; at 0 the channels drop to 0.0.
    void SendRequest() override;

    int Countdown() const { return countdown_; }
    std::vector<uint8_t> Configuration;
    std::string Raw;  // stream A: report bytes not yet taken; stream B: the line

protected:
    // Reads up to 900 bytes of reports (nothing without a device).
    std::string ReadReports();
    // Channel 1, the display text, the over-range channel and the countdown from a reading.
    void Publish(const TDigitReading& reading);
    void Restart() { countdown_ = countdownStart_; }

private:
    int countdown_ = 0;
    int countdownStart_;
};

// Stream A: reports are unpacked into the frame; EndOfFrame sees every byte appended.
class THIDStreamAMeter : public THIDReportMeter {
    NEMRIX_CLASS(THIDStreamAMeter, THIDReportMeter)
public:
    using THIDReportMeter::THIDReportMeter;
    static constexpr std::size_t kReport = 9;
    static constexpr std::size_t kMaxFrame = 900;
    void ReadReport() override;

protected:
    virtual bool IsFrameEnd(uint8_t byte) const = 0;
    virtual void EndOfFrame() = 0;
};

// Stream B: the line up to CR LF.
class THIDStreamBMeter : public THIDReportMeter {
    NEMRIX_CLASS(THIDStreamBMeter, THIDReportMeter)
public:
    THIDStreamBMeter(std::vector<uint8_t> configuration, int channels, bool sixBits, TDigitDecoder decoder);
    void ReadReport() override;

protected:
    // Whether a frame (without its CR LF) passes the meter's test.
    virtual bool Accepts(const std::string& frame) const = 0;
    // Decodes a frame given with its CR LF.
    void DecodeFrame() override;

private:
    bool sixBits_;
    TDigitDecoder decoder_;
};

class TVC9x0USB : public THIDStreamAMeter {
    NEMRIX_CLASS(TVC9x0USB, THIDStreamAMeter)
public:
    TVC9x0USB();

protected:
    bool IsFrameEnd(uint8_t byte) const override { return byte == '\r'; }
    void EndOfFrame() override;
    void DecodeFrame() override;
};

class TVC8x0USB : public THIDStreamAMeter {
    NEMRIX_CLASS(TVC8x0USB, THIDStreamAMeter)
public:
    TVC8x0USB();

protected:
    bool IsFrameEnd(uint8_t byte) const override { return byte == 0xE1 || byte == 0xE8; }
    void EndOfFrame() override;
    void DecodeFrame() override;
};

class TVC1008 : public THIDStreamAMeter {
    NEMRIX_CLASS(TVC1008, THIDStreamAMeter)
public:
    static constexpr int kOverloadFrames = 3;
    static constexpr int kSettleFrames = 5;
    TVC1008();
    // Asks for a reading with an output report, then the liveness step.
    void SendRequest() override;
    int SettleCount() const { return settle_; }

protected:
    bool IsFrameEnd(uint8_t byte) const override { return byte == 'Z'; }
    void EndOfFrame() override;
    void DecodeFrame() override;

private:
    int overload_ = 0;
    int point_ = 0;
    int settle_ = 0;
};

class TUT803USB : public THIDStreamBMeter {
    NEMRIX_CLASS(TUT803USB, THIDStreamBMeter)
public:
    TUT803USB();

protected:
    explicit TUT803USB(uint8_t format);
    bool Accepts(const std::string& frame) const override { return frame.size() == 9; }
};

class TUT803USBII : public TUT803USB {
    NEMRIX_CLASS(TUT803USBII, TUT803USB)
public:
    TUT803USBII();
};

class TVC850USB : public THIDStreamBMeter {
    NEMRIX_CLASS(TVC850USB, THIDStreamBMeter)
public:
    TVC850USB();

protected:
    bool Accepts(const std::string& frame) const override { return frame.size() > 10; }
};

class TVC870USB : public THIDStreamBMeter {
    NEMRIX_CLASS(TVC870USB, THIDStreamBMeter)
public:
    TVC870USB();

protected:
    bool Accepts(const std::string& frame) const override { return frame.size() > 20; }
    void DecodeFrame() override;

private:
    TVC870Decoding decoding_;
};

class TUT61EUSB : public THIDStreamBMeter {
    NEMRIX_CLASS(TUT61EUSB, THIDStreamBMeter)
public:
    static constexpr int kRetries = 30;
    TUT61EUSB();
    // Configures the bridge with the current format code; the retries start again.
    void InitDevice() override;
    // Liveness; a silent bridge is tried with the other format code after 30 more polls.
    void SendRequest() override;
    int FormatCode() const { return format_; }

protected:
    bool Accepts(const std::string& frame) const override { return frame.size() == 12; }

private:
    int retries_ = 0;
    int format_ = 2;
};

// The M-3890D cable: asked with 00 41 41; 9-byte reports gathered up to the end byte 0xFA; three
// displays and the over-range flag.
class TMetexHID : public THIDMultimeter {
    NEMRIX_CLASS(TMetexHID, THIDMultimeter)
public:
    static constexpr std::size_t kMaxFrame = 20;
    TMetexHID();
    void SendRequest() override;
    void ReadReport() override;

protected:
    void DecodeFrame() override;
};

}  // namespace nemrix
