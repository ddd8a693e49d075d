#pragma once
// The Schmidt Ethernet I/O modules, reached through the vendor library "ETDL.dll" (DLL_ETDL):
// read 8 digital inputs, write 8 digital outputs, read one analog input. A module is addressed by
// an IPv4 address and a module number; the library keeps one connection, which the first started
// device opens (or finds open). Each port exchanges with its module at most once per request
// delay, and a global in-progress flag lets only one ETDL exchange run at a time.
//
// The library's pauses (the request delay at start, 2 ms after each digital call, 10 ms after an
// analog read, 100 ms before disconnecting) are plain waits on the clock: the circuit does not
// step meanwhile.
//
// Without the library the dialog and every run start warn "ETDL"; the device then does nothing.
//
// GUI thread only.
#include <cstdint>
#include <string>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

// Four decimal octets joined by ".", the highest byte first.
std::string EtdlIpToText(uint32_t ip);
// The text up to each of the first three "." gives the first three octets, the rest the fourth;
// a text with fewer than three "." gives 0. An octet that is no number, or above 255, raises the
// conversion error (EConvertError).
uint32_t EtdlTextToIp(const std::string& text);
// Set while an ETDL exchange runs.
bool& EtdlExchangeInProgress();

class TETDLPort : public TIOPort {
    NEMRIX_CLASS(TETDLPort, TIOPort)

public:
    std::string IpText;
    uint32_t Ip = 0;
    int32_t Module = 0;
    int32_t RequestDelay = 0;  // milliseconds between exchanges at least
    uint32_t LastAccess = 0;   // tick count of the last exchange
    bool Connected = false;

    // Once per request delay, when connected and no other exchange runs: Exchange.
    void MachEsJetzt() override;
    // The library's entry the port exchanges through.
    virtual const char* ExchangeEntry() const = 0;

protected:
    TETDLPort() = default;
    // The port's calls to the library.
    virtual void Exchange() = 0;
    // A plain wait on the clock.
    static void Pause(int ms);
};

class TETDL_DINPort : public TETDLPort {
    NEMRIX_CLASS(TETDL_DINPort, TETDLPort)
public:
    TETDL_DINPort();
    const char* ExchangeEntry() const override { return "ReadDigital"; }

protected:
    void Exchange() override;
};

class TETDL_DOUTPort : public TETDLPort {
    NEMRIX_CLASS(TETDL_DOUTPort, TETDLPort)
public:
    TETDL_DOUTPort();
    const char* ExchangeEntry() const override { return "WriteDigital"; }
    // Forgets the byte written: the first exchange writes.
    void SimStart() override;
    int32_t LastWritten = -1;  // -1: none since the start

protected:
    void Exchange() override;
};

class TETDL_AINPort : public TETDLPort {
    NEMRIX_CLASS(TETDL_AINPort, TETDLPort)
public:
    TETDL_AINPort();
    const char* ExchangeEntry() const override { return "ReadAnalog"; }
    // Clears the global in-progress flag.
    void SimStart() override;
    int32_t Type = 0;
    int32_t Channel = 0;

protected:
    void Exchange() override;
};

class TETDLInterface : public TIOInterface {
    NEMRIX_CLASS(TETDLInterface, TIOInterface)

public:
    uint32_t StartTime = 0;
    bool Connected = false;
    // The dialog's values, taken over once the address text is known to be sound.
    int32_t DialogModule = 0;
    int32_t DialogDelay = 0;
    int32_t DialogType = 0;
    int32_t DialogChannel = 0;

    TETDLPort& Port() const { return static_cast<TETDLPort&>(*SubPorts.at(0)); }
    // Loads the library; when it is missing or lacks an entry the driver calls (the connection's
    // three and the port's exchange), the driver-required warning "ETDL".
    bool LoadDriver();

    void getKonfigData() override;
    // The address text is checked first: a bad one raises the conversion error and changes nothing.
    void ApplyConfig() override;
    // Warns when the library is missing; the dialog opens anyway.
    int RunConfigDialog() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void SimStart() override;
    // Disconnects the library's connection; stopped and started again inside the run while other
    // ETDL devices use it, the device leaves it open for them.
    void SimStop() override;
    std::string Praefix() const override { return "ETDL"; }
    std::vector<std::string> PackageLibraries() const override;
    std::string BiboName() const override { return biboName_; }
    std::string Beschriftung() const override;

    ~TETDLInterface() override;

protected:
    TETDLInterface(const char* name, const char* biboName, std::unique_ptr<TETDLPort> port);

private:
    void ReadRecord(QIODevice* stream, TReader& reader);
    TETDL_AINPort* AnalogPort() const;

    std::string biboName_;
};

class TETDL_ReadDI : public TETDLInterface {
    NEMRIX_CLASS(TETDL_ReadDI, TETDLInterface)
public:
    TETDL_ReadDI();
};

class TETDL_WriteDO : public TETDLInterface {
    NEMRIX_CLASS(TETDL_WriteDO, TETDLInterface)
public:
    TETDL_WriteDO();
};

class TETDL_ReadAI : public TETDLInterface {
    NEMRIX_CLASS(TETDL_ReadAI, TETDLInterface)
public:
    TETDL_ReadAI();
};

// Registers the three ETDL drivers for streaming and the palette.
void RegisterETDLDrivers();

}  // namespace nemrix
