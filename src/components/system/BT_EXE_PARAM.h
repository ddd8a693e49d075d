#pragma once
// "ShellExecute": the program start component that takes everything from its inputs: "$PRG" the
// file, "$PAR" the parameters, "$DIR" the working folder, "$ACT" the action, "WS" the show
// command (nearest integer, halves to even) and "|E" the trigger, whose falling edge executes.
// The texts at "$PRG", "$PAR" and "$DIR" name files: their characters go into the names whole
// (PathFromText); a program or folder holding "?" (a character the code page lost) starts nothing.
#include "core/model/OutsideActions.h"
#include "components/system/BT_EXE.h"

namespace nemrix {

class TBTEXEPARAM : public TProgramStartBT {
    NEMRIX_CLASS(TBTEXEPARAM, TProgramStartBT)

public:
    static constexpr int kInProgram = 0;
    static constexpr int kInParameters = 1;
    static constexpr int kInFolder = 2;
    static constexpr int kInAction = 3;
    static constexpr int kInShow = 4;
    static constexpr int kInTrigger = 5;

    TBTEXEPARAM();

    // The show command of the "WS" value: nearest integer, halves to even; values beyond the
    // integer range (or no number) give 0.
    static int ShowCommandOf(long double value);

    // Why the last start was refused (a program or folder name holding "?"); empty while none was.
    std::string StartError;

    void SimStart() override;
    void Calculate() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;
    // What it starts is what the circuit puts at its inputs.
    void ListOutsideActions(TOutsideActions& actions) const;
};

}  // namespace nemrix
