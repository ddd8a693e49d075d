#pragma once
// What the board and its run preparation ask of the jump and DDE components. The components
// themselves live with the analog and system group; they implement these interfaces next to their
// component base, and the board finds them with dynamic_cast.
#include <string>

namespace nemrix {

namespace platform {
class TDdeClientConv;  // the shared DDE conversation of the platform layer
}

// The jump component (TBTJump). The board lists these in CollectJumps; a jump target takes the
// jump whose caption (GetCaption) equals its own.
class TJumpLink {
public:
    virtual ~TJumpLink() = default;
};

// The DDE server component (TBT_DDE_Server).
class TDdeServerLink {
public:
    virtual ~TDdeServerLink() = default;
    // The board hands over its name, the prefix of the component's DDE items; the component drops
    // the items it has.
    virtual void SetDdeBoardName(const std::string& boardName) = 0;
    // Removes all of the component's DDE server items.
    virtual void ClearItems() = 0;
    // One item per input, named board name, "_", type tag and number, "_S" and the input index,
    // with the text "0"; only when the component's number is positive.
    virtual void CreateItems() = 0;
};

// The DDE client component (TBT_DDE_Client and its poke variant), connected at run preparation.
class TDdeClientLink {
public:
    virtual ~TDdeClientLink() = default;
    virtual std::string DdeService() const = 0;
    virtual std::string DdeTopic() const = 0;
    // The shared conversation (not owned) and whether linking it to service and topic succeeded;
    // the component attaches its DDE item to the conversation.
    virtual void SetConversation(platform::TDdeClientConv* conversation, bool connected) = 0;
    virtual platform::TDdeClientConv* Conversation() const = 0;
    // The conversation closed: not connected any more (the component retries during the run).
    virtual void MarkDisconnected() = 0;
};

}  // namespace nemrix
