#pragma once
// The user-library component ("DLL import"): a shared library of the user's own gives the
// component its pins and pin names, gets the inputs, input texts and 101 saved user values in
// every step, and drives the outputs with what it returns. The interface (22 optional exports, a
// plain family on packed 10-byte extended arrays and a C family on double arrays) is documented
// for library authors in sdk/NemrixUserLibrary.h; the component keeps its arrays in exactly those
// layouts, so a library reads and writes them in place.
//
// A library is loaded only when the user approved it (platform/LibraryApproval); an unapproved or
// missing library behaves as a failed load: no pins, no calls, the path kept for body and hint.
// A stored Windows name ("C:\Tools\Mine.DLL") is looked for by file name in the project and
// "Data" folders, then as "Mine.so" and "libMine.so" there; the stored path stays as it was.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/model/OutsideActions.h"
#include "core/model/RunSettingsChange.h"
#include "core/model/GrundBT.h"

namespace nemrix {

namespace platform {
class VendorLibrary;
struct VendorEntry;
}  // namespace platform

// The entry points of a user library, each null while absent.
struct TUserLibraryEntries {
    static constexpr int kValues = 101;
    using Ext = uint8_t;  // arrays of packed extended values are passed as their first byte

    using CountFn = uint8_t (*)();
    using ExtCountFn = uint8_t (*)(Ext*);
    using DblCountFn = uint8_t (*)(double*);
    using NameFn = void (*)(int32_t, char*);
    using ExtPairFn = void (*)(Ext*, Ext*);
    using DblPairFn = void (*)(double*, double*);
    using ExtTripleFn = void (*)(Ext*, Ext*, Ext*);
    using DblTripleFn = void (*)(double*, double*, double*);
    using ExtTextFn = void (*)(Ext*, Ext*, Ext*, char**);
    using DblTextFn = void (*)(double*, double*, double*, char**);
    using ExtUserFn = void (*)(Ext*);
    using DblUserFn = void (*)(double*);

    CountFn NumInputs = nullptr;
    CountFn NumOutputs = nullptr;
    ExtCountFn NumInputsEx = nullptr;
    ExtCountFn NumOutputsEx = nullptr;
    DblCountFn CNumInputsEx = nullptr;
    DblCountFn CNumOutputsEx = nullptr;
    NameFn InputName = nullptr;
    NameFn OutputName = nullptr;
    NameFn GetInputName = nullptr;
    NameFn GetOutputName = nullptr;
    ExtPairFn InitValues = nullptr;
    DblPairFn CInitValues = nullptr;
    ExtTripleFn SimStart = nullptr;
    DblTripleFn CSimStart = nullptr;
    ExtTripleFn SimStop = nullptr;
    DblTripleFn CSimStop = nullptr;
    ExtTripleFn Calculate = nullptr;
    DblTripleFn CCalculate = nullptr;
    ExtTextFn CalculateEx = nullptr;
    DblTextFn CCalculateEx = nullptr;
    ExtUserFn Configure = nullptr;
    DblUserFn CConfigure = nullptr;

    // The entries to look up (each as named, then with a leading "_"); InitValues and CInitValues
    // only when withInit is set.
    std::vector<platform::VendorEntry> Lookups(bool withInit);
    // The library for a file with these entries (not loaded yet).
    std::unique_ptr<platform::VendorLibrary> LibraryFor(const std::string& file, bool withInit);
};

// The file a stored library path names here (empty for an empty path): see the unit comment.
std::string ResolveUserLibrary(const std::string& path);
// A stored file name (the system's bytes) as its absolute path, for loading and approval.
std::string SystemPath(const std::string& file);
// The name to load an open library file by: "/proc/self/fd/<n>" for a number n that names no
// library loaded already (the loader matches names before files, and a closed descriptor's number
// comes back). Further descriptors it opened for that go into spare (the caller closes them).
std::string DescriptorLoadName(int fd, std::vector<int>& spare);
// A count a library returned: its low byte, at most 101.
int UserLibraryCount(uint8_t count);
// The first 10 characters of a short string (length byte first) in a 256-byte buffer.
std::string ShortStringName(const char* buffer);
// The first 10 characters of a zero-terminated text in a 256-byte buffer (the zero not needed).
std::string CStringName(const char* buffer);

class TBTDLL : public TGrundBT, public TRunSettingsChange {
    NEMRIX_CLASS(TBTDLL, TGrundBT)

public:
    static constexpr int kHelpContext = 18515;
    static constexpr int kRecordVersion = 5;
    static constexpr int kValues = TUserLibraryEntries::kValues;
    static constexpr int kExtendedSize = 10;
    static constexpr int kTextSize = 1001;  // 1000 characters and the zero
    static constexpr int kTextLength = kTextSize - 1;
    static constexpr int kNameSize = 256;
    static constexpr int kNameLength = 10;
    static constexpr int kInstanceValue = 100;  // user value that holds the instance number

    using ExtendedArray = std::array<uint8_t, kValues * kExtendedSize>;
    using DoubleArray = std::array<double, kValues>;

    TBTDLL();
    ~TBTDLL() override;

    // The library path as last set (also when loading failed); a file name (the system's bytes).
    std::string DllPath;
    // The arrays the library sees.
    ExtendedArray ExtInputs{};
    ExtendedArray ExtOutputs{};
    ExtendedArray ExtUser{};
    DoubleArray DblInputs{};
    DoubleArray DblOutputs{};
    DoubleArray DblUser{};
    std::array<char*, kValues> TextTable{};
    TUserLibraryEntries Entries;

    // Unloads the current library, loads the file the path names (when approved), resolves the
    // exports, sets the pins and runs InitValues and CInitValues.
    void LoadDLL(const std::string& path);
    // Pin counts and names from the library.
    void UpdatePins();
    bool Loaded() const;
    // The file loaded (empty while none is).
    std::string LoadedFile() const;
    // Whether LoadDLL(path) would load another library than the one loaded: none is loaded, the
    // path is another, it names another file now, or the file's bytes changed since the load.
    bool LoadsAnotherFile(const std::string& path) const;
    // The library it loads: its path and the SHA-256 of its bytes.
    void ListOutsideActions(TOutsideActions& actions) const;

    // Extended value i of an array, and its setter.
    static long double ExtValue(const ExtendedArray& values, int i);
    static void SetExtValue(ExtendedArray& values, int i, long double value);
    // Text buffer i (kTextSize bytes).
    char* TextBuffer(int i) { return textBuffers_.data() + static_cast<std::size_t>(i) * kTextSize; }
    // Both user arrays: Extended into Double, and back.
    void CopyUserToDouble();
    void CopyUserToExtended();

    // TIOBauteil operations.
    void NameInputPins() override;
    void NameOutputPins() override;
    void SimStart() override;
    // A library the dialog's OK loaded afresh starts as at the run's start; one that stayed loaded
    // goes on with what it holds.
    void SettingsChangedInRun() override;
    // A library loaded anew since the run started it (also from the same file, whose record is
    // the same).
    bool ChangedBesideTheRecord() const override;
    void Calculate() override;
    void SimStop() override;
    std::string GetTypeName() const override;
    std::string GetHintText() override;
    // The file the hint names (the system's bytes; "" for none).
    std::string HintFileName() const;
    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    // After the base record: String path, then the 101 Extended user values as Floats.
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;

    // The body text: the file name without folder and extension.
    std::string BodyText() const;

private:
    void Unload();
    void ReadInputs(bool withTexts);
    void WriteInstanceNumber();
    void DriveFromExtended();
    void DriveFromDouble();
    void TakeOutputText(int k);
    // Start and stop share their calls.
    void RunCalls(TUserLibraryEntries::ExtTripleFn plain, TUserLibraryEntries::DblTripleFn c);

    std::unique_ptr<platform::VendorLibrary> library_;
    std::string loadedFile_;  // the file the library was loaded from (through its descriptor)
    std::string loadedHash_;  // the SHA-256 of its bytes
    uint64_t loads_ = 0;        // libraries loaded so far
    uint64_t startedLoad_ = 0;  // the load that SimStart last started
    std::vector<char> textBuffers_;
};

}  // namespace nemrix
