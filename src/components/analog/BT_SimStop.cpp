/*
 * Sends a close request when its input falls from high to low. Calculate compares the level with
 * the one stored in the previous step, and SimStart resets that memory so that a run needs a high
 * level first.
 */
#include "components/analog/BT_SimStop.h"

#include "components/digital/GateCommon.h"
#include "core/board/BoardHooks.h"
#include "core/model/Props.h"
#include "core/board/Schaltung.h"

namespace nemrix {

TBTStop::TBTStop() {
    SetInputCount(1);
    SetOutputCount(0);
    ElementClassName.clear();
    TypeTag = "Stp";
    HasDialog = false;
    HelpContext = kHelpContext;
}

void TBTStop::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawSymbolText(canvas, *this, "STOP", 35, BodyCenterX(*this) - 40, BodyCenterY(*this) - 34);
}

void TBTStop::Calculate() {
    const bool level = GetInputBool(0);
    if (PreviousLevel && !level && Board != nullptr) {
        const auto& runtimeMode = PropServices().RuntimeMode;
        // The hook is an optional callable; if none is set, the panel window is addressed.
        const bool runtime = runtimeMode && runtimeMode();
        Board->Hooks().CloseRequest(*Board, runtime ? TCloseTarget::MainWindow : TCloseTarget::PanelWindow);
    }
    // Stored after the comparison: the levels low, high, low, low give one request, in the third
    // step.
    PreviousLevel = level;
}

void TBTStop::SimStart() { PreviousLevel = false; }

void TBTStop::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = "|Stp";
}

std::string TBTStop::GetTypeName() const { return "Simulation\rStop"; }

}  // namespace nemrix
