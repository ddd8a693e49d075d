#include "platform/DdeClient.h"

namespace nemrix::platform {

namespace {
TDdeTransport* g_transport = nullptr;
}

bool TDdeClientConv::SetLink(const std::string& service, const std::string& topic) {
    service_ = service;
    topic_ = topic;
    linked_ = false;  // no transport answers here
    return false;
}

void TDdeClientConv::CloseLink() { linked_ = false; }

void TDdeClientConv::ServerClosed() {
    linked_ = false;
    if (OnClose) {
        TCloseEvent handler = OnClose;  // the handler may replace itself
        handler(this);
    }
}

std::unique_ptr<TDdeClientConv> CreateDdeClientConv() {
    if (g_transport != nullptr) {
        if (auto conversation = g_transport->CreateConversation()) return conversation;
    }
    return std::make_unique<TDdeClientConv>();
}

void SetDdeTransport(TDdeTransport* transport) { g_transport = transport; }

}  // namespace nemrix::platform
