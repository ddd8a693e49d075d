/*
 * Serves three related digital boards with one set of port classes, the model deciding which ports
 * exist and which library entry they call. The common port step checks the library, calls the
 * virtual Serve() and then waits. Input ports implement Serve() with ReadByte(), output ports with
 * WriteChanged(). The board constructor picks the port list, and its start code picks the
 * interrupt call by the same model value.
 */
#include "hardware/boards/IO_Meilhaus_ME9x.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

// ===================================================================================== loader

namespace me9x {
int32_t (*me94DisableInt)(int32_t) = nullptr;
int32_t (*me96DisableInt)(int32_t) = nullptr;
int32_t (*me94DIGetByte)(int32_t, int32_t, int32_t*) = nullptr;
int32_t (*me96DIGetByte)(int32_t, int32_t, int32_t*) = nullptr;
int32_t (*me95DOSetByte)(int32_t, int32_t, int32_t) = nullptr;
int32_t (*me96DOSetByte)(int32_t, int32_t, int32_t) = nullptr;
}  // namespace me9x

platform::VendorLibrary& ME9xLibrary() {
    using namespace me9x;
    using platform::RequiredEntry;
    // Never freed; unloaded at the main window's end.
    static auto* lib = new platform::VendorLibrary(
        "ME9x_32.dll", {
                           RequiredEntry("me94DisableInt", me94DisableInt),
                           RequiredEntry("me96DisableInt", me96DisableInt),
                           RequiredEntry("me94DIGetByte", me94DIGetByte),
                           RequiredEntry("me96DIGetByte", me96DIGetByte),
                           RequiredEntry("me95DOSetByte", me95DOSetByte),
                           RequiredEntry("me96DOSetByte", me96DOSetByte),
                       });
    return *lib;
}

bool LoadME9xLibrary() { return ME9xLibrary().Load(); }
bool ME9xLibraryLoaded() { return ME9xLibrary().Loaded(); }
void FreeME9xLibrary() { ME9xLibrary().Unload(); }

// ===================================================================================== ports

TME9xDIOPort::TME9xDIOPort(TME9xModel model, char letter, bool input, int32_t libraryPort)
    : TMeilhausPort(ME9xLibraryLoaded), Model(model), libraryPort_(libraryPort) {
    Name = std::string("Port ") + letter;
    if (letter == 'C') {
        // Each call adds a single pin, numbered 2 and then 4. The pin indexes are therefore 0 for
        // C2 and 1 for C4, which TME9xCINPort::Serve relies on.
        AddBitPins("Port C, Bit ", "C", 1, 2);
        AddBitPins("Port C, Bit ", "C", 1, 4);
    } else {
        AddBitPins(Name + ", Bit ", std::string(1, letter), 8);
    }
    SetIsInput(input);
}

void TME9xDIOPort::SimStart() {
    TIOPort::SimStart();
    // No pin word equals -1, so the first step of each run writes even if the pins have not
    // changed since the last run.
    LastWritten = -1;
}

// Serve() holds what differs between ports; the wait stays here so that it follows every kind of
// access.
void TME9xDIOPort::MachEsJetzt() {
    if (!LibraryLoaded()) return;
    Serve();
    Delay(kWaitMs);
}

// The else branch is for the ME-94, since an ME-95 gets no input ports. The value starts at 0, so
// a call that stores nothing reads as all bits low.
int32_t TME9xDIOPort::ReadByte() const {
    int32_t value = 0;
    if (Model == TME9xModel::ME96) {
        me9x::me96DIGetByte(Board(), libraryPort_, &value);
    } else {
        me9x::me94DIGetByte(Board(), libraryPort_, &value);
    }
    return value;
}

void TME9xDIOPort::WriteChanged() {
    const uint16_t w = GetPinsAsWord();
    // TakeChange compares with LastWritten, so unchanged pins cost no library call.
    if (!TakeChange(LastWritten, w)) return;
    if (Model == TME9xModel::ME96) {
        me9x::me96DOSetByte(Board(), libraryPort_, w);
    } else {
        // Reached for the ME-95 alone: the ME-94 has no output ports and the ME-96 took the branch
        // above.
        me9x::me95DOSetByte(Board(), libraryPort_, w);
    }
}

// The last argument is the library port: 0, 1 and 2 stand for A, B and C, for inputs and outputs
// alike.
TME9xAINPort::TME9xAINPort(TME9xModel model) : TME9xDIOPort(model, 'A', true, 0) {}
void TME9xAINPort::Serve() { SetPinsFromWord(static_cast<uint16_t>(ReadByte() & 0xFF)); }

TME9xBINPort::TME9xBINPort(TME9xModel model) : TME9xDIOPort(model, 'B', true, 1) {}
void TME9xBINPort::Serve() { SetPinsFromWord(static_cast<uint16_t>(ReadByte() & 0xFF)); }

TME9xCINPort::TME9xCINPort(TME9xModel model) : TME9xDIOPort(model, 'C', true, 2) {}

void TME9xCINPort::Serve() {
    const int32_t value = ReadByte();
    // Bits 2 and 4 are picked by mask and the others ignored: 0x14 sets both pins high, 0x10 only
    // C4, 0x03 neither.
    if (TPin* c2 = PinOrNull(0)) c2->SetDigital((value & 0x04) != 0);
    if (TPin* c4 = PinOrNull(1)) c4->SetDigital((value & 0x10) != 0);
}

TME9xAOutPort::TME9xAOutPort(TME9xModel model) : TME9xDIOPort(model, 'A', false, 0) {}
void TME9xAOutPort::Serve() { WriteChanged(); }

TME9xBOutPort::TME9xBOutPort(TME9xModel model) : TME9xDIOPort(model, 'B', false, 1) {}
void TME9xBOutPort::Serve() { WriteChanged(); }

// ===================================================================================== boards

namespace {

std::string ModelName(TME9xModel model) {
    switch (model) {
        case TME9xModel::ME94: return "ME-94";
        case TME9xModel::ME95: return "ME-95";
        case TME9xModel::ME96: return "ME-96";
    }
    return {};
}

// Drops the hyphen at index 3 - 1 and adds one at the end: "ME-94" gives "ME" + "94" + "-", so
// "ME94-".
std::string ModelPraefix(TME9xModel model) {
    std::string name = ModelName(model);
    return name.substr(0, 2) + name.substr(3) + "-";
}

}  // namespace

// The base class is built before model_ is set, so its arguments are made from the parameter.
TME9x::TME9x(TME9xModel model)
    : TMeilhausBoard(&ME9xLibrary(), ModelPraefix(model), "Meilhaus\r" + ModelName(model), ModelName(model)),
      model_(model) {
    Name = "Meilhaus " + ModelName(model);
    // A new model needs a case here and a look at ReadByte() and WriteChanged(), whose else
    // branches would otherwise take it.
    switch (model) {
        case TME9xModel::ME94:
            SubPorts.push_back(std::make_unique<TME9xAINPort>(model));
            SubPorts.push_back(std::make_unique<TME9xBINPort>(model));
            SubPorts.push_back(std::make_unique<TME9xCINPort>(model));
            break;
        case TME9xModel::ME95:
            SubPorts.push_back(std::make_unique<TME9xAOutPort>(model));
            SubPorts.push_back(std::make_unique<TME9xBOutPort>(model));
            break;
        case TME9xModel::ME96:
            SubPorts.push_back(std::make_unique<TME9xAOutPort>(model));
            SubPorts.push_back(std::make_unique<TME9xBINPort>(model));
            SubPorts.push_back(std::make_unique<TME9xCINPort>(model));
            break;
    }
    FinishPorts();
}

// The ME-95 matches neither test and makes no call. BaseAddress is what the entry receives as its
// board number.
void TME9x::StartBoard() {
    if (model_ == TME9xModel::ME94) me9x::me94DisableInt(static_cast<int32_t>(BaseAddress));
    if (model_ == TME9xModel::ME96) me9x::me96DisableInt(static_cast<int32_t>(BaseAddress));
}

void TME9x::getKonfigData() {
    TIOInterface::getKonfigData();
    AddBoardRow();
    ShowPortsInPinEditor();
}

void TME9x::ApplyConfig() {
    TakeBoard();
    TIOInterface::ApplyConfig();
}

// TME9x itself is left out: it has a protected constructor that needs a model, while these three
// supply their own.
void RegisterME9xDrivers() {
    RegisterClass<TME94>();
    RegisterClass<TME95>();
    RegisterClass<TME96>();
}

}  // namespace nemrix
