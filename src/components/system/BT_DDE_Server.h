#pragma once
// The DDE server: publishes the texts of its inputs "S0" … as items of the program's data-exchange
// topic "DDE" (platform/DdeExchange), which other programs read and hold advise links on. An item
// is named by the board prefix, "_", type tag and number, "_S" and the input index
// (MAIN_MCR1_DDES2_S0) and exists while the component sits on a board with a positive number,
// during a run and in the editor alike.
//
// All servers of the program share one turn: together they update at most one item per
// millisecond, one input per turn in input order (input 1 first after run start), and a server
// that has updated rests for one eligible step, so the next server takes the turn.
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/board/JumpDdeLinks.h"
#include "core/model/GrundBT.h"

namespace nemrix {

// A data-exchange folder the program refused to use (a link, a file, another user's, or one that
// others may write in; platform/LocalEndpoint) leaves the DDE servers unpublished and the clients
// unlinked: the run start of a DDE component says so once a program, naming the folder, through
// the notice (the program shows a box; without one it is logged).
using TExchangeFolderNotice = std::function<void(const QString& text)>;
void SetExchangeFolderNotice(TExchangeFolderNotice notice);
// The text of the refusal in the program's language, or empty while no folder was refused.
QString RefusedExchangeFolderText();
// Looks at the data-exchange folder and says its refusal when it was refused and not said yet;
// true when it said it now.
bool SayRefusedExchangeFolder();

class TBT_DDE_Server : public TGrundBT, public TDdeServerLink {
    NEMRIX_CLASS(TBT_DDE_Server, TGrundBT)

public:
    static constexpr int kHelpContext = 18859;
    static constexpr int kMaxInputs = 16;

    TBT_DDE_Server();
    ~TBT_DDE_Server() override;

    std::string BoardPrefix = "MAIN";
    std::vector<std::string> Items;  // the names of the component's items, by input
    int ItemCursor = 0;              // the input updated last
    bool JustUpdated = false;

    // TDdeServerLink
    void SetDdeBoardName(const std::string& boardName) override;
    void ClearItems() override;
    void CreateItems() override;

    // The item name of input i.
    std::string ItemName(int i) const;

    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void Paint(QPainter* canvas) override;
    // One drop-down row "Eingänge" (1..16) while the structure may change; afterwards the input
    // count follows the row and the items are made anew.
    int EditProperties() override;
    std::string GetTypeName() const override;

    // The server that made the latest update (nullptr: none).
    static TBT_DDE_Server* TurnHolder();
};

}  // namespace nemrix
