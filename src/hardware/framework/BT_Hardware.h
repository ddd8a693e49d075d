#pragma once
// TBTHardware: the component that puts one hardware driver on the board. It owns the driver
// (TIOInterface) and turns the driver's flat pin table into its own pins: component input k is the
// driver's input k, component output k the driver's output (outputs - 1 - k). In every step it
// hands its input values to the driver, lets the driver serve the device (MachEsJetzt) and copies
// the driver's outputs back onto its output pins.
//
// Stored projects name the component "TBTHardware"; its record is the component base record, the
// driver's class name and the driver's record. The class is not registered by name: the circuit
// readers ask HardwareLegacyClass first (installed into the class registry's hardware hooks by
// RegisterHardwareFramework) and create the component with the stored name.
//
// The run uses, besides the component operations (SimStart, Calculate, SimStop):
//   - at run preparation, the driver's and every sub-port's wait callback := the root board's step,
//     then the driver's SimPrepare (SetWaitCallback, SimPrepare, or the functions below on any
//     board object);
//   - at the end of the run, the wait callbacks cleared (ClearWaitCallbacks).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/model/GrundBT.h"
#include "hardware/framework/Io_ports.h"

namespace nemrix {

class TBTHardware : public TGrundBT {
    NEMRIX_CLASS(TBTHardware, TGrundBT)

public:
    static constexpr std::size_t kCaptionLength = 40;  // ShortString[40]

    // Created as "TBTHardware": no driver yet (the record or SetDriver brings it).
    TBTHardware();
    // Created from a stored class name: an old component name creates its driver at once.
    explicit TBTHardware(const std::string& storedClassName);
    ~TBTHardware() override;

    // Fields added.
    std::unique_ptr<TIOInterface> Driver;  // the hosted driver; owned
    std::string HardwareCaption;           // the driver's Beschriftung, drawn on the body

    // Hands a driver to a component created as "TBTHardware" and completes the component (type
    // tag, caption, pins and their labels, help context).
    void SetDriver(std::unique_ptr<TIOInterface> driver);
    // Frees the driver (before the component receives another component's record).
    void FreeDriver();

    // Run preparation and end, as the board calls them.
    void SetWaitCallback(const TIOPort::TWaitCallback& rootStep);
    void SimPrepare();
    void ClearWaitCallbacks();

    // TBauteil / TIOBauteil / TGrundBT operations.
    void Paint(QPainter* canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    // The pins as stored first, so that the wires read with them meet them; a device that now
    // answers with another table is followed once the board holds the wires too (ReadOnBoard),
    // or at once where no board is reading.
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    void ReadOnBoard() override;
    int EditProperties() override;
    std::string GetHintText() override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    // During a run the outputs made anew hold the driver's values at once (a pin that remains
    // what it held), not 0 until the component's next step.
    void SetOutputCount(int n) override;
    void SimStop() override;
    std::string GetTypeName() const override;
    std::string GetCaption() const override;
    // Sets the driver's name (when there is a driver) and the component caption, unchanged.
    void SetCaption(const std::string& text) override;

    // The component's pins follow the driver's pin table when a road other than the component's
    // own (the hardware settings read, the driver's start) gave the driver another table: through
    // the pin counts (SetInputCount, SetOutputCount), as every road does, and the labels. A table
    // as the pins were made from changes nothing. True when the pins followed.
    bool FollowDriverTable();
    void DrawPinLine(QPainter* canvas, TBauteilPin& pin, bool high, bool isInput) override;

private:
    void CompleteFromDriver();
    // The driver's pin table as the component's pins were last made from it: its size, its first
    // output and its pins' labels. Calculate serves the driver only while size and first output
    // are still so; FollowDriverTable compares the labels too.
    void NoteDriverTable();
    bool PinsMatchDriverTable() const;
    bool TableAsNoted() const;
    // The pins made from the driver's table: the counts, then the labels.
    void MakePinsFromDriver();

    std::size_t tablePins_ = 0;
    int tableFirstOutput_ = 0;
    std::vector<std::string> tableLabels_;
};

// The component class names of older versions, which stored each hardware component under a
// class of its own, and the driver class each stands for.
struct TLegacyHardwareName {
    const char* oldName;
    const char* driverClass;
};
const std::vector<TLegacyHardwareName>& LegacyHardwareNames();

// Old stored names of hardware components (compared without case) -> their driver class, when
// that driver is registered; "TBTHardware" -> TIOInterface, meaning that the record names its
// driver; any other name -> nullptr.
const TClassInfo* HardwareLegacyClass(const std::string& storedName);

// The same operations on any board object; false (and nothing done) for objects that are not
// hardware components.
bool SetHardwareWaitCallback(TBauteil& object, const TIOPort::TWaitCallback& rootStep);
bool HardwareSimPrepare(TBauteil& object);
bool ClearHardwareWaitCallbacks(TBauteil& object);
bool ReleaseHardwareDriver(TBauteil& object);

// Registers the driver root class and installs the hardware hooks of the class registry
// (legacy names, creating hardware components by stored name, hosting a driver chosen by name).
void RegisterHardwareFramework();

}  // namespace nemrix
