/*
 * Publishes input texts as named exchange items and rations the updates across all servers.
 * CreateItems registers the names and ClearItems withdraws them; SetDdeBoardName only withdraws,
 * so CreateItems has to follow it. Calculate sends one input at a time, using the shared
 * g_lastUpdate as the time limit and g_turnHolder together with JustUpdated to pass the turn on.
 * The notice functions report a refused exchange folder and also serve the client's run start.
 */
#include "components/system/BT_DDE_Server.h"

#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"
#include "platform/DdeExchange.h"
#include "platform/LocalEndpoint.h"

namespace nemrix {

namespace {

// Shared by every server of the program.
int64_t g_lastUpdate = 0;  // performance-counter reading of the latest update or run start
// Not owned; the destructor of the server it points to resets it.
TBT_DDE_Server* g_turnHolder = nullptr;

int64_t Now() { return platform::GetClock().PerformanceCounter(); }

TExchangeFolderNotice& Notice() {
    static TExchangeFolderNotice notice;
    return notice;
}

// The folder whose refusal was reported last, which keeps later run starts from repeating it.
QString& SaidFolder() {
    static QString folder;
    return folder;
}

}  // namespace

void SetExchangeFolderNotice(TExchangeFolderNotice notice) { Notice() = std::move(notice); }

QString RefusedExchangeFolderText() {
    const platform::TRefusedEndpointFolder refused = platform::RefusedEndpointFolder();
    using W = platform::TEndpointFolderRefusal;
    const char* why = nullptr;
    switch (refused.why) {
        // An empty text tells SayRefusedExchangeFolder that there is nothing to report.
        case W::None: return {};
        case W::Link:
            why = ByLanguage("ein symbolischer Link", "a symbolic link", "un lien symbolique");
            break;
        case W::NotFolder:
            why = ByLanguage("kein Ordner", "not a folder", "pas un dossier");
            break;
        case W::Foreign:
            why = ByLanguage("geh\xF6rt einem anderen Benutzer", "owned by another user", "appartient \xE0 un autre utilisateur");
            break;
        case W::OpenToOthers:
            // The French literal is split after \xE9 because the "c" that follows is a hex digit
            // and would extend the escape.
            why = ByLanguage("andere Benutzer d\xFCrfen darin schreiben", "other users may write in it",
                             "d'autres utilisateurs peuvent y \xE9" "crire");
            break;
    }
    return FromCp1252(ByLanguage("Kein Datenaustausch (DDE): der Ordner", "No data exchange (DDE): the folder",
                                 "Pas d'\xE9" "change de donn\xE9" "es (DDE) : le dossier")) +
           QStringLiteral(" \"") + refused.folder + QStringLiteral("\" ") +
           FromCp1252(ByLanguage("wird nicht benutzt", "is not used", "n'est pas utilis\xE9")) + QStringLiteral(" (") +
           FromCp1252(why) + QStringLiteral(").");
}

bool SayRefusedExchangeFolder() {
    // The folder as the exchange finds it now.
    if (!platform::EndpointFolder(QStringLiteral("dde")).isEmpty()) return false;
    const QString text = RefusedExchangeFolderText();
    if (text.isEmpty()) return false;
    const QString folder = platform::RefusedEndpointFolder().folder;
    if (SaidFolder() == folder) return false;
    // Remembered before the notice is called, so a run start from within the notice would not
    // report the same folder again.
    SaidFolder() = folder;
    if (Notice()) {
        Notice()(text);
    } else {
        qWarning("%s", qUtf8Printable(text));
    }
    return true;
}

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
    // Without this the other servers would read JustUpdated through a dangling pointer.
    if (g_turnHolder == this) g_turnHolder = nullptr;
}

TBT_DDE_Server* TBT_DDE_Server::TurnHolder() { return g_turnHolder; }

void TBT_DDE_Server::SetDdeBoardName(const std::string& boardName) {
    BoardPrefix = boardName;
    ClearItems();
}

void TBT_DDE_Server::ClearItems() {
    platform::TDdeServer& server = platform::TDdeServer::Instance();
    // Removal goes by the stored names, not by ItemName, so it still finds the items after the
    // prefix, number or input count has changed.
    for (const std::string& name : Items) server.RemoveItem(name);
    Items.clear();
}

std::string TBT_DDE_Server::ItemName(int i) const {
    // Prefix "MAIN", number 2 and input 3 give MAIN_DDES2_S3.
    return BoardPrefix + "_" + TypeTag + std::to_string(Number) + "_S" + std::to_string(i);
}

void TBT_DDE_Server::CreateItems() {
    // A component without a positive number gets no items, so Items stays empty and Calculate has
    // nothing to send.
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
    // Compares in ticks without dividing: at 10,000,000 ticks per second, 9,999 ticks are too few
    // and 10,000 (1 ms) are enough.
    if ((now - g_lastUpdate) * 1000 < platform::GetClock().PerformanceFrequency()) return;
    // The turn is free once its holder has rested. After server A updates, B must wait until A's
    // next eligible step clears A's flag; then whichever server is stepped first takes over.
    if (g_turnHolder == nullptr || !g_turnHolder->JustUpdated) g_turnHolder = this;
    if (g_turnHolder != this) return;
    // The resting step: it sends nothing and leaves g_lastUpdate alone, so the next server need
    // not wait another millisecond. A lone server therefore updates in every second eligible step.
    if (JustUpdated) {
        JustUpdated = false;
        return;
    }
    g_lastUpdate = now;
    // Advancing before sending makes the order 1, 2, 3, 0 for four inputs after a run start; with
    // a single input the cursor wraps straight back to 0.
    ++ItemCursor;
    if (ItemCursor >= static_cast<int>(Inputs.size())) ItemCursor = 0;
    if (ItemCursor < static_cast<int>(Items.size())) {
        const std::string text = GetInputText(ItemCursor);
        platform::TDdeServer& server = platform::TDdeServer::Instance();
        const std::string& item = Items[static_cast<std::size_t>(ItemCursor)];
        // An unchanged text is not set again, though it still uses up the turn.
        if (server.ItemText(item) != text) server.SetItemText(item, text);
    }
    JustUpdated = true;
}

void TBT_DDE_Server::SimStart() {
    // Restarts the shared time limit, so every server waits a millisecond from here.
    g_lastUpdate = Now();
    ItemCursor = 0;
    SayRefusedExchangeFolder();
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
    // If the row was not offered, index still matches the present count and nothing changes. The
    // items are rebuilt below because there is one for each input.
    if (index >= 0 && index < kMaxInputs && index + 1 != InputCount) SetInputCount(index + 1);
    ClearItems();
    CreateItems();
    return result;
}

std::string TBT_DDE_Server::GetTypeName() const { return ByLanguage("DDE Server", "DDE server", "Serveur DDE"); }

}  // namespace nemrix
