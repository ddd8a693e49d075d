#pragma once
// The Meilhaus ME-94, ME-95 and ME-96 digital boards through "ME9x_32.dll" (on Linux
// libME9x_32.so), whose loader heads this unit. TME9x holds the model and builds its ports:
//   ME-94  port A, B, C in
//   ME-95  port A, B out
//   ME-96  port A out, B and C in
// Port C has two pins, C2 and C4, from bits 2 and 4 of library port 2. The start disables the
// board's interrupts (ME-94, ME-96); every port step ends with a 2 ms wait, during which the
// circuit keeps stepping.
//
// GUI thread only.
#include <cstdint>

#include "hardware/boards/MeilhausCommon.h"

namespace nemrix {

namespace me9x {
extern int32_t (*me94DisableInt)(int32_t board);
extern int32_t (*me96DisableInt)(int32_t board);
extern int32_t (*me94DIGetByte)(int32_t board, int32_t port, int32_t* value);
extern int32_t (*me96DIGetByte)(int32_t board, int32_t port, int32_t* value);
extern int32_t (*me95DOSetByte)(int32_t board, int32_t port, int32_t value);
extern int32_t (*me96DOSetByte)(int32_t board, int32_t port, int32_t value);
}  // namespace me9x

bool LoadME9xLibrary();
bool ME9xLibraryLoaded();
void FreeME9xLibrary();
platform::VendorLibrary& ME9xLibrary();

enum class TME9xModel : uint8_t { ME94 = 0, ME95 = 1, ME96 = 2 };

// A port of a ME-9x board: its model, its library port, the last byte written.
class TME9xDIOPort : public TMeilhausPort {
    NEMRIX_CLASS(TME9xDIOPort, TMeilhausPort)
public:
    void SimStart() override;
    void MachEsJetzt() override;

    TME9xModel Model;
    int32_t LastWritten = -1;  // -1 from the run start on
    static constexpr double kWaitMs = 2.0;

protected:
    // "Port <letter>" with `bits` pins "Port <letter>, Bit n" / <letter>n.
    TME9xDIOPort(TME9xModel model, char letter, bool input, int32_t libraryPort);
    // One step's library call.
    virtual void Serve() = 0;
    // The byte of the library port through the model's read entry.
    int32_t ReadByte() const;
    // The pins as a byte, written through the model's entry when it changed.
    void WriteChanged();

    int32_t libraryPort_;
};

class TME9xAINPort : public TME9xDIOPort {
    NEMRIX_CLASS(TME9xAINPort, TME9xDIOPort)
public:
    explicit TME9xAINPort(TME9xModel model = TME9xModel::ME94);
protected:
    void Serve() override;
};

class TME9xBINPort : public TME9xDIOPort {
    NEMRIX_CLASS(TME9xBINPort, TME9xDIOPort)
public:
    explicit TME9xBINPort(TME9xModel model = TME9xModel::ME94);
protected:
    void Serve() override;
};

// C2 and C4 from bits 2 and 4.
class TME9xCINPort : public TME9xDIOPort {
    NEMRIX_CLASS(TME9xCINPort, TME9xDIOPort)
public:
    explicit TME9xCINPort(TME9xModel model = TME9xModel::ME94);
protected:
    void Serve() override;
};

class TME9xAOutPort : public TME9xDIOPort {
    NEMRIX_CLASS(TME9xAOutPort, TME9xDIOPort)
public:
    explicit TME9xAOutPort(TME9xModel model = TME9xModel::ME95);
protected:
    void Serve() override;
};

class TME9xBOutPort : public TME9xDIOPort {
    NEMRIX_CLASS(TME9xBOutPort, TME9xDIOPort)
public:
    explicit TME9xBOutPort(TME9xModel model = TME9xModel::ME95);
protected:
    void Serve() override;
};

class TME9x : public TMeilhausBoard {
    NEMRIX_CLASS(TME9x, TMeilhausBoard)
public:
    TME9xModel Model() const { return model_; }

    void getKonfigData() override;
    void ApplyConfig() override;

protected:
    explicit TME9x(TME9xModel model);
    // Disables the interrupts of a ME-94 or ME-96.
    void StartBoard() override;

private:
    TME9xModel model_;
};

class TME94 : public TME9x {
    NEMRIX_CLASS(TME94, TME9x)
public:
    TME94() : TME9x(TME9xModel::ME94) {}
};

class TME95 : public TME9x {
    NEMRIX_CLASS(TME95, TME9x)
public:
    TME95() : TME9x(TME9xModel::ME95) {}
};

class TME96 : public TME9x {
    NEMRIX_CLASS(TME96, TME9x)
public:
    TME96() : TME9x(TME9xModel::ME96) {}
};

void RegisterME9xDrivers();

}  // namespace nemrix
