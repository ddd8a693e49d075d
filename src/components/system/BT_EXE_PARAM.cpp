#include "components/system/BT_EXE_PARAM.h"

#include <cmath>
#include <limits>

#include "components/digital/DigitalCommon.h"
#include "core/model/OutsideActions.h"

namespace nemrix {

TBTEXEPARAM::TBTEXEPARAM() {
    SetInputCount(6);
    TypeTag = "EXEC";
    HasDialog = false;
}

int TBTEXEPARAM::ShowCommandOf(long double value) {
    const long double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max())) return 0;
    return static_cast<int>(rounded);
}

void TBTEXEPARAM::Calculate() {
    if (!FallingEdge(kInTrigger)) return;
    Execute(GetInputText(kInAction), GetInputText(kInProgram), GetInputText(kInParameters), GetInputText(kInFolder),
            ShowCommandOf(GetInputValue(kInShow)));
}

void TBTEXEPARAM::ListOutsideActions(TOutsideActions& actions) const {
    TOutsideAction action;
    action.Key = "EXEC";
    action.German = "startet Programme, die die Schaltung an $PRG und $PAR bestimmt (ShellExecute)";
    action.English = "starts programs the circuit names at $PRG and $PAR (ShellExecute)";
    action.French = "lance des programmes que le circuit d\xE9" "signe sur $PRG et $PAR (ShellExecute)";
    action.DependsOnCircuit = true;
    actions.Add(std::move(action));
}

void TBTEXEPARAM::NameInputPins() { NamePins(Inputs, {"$PRG", "$PAR", "$DIR", "$ACT", "WS", "|E"}); }

std::string TBTEXEPARAM::GetTypeName() const { return "ShellExecute"; }

}  // namespace nemrix
