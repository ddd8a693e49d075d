#pragma once
// Serial meters that send their readings as text, each told by its difference from the Metex
// block protocol: VC 6x0 (one block, "Hz" read as kHz outside the "FG" mode), Protek 506 (blank
// separated words), GDM 70x (STX-framed, polled every 10 ms), VC 350 (requests E0 FF / E0 0D),
// VC 6x5 (lines ending with LF), DPM 8xx and Benning MM10 (11-byte coded frames, polled every
// 300 ms).
#include "hardware/meters/Mm_srial.h"

namespace nemrix {

class TVC6x0 : public TSerialMultimeter {
    NEMRIX_CLASS(TVC6x0, TSerialMultimeter)
public:
    static constexpr std::size_t kBlock = 14;
    explicit TVC6x0(int type = 7);

protected:
    void DecodeFrame() override;
};

class TPR506 : public TSerialMultimeter {
    NEMRIX_CLASS(TPR506, TSerialMultimeter)
public:
    explicit TPR506(int type = 2);

protected:
    void DecodeFrame() override;
};

class TGDM70x : public TSerialMultimeter {
    NEMRIX_CLASS(TGDM70x, TSerialMultimeter)
public:
    static constexpr char kStx = '\x02';
    static constexpr int kIdleTicks = 99;
    static constexpr std::size_t kMaxWithoutStx = 4096;
    static constexpr int kReadMax = 2000;
    // Type 3: RTS on, DTR off; type 19: the meters' usual DTR on, RTS off.
    explicit TGDM70x(int type = 3);
    void SendRequest() override {}
    // The 10 ms poll: gathers the STX-framed text and decodes each complete frame.
    void Watchdog() override;
    const std::string& ReceiveBuffer() const { return buffer_; }
    int IdleTicks() const { return idle_; }

protected:
    void DecodeFrame() override;

private:
    std::string buffer_;
    int idle_ = 0;
};

class TVC350 : public TSerialMultimeter {
    NEMRIX_CLASS(TVC350, TSerialMultimeter)
public:
    static constexpr uint32_t kWatchdogMs = 300;
    // Type 6 asks with E0 FF, type 8 with E0 0D.
    explicit TVC350(int type = 6);
    void SendRequest() override;

protected:
    void DecodeFrame() override;

private:
    int type_;
};

class TVC6x5 : public TSerialMultimeter {
    NEMRIX_CLASS(TVC6x5, TSerialMultimeter)
public:
    static constexpr std::size_t kMaxLine = 255;
    explicit TVC6x5(int type = 13);
    void SendRequest() override {}
    // Its own receive event: appends up to 99 bytes and decodes each line at its LF.
    void OnRxCount() override;

protected:
    void DecodeFrame() override;
};

class TDPM8xx : public TSerialMultimeter {
    NEMRIX_CLASS(TDPM8xx, TSerialMultimeter)
public:
    static constexpr uint32_t kPollMs = 300;
    static constexpr int kMissedLimit = 15;
    static constexpr std::size_t kFrame = 11;
    explicit TDPM8xx(int type = 25);
    void SendRequest() override {}
    void Watchdog() override { PollFrames(kFrame, kMissedLimit); }

protected:
    void DecodeFrame() override;
};

class TBenningMM10 : public TSerialMultimeter {
    NEMRIX_CLASS(TBenningMM10, TSerialMultimeter)
public:
    static constexpr uint32_t kPollMs = 300;
    static constexpr int kMissedLimit = 20;
    static constexpr std::size_t kFrame = 11;
    explicit TBenningMM10(int type = 26);
    void SendRequest() override {}
    void Watchdog() override { PollFrames(kFrame, kMissedLimit); }

protected:
    void DecodeFrame() override;
};

}  // namespace nemrix
