/*
 * Starts a program, document or folder named by the circuit's input texts. Calculate waits for the
 * trigger to fall, turns the program and folder texts into path names, refuses both when either
 * lost a character, and otherwise passes everything to the base class's Execute. StartError
 * carries the last refusal between calls and is emptied at run start.
 */
#include "components/system/BT_EXE_PARAM.h"

#include <cmath>
#include <limits>

#include "components/digital/DigitalCommon.h"
#include "core/model/OutsideActions.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "platform/FileName.h"

namespace nemrix {

TBTEXEPARAM::TBTEXEPARAM() {
    SetInputCount(6);
    TypeTag = "EXEC";
    HasDialog = false;
}

// With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range test is written as a
// negated "inside" test because comparisons with a NaN are false, so a NaN also ends at 0 instead
// of reaching the cast.
int TBTEXEPARAM::ShowCommandOf(long double value) {
    const long double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max())) return 0;
    return static_cast<int>(rounded);
}

void TBTEXEPARAM::SimStart() {
    TProgramStartBT::SimStart();
    StartError.clear();
}

void TBTEXEPARAM::Calculate() {
    if (!FallingEdge(kInTrigger)) return;
    const std::string program = PathFromText(GetInputText(kInProgram));
    const std::string folder = PathFromText(GetInputText(kInFolder));
    if (PathLostInText(program) || PathLostInText(folder)) {
        const std::string why = ByLanguage(
            "Der Name enth\xE4lt \"?\": ein Zeichen, das der Text nicht halten kann; es wird nichts gestartet",
            "The name holds \"?\": a character the text cannot hold; nothing is started",
            "Le nom contient \"?\" : un caract\xE8re que le texte ne peut pas contenir ; rien n'est lanc\xE9");
        // The reason is logged when it changes, so repeated triggers with the same bad name do not
        // fill the log. An accepted name clears StartError, and a later refusal is logged again.
        if (StartError != why) {
            StartError = why;
            qWarning("%s: %s: %s", Cp1252ToUtf8(Label()).c_str(), program.c_str(), Cp1252ToUtf8(why).c_str());
        }
        return;
    }
    StartError.clear();
    // The parameters are split into arguments; a "?" there may be meant (a pattern, an address).
    Execute(GetInputText(kInAction), program, PathFromText(GetInputText(kInParameters)), folder,
            ShowCommandOf(GetInputValue(kInShow)));
}

void TBTEXEPARAM::ListOutsideActions(TOutsideActions& actions) const {
    TOutsideAction action;
    action.Key = "EXEC";
    action.German = QStringLiteral("startet Programme, die die Schaltung an $PRG und $PAR bestimmt (ShellExecute)");
    action.English = QStringLiteral("starts programs the circuit names at $PRG and $PAR (ShellExecute)");
    action.French = FromCp1252("lance des programmes que le circuit d\xE9" "signe sur $PRG et $PAR (ShellExecute)");
    action.DependsOnCircuit = true;
    actions.Add(std::move(action));
}

void TBTEXEPARAM::NameInputPins() { NamePins(Inputs, {"$PRG", "$PAR", "$DIR", "$ACT", "WS", "|E"}); }

std::string TBTEXEPARAM::GetTypeName() const { return "ShellExecute"; }

}  // namespace nemrix
