#pragma once
// The client side of a DDE-style conversation: one link to a (service, topic) pair of a data
// server, shared by every DDE client component that names the same pair during a run.
//
// Linux has no DDE. What answers a conversation is a DDE transport installed here
// (SetDdeTransport); without one no server answers, so SetLink fails and the client components
// stay unconnected (and retry during the run, as they do on a missing server). Tests install a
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

// A new conversation from the transport in force; without one, a conversation that no server
// answers.
std::unique_ptr<TDdeClientConv> CreateDdeClientConv();
// Installs a transport (nullptr: none). The caller keeps ownership.
void SetDdeTransport(TDdeTransport* transport);

}  // namespace nemrix::platform
