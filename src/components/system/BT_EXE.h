#pragma once
// The program start components: on a falling edge of their trigger they hand a file, program,
// document or folder to the desktop to execute (platform::ExecuteFile: programs run detached with
// their parameters as an argument list, documents open in the user's program for them or go to
// the print system, folders open in the file manager). Nothing is waited for or tracked; whatever
// cannot be executed starts nothing, silently.
//
// TBTEXE ("Programm starten") takes file, parameters, window mode and action from its properties;
// TBTEXEPARAM ("ShellExecute", BT_EXE_PARAM) from its inputs.
#include <string>

#include "core/model/OutsideActions.h"
#include "core/model/GrundBT.h"

namespace nemrix {

// What both share: the trigger's last state (cleared at run start and stop), the body "X" and the
// hand-over to the desktop.
class TProgramStartBT : public TGrundBT {
    NEMRIX_CLASS(TProgramStartBT, TGrundBT)

public:
    static constexpr int kHelpContext = 18555;

    bool LastTrigger = false;

    void SimStart() override { LastTrigger = false; }
    void Paint(QPainter* canvas) override;

    // A stored file name (the system's bytes) as a path here: "\" become "/"; a relative name counts from the working
    // folder when one is given, else from the program folder, except a bare name that is no file
    // there, which is looked up on the search path. Folders and the file are found in any letter
    // case (PathAsItExists).
    static std::string LocalProgramPath(const std::string& name, const std::string& workingFolder);

protected:
    TProgramStartBT();
    // Reads the trigger input; true on a falling edge (the last state was high, the input is low).
    bool FallingEdge(int input);
    // Hands the file to the desktop (the result is not used). The file, the parameters and the
    // working folder are file names (the system's bytes); the action is a text.
    // Nothing starts while the project's outside actions are not allowed.
    static void Execute(const std::string& action, const std::string& file, const std::string& parameters,
                        const std::string& workingFolder, int showCommand);
};

class TBTEXE : public TProgramStartBT {
    NEMRIX_CLASS(TBTEXE, TProgramStartBT)

public:
    static constexpr int kRecordVersion = 6;

    TBTEXE();

    // The file and the parameters (picked in file rows): file names, the system's bytes.
    std::string File;
    std::string Parameters;
    int WindowMode = 0;  // 0 normal, 1 minimised, 2 maximised
    std::string Action;  // "" (the file type's default), "OPEN", "PRINT", "EXPLORE"

    // The show command of a window mode: 0 -> 5, 1 -> 6, 2 -> 3; -1 for any other mode.
    static int ShowCommand(int windowMode);

    void Calculate() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;
    // The common hint, then a CR and the file's name without folder when a file is set.
    std::string GetHintText() override;
    // The file the hint names (the system's bytes; "" for none).
    std::string HintFileName() const;
    int EditProperties() override;
    // The program (or document) with its parameters and action.
    void ListOutsideActions(TOutsideActions& actions) const;
    // After the base record: String file; String parameters; Integer window mode; String action.
    // Older records: below version 5 the file text may hold a quoted program and its parameters
    // and the window is maximised; version 5 has no action.
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
};

}  // namespace nemrix
