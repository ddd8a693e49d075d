/*
 * Keeps one analogue output of a card in step with the pin DA. In each step the port turns the
 * pin's value into a code, compares it with LastWritten and calls the library only on a
 * difference. The driver class sets up the pin, names the functions and spoils LastWritten through
 * PrepareOutputMemory.
 */
#include "hardware/boards/io_Quancom_WriteDA.h"

#include "hardware/boards/QLIB.h"

namespace nemrix {

TQuancom_DAPort::TQuancom_DAPort() { Name = "DA"; }

void TQuancom_DAPort::MachEsJetzt() {
    if (!Serving()) return;
    if (!Pins.empty()) {
        const auto code = static_cast<uint32_t>(Pins[0]->GetRoundedValue());
        if (code != LastWritten) {
            LastWritten = code;
            qlib::QAPIExtWriteDA(Handle, static_cast<uint32_t>(Channel), code, static_cast<uint32_t>(Mode));
            if (Function == 1) qlib::QAPIExtLatchDA(Handle);
        }
    }
    Wait();
}

TQuancom_WriteDA::TQuancom_WriteDA()
    : TQuancomInterface("QLIB - Write Analogue Output", std::make_unique<TQuancom_DAPort>(), 0) {
    ApplyFunction(0);
    UpdatePorts();
}

std::vector<std::string> TQuancom_WriteDA::CalledEntries() const {
    std::vector<std::string> entries = {"QAPIExtOpenCard", "QAPIExtCloseCard", "QAPIExtWriteDA"};
    if (Function() == 1) entries.push_back("QAPIExtLatchDA");
    return entries;
}

const std::vector<std::string>& TQuancom_WriteDA::FunctionNames() const {
    static const std::vector<std::string> names{"WriteDA", "WriteDA + LatchDA"};
    return names;
}

std::string TQuancom_WriteDA::BiboName() const { return "QLIB\rWrite DA"; }

// A last code of 100 becomes 0xFFFFFF9B, so a pin still at 100 differs and is sent again.
void TQuancom_WriteDA::PrepareOutputMemory() { DAPort().LastWritten = ~DAPort().LastWritten; }

void TQuancom_WriteDA::BuildFunctionPins(int) { Port().BuildPins(1, "DA", "DA", false, false); }

}  // namespace nemrix
