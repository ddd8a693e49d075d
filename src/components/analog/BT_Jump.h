#pragma once
// The named jump: carries its input, as text, to every jump target of the same board that bears
// its name (the caption, at most 6 characters). Links are made at run start (see TBTJumpTarget).
#include <string>

#include "core/model/GrundBT.h"
#include "core/board/JumpDdeLinks.h"

class QPainter;

namespace nemrix {

class TBTJump : public TGrundBT, public TJumpLink {
    NEMRIX_CLASS(TBTJump, TGrundBT)

public:
    static constexpr int kHelpContext = 18532;
    static constexpr int kMaxNameLength = 6;

    TBTJump();

    std::string CurrentText;  // the input as text at the last step

    void Paint(QPainter* canvas) override;
    void GetOuterRect(TRect& rect) const override;
    int EditProperties() override;
    void Calculate() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;
};

// The arrow body of the jump and the jump target: pen width 3, a five-cornered arrow pointing
// right (left when mirrored), the caption centred in ARIAL 25 in the arrow's shaft.
void DrawJumpArrow(QPainter* canvas, const TIOBauteil& component);
// The jump's and the target's outer rectangle: the component's, 20 shorter at top and bottom.
void JumpOuterRect(const TIOBauteil& component, TRect& rect);

}  // namespace nemrix
