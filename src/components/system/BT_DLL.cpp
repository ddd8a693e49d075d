/*
 * Lets the exports of a user library drive a component's pins. A stored path is resolved to a
 * file, opened once through the approval store and loaded through that descriptor; the exports
 * found then fill Entries, which give pin counts, names and starting values. In a step the inputs
 * go into the Extended and double arrays, the exports present run, and their outputs reach the
 * pins in reverse order. Around the C calls of a run, DblUser is filled from ExtUser and copied
 * back, so both families work on one set of user values. Entries hold addresses inside library_,
 * so Unload clears the two together.
 */
#include "components/system/BT_DLL.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "components/system/DLG_DLL.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/stream/RealCodecs.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "platform/LibraryApproval.h"
#include "platform/VendorLibrary.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/model/OutsideActions.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// The callback keeps a reference to the slot, not a copy, so the table that owns the slot must
// stay in place for as long as the lookup may still write to it.
template <typename Fn>
platform::VendorEntry Entry(const char* name, Fn& slot) {
    return platform::UnderscoreEntry(name, [&slot](void* address) { slot = reinterpret_cast<Fn>(address); });
}

// A folder or device is no file here, while a link to a regular file counts as one. The empty path
// is ruled out before Qt is asked.
bool IsFile(const std::string& path) { return !path.empty() && QFileInfo(PathToQ(path)).isFile(); }

}  // namespace

// A relative name is completed from the current directory. Links are not followed; where the real
// file matters, callers pass the result through CanonicalPath.
std::string SystemPath(const std::string& file) {
    return PathFromQ(QFileInfo(PathToQ(file)).absoluteFilePath());
}

namespace {

}  // namespace

std::vector<platform::VendorEntry> TUserLibraryEntries::Lookups(bool withInit) {
    std::vector<platform::VendorEntry> entries = {
        Entry("NumInputs", NumInputs),       Entry("NumOutputs", NumOutputs),
        Entry("NumInputsEx", NumInputsEx),   Entry("NumOutputsEx", NumOutputsEx),
        Entry("CNumInputsEx", CNumInputsEx), Entry("CNumOutputsEx", CNumOutputsEx),
        Entry("InputName", InputName),       Entry("OutputName", OutputName),
        Entry("GetInputName", GetInputName), Entry("GetOutputName", GetOutputName),
        Entry("SimStart", SimStart),         Entry("CSimStart", CSimStart),
        Entry("SimStop", SimStop),           Entry("CSimStop", CSimStop),
        Entry("Calculate", Calculate),       Entry("CCalculate", CCalculate),
        Entry("CalculateEx", CalculateEx),   Entry("CCalculateEx", CCalculateEx),
        Entry("Configure", Configure),       Entry("CConfigure", CConfigure)};
    // Without withInit the two slots stay null, and a caller that tests them before the call, as
    // LoadDLL does, skips the initial values.
    if (withInit) {
        entries.push_back(Entry("InitValues", InitValues));
        entries.push_back(Entry("CInitValues", CInitValues));
    }
    return entries;
}

// Every slot is cleared first, so an export this file lacks reads as null and not as an address
// from the library before. The assignment keeps the object where it is, which the callbacks made
// by Lookups rely on.
std::unique_ptr<platform::VendorLibrary> TUserLibraryEntries::LibraryFor(const std::string& file, bool withInit) {
    *this = TUserLibraryEntries();
    return std::make_unique<platform::VendorLibrary>(platform::VendorLibrary::ForFile(file, Lookups(withInit)));
}

// With fd 7 the first name tried is "/proc/self/fd/7". If the loader knows that name, the
// descriptor is duplicated to a number of 8 or more, say 9, and "/proc/self/fd/9" is tried next.
// All copies lead to the same open file.
std::string DescriptorLoadName(int fd, std::vector<int>& spare) {
    int number = fd;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = "/proc/self/fd/" + std::to_string(number);
        // RTLD_NOLOAD loads nothing and runs no constructors; it returns a handle only for a
        // library already present. That handle counts as a reference, so it has to be closed
        // again.
        void* loaded = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (loaded == nullptr) return name;
        // Any library the loader knows by this name (as its own name, or as one it was asked for
        // before, when a descriptor of that number led to it) is what the loader would hand back,
        // whatever the descriptor holds now. The file itself loaded before shares its copy under
        // the next free name all the same: the loader knows it by the file.
        ::dlclose(loaded);
        // F_DUPFD_CLOEXEC gives the lowest free number from number + 1 upwards, so the numbers
        // only rise and no name is tried twice.
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, number + 1);
        if (copy < 0) return name;
        spare.push_back(copy);
        number = copy;
    }
    // Reached after eight names in use: the ninth is returned without being tried.
    return "/proc/self/fd/" + std::to_string(number);
}


// The first regular file wins: the data file lookup, then the local form of the path, then the two
// Linux names. For "Mine.DLL" the stem is "Mine", which gives "Mine.so" and then "libMine.so". The
// path passed in is not changed, so the caller can go on storing it as it was.
std::string ResolveUserLibrary(const std::string& path) {
    if (path.empty()) return {};
    std::string file = ResolveDataFile(path);
    if (!IsFile(file)) {
        const std::string local = LocalFilePath(path);
        if (IsFile(local)) file = local;
    }
    if (!IsFile(file)) {
        // A Windows library's name: its Linux forms in the same places.
        std::string stem = FileNamePart(path);
        const std::size_t dot = stem.rfind('.');
        // Only the last suffix goes, so "my.filter.dll" becomes "my.filter". A dot in first place
        // is part of the name and stays.
        if (dot != std::string::npos && dot > 0) stem.erase(dot);
        for (const std::string& name : {stem + ".so", "lib" + stem + ".so"}) {
            const std::string candidate = ResolveDataFile(name);
            if (IsFile(candidate)) return candidate;
        }
        // No file to load anywhere: what stands at the name as given (a folder, a FIFO, a device) is
        // what the load refuses, under that name.
        struct stat info {};
        // lstat does not follow links, so a link whose target is gone still counts as something
        // standing there.
        const std::string given = LocalFilePath(path);
        if (::lstat(given.c_str(), &info) == 0) return given;
    }
    // A result that is not empty is therefore no promise of a loadable file; callers find that out
    // by opening or hashing it.
    return file;
}

// A count of 3 stays 3 and 200 becomes 101, so a count from the library cannot lead past the value
// arrays.
int UserLibraryCount(uint8_t count) { return std::min<int>(count, TUserLibraryEntries::kValues); }

// The first byte is the length and the text starts at byte 1: a length of 3 followed by "Out"
// gives "Out", while a length of 200 is cut to 10 characters.
std::string ShortStringName(const char* buffer) {
    const std::size_t length = std::min<std::size_t>(static_cast<uint8_t>(buffer[0]), TBTDLL::kNameLength);
    return std::string(buffer + 1, length);
}

std::string CStringName(const char* buffer) { return std::string(buffer, strnlen(buffer, TBTDLL::kNameLength)); }

TBTDLL::TBTDLL() : textBuffers_(static_cast<std::size_t>(kValues) * kTextSize, '\0') {
    TypeTag = "DLL";
    HelpContext = kHelpContext;
    RecordVersion = kRecordVersion;
    HasDialog = true;
    ElementClassName.clear();
    SetInputCount(0);
    SetOutputCount(0);
    // The table points into one block of 101 * 1001 = 101101 bytes. The pointers hold only while
    // textBuffers_ is not resized, since that could move the block.
    for (int i = 0; i < kValues; ++i) TextTable[static_cast<std::size_t>(i)] = TextBuffer(i);
}

TBTDLL::~TBTDLL() { Unload(); }

// Clearing Entries is what keeps later steps from calling into a library that is gone, since each
// call tests its slot for null. DllPath, the user values and the pins are left as they are;
// LoadDLL deals with path and pins itself.
void TBTDLL::Unload() {
    library_.reset();
    loadedFile_.clear();
    loadedHash_.clear();
    Entries = TUserLibraryEntries();
}

bool TBTDLL::Loaded() const { return library_ && library_->Loaded(); }

std::string TBTDLL::LoadedFile() const { return Loaded() ? loadedFile_ : std::string(); }

// Values lie packed without gaps, so value i starts at byte 10 * i and value 100 takes bytes 1000
// to 1009. They are converted through bytes because such a place need not be aligned for a long
// double. The index is not checked.
long double TBTDLL::ExtValue(const ExtendedArray& values, int i) {
    return DecodeExtended(values.data() + static_cast<std::size_t>(i) * kExtendedSize);
}

void TBTDLL::SetExtValue(ExtendedArray& values, int i, long double value) {
    const ExtendedBytes bytes = EncodeExtended(value);
    std::memcpy(values.data() + static_cast<std::size_t>(i) * kExtendedSize, bytes.data(), bytes.size());
}

// A double has a 53-bit significand, so an Extended value with more digits is rounded here, and
// copying it back does not restore them. Copy back only when the C family may have changed
// something.
void TBTDLL::CopyUserToDouble() {
    for (int i = 0; i < kValues; ++i) DblUser[static_cast<std::size_t>(i)] = static_cast<double>(ExtValue(ExtUser, i));
}

void TBTDLL::CopyUserToExtended() {
    for (int i = 0; i < kValues; ++i) SetExtValue(ExtUser, i, DblUser[static_cast<std::size_t>(i)]);
}

// The old library goes before the new one is tried, so after a failed load none is left. The path
// is stored before the attempt and survives a failure. The steps after the load run in either
// case: with empty Entries they leave zero pins and call nothing.
void TBTDLL::LoadDLL(const std::string& path) {
    Unload();
    DllPath = path;
    const std::string file = ResolveUserLibrary(path);
    // Running a library's code needs the user's approval (its load runs its constructors).
    const std::string local = file.empty() ? std::string() : SystemPath(file);
    // The file is opened once: the bytes hashed for the approval are the bytes loaded.
    const int fd = local.empty() ? -1 : platform::LibraryApprovals().OpenForLoad(local);
    if (fd >= 0) {
        // Loaded through the descriptor: whatever the name points to by now is not what loads.
        std::vector<int> spare;
        // The name works only while its descriptor is open, so fd and the spare copies are closed
        // after Load, whether it succeeded or not. The loaded code stays mapped without them.
        library_ = Entries.LibraryFor(DescriptorLoadName(fd, spare), true);
        if (library_->Load()) {
            loadedFile_ = local;
            // Only a successful load counts. SimStart remembers this number to tell a library
            // loaded anew from the one it started.
            ++loads_;
            // What was approved and loaded a moment ago (the hash is known from the load's read).
            loadedHash_ = platform::LibraryApproval::FileHash(platform::LibraryApproval::CanonicalPath(local));
        } else {
            Unload();
        }
        ::close(fd);
        for (int copy : spare) ::close(copy);
    }
    // Pins are asked for before the init exports run, so counts and names here rest on the user
    // values as they stood before. ReadFromStream and EditProperties call UpdatePins again once
    // the final values are in place.
    UpdatePins();
    if (Entries.InitValues) Entries.InitValues(ExtOutputs.data(), ExtUser.data());
    // The C export sees what InitValues has just written, and its own values end up in both
    // arrays. Starting outputs stay in the output arrays; no pin is set from them here.
    if (Entries.CInitValues) {
        CopyUserToDouble();
        Entries.CInitValues(DblOutputs.data(), DblUser.data());
        CopyUserToExtended();
    }
}

// The cheap comparisons come first; the file is hashed only when path and resolved name both still
// match.
bool TBTDLL::LoadsAnotherFile(const std::string& path) const {
    if (!Loaded() || path != DllPath) return true;
    const std::string file = ResolveUserLibrary(path);
    const std::string local = file.empty() ? std::string() : SystemPath(file);
    if (local != loadedFile_) return true;
    const std::string hash = platform::LibraryApproval::FileHash(platform::LibraryApproval::CanonicalPath(local));
    // A file that cannot be hashed any more counts as another one.
    return hash.empty() || hash != loadedHash_;
}

void TBTDLL::ListOutsideActions(TOutsideActions& actions) const {
    if (DllPath.empty()) return;
    const std::string file = ResolveUserLibrary(DllPath);
    const std::string path = platform::LibraryApproval::CanonicalPath(file.empty() ? std::string() : SystemPath(file));
    const std::string hash = platform::LibraryApproval::FileHash(path);
    if (path.empty() || hash.empty()) return;  // nothing there that could be loaded
    const QString shown = PathToQ(path);
    // Only the first 16 digits of the hash are shown, followed by an ellipsis (0x85 in code page
    // 1252); the key and LibraryHash carry all of it.
    const QString digest = FromCp1252(" (SHA-256 " + hash.substr(0, 16) + "\x85)");
    TOutsideAction action;
    // The hash is part of the key, so the same path with other bytes is another action. The 0x1F
    // separators keep the parts apart.
    action.Key = "LIB\x1F" + path + "\x1F" + hash;
    // The literal is split after \xE4 because the "d" that follows is a hexadecimal digit and
    // would be read as part of the escape. The French text is split before "cute" for the same
    // reason.
    action.German = FromCp1252("l\xE4" "dt und startet die Bibliothek ") + shown + digest;
    action.English = QStringLiteral("loads and runs the library ") + shown + digest;
    action.French = FromCp1252("charge et ex\xE9" "cute la biblioth\xE8que ") + shown + digest;
    action.LibraryFile = path;
    action.LibraryHash = hash;
    actions.Add(std::move(action));
}

// Later exports override earlier ones: if NumInputs returns 2 and CNumInputsEx returns 5, there
// are 5 inputs. Pins are taken down to zero first, so marks set on them have to be saved by the
// caller, as ReadFromStream does with the inversions.
void TBTDLL::UpdatePins() {
    SetInputCount(0);
    SetOutputCount(0);
    int inputs = 0;
    int outputs = 0;
    if (Entries.NumInputs) inputs = UserLibraryCount(Entries.NumInputs());
    if (Entries.NumOutputs) outputs = UserLibraryCount(Entries.NumOutputs());
    if (Entries.NumInputsEx) inputs = UserLibraryCount(Entries.NumInputsEx(ExtUser.data()));
    if (Entries.NumOutputsEx) outputs = UserLibraryCount(Entries.NumOutputsEx(ExtUser.data()));
    // The C exports get DblUser as it stands, without a copy from ExtUser here; ReadFromStream
    // fills it just before it calls.
    if (Entries.CNumInputsEx) inputs = UserLibraryCount(Entries.CNumInputsEx(DblUser.data()));
    if (Entries.CNumOutputsEx) outputs = UserLibraryCount(Entries.CNumOutputsEx(DblUser.data()));
    SetInputCount(inputs);
    SetOutputCount(outputs);
    NameInputPins();
    NameOutputPins();
}

namespace {

// Names pins through the plain and then the C name export; DLL index i names pins[pinOf(i)].
template <typename PinOf>
void NamePinsFrom(TIOBauteil::TPinList& pins, TUserLibraryEntries::NameFn plain, TUserLibraryEntries::NameFn c,
                  PinOf pinOf) {
    std::array<char, TBTDLL::kNameSize> buffer{};
    const int n = static_cast<int>(pins.size());
    if (plain) {
        for (int i = 0; i < n; ++i) {
            // The buffer is cleared for each pin, so a library that writes nothing gives an empty
            // name and not the one of the pin before.
            buffer.fill('\0');
            plain(i, buffer.data());
            pins[static_cast<std::size_t>(pinOf(i))]->PinLabel = ShortStringName(buffer.data());
        }
    }
    // Runs after the plain export, so where a library has both, the C name is the one that stays.
    if (c) {
        for (int i = 0; i < n; ++i) {
            buffer.fill('\0');
            c(i, buffer.data());
            pins[static_cast<std::size_t>(pinOf(i))]->PinLabel = CStringName(buffer.data());
        }
    }
}

}  // namespace

void TBTDLL::NameInputPins() {
    NamePinsFrom(Inputs, Entries.InputName, Entries.GetInputName, [](int i) { return i; });
}

// The library's output 0 is the last pin: with 3 outputs, indexes 0, 1, 2 name pins 2, 1, 0. The
// Drive methods, TakeOutputText and Calculate use the same mapping and must change together with
// it.
void TBTDLL::NameOutputPins() {
    const int n = static_cast<int>(Outputs.size());
    NamePinsFrom(Outputs, Entries.OutputName, Entries.GetOutputName, [n](int i) { return n - 1 - i; });
}

// Both number arrays are filled from one reading, so the two families see the same inputs. Entries
// beyond the input count keep what they held.
void TBTDLL::ReadInputs(bool withTexts) {
    const int n = std::min(static_cast<int>(Inputs.size()), kValues);
    for (int i = 0; i < n; ++i) {
        const long double value = GetInputDigital(i);
        SetExtValue(ExtInputs, i, value);
        DblInputs[static_cast<std::size_t>(i)] = static_cast<double>(value);
        if (withTexts) {
            const std::string text = GetInputText(i);
            // At most 1000 bytes are taken, which leaves byte 1000 for the closing zero.
            const std::size_t length = std::min<std::size_t>(text.size(), kTextLength);
            char* buffer = TextBuffer(i);
            std::memcpy(buffer, text.data(), length);
            buffer[length] = '\0';
        }
    }
}

// Written before each round of calls, so whatever a library puts into user value 100 lasts no
// longer than that round. The double array gets the number through CopyUserToDouble.
void TBTDLL::WriteInstanceNumber() { SetExtValue(ExtUser, kInstanceValue, Number); }

void TBTDLL::DriveFromExtended() {
    const int n = std::min(static_cast<int>(Outputs.size()), kValues);
    for (int k = 0; k < n; ++k) SetOutputValue(n - 1 - k, ExtValue(ExtOutputs, k));
}

void TBTDLL::DriveFromDouble() {
    const int n = std::min(static_cast<int>(Outputs.size()), kValues);
    for (int k = 0; k < n; ++k) SetOutputValue(n - 1 - k, DblOutputs[static_cast<std::size_t>(k)]);
}

// Input text k arrived in this same buffer, so a library that leaves it alone passes that text on
// to its output k. The text is read from the buffer itself, so a pointer the library put into
// TextTable has no effect here.
void TBTDLL::TakeOutputText(int k) {
    char* buffer = TextBuffer(k);
    buffer[kTextLength] = '\0';  // a library may have filled all 1001 bytes
    SetOutputText(static_cast<int>(Outputs.size()) - 1 - k, std::string(buffer, strnlen(buffer, kTextLength)));
}

// Both families may be present. The plain call runs first, the C call then starts from the user
// values it left, and outputs driven by the C call replace the plain ones.
void TBTDLL::RunCalls(TUserLibraryEntries::ExtTripleFn plain, TUserLibraryEntries::DblTripleFn c) {
    ReadInputs(false);
    WriteInstanceNumber();
    if (plain) {
        plain(ExtInputs.data(), ExtOutputs.data(), ExtUser.data());
        DriveFromExtended();
    }
    if (c) {
        CopyUserToDouble();
        c(DblInputs.data(), DblOutputs.data(), DblUser.data());
        DriveFromDouble();
        CopyUserToExtended();
    }
}

void TBTDLL::SimStart() {
    startedLoad_ = loads_;
    // The library receives the table itself and could change its pointers, so each run starts with
    // them set to the buffers again.
    for (int i = 0; i < kValues; ++i) TextTable[static_cast<std::size_t>(i)] = TextBuffer(i);
    RunCalls(Entries.SimStart, Entries.CSimStart);
}

void TBTDLL::SettingsChangedInRun() {
    // A library loaded anew starts as at the run's start; the one that runs keeps its state.
    if (startedLoad_ != loads_) SimStart();
}

bool TBTDLL::ChangedBesideTheRecord() const { return startedLoad_ != loads_; }

void TBTDLL::SimStop() { RunCalls(Entries.SimStop, Entries.CSimStop); }

// All four exports run if present, in this order, and each later one drives the outputs over the
// earlier. Inputs and texts are read once, so CCalculateEx finds the text buffers as CalculateEx
// left them.
void TBTDLL::Calculate() {
    ReadInputs(true);
    WriteInstanceNumber();
    if (Entries.Calculate) {
        Entries.Calculate(ExtInputs.data(), ExtOutputs.data(), ExtUser.data());
        DriveFromExtended();
    }
    if (Entries.CCalculate) {
        CopyUserToDouble();
        Entries.CCalculate(DblInputs.data(), DblOutputs.data(), DblUser.data());
        DriveFromDouble();
        CopyUserToExtended();
    }
    const int n = std::min(static_cast<int>(Outputs.size()), kValues);
    if (Entries.CalculateEx) {
        Entries.CalculateEx(ExtInputs.data(), ExtOutputs.data(), ExtUser.data(), TextTable.data());
        for (int k = 0; k < n; ++k) {
            TakeOutputText(k);
            SetOutputValue(n - 1 - k, ExtValue(ExtOutputs, k));
        }
    }
    if (Entries.CCalculateEx) {
        CopyUserToDouble();
        Entries.CCalculateEx(DblInputs.data(), DblOutputs.data(), DblUser.data(), TextTable.data());
        for (int k = 0; k < n; ++k) {
            TakeOutputText(k);
            SetOutputValue(n - 1 - k, DblOutputs[static_cast<std::size_t>(k)]);
        }
        CopyUserToExtended();
    }
}

std::string TBTDLL::GetTypeName() const { return ByLanguage("DLL-Import", "DLL import", "Import DLL"); }

// Everything from the last dot is dropped, so "filter.v2.dll" shows as "filter.v2".
std::string TBTDLL::BodyText() const {
    std::string name = PathToText(FileNamePart(DllPath));
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::string TBTDLL::GetHintText() {
    std::string text = TGrundBT::GetHintText();
    const std::string name = HintFileName();
    if (!name.empty()) text += "\r" + PathToText(name);
    return text;
}

std::string TBTDLL::HintFileName() const { return FileNamePart(DllPath); }

void TBTDLL::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawBodyText(canvas, BodyText(), 0);
}

int TBTDLL::EditProperties() {
    // Both arrays are brought to the same values before the snapshots are taken, so a difference
    // found later comes from the dialog or a reload.
    WriteInstanceNumber();
    CopyUserToDouble();
    const ExtendedArray extendedBefore = ExtUser;
    const DoubleArray doubleBefore = DblUser;
    TDLLDlg dialog(DllPath, ExtUser, DblUser);
    const int result = dialog.ShowModal();
    if (result == 1) {
        // The library that is loaded stays, and with it what it holds (a run's state, values it
        // counted), unless the dialog names another file or the file has changed since its load.
        const bool reload = LoadsAnotherFile(dialog.Path());
        if (reload) LoadDLL(dialog.Path());
        // The dialog has said why its library does not load.
        platform::LibraryApprovals().TakeRefusedLibraries();
        // What the configure button changed: the C family's values reach the Extended ones.
        const bool configured = ExtUser != extendedBefore || DblUser != doubleBefore;
        // Copying only after a change by the C family keeps Extended values from being rounded
        // through double for nothing. If both arrays changed, the C values win.
        if (Entries.CConfigure && (reload || DblUser != doubleBefore)) CopyUserToExtended();
        // Needed after a reload as well, because LoadDLL asked for the pins before the init
        // exports had set the user values.
        if (reload || configured) UpdatePins();
    }
    return result;
}

void TBTDLL::WriteToStream(QIODevice* stream, TWriter& writer) {
    RecordVersion = kRecordVersion;
    TGrundBT::WriteToStream(stream, writer);
    writer.WritePath(DllPath);
    // Only the Extended array is stored, so changes in DblUser must have been copied back by then.
    for (int i = 0; i < kValues; ++i) writer.WriteFloat(ExtValue(ExtUser, i));
}

void TBTDLL::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    const int recordVersion = RecordVersion;
    const std::string path = reader.ReadPath();
    ExtendedArray stored{};
    // Older records end after the path; the user values are then those left by loading the
    // library.
    if (recordVersion >= 5) {
        for (int i = 0; i < kValues; ++i) SetExtValue(stored, i, reader.ReadFloat());
    }
    // The inversion marks of the stored pins, kept for the pins the library gives again.
    std::vector<bool> inputsInverted, outputsInverted;
    for (const auto& pin : Inputs) inputsInverted.push_back(pin->Inverted);
    for (const auto& pin : Outputs) outputsInverted.push_back(pin->Inverted);

    LoadDLL(path);
    // Has to follow LoadDLL, whose init exports would otherwise overwrite the stored values. The
    // pins are then asked for once more, since their count and names may depend on these values.
    if (recordVersion >= 5) ExtUser = stored;
    CopyUserToDouble();
    UpdatePins();
    // Marks are matched by position: with 4 stored and 2 pins now, the first 2 are used; pins
    // beyond the stored ones keep their default.
    for (std::size_t i = 0; i < Inputs.size() && i < inputsInverted.size(); ++i) Inputs[i]->Inverted = inputsInverted[i];
    for (std::size_t i = 0; i < Outputs.size() && i < outputsInverted.size(); ++i) {
        Outputs[i]->Inverted = outputsInverted[i];
    }
    RecordVersion = kRecordVersion;
}

}  // namespace nemrix
