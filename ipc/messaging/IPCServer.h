#pragma once
// The server facade: chooses the transport of an endpoint once and forwards to it.

#include "messaging/IMessageServer.h"
#include "messaging/IPCErrorCode.h"

#include <memory>
#include <string>

namespace Korvane::IPC
{

/// A server of one named endpoint over the chosen transport. Only the socket transport exists on
/// this platform; asking for XPC throws std::invalid_argument. Destroying the facade stops the
/// server first.
class IPCServer : public IMessageServer
{
public:
    IPCServer(std::string endpointName, TransportKind kind);
    ~IPCServer() override;

    void RunServer(MessageHandler handler) override { mServer->RunServer(std::move(handler)); }
    bool IsRunning() const override { return mServer->IsRunning(); }
    void StopServer() override { mServer->StopServer(); }
    void SendNotification(std::weak_ptr<Session> session, const std::string& text) override
    {
        mServer->SendNotification(std::move(session), text);
    }
    bool HasPendingNotifications() const override { return mServer->HasPendingNotifications(); }
    bool IsListening() const override { return mServer->IsListening(); }
    bool IsHeldElsewhere() const override { return mServer->IsHeldElsewhere(); }
    std::size_t GetSessionCount() const override { return mServer->GetSessionCount(); }
    void InjectMessage(const std::string& source, const std::string& text) override
    {
        mServer->InjectMessage(source, text);
    }

private:
    std::unique_ptr<IMessageServer> mServer;
};

} // namespace Korvane::IPC
