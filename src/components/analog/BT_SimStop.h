#pragma once
// The simulation stop: a falling edge of "|Stp" asks for the end of the run with a close request
// through the board's hooks, to the front-panel window in the editor and to the main window in
// runtime mode. A low input at the start of a run, and an unconnected one, never fire.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTStop : public TGrundBT {
    NEMRIX_CLASS(TBTStop, TGrundBT)

public:
    static constexpr int kHelpContext = 18570;

    TBTStop();

    bool PreviousLevel = false;

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
