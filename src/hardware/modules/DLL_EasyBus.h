#pragma once
// The EasyBus vendor library "B32E.drv": the bus of measuring instruments behind an interface
// converter on a COM port. On Linux it is looked for as lib/libB32E.so in the program's library
// folder; no maker ships such a file, so EasyBus components stay idle (with the driver-required
// message at run start) until a compatible library is put there.
//
// Required entries: EBOpenCom(COM index, baud, converter type), EBCloseCom(), EBTransmit(address,
// function, var priority, var value, var integer value), the three variables going in with the
// values to send and coming back with the results. GetType and GetUnit are looked up but not
// called. A library without one of the required entries counts as missing.
//
// Loaded when a run is prepared, kept until the program ends. Loading and EBOpenCom/EBCloseCom
// happen in the GUI thread; EBTransmit runs on the transfer thread, one transfer at a time.
#include <atomic>
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

struct TEasyBusEntries {
    int32_t (*EBOpenCom)(int32_t comIndex, int32_t baudRate, int32_t converterType) = nullptr;
    int32_t (*EBCloseCom)() = nullptr;
    int32_t (*EBTransmit)(int32_t address, int32_t function, int32_t* priority, double* value,
                          int32_t* integerValue) = nullptr;
    void (*GetType)() = nullptr;
    void (*GetUnit)() = nullptr;
};

TEasyBusEntries& EasyBusEntries();
platform::VendorLibrary& EasyBusLibrary();
// True when "B32E.drv" is loaded (already or now) with its required entries. No message.
bool LoadEasyBusLibrary();
// Unloads the library, unless a transfer (one a run stop gave up waiting for) is still inside it:
// then it stays loaded.
void FreeEasyBusLibrary();
// Transfers inside EBTransmit right now (counted by the transfer threads).
int EasyBusTransfersRunning();
void EasyBusTransferBegins();
void EasyBusTransferEnds();

}  // namespace nemrix
