/*
 * Mirrors the text of a remote item on an output, and in the poke variant also sends text back.
 * SetConversation supplies the shared conversation; from then on Calculate either retries the link
 * or compares the item's text with LastText and passes on changes. Connected decides between the
 * two paths, and while it is true conversation_ must not be null, because Calculate uses the
 * pointer unchecked.
 */
#include "components/system/BT_DDE_Client.h"

#include "components/system/BT_DDE_Server.h"
#include "core/model/Props.h"
#include "core/run/Netze.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"
#include "platform/DdeClient.h"

namespace nemrix {

TBT_DDE_Client::TBT_DDE_Client() {
    TypeTag = "DDEC";
    HelpContext = kHelpContext;
    HasDialog = true;
    Topic = "DDE";
    SetInputCount(0);
    SetOutputCount(1);
}

void TBT_DDE_Client::SetConversation(platform::TDdeClientConv* conversation, bool connected) {
    conversation_ = conversation;
    Connected = connected;
    LinkAttempts = 0;
    // The current period counts as already tried. Set at tick 7000 (period 2), the first retry
    // comes in the first step from tick 9000 on (period 3), not a full 3 seconds later.
    lastTryPeriod_ = platform::GetClock().TickCount() / kRetryPeriodMs;
}

void TBT_DDE_Client::Retry() {
    const uint32_t period = platform::GetClock().TickCount() / kRetryPeriodMs;
    if (period == lastTryPeriod_ || conversation_ == nullptr) return;
    // Noted before the attempt, so a failed link also waits for the next period instead of being
    // tried in every step.
    lastTryPeriod_ = period;
    // A client on the same conversation may have linked it again already: then it only needs
    // this client's item.
    ++LinkAttempts;
    if (!conversation_->Linked()) {
        const TDdeConnecting connecting;
        if (!conversation_->SetLink(Service, Topic)) return;
    }
    // Calculate returns after Retry, so the item's text is first read in the following step.
    Connected = true;
    conversation_->StartAdvise(Item);
}

void TBT_DDE_Client::Calculate() {
    if (!Connected) {
        Retry();
        return;
    }
    const std::string text = conversation_->ItemText(Item);
    // The output is written only when the text has changed.
    if (text != LastText) {
        LastText = text;
        SetOutputText(0, text);
    }
}

void TBT_DDE_Client::SimStart() {
    SayRefusedExchangeFolder();
    if (Connected && conversation_ != nullptr) conversation_->StartAdvise(Item);
    // The first text of the run reaches the output even when it equals the last one.
    LastText += "x";
}

void TBT_DDE_Client::SimStop() {
    SimStart();
    Connected = false;
    // The conversation is shared with other clients, so only the advise on this client's item is
    // ended, and this must happen before the pointer is dropped.
    if (conversation_ != nullptr) conversation_->StopAdvise(Item);
    conversation_ = nullptr;
}

void TBT_DDE_Client::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "$";
}

void TBT_DDE_Client::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawBodyText(canvas, "DDE", 0);
}

int TBT_DDE_Client::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetCaption(), 0);
    TPropScrollbox& page = dialog.Page();
    // The rows edit copies, which reach the members only when the dialog returns 1.
    std::string service = Service;
    std::string topic = Topic;
    std::string item = Item;
    page.AddEditRow(Translate("Server"), service, 0, 200);
    page.AddEditRow(Translate("Thema"), topic, 0, 200);
    page.AddEditRow(Translate("Objekt"), item, 0, 200);
    TOptionRows options(page, *this);
    const int result = dialog.ShowModal();
    if (result == 1) {
        Service = service;
        Topic = topic;
        Item = item;
        options.Apply();
    }
    return result;
}

std::string TBT_DDE_Client::GetTypeName() const { return ByLanguage("DDE Client", "DDE client", "Client DDE"); }

void TBT_DDE_Client::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteString(Service);
    writer.WriteString(Topic);
    writer.WriteString(Item);
}

void TBT_DDE_Client::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    Service = reader.ReadString();
    Topic = reader.ReadString();
    Item = reader.ReadString();
}

// ---- poke client

TBT_DDE_Client_Poke::TBT_DDE_Client_Poke() {
    TypeTag = "DDECP";
    SetInputCount(2);
}

void TBT_DDE_Client_Poke::Calculate() {
    // The base step comes first, as it may establish the link that the next check asks for.
    TBT_DDE_Client::Calculate();
    if (!Connected || Conversation() == nullptr) return;
    const bool clock = GetInputBool(kInClock);
    if (clock == LastClock) return;
    // Stored on both edges; the rising one then returns, so only a change from true to false
    // pokes. While unconnected this line is not reached: a clock that was last seen high and has
    // fallen meanwhile still pokes once in the first connected step.
    LastClock = clock;
    if (clock) return;
    std::string text = GetInputText(kInText);
    // A text of 1200 characters is cut to its first 1000.
    if (text.size() > kMaxPoke) text.resize(kMaxPoke);
    Conversation()->Poke(Item, text);
}

void TBT_DDE_Client_Poke::NameInputPins() {
    if (Inputs.size() >= 2) {
        Inputs[kInText]->PinLabel = "$";
        Inputs[kInClock]->PinLabel = "|CLK";
    }
}

}  // namespace nemrix
