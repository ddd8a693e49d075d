#pragma once
// The Sartorius balance's decoder: 1200 baud, 7 data bits, odd parity, 1 stop bit; asked with
// ESC "P" CR LF; a 13-character block gives the weight (characters 3..10, "-" in character 1
// negates) and "Ready" (a unit in characters 12..13). No display text.
#include "hardware/meters/Mm_srial.h"

namespace nemrix {

class TSartoriusWaage : public TSerialMultimeter {
    NEMRIX_CLASS(TSartoriusWaage, TSerialMultimeter)
public:
    explicit TSartoriusWaage(int type = 12);
    // Two or more channels: "Wert" / "Value" / "Valeur" [Z] and "Ready" [RDY].
    void SetKanalAnz(int n) override;
    void SendRequest() override;
    // Opens the port (with its request) and asks once more.
    void SetComPort(int n) override;

protected:
    void DecodeFrame() override;
};

}  // namespace nemrix
