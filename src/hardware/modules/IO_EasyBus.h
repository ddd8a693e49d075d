#pragma once
// TEasyBus: one EasyBus transfer (a function of the EasyBus command set, addressed to one device
// on the bus) each time the "|TRG" input falls, run on a thread of its own through EBTransmit of
// "B32E.drv" (DLL_EasyBus), the results shown on the "Receive" outputs. "BSY" is high from the
// step of the falling trigger until the step after the results show; a trigger during a transfer
// merges with the pending one.
//
// All EasyBus drivers of a run share one list (in run-start order) with a round-robin index: only
// the driver at the index acts; it keeps the turn while its transfer runs and passes it once the
// results are shown, an idle driver passes it at once. So one transfer runs in the whole program
// at a time. The first driver to stop frees the list; the others then stay idle for that run.
//
// Every driver opens the bus at its run start (EBOpenCom with its COM index, 4800 baud, its
// converter type) and closes it at its stop (EBCloseCom). A driver stopped and started again
// inside the run (RunRestarting) while others are on the bus leaves the bus open for them, the
// turn with the driver that had it, and its own transfer, when one runs, holding the bus until it
// returns; started again it joins the turns, and opens the bus with its own settings, when they
// differ from the bus's, at its first turn. A stop waits for the driver's transfer
// still running at most kStopWaitMs; a transfer that has not returned by then is abandoned (its
// thread goes on alone and its results are dropped), so a transfer that never returns cannot hold
// the program. The thread's results are read only after it has ended. Without the library (or
// one of its required entries) the run start shows the driver-required message, nothing is called
// and the steps do nothing.
//
// Record: the driver record, Integer converter type (0 .. 19), Integer COM index (0 none,
// 1 .. 30), Integer function number (0 .. 512). Settings: "Name", "Device" (the device address,
// the base address, as 4 hex digits). The list, its index and every driver field are GUI-thread
// only; the transfer thread touches only its own fields until it has ended.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

// One EBTransmit on a thread of its own, started suspended (Start runs it). The thread works on a
// state of its own that it shares with this object, so that it may outlive the object.
class TTransmitThread {
public:
    using TTransmit = int32_t (*)(int32_t, int32_t, int32_t*, double*, int32_t*);

    // How long a stop (or the end of the object) waits for a transfer still running.
    static constexpr int kStopWaitMs = 250;

    explicit TTransmitThread(TTransmit transmit) : transmit_(transmit) {}
    // Abandon(kStopWaitMs).
    ~TTransmitThread();
    TTransmitThread(const TTransmitThread&) = delete;
    TTransmitThread& operator=(const TTransmitThread&) = delete;

    int32_t Address = 0;
    int32_t Function = 0;
    int32_t Priority = 0;
    double Value = 0.0;
    int32_t IntegerValue = 0;

    void Start();
    // The transfer has returned (its fields may be read once Join has run).
    bool Terminated() const;
    // Waits until the transfer returned, at most the given milliseconds. Whether it did.
    bool WaitFor(int milliseconds);
    // Waits for the thread and takes its results into the fields.
    void Join();
    // Waits at most the given milliseconds of the program's clock (platform::GetClock) for the
    // transfer; joins a returned one, leaves one still running to end on its own (its results
    // dropped). Whether it had returned.
    bool Abandon(int milliseconds);

private:
    struct TState {
        TTransmit transmit = nullptr;
        int32_t address = 0;
        int32_t function = 0;
        int32_t priority = 0;
        double value = 0.0;
        int32_t integerValue = 0;
        std::atomic<bool> terminated{false};
        std::mutex mutex;
        std::condition_variable done;
    };
    static void Execute(const std::shared_ptr<TState>& state);

    TTransmit transmit_;
    std::shared_ptr<TState> state_;
    std::thread thread_;
};

class TEasyBusOutPort : public TIOPort {
    NEMRIX_CLASS(TEasyBusOutPort, TIOPort)
public:
    TEasyBusOutPort();
};

class TEasyBusInPort : public TIOPort {
    NEMRIX_CLASS(TEasyBusInPort, TIOPort)
public:
    TEasyBusInPort();
};

class TEasyBus : public TIOInterface {
    NEMRIX_CLASS(TEasyBus, TIOInterface)
public:
    static constexpr int32_t kBaudRate = 4800;
    static constexpr int kHighestCom = 30;
    static constexpr int kConverterCount = 20;
    static constexpr int kFunctionCount = 513;
    enum { kVal, kInt, kPri, kTrg };
    enum { kBsy = 3 };

    TEasyBus();
    ~TEasyBus() override;

    TEasyBusOutPort& Send() const { return static_cast<TEasyBusOutPort&>(*SubPorts[0]); }
    TEasyBusInPort& Receive() const { return static_cast<TEasyBusInPort&>(*SubPorts[1]); }

    std::unique_ptr<TTransmitThread> Thread;
    int32_t ConverterType = 8;
    int32_t ComIndex = 0;
    int32_t FunctionNumber = 0;
    bool TriggerPending = false;

    void MachEsJetzt() override;
    void SimPrepare() override;
    void SimStart() override;
    void SimStop() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    std::string Praefix() const override;
    std::vector<std::string> PackageLibraries() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

private:
    void StartTransfer();
    void ShowResults();
    void PassTurn();
    // EBOpenCom with this driver's COM index and converter type.
    void OpenBus();
    bool busOpen_ = false;
    // Started again inside the run on a bus opened with other settings: it opens the bus with its
    // own at its first turn, when no transfer runs.
    bool reopenAtTurn_ = false;
};

// "Kein" (current language), "COM 1" .. "COM 30".
const std::vector<std::string>& EasyBusComItems();
// "0 EB2000" .. "19 ": the number, a blank and the converter's name where it has one.
const std::vector<std::string>& EasyBusConverterItems();
// "0 EB_GetValue" .. "512": the number, and a blank and the name where the function has one.
const std::vector<std::string>& EasyBusFunctionItems();

// The running EasyBus drivers in run-start order (empty when the list does not exist) and the
// round-robin index.
std::vector<TEasyBus*> EasyBusRunList();
int EasyBusTurn();
bool EasyBusBusy();

void RegisterEasyBus();

}  // namespace nemrix
