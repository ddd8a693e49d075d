#pragma once
// The client side of a DDE-style conversation: one link to a (service, topic) pair of a data
// server, shared by every DDE client component that names the same pair during a run.
//
// Linux has no DDE. What answers a conversation is a DDE transport installed here
// (SetDdeTransport); without one the program's own data exchange answers (platform/DdeExchange:
// NEMRIX programs of the same user on this computer, and the program itself). Tests may install a
// transport of their own.
#include <functional>
#include <memory>
#include <string>

namespace nemrix::platform {

class TDdeClientConv {
public:
    using TCloseEvent = std::function<void(TDdeClientConv* conversation)>;

    TDdeClientConv() = default;
    virtual ~TDdeClientConv() = default;
    TDdeClientConv(const TDdeClientConv&) = delete;
    TDdeClientConv& operator=(const TDdeClientConv&) = delete;

    // Links the conversation to service and topic (Windows-1252 names); true when a server took
    // the link. The names are kept either way.
    virtual bool SetLink(const std::string& service, const std::string& topic);
    // Ends the link (no close notification).
    virtual void CloseLink();
    bool Linked() const { return linked_; }

    const std::string& DdeService() const { return service_; }
    const std::string& DdeTopic() const { return topic_; }

    // An advise link on an item of the linked server: the item's current text at once, then every
    // change (ItemText). False when not linked or the server has no such item. Starting a link
    // that is already there is a no-op; the links end with the conversation's link.
    virtual bool StartAdvise(const std::string& item);
    virtual void StopAdvise(const std::string& item);
    // The text the server sent last for an advised item (empty before any).
    virtual std::string ItemText(const std::string& item) const;
    // Pokes text into an item of the linked server; false when not linked.
    virtual bool Poke(const std::string& item, const std::string& text);

    // Fired when the server ends the conversation.
    TCloseEvent OnClose;

protected:
    // For transports: the server ended the link. Clears the linked state, then fires OnClose.
    void ServerClosed();

    std::string service_;
    std::string topic_;
    bool linked_ = false;
};

// Creates the conversations of the DDE client components.
class TDdeTransport {
public:
    virtual ~TDdeTransport() = default;
    virtual std::unique_ptr<TDdeClientConv> CreateConversation() = 0;
};

// A new conversation from the transport in force; without one, a conversation of the program's
// own data exchange.
std::unique_ptr<TDdeClientConv> CreateDdeClientConv();
// Installs a transport (nullptr: none). The caller keeps ownership.
void SetDdeTransport(TDdeTransport* transport);

}  // namespace nemrix::platform
