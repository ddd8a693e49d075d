#pragma once
// The program dialog of the I2C master as the engine sees it: its own copy of the command list,
// the selected line, the "Internal CLK" check and the loop count, and the command buttons' click
// handler. A widget form (installed as presenter) renders it and calls the handler; tests call it
// directly.
#include <string>
#include <vector>

namespace nemrix {

class TI2C_Dlg;

class TI2CDlgPresenter {
public:
    virtual ~TI2CDlgPresenter() = default;
    // Shows the dialog modally; 1 when confirmed with OK.
    virtual int Execute(TI2C_Dlg& dialog) = 0;
};
// The presenter in force (none: the dialog counts as cancelled). The caller keeps ownership.
void SetI2CDlgPresenter(TI2CDlgPresenter* presenter);

class TI2C_Dlg {
public:
    static constexpr int kClientWidth = 431;
    static constexpr int kClientHeight = 382;
    static constexpr int kMinLoops = 1;
    static constexpr int kMaxLoops = 100000;
    // Tags of the edit buttons after the eleven command codes.
    static constexpr int kTagDelete = 11;
    static constexpr int kTagUp = 12;
    static constexpr int kTagDown = 13;

    struct TButton {
        const char* Caption;
        int Left, Top, Width, Height;
        int Tag;
    };
    // The fourteen command buttons inside the group box, in their order on the form.
    static const std::vector<TButton>& Buttons();

    std::vector<int> Commands;  // the command codes, one per list line
    int Selected = -1;          // the selected line, -1 for none
    bool InternalClk = true;
    int Loops = 1;
    int HelpContext = 0;
    bool HelpButtonShown = true;

    static std::string Caption() { return "I2C MASTER"; }
    static std::string GroupText() { return "I2C COMMAND SEQUENCE"; }
    static std::string LoopsLabel() { return "Loops:"; }
    static std::string InternalClkText() { return "Internal CLK"; }
    static std::string OkText() { return "&OK"; }
    static std::string CancelText();
    // The list line of a command code (empty outside 0..10).
    std::string LineText(int line) const;

    // Creating the form: the help button except in runtime mode.
    void FormCreate();
    // Showing the form: no line selected.
    void FormShow();
    // The click of a command button with its tag.
    void AddBtnClick(int tag);
    void HandleHelpCommand() const;

    // Through the presenter; 2 without one.
    int Execute();

private:
    int Find(int code) const;
    void Insert(int code);
    void MoveTo(int from, int to);
};

}  // namespace nemrix
