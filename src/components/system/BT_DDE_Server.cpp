#include "components/system/BT_DDE_Server.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"
#include "platform/DdeExchange.h"

namespace nemrix {

namespace {

// Shared by every server of the program.
int64_t g_lastUpdate = 0;  // performance-counter reading of the latest update or run start
TBT_DDE_Server* g_turnHolder = nullptr;

int64_t Now() { return platform::GetClock().PerformanceCounter(); }

}  // namespace

TBT_DDE_Server::TBT_DDE_Server() {
    TypeTag = "DDES";
    HelpContext = kHelpContext;
    HasDialog = true;
    SetInputCount(4);
    SetOutputCount(0);
    // The topic exists from the first server on, until the program ends.
    platform::TDdeServer::Instance().Publish();
}

TBT_DDE_Server::~TBT_DDE_Server() {
    ClearItems();
    if (g_turnHolder == this) g_turnHolder = nullptr;
}

TBT_DDE_Server* TBT_DDE_Server::TurnHolder() { return g_turnHolder; }

void TBT_DDE_Server::SetDdeBoardName(const std::string& boardName) {
    BoardPrefix = boardName;
    ClearItems();
}

void TBT_DDE_Server::ClearItems() {
    platform::TDdeServer& server = platform::TDdeServer::Instance();
    for (const std::string& name : Items) server.RemoveItem(name);
    Items.clear();
}

std::string TBT_DDE_Server::ItemName(int i) const {
    return BoardPrefix + "_" + TypeTag + std::to_string(Number) + "_S" + std::to_string(i);
}

void TBT_DDE_Server::CreateItems() {
    ClearItems();
    if (Number <= 0) return;
    platform::TDdeServer& server = platform::TDdeServer::Instance();
    for (int i = 0; i < static_cast<int>(Inputs.size()); ++i) {
        Items.push_back(ItemName(i));
        server.AddItem(Items.back(), "0");
    }
}

void TBT_DDE_Server::Calculate() {
    const int64_t now = Now();
    if ((now - g_lastUpdate) * 1000 < platform::GetClock().PerformanceFrequency()) return;
    if (g_turnHolder == nullptr || !g_turnHolder->JustUpdated) g_turnHolder = this;
    if (g_turnHolder != this) return;
    if (JustUpdated) {
        JustUpdated = false;
        return;
    }
    g_lastUpdate = now;
    ++ItemCursor;
    if (ItemCursor >= static_cast<int>(Inputs.size())) ItemCursor = 0;
    if (ItemCursor < static_cast<int>(Items.size())) {
        const std::string text = GetInputText(ItemCursor);
        platform::TDdeServer& server = platform::TDdeServer::Instance();
        const std::string& item = Items[static_cast<std::size_t>(ItemCursor)];
        if (server.ItemText(item) != text) server.SetItemText(item, text);
    }
    JustUpdated = true;
}

void TBT_DDE_Server::SimStart() {
    g_lastUpdate = Now();
    ItemCursor = 0;
}

void TBT_DDE_Server::NameInputPins() {
    for (std::size_t i = 0; i < Inputs.size(); ++i) Inputs[i]->PinLabel = "S" + std::to_string(i);
}

void TBT_DDE_Server::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawBodyText(canvas, "DDE", 0);
}

int TBT_DDE_Server::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetTypeName(), kHelpContext);
    int index = InputCount - 1;
    if (StructureRowsAllowed()) {
        std::vector<std::string> items;
        for (int n = 1; n <= kMaxInputs; ++n) items.push_back(std::to_string(n));
        dialog.Page().AddComboRow(Translate("Eing\xE4nge"), index, items, 64);
    }
    const int result = dialog.ShowModal();
    if (index >= 0 && index < kMaxInputs && index + 1 != InputCount) SetInputCount(index + 1);
    ClearItems();
    CreateItems();
    return result;
}

std::string TBT_DDE_Server::GetTypeName() const { return ByLanguage("DDE Server", "DDE server", "Serveur DDE"); }

}  // namespace nemrix
