#pragma once
// The DDE client: holds an advise link on one item of another program's data-exchange service
// (service, topic, item) and drives its text output "$" with the item's text. The board gives it
// its conversation at run preparation; a client without a partner stays unconnected, keeps its
// last text and tries again in the first step of every new 3-second period of the tick count.
//
// The poke client does the same and, while connected, pokes the text of its input "$" (at most
// 1000 characters) into the item on every falling edge of "|CLK".
#include <cstdint>
#include <string>

#include "core/board/JumpDdeLinks.h"
#include "core/model/GrundBT.h"

namespace nemrix {

class TBT_DDE_Client : public TGrundBT, public TDdeClientLink {
    NEMRIX_CLASS(TBT_DDE_Client, TGrundBT)

public:
    static constexpr int kHelpContext = 18862;
    static constexpr uint32_t kRetryPeriodMs = 3000;

    TBT_DDE_Client();

    std::string Service;
    std::string Topic;
    std::string Item;
    bool Connected = false;
    std::string LastText;  // the item text put on the output last
    int LinkAttempts = 0;  // links tried in steps of this run (not the board's first one)

    // TDdeClientLink
    std::string DdeService() const override { return Service; }
    std::string DdeTopic() const override { return Topic; }
    void SetConversation(platform::TDdeClientConv* conversation, bool connected) override;
    platform::TDdeClientConv* Conversation() const override { return conversation_; }
    void MarkDisconnected() override { Connected = false; }

    void Calculate() override;
    void SimStart() override;
    void SimStop() override;
    void NameOutputPins() override;
    void Paint(QPainter* canvas) override;
    // Rows "Server", "Thema", "Objekt", then the options block; OK writes them back.
    int EditProperties() override;
    std::string GetTypeName() const override;
    // After the base record: String service, String topic, String item.
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;

private:
    // Links the conversation once per 3-second period while unconnected.
    void Retry();

    platform::TDdeClientConv* conversation_ = nullptr;  // the board's, shared
    uint32_t lastTryPeriod_ = 0;                         // tick count / 3000 at the last link try
};

class TBT_DDE_Client_Poke : public TBT_DDE_Client {
    NEMRIX_CLASS(TBT_DDE_Client_Poke, TBT_DDE_Client)

public:
    static constexpr int kInText = 0;
    static constexpr int kInClock = 1;
    static constexpr std::size_t kMaxPoke = 1000;

    TBT_DDE_Client_Poke();

    bool LastClock = false;

    void Calculate() override;
    void NameInputPins() override;
};

}  // namespace nemrix
