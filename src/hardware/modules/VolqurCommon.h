#pragma once
// What the Kivra serial modules share (FREQ, Moxen, Trenlo): 57600 8N1 on the COM port of the
// module's USB serial converter, binary requests and replies, and these conventions:
//
// Port letters. One letter makes a digital port: "B", "C", "D" a read port "Port B (read) ";
// "H", "I", "J" the write port of B, C, D ("Port B (write) "); "K", "L", "M" the data-direction
// port of B, C, D ("Data Direction B", " (HI=INPUT)" appended once the pins are made). Six pins
// numbered 0..5, for port D 2..7: description = port name + number, label letter + number
// ("B0", "D7"), "DR" + letter + number on data-direction ports; range 0..5.0, direction-selectable.
// The port's byte is its pin mask, for port D shifted left by 2 so that pin Dn is bit n; a received
// byte is spread over the pins the other way round.
//
// A/D channels: ADC0..ADC5 over the raw range 0..1023 in a port "ADC" that also holds the
// reference source (0 "EXTERNAL", 1 "VCC", 2 "INTERNAL 1.1 V") and voltage in mV; the source goes
// on the wire as 0, 1 or 3. Every reading first sets the channels' range maximum to mV / 1000.
//
// Requests are spaced by a delay on the millisecond tick count; a tick count that went back (the
// 32-bit wrap) restarts the interval.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

inline constexpr int kVolqurDigitalPins = 6;
inline constexpr int kVolqurAdChannels = 6;
inline constexpr int32_t kVolqurDefaultSource = 2;
inline constexpr int32_t kVolqurDefaultMillivolts = 1100;
inline constexpr int kVolqurMaxMillivolts = 5300;
inline constexpr int kVolqurMaxDelayMs = 5300;

// "EXTERNAL", "VCC", "INTERNAL 1.1 V": the choices of the page's "SOURCE" row.
const std::vector<std::string>& VolqurSourceNames();
// The reference code on the wire: source 0 → 0, 1 → 1, any other → 3.
uint8_t VolqurReferenceCode(int32_t source);
// A pin value as it goes on the wire: nearest integer, halves to even; a value that is not finite
// or lies beyond the 64-bit range counts as 0. The caller cuts it to its field.
int64_t VolqurWireValue(long double value);

// The pin's level against the level remembered in its scratch state. FellSinceSeen remembers the
// new level and tells whether the pin changed to low; the other two let a change wait.
bool VolqurPinChanged(const TPin& pin);
void VolqurRememberLevel(TPin& pin);
bool VolqurFellSinceSeen(TPin& pin);

// The spacing of requests on the millisecond tick count.
struct TVolqurRequestTimer {
    uint32_t LastRequest = 0;
    // True (and the interval restarts now) when now ≥ last request + delay. A tick count below the
    // last request first becomes the last request.
    bool Due(int32_t delayMs);
};

// The drivers of the family: prefix "Kivra", the line settings, the request delay with its timer
// and the awaiting flag. Run start: the base start, both queues purged when the port is open, no
// reply awaited, the driver's own exchange state reset (ResetExchange), then a pause of 100 ms.
class TVolqurInterface : public TSerialInterface {
    NEMRIX_CLASS(TVolqurInterface, TSerialInterface)

public:
    int32_t RequestDelay = 0;
    TVolqurRequestTimer Timer;
    bool Awaiting = false;

    void SimStart() override;
    void InitComPort(TCate& comm) override;
    std::string Praefix() const override;

protected:
    virtual void ResetExchange() {}
};

// A digital port of the family, made from its letter code.
class TVOLQUR_DigitalPort : public TSerialPort {
    NEMRIX_CLASS(TVOLQUR_DigitalPort, TSerialPort)

public:
    enum class TKind { Read, Write, Direction };

    // An empty port; Setup gives it its pins.
    TVOLQUR_DigitalPort() = default;
    explicit TVOLQUR_DigitalPort(char code) { Setup(code); }

    // Pins and name from the letter code (see above). A letter outside B..D, H..J, K..M makes no
    // pins.
    void Setup(char code);

    char Letter = 'B';        // the port of the chip: B, C or D
    TKind Kind = TKind::Read;

    // The pin mask (six pins) on the wire: shifted left by 2 for port D, cut to a byte.
    uint8_t WireByte() const;
    // Spreads a received byte over the pins (for port D shifted right by 2 first).
    void TakeWireByte(uint8_t byte);
};

// The A/D port "ADC": six channels and the reference of the conversion.
class TVolqurADPort : public TSerialPort {
    NEMRIX_CLASS(TVolqurADPort, TSerialPort)

public:
    explicit TVolqurADPort(long double initialMaximum = 5.0L);

    int32_t Source = kVolqurDefaultSource;
    int32_t Millivolts = kVolqurDefaultMillivolts;

    // Sets every channel's range maximum to mV / 1000, then channel's reading.
    void StoreReading(int channel, uint16_t raw);
};

// Empties the receive queue, then writes the request.
void SendVolqurRequest(TCate& comm, const uint8_t* bytes, int count);

// Little-endian and big-endian fields of a reply.
uint32_t VolqurU32(const uint8_t* bytes);
int32_t VolqurS32(const uint8_t* bytes);
uint16_t VolqurU16(const uint8_t* bytes);
int16_t VolqurS16(const uint8_t* bytes);

// The rows "ADC VREF", "SOURCE" (width 120) and "VREF [mV] " (width 120, 0..5300).
void AddVolqurReferenceRows(TPropScrollbox& page, TVolqurADPort& ad);
// The rows "Optionen" and "Request Delay [ms] " (0..5300) of the given width.
void AddVolqurDelayRows(TPropScrollbox& page, int32_t& delay, int width);

}  // namespace nemrix
