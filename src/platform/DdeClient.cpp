/*
 * Supplies the base conversation, which keeps its names but links to nothing, and chooses who
 * creates the working ones: the installed transport first, then the program's own exchange if
 * there is no transport or it returns null.
 */
#include "platform/DdeClient.h"

#include "platform/DdeExchange.h"

namespace nemrix::platform {

namespace {
TDdeTransport* g_transport = nullptr;
}

bool TDdeClientConv::SetLink(const std::string& service, const std::string& topic) {
    service_ = service;
    topic_ = topic;
    linked_ = false;  // no server answers here
    return false;
}

void TDdeClientConv::CloseLink() { linked_ = false; }

bool TDdeClientConv::StartAdvise(const std::string& /*item*/) { return false; }

void TDdeClientConv::StopAdvise(const std::string& /*item*/) {}

std::string TDdeClientConv::ItemText(const std::string& /*item*/) const { return {}; }

bool TDdeClientConv::Poke(const std::string& /*item*/, const std::string& /*text*/) { return false; }

void TDdeClientConv::ServerClosed() {
    linked_ = false;
    if (OnClose) {
        TCloseEvent handler = OnClose;  // the handler may replace itself
        // linked_ is already false here, so a handler that asks Linked() sees the link as ended.
        handler(this);
    }
}

std::unique_ptr<TDdeClientConv> CreateDdeClientConv() {
    if (g_transport != nullptr) {
        if (auto conversation = g_transport->CreateConversation()) return conversation;
    }
    return CreateExchangeConversation();
}

void SetDdeTransport(TDdeTransport* transport) { g_transport = transport; }

}  // namespace nemrix::platform
