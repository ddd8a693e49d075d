#pragma once
// What the RAM and the ROM share: 8 to 16 address inputs "A0".. (bit 0 first), 8 outputs with "D7"
// at output 0 and "D0" at output 7, a content of 2^k of its 65536 bytes, the file read at the run
// start (auto-load) by the memory file rule, the editor as property dialog, and outputs written
// only when the value read changes.
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/GrundBT.h"
#include "core/model/RunSettingsChange.h"

namespace nemrix {

class TOutsideActions;

constexpr int kMemoryCapacity = 65536;
constexpr int kMinAddressBits = 8;
constexpr int kMaxAddressBits = 16;

// The memory file rule: the name resolved as a data file, the first size bytes of content cleared,
// then the file read line by line until size bytes are stored: in each line every pair of
// hexadecimal digits (0-9, A-F; lower case does not count) is the next byte, any other character
// is skipped. The number of bytes stored; 0 for a file that cannot be read. Only a regular file is
// read; a file the project names (not userChosen) only where the project may read
// (FilePlaces.h), else 0 with the reason in *error.
int LoadMemoryFile(const std::string& fileName, uint8_t* content, int size, bool userChosen = false,
                   std::string* error = nullptr);
// The file the memory file rule reads for a stored name: the name resolved as a data file.
std::string MemoryFilePath(const std::string& fileName);
// size lines of two upper-case hexadecimal digits, each ended by CR LF, through a temporary file
// renamed over the old one. False (the old file kept) on failure, with the reason.
bool SaveMemoryFile(const std::string& fileName, const uint8_t* content, int size, std::string* error);

class TMemoryBT : public TGrundBT, public TRunSettingsChange {
    NEMRIX_CLASS(TMemoryBT, TGrundBT)

public:
    std::vector<uint8_t> Content = std::vector<uint8_t>(kMemoryCapacity, 0);
    uint8_t DisplayBase = 0;  // of the editor: 0 hexadecimal, 1 binary, 2 decimal; not stored
    bool AutoLoad = false;
    std::string FileName;  // a file name (the system's bytes)
    int LastValue = -1;
    // Why the auto-load file was refused at the last run start; empty while none was.
    std::string FileError;

    int AddressBits() const { return InputCount - extraInputs_; }
    // 2^address bits (the bits kept in 8..16).
    int Size() const;
    void SetAddressBits(int bits);

    void SimStart() override;
    // As the start (the file read again), without saying the start's refusal a second time.
    void SimStop() override;
    // Another file named while the file is read at the start: that file is read at once. The
    // content the circuit and the user wrote stays otherwise.
    void SettingsChangedInRun() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    void Paint(QPainter* canvas) override;
    std::string GetTypeName() const override;
    std::string GetHintText() override;
    int EditProperties() override;
    // The auto-load file, when it lies outside the project's places.
    void ListOutsideActions(TOutsideActions& actions) const;
    // The files a packaged project takes along: the auto-load file where the run start reads it.
    std::vector<std::string> PackageFiles() const;

protected:
    TMemoryBT(const char* tag, int helpContext, int extraInputs, int defaultBits);
    // The address of the address inputs.
    int ReadAddress() const;
    // Drives the outputs with value when it differs from the last one.
    void Show(int value);
    // Reads the file named into the content; says a refusal unless the run stops.
    void LoadFile();
    // Throws the reader's error for a stored input count outside the address range.
    void CheckStoredSize() const;
    // Reads size raw bytes of content (the content changes only when all arrived).
    void ReadContent(TReader& reader);
    void WriteContent(TWriter& writer) const;

private:
    int extraInputs_;
    bool stopping_ = false;  // the stop's SimStart is under way
    std::string runFileName_;  // the file named as the run started or as it was last read in it
};

}  // namespace nemrix
