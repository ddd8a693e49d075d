#pragma once
// The OPC client's property dialog as the drivers see it: what its controls hold and what its
// buttons do, without widgets. The widget dialog (TOPCclientDlg, ui/OPCclientDlg.h) derives from
// it, shows the state and forwards the user's actions; the tests drive it directly.
//
// Controls: the host edit, the server combo box (its items and its text), the update-rate spin
// (10..100000 in steps of 50), the list of the items the server offers and the list of the items
// selected, with the buttons Add, Delete, Clear, Up and Down. Where OPC DA is not available the
// server group shows Notice.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hardware/protocols/IO_OPC.h"
#include "platform/OpcDa.h"

class QString;

namespace nemrix {

class TOPCclientForm {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    static constexpr int kMinUpdateRate = 10;
    static constexpr int kMaxUpdateRate = 100000;
    static constexpr int kUpdateRateStep = 50;

    TOPCclientForm();
    virtual ~TOPCclientForm();
    TOPCclientForm(const TOPCclientForm&) = delete;
    TOPCclientForm& operator=(const TOPCclientForm&) = delete;

    // What the controls hold.
    std::string HostText;                 // HostEdit
    std::vector<std::string> Servers;     // cbServers' items
    std::string ServerText;               // cbServers' text
    int ServerIndex = -1;                 // cbServers' selection
    int UpdateRate = TOPC_DA2_Client::kDefaultUpdateRate;  // seUpdateRate
    std::vector<std::string> Items;       // lbItems
    int ItemIndex = -1;
    std::vector<std::string> UsedItems;   // lbUsedItems
    int UsedIndex = -1;
    bool AddEnabled = false, DelEnabled = false, ClearEnabled = false, UpEnabled = false, DownEnabled = false;
    // Empty while OPC DA is there; else the text the server group shows.
    std::string Notice;

    // The server the item list came from (kept until the next one or the form's end).
    const std::shared_ptr<platform::OpcServer>& BrowsedServer() const { return server_; }

    // The driver's values into the controls (getKonfigData).
    void Fill(const TOPC_DA2_Client& driver);
    // The update rate as the spin takes it: within 10..100000.
    void SetUpdateRate(int rate);

    // The dialog opens: the server list, the stored server selected (none when absent), then the
    // items as after a change of the server that is not the user's.
    void FormShow();
    void FillServerList();
    // Browse: the computer the user chose becomes the host, and its servers are listed.
    void BrowseBtnClick();
    // A server chosen in the combo box (-1: none); byUser empties the selected items. Raises the
    // server's error when it cannot be got.
    void SelectServer(int index, bool byUser);
    void ServerChange(bool byUser);
    void FillItemList();
    void SelectItem(int index);
    void SelectUsedItem(int index);
    void AddBtnClick();  // also a double click on an available item
    void DelBtnClick();
    void ClearBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    void EnableButtons();

    // Shows the form modally; 1 = OK. Without widgets: 2.
    virtual int ShowModal() { return 2; }
    virtual void SetFormCaption(const QString& /*caption*/) {}
    // The computer browser; true and the chosen computer's name when the user chose one.
    virtual bool BrowseForComputer(std::string& /*name*/) { return false; }
    // The state changed: a view shows it again.
    virtual void StateChanged() {}

private:
    std::shared_ptr<platform::OpcServer> server_;
    TOPCServerList serverList_;
};

// The dialog's texts in the current language.
struct TOPCclientTexts {
    std::string Caption, HostGroup, ServerGroup, RateGroup, RateUnit, ItemsGroup, UsedGroup;
    std::string Browse, Add, Delete, Clear, Up, Down, Ok, Cancel;
};
TOPCclientTexts OPCclientTexts();

// The widget layer installs the maker of the dialog; without one a form without widgets is made.
void SetOPCclientFormMaker(std::function<std::unique_ptr<TOPCclientForm>()> maker);
std::unique_ptr<TOPCclientForm> MakeOPCclientForm();

}  // namespace nemrix
