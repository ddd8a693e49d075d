#pragma once
// TMakro: a macro block. It sits on a board like a component, owns a hidden board of its own (the
// inner board) and has a front-panel page of its own that lies on the page of the level above.
// Inside, every outer pin is represented by a macro pin component (TBTPin) numbered like the
// block's pins: with n = PinTotal, macro pin a stands for input a - 1 when a <= n / 2, otherwise
// for output a - n / 2 - 1.
//
// Record: the component base record, String MacroName, then the macro record that the holding
// board writes through WriteHook (page values, the inner circuit block and the page's design
// block).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/Iobt.h"

namespace nemrix {

class TDesignLink;

class TMakro : public TIOBauteil {
    NEMRIX_CLASS(TMakro, TIOBauteil)

public:
    using TReadHook = std::function<void(TMakro& macro, QIODevice* stream, TReader& reader, uint8_t version)>;
    using TWriteHook = std::function<void(TMakro& macro, QIODevice* stream, TWriter& writer)>;
    static constexpr std::size_t kNameLength = 10;  // ShortString[10]

    TMakro();
    ~TMakro() override;

    // Fields in declared order.
    std::function<void(TMakro* sender)> OnNameChanged;
    TReadHook ReadHook;    // the holding board's ReadMacroPanel
    TWriteHook WriteHook;  // the holding board's WriteMacroPanel
    int PinTotal = 2;      // number of macro pins, always even
    TDesignLink* MacroPage = nullptr;    // the macro's own page, not owned (see OwnedPage)
    TDesignLink* HoldingPage = nullptr;  // the page on which MacroPage lies, not owned
    std::string MacroName;               // at most 10 characters
    std::vector<TBauteilPin*> InputDrivers;   // filled at run preparation
    std::vector<TBauteilPin*> OutputDrivers;

    // A page that the macro keeps itself (a board without a front panel); MacroPage points to it.
    std::unique_ptr<TDesignLink> OwnedPage;

    // The inner board (owned; also held in Board).
    TPlatine* InnerBoard() const { return innerBoard_.get(); }
    // Takes the board and makes it the inner board; a previous inner board is freed.
    void SetInnerBoard(std::unique_ptr<TPlatine> board);

    // An odd n is raised by 1; n / 2 inputs and n / 2 outputs.
    void SetPinTotal(int n);
    // The label of the pin that macro pin a stands for (at most 10 characters); nothing for an a
    // that stands for no pin.
    void SetMacroPinLabel(int a, const std::string& text);

    // TBauteil / TIOBauteil overrides.
    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    std::string GetHintText() override;
    std::string GetTypeName() const override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;

    // Live display (board rendering).
    void DrawMacroPinLines(QPainter* canvas);
    void DrawMacroLiveStates(QPainter* canvas);

private:
    std::unique_ptr<TPlatine> innerBoard_;
};

}  // namespace nemrix
