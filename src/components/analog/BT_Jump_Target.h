#pragma once
// The jump target: outputs, on its text pin "$", what the jump of the same board with exactly its
// name received. At run start it takes the last such jump of the board's jump list; renaming a
// jump during a run changes nothing until the next run. A new target is named "?".
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTJump;

class TBTJumpTarget : public TGrundBT {
    NEMRIX_CLASS(TBTJumpTarget, TGrundBT)

public:
    static constexpr int kHelpContext = 18532;

    TBTJumpTarget();

    TBTJump* LinkedJump = nullptr;  // set at run start, not owned

    void Paint(QPainter* canvas) override;
    void GetOuterRect(TRect& rect) const override;
    int EditProperties() override;
    void Calculate() override;
    void SimStart() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

private:
    // The captions of the board's jumps in list order (the list rebuilt).
    std::vector<std::string> JumpNames() const;
};

}  // namespace nemrix
