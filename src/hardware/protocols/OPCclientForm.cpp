/*
 * Keeps the state of the OPC client dialog and carries out its button actions; a derived view
 * draws it when told through StateChanged. Fill loads a driver's settings first; FormShow then
 * scans the host's servers, looks up the stored one and browses its items. Choosing a server leads
 * through ServerChange to FillItemList, and the list actions end in EnableButtons, which
 * recomputes the button flags. The dialog texts per language and the replaceable maker of the form
 * follow at the end.
 */
#include "hardware/protocols/OPCclientForm.h"

#include <algorithm>
#include <utility>

#include "core/text/Translator.h"

namespace nemrix {

namespace {

// A function-local static is built on the first call, so a maker can be installed even while other
// globals are still being initialised.
std::function<std::unique_ptr<TOPCclientForm>()>& FormMaker() {
    static std::function<std::unique_ptr<TOPCclientForm>()> maker;
    return maker;
}

bool ValidIndex(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

}  // namespace

TOPCclientForm::TOPCclientForm() = default;
TOPCclientForm::~TOPCclientForm() = default;

void TOPCclientForm::Fill(const TOPC_DA2_Client& driver) {
    UsedItems = driver.Items.ItemIDs();
    UsedIndex = -1;
    Items.clear();
    ItemIndex = -1;
    HostText = driver.Host;
    ServerText = driver.Server;
    // Only the text is known at this point; FormShow finds its index once there is a server list
    // to search.
    ServerIndex = -1;
    SetUpdateRate(driver.UpdateRate);
    Notice = platform::GetOpcDa().Available() ? std::string() : OpcNotAvailableText();
    StateChanged();
}

// 5 becomes 10 and 200000 becomes 100000; values between are not rounded to the step of 50.
void TOPCclientForm::SetUpdateRate(int rate) { UpdateRate = std::clamp(rate, kMinUpdateRate, kMaxUpdateRate); }

void TOPCclientForm::FormShow() {
    FillServerList();
    // Looked up only now because FillServerList sets the index back to -1. Passing false below
    // keeps the stored selected items.
    ServerIndex = serverList_.IndexOf(ServerText);
    ServerChange(false);
}

void TOPCclientForm::FillServerList() {
    serverList_ = TOPCServerList();
    serverList_.Host = HostText;
    serverList_.ScanRegistryEnabled = true;
    serverList_.Refresh();
    Servers = serverList_.ProgIDs();
    ServerIndex = -1;
    StateChanged();
}

void TOPCclientForm::BrowseBtnClick() {
    std::string name;
    if (!BrowseForComputer(name)) return;
    HostText = name;
    Servers.clear();
    ServerIndex = -1;
    FillServerList();
}

void TOPCclientForm::SelectServer(int index, bool byUser) {
    // An index outside the list means no server, and ServerText then keeps its former content.
    ServerIndex = ValidIndex(index, Servers.size()) ? index : -1;
    if (ServerIndex >= 0) ServerText = Servers[static_cast<std::size_t>(ServerIndex)];
    ServerChange(byUser);
}

void TOPCclientForm::ServerChange(bool byUser) {
    EnableButtons();
    if (!ValidIndex(ServerIndex, Servers.size())) return;
    if (byUser) {
        UsedItems.clear();
        UsedIndex = -1;
    }
    // The buttons follow the lists even when the server cannot be got.
    struct TAfter {
        TOPCclientForm& form;
        // Runs also when FillItemList throws. A destructor is noexcept by default, so a
        // StateChanged override must not let an exception out here.
        ~TAfter() { form.EnableButtons(); }
    } after{*this};
    FillItemList();
}

void TOPCclientForm::FillItemList() {
    Items.clear();
    ItemIndex = -1;
    StateChanged();
    if (!ValidIndex(ServerIndex, Servers.size())) return;
    // The form gives up its hold on the old server before requesting the new one, so after a
    // failure BrowsedServer is empty.
    server_.reset();
    server_ = GetOpcServer(HostText, Servers[static_cast<std::size_t>(ServerIndex)]);
    // Browsed into a local list: if that throws midway, Items stays empty instead of half filled.
    std::vector<std::string> ids;
    OpcBrowseFlat(*server_, ids);
    Items = std::move(ids);
    StateChanged();
}

void TOPCclientForm::SelectItem(int index) {
    ItemIndex = ValidIndex(index, Items.size()) ? index : -1;
    EnableButtons();
}

void TOPCclientForm::SelectUsedItem(int index) {
    UsedIndex = ValidIndex(index, UsedItems.size()) ? index : -1;
    EnableButtons();
}

void TOPCclientForm::AddBtnClick() {
    if (ValidIndex(ItemIndex, Items.size())) UsedItems.push_back(Items[static_cast<std::size_t>(ItemIndex)]);
    EnableButtons();
}

void TOPCclientForm::DelBtnClick() {
    if (ValidIndex(UsedIndex, UsedItems.size())) {
        UsedItems.erase(UsedItems.begin() + UsedIndex);
        UsedIndex = -1;
    }
    EnableButtons();
}

void TOPCclientForm::ClearBtnClick() {
    UsedItems.clear();
    UsedIndex = -1;
    EnableButtons();
}

void TOPCclientForm::UpBtnClick() {
    if (ValidIndex(UsedIndex, UsedItems.size()) && UsedIndex > 0) {
        std::swap(UsedItems[static_cast<std::size_t>(UsedIndex)], UsedItems[static_cast<std::size_t>(UsedIndex - 1)]);
        --UsedIndex;  // the selection moves with the item
    }
    EnableButtons();
}

void TOPCclientForm::DownBtnClick() {
    // With no selection, UsedIndex + 1 is 0 and would pass as valid in a non-empty list, hence the
    // second test.
    if (ValidIndex(UsedIndex + 1, UsedItems.size()) && UsedIndex >= 0) {
        std::swap(UsedItems[static_cast<std::size_t>(UsedIndex)], UsedItems[static_cast<std::size_t>(UsedIndex + 1)]);
        ++UsedIndex;
    }
    EnableButtons();
}

void TOPCclientForm::EnableButtons() {
    AddEnabled = ValidIndex(ItemIndex, Items.size());
    DelEnabled = ValidIndex(UsedIndex, UsedItems.size());
    ClearEnabled = !UsedItems.empty();
    UpEnabled = DelEnabled && UsedIndex > 0;
    // DelEnabled comes first so that -1 is not cast to an unsigned size. With three items, index 1
    // gives 2 < 3, but index 2 gives 3 < 3, so the last item cannot go down.
    DownEnabled = DelEnabled && static_cast<std::size_t>(UsedIndex) + 1 < UsedItems.size();
    StateChanged();
}

// Index 0 is German, 2 French, any other value English. Accented letters are single Latin-1 bytes,
// not UTF-8, so a view has to decode them as Latin-1.
TOPCclientTexts OPCclientTexts() {
    TOPCclientTexts t;
    t.Caption = "OPC Data Access 2.0 Client";
    t.RateUnit = "ms";
    t.Ok = "&OK";
    switch (LanguageIndex()) {
    case 0:
        t.HostGroup = "Verbinden mit Host (Name oder IP, leer f\xFCr lokalen PC)";
        t.ServerGroup = "Verbinden OPC DA2 Server-Anwendung";
        t.RateGroup = "Update rate";
        t.ItemsGroup = "Verf\xFC" "gbare Werte vom Server";
        t.UsedGroup = "Ausgew\xE4hlte Werte f\xFCr Tessoran";
        t.Browse = "&Computer suchen...";
        t.Add = "&Hinzuf\xFCgen";
        t.Delete = "&Entfernen";
        t.Clear = "Liste &l\xF6schen";
        t.Up = "A&uf";
        t.Down = "&Ab";
        t.Cancel = "Abb&rechen";
        break;
    case 2:
        t.HostGroup = "Connexion h\xF4te (Nom ou IP, vide pour h\xF4te local)";
        t.ServerGroup = "Connexion serveur OPC DA2 (install\xE9 sur h\xF4te)";
        t.RateGroup = "Freq. MAJ";
        t.ItemsGroup = "Dispositifs disponibles sur serveur OPC";
        t.UsedGroup = "Dispositifs s\xE9lectionn\xE9s pour Tessoran";
        t.Browse = "&Chercher ordinateur...";
        t.Add = "&" + Translate("Hinzuf\xFCgen");
        t.Delete = "&" + Translate("L\xF6schen");
        // Built from t.Delete, so it must follow that line and takes over its & mark.
        t.Clear = t.Delete + " liste";
        t.Up = "&Haut";
        t.Down = "&Bas";
        t.Cancel = "&Annuler";
        break;
    default:
        t.HostGroup = "Connect to host (Name or IP, empty for local host)";
        t.ServerGroup = "Connect to OPC DA2 server (installed on host)";
        t.RateGroup = "Update rate";
        t.ItemsGroup = "Items available at OPC server";
        t.UsedGroup = "Items selected for Tessoran";
        t.Browse = "&Browse";
        t.Add = "&Add";
        t.Delete = "&Delete";
        t.Clear = "&Clear";
        t.Up = "&Up";
        t.Down = "D&own";
        t.Cancel = "&Cancel";
        break;
    }
    return t;
}

void SetOPCclientFormMaker(std::function<std::unique_ptr<TOPCclientForm>()> maker) { FormMaker() = std::move(maker); }

std::unique_ptr<TOPCclientForm> MakeOPCclientForm() {
    if (FormMaker()) {
        // A maker that returns null falls through to the plain form, so the caller gets a form in
        // either case.
        if (std::unique_ptr<TOPCclientForm> form = FormMaker()()) return form;
    }
    return std::make_unique<TOPCclientForm>();
}

}  // namespace nemrix
