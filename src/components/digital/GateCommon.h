#pragma once
// The logic gates' common base, and pieces shared by the gates and the arithmetic components: the
// input-count dialog ("2" to "16" inputs) and the drawing of their symbols inside the body.
#include <QColor>
#include <string>
#include <vector>

#include "core/model/GrundBT.h"
#include "core/model/Iobt.h"

class QPainter;

namespace nemrix {

constexpr int kMinGateInputs = 2;
constexpr int kMaxGateInputs = 16;

// The items "2", "3", ... "16".
std::vector<std::string> InputCountItems();

// The input-count dialog on the shared property dialog: caption = the component's type name, help
// context = its help context, one drop-down row "Eingänge" (width 64) whose index is the input count
// minus 2. On OK the chosen count is applied (a new count re-creates the input pins); Cancel, or OK
// without a chosen item, leaves the pins as they are. Returns the modal result.
int EditInputCount(TIOBauteil& component);

// The width of a symbol text in font "ARIAL" of the given height (board units), for centring it.
int SymbolTextWidth(const std::string& text, int height);

// The short negation stroke at the output side of a gate body (pen width 3, SymbolColor).
void DrawNegationStroke(QPainter* canvas, const TIOBauteil& component);

// A logic gate: one output and unlabelled inputs (2 to 16 through the input-count dialog; a gate
// made with one input has no dialog), rewritten in every step from the number of inputs that read
// high. Nothing is stored beyond the component base record. A gate adds its truth function, tag,
// help context, type names and symbol.
class TGateCommon : public TGrundBT {
    NEMRIX_CLASS(TGateCommon, TGrundBT)

public:
    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    // Final: the run steps gates from their compact form (a table of levels over the number of
    // high inputs) without calling it.
    void Calculate() final;
    bool CompactForm(TCompactForm& form) const override;
    void NameInputPins() override;
    void NameOutputPins() override;

protected:
    TGateCommon(const char* tag, int helpContext, int inputs = kMinGateInputs);

    // The output level from how many of the inputs read high.
    virtual bool Function(int highInputs, int inputs) const = 0;
    // The symbol inside the body, placed from the body's centre.
    virtual void PaintSymbol(QPainter* canvas, int cx, int cy) = 0;
    // A negated output draws the negation stroke at the output side.
    virtual bool NegatedOutput() const { return false; }

    // The symbols the gates share: "&", and "1" under a greater-or-equal sign.
    void PaintAndSymbol(QPainter* canvas, int cx, int cy);
    void PaintOrSymbol(QPainter* canvas, int cx, int cy);
};

}  // namespace nemrix
