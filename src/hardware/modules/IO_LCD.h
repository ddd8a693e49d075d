#pragma once
// TLCD: a character LCD with an HD44780-compatible controller on a parallel port, in 8-bit mode.
// The circuit picks one of 256 screen programs (LcdScreens.h) with SC0..SC7, feeds $IN0..$IN7
// into its inserts and switches the backlight with BL; the driver renders the chosen screen and
// sends the rows that changed. Everything the display receives goes through a queue of single line
// operations: one per board step, each followed by its own wait (TIOPort::Delay), so the circuit
// keeps running while the display is written.
//
//   line      port pin         register               line high       line low
//   D0..D7    2..9             data (base)            the byte written
//   E         1 (strobe)       control bit 0          bit cleared     bit set
//   R/W       14 (auto feed)   control bit 1          bit cleared     bit set
//   RS        16 (init)        control bit 2          bit set         bit cleared
//   backlight 17 (select in)   control bit 3          bit cleared     bit set
// The control register is read, one bit changed and written back. No port is touched while the
// base address is 255 or less; the mirror outputs D0..D7, RS, R/W and E follow the lines anyway.
//
// The screens are written in the one shared screen editor (TLCDScreenForm, Dlg_LCD in ui/): the
// driver fills it when its property dialog is built and takes its screens back on OK.
//
// GUI thread only; re-entrancy comes only from the waits, during which the driver's step returns
// at once.
#include <array>
#include <deque>
#include <functional>
#include <optional>

#include "core/model/Props.h"
#include "hardware/framework/IO_TVicPort.h"
#include "hardware/modules/LcdScreens.h"

namespace nemrix {

inline constexpr int kLcdScreenCount = 256;

// One line operation of the queue.
struct TOutputCommand {
    enum : uint8_t { kEnable = 0, kRegisterSelect = 1, kReadWrite = 2, kData = 3 };
    uint8_t Kind = kData;
    uint8_t Value = 0;
    int32_t DelayMs = 0;
    bool operator==(const TOutputCommand&) const = default;
};

// The display lines as outputs of the component: D0..D7, RS, R/W, E.
class TLCDControlPort : public TDInPort {
    NEMRIX_CLASS(TLCDControlPort, TDInPort)

public:
    static constexpr int kRS = 8;
    static constexpr int kRW = 9;
    static constexpr int kE = 10;

    TLCDControlPort();

    uint8_t DisplayType = 11;
    std::deque<TOutputCommand> Commands;
    TLCDScreen Shadow;  // what the display shows now, row by row
    bool Backlight = false;
    const TLCDScreen* CurrentScreen = nullptr;

    void QueueCommand(uint8_t kind, uint8_t value, int32_t delayMs);
    void QueueEnablePulse();
    void QueueInstruction(uint8_t byte, int32_t delayMs);
    void QueueSetAddress(uint8_t address);
    void QueueText(const std::string& text);
    // Function set, display off, clear, entry mode, display on.
    void QueueInit();
    // Renders the screen and queues the rows that differ from the shadow.
    void QueueScreenUpdate(TLCDScreen& screen);
    std::optional<TOutputCommand> NextCommand();

    // Runs one command with its wait; sets the backlight line first.
    void MachEsJetzt() override;
    // Queues the initialisation and forgets what the display showed.
    void SimStart() override;
};

// SC0..SC7.
class TLCDSelectScreenPort : public TDOutPort {
    NEMRIX_CLASS(TLCDSelectScreenPort, TDOutPort)
public:
    TLCDSelectScreenPort();
};

// $IN0..$IN7 and BL.
class TLCDAnalogPort : public TDOutPort {
    NEMRIX_CLASS(TLCDAnalogPort, TDOutPort)
public:
    static constexpr int kBacklight = 8;
    TLCDAnalogPort();
};

class TLCD : public TTVicInterface {
    NEMRIX_CLASS(TLCD, TTVicInterface)

public:
    static constexpr int kHelpContext = 18835;

    TLCD();

    std::array<TLCDScreen, kLcdScreenCount> Screens;
    int32_t SelectedScreen = 0;  // the editor's screen list, kept for the editor only
    bool ClearOnStop = false;
    int32_t Reserved = 0;

    TLCDControlPort& Control() const { return static_cast<TLCDControlPort&>(*SubPorts[0]); }
    TLCDSelectScreenPort& Select() const { return static_cast<TLCDSelectScreenPort&>(*SubPorts[1]); }
    TLCDAnalogPort& Analog() const { return static_cast<TLCDAnalogPort&>(*SubPorts[2]); }
    uint8_t DisplayType() const { return Control().DisplayType; }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    int RunConfigDialog() override;
    TPropDialog* CreateConfigDialog() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    // Grants base .. base + 3.
    uint32_t RequestPortAccess() override;
    void MachEsJetzt() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    // A damaged record throws EReadError; the screens and options are then unchanged.
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void SimStart() override;
    void SimStop() override;

    // The screen SC0..SC7 choose.
    int ChosenScreen() const;

private:
    void BindInserts();
    void UnbindInserts();

    int32_t configResult_ = 0;
    bool formFilled_ = false;
    // What an insert whose input is no pin shows during a run.
    long double noInputValue_ = 0.0L;
    std::string noInputText_;
};

// The shared screen editor as the driver sees it: 256 screens of its own, the type list, the
// screen list and the clear-on-stop box.
class TLCDScreenForm : public TPropForm {
public:
    virtual TLCDScreen& Screen(int index) = 0;
    virtual int TypeIndex() const = 0;
    virtual void SetTypeIndex(int type) = 0;
    virtual int ScreenIndex() const = 0;
    virtual void SetScreenIndex(int screen) = 0;
    virtual bool ClearOnStopChecked() const = 0;
    virtual void SetClearOnStopChecked(bool on) = 0;
};

// The widget layer installs the editor's maker; LcdScreenForm() gives the one editor (made on first
// use), or nullptr without a maker (as in engine tests).
void SetLcdScreenFormMaker(std::function<TLCDScreenForm*()> maker);
TLCDScreenForm* LcdScreenForm();

void RegisterLcdDriver();

}  // namespace nemrix
