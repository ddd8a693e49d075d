#pragma once
// TWasco: one register access on one Wasco PCI board through the vendor library (DLL_Wasco). The
// user picks the board by its name, a function (read or write a byte, word or double word) and a
// register by name; on every falling edge of the clock input "|CLK" the one port performs the
// function at the register's offset. Several components on a board together make up the access a
// project needs.
//
// The board number lives in the base address: 0 "Kein", n the n-th board the library names. A
// run start opens the board into a table of 256 handles shared by every component; a handle stays
// there until the program ends (the library has no closing call), and a board number above 255
// opens nothing.
//
// GUI thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

class TComboPropEditor;

// The register table: 129 names, each with its offset on the board.
struct TWascoRegister {
    const char* name;
    uint32_t offset;
};
constexpr int kWascoRegisterCount = 129;
const std::array<TWascoRegister, kWascoRegisterCount>& WascoRegisters();
// The offset of register `index`; 0 outside the table.
uint32_t WascoRegisterOffset(int32_t index);
// The six function texts of the dialog, "Read Port (BYTE)" .. "Write Port (DWORD)".
const std::vector<std::string>& WascoFunctions();

// The handle of a board opened in this run or an earlier one (0: not opened; board numbers above
// 255 have none).
uint16_t WascoBoardHandle(int32_t board);
// The name at the head of a board-information block: up to its first zero byte, never past the
// block.
std::string WascoBoardName(const uint8_t* info);

// The one port: the data pins of the function, then the clock.
class TWascoFunctionPort : public TIOPort {
    NEMRIX_CLASS(TWascoFunctionPort, TIOPort)
public:
    enum TFunction : int32_t { ReadByte, ReadWord, ReadDWord, WriteByte, WriteWord, WriteDWord };
    static constexpr int32_t kDefaultRegister = 15;  // "OPTO_IN_A"

    TWascoFunctionPort();

    int32_t Function = ReadByte;
    int32_t RegisterIndex = kDefaultRegister;
    // The clock's level in the last step (high: true).
    bool ClockLevel = false;

    // Frees every pin and builds the data pins of the function (0 .. 5) and "|CLK".
    void SetFunction(int32_t function);
    // 8, 16 or 32.
    static int DataBits(int32_t function);
    static bool IsWrite(int32_t function) { return function >= WriteByte; }
    // The pins have the labels the function gives (a stored set that does not fit is rebuilt).
    bool PinsFitFunction() const;

    void SimStart() override;
    void MachEsJetzt() override;
};

class TWasco : public TIOInterface {
    NEMRIX_CLASS(TWasco, TIOInterface)
public:
    static constexpr const char* kReportCaption = "Wasco";
    // Boards asked for in the dialog: the handle table's size.
    static constexpr int32_t kMaxBoards = 255;

    TWasco();

    TWascoFunctionPort& Port() const { return static_cast<TWascoFunctionPort&>(*SubPorts.front()); }

    // Loads the library; still missing: the driver-required warning captioned "Wasco", false.
    static bool LibraryAvailable();
    // "Kein", then the names of board 1, 2, ... while the library knows them (only "Kein" without
    // the library).
    static std::vector<std::string> BoardNames();

    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    // A record that breaks off changes nothing; a function outside 0 .. 5 is a read error.
    void readFromStream(QIODevice* stream, TReader& reader) override;
    // The base start, the ports told, the library check and the board opened.
    void SimStart() override;
    std::string Praefix() const override;
    std::vector<std::string> PackageLibraries() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

    // ---- the open property dialog (tests reach its rows through these)
    TComboPropEditor* BoardRow = nullptr;
    TComboPropEditor* FunctionRow = nullptr;
    TComboPropEditor* RegisterRow = nullptr;

private:
    std::vector<std::string> boards_;  // the dialog's board list
    int functionChoice_ = 0;
    int registerChoice_ = 0;
};

void RegisterWascoDriver();

}  // namespace nemrix
