#pragma once
// The client facade: chooses the transport of an endpoint once and forwards to it.

#include "messaging/IMessageClient.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::IPC
{

/// A client of one named endpoint over the chosen transport. The XPC transport does not exist on
/// this platform: a client of that kind answers ConnectionError to every operation. SetName
/// changes only the facade's name; the transport keeps the one it was made with.
class IPCClient : public IMessageClient
{
public:
    /// `timeoutMs` bounds every write and every wait for a reply; `privileged` is XPC's only;
    /// with `connectNow` the connection is opened at once.
    IPCClient(std::string clientName, std::string endpointName, TransportKind kind, NotificationHandler handler,
              uint32_t timeoutMs, bool privileged, bool connectNow);
    ~IPCClient() override;

    IPCErrorCode SendMessage(const std::string& text, bool autoConnect) override;
    IPCErrorCode SendRequest(const std::string& text, bool autoConnect) override;
    IPCErrorCode WaitForReply(std::string& reply) override { return mClient->WaitForReply(reply); }
    std::pair<IPCErrorCode, bool> EnsureConnected() override { return mClient->EnsureConnected(); }
    IPCErrorCode Reconnect() override { return mClient->Reconnect(); }

    /// Sends a request and waits for its reply: SendRequest (connecting when needed), then
    /// WaitForReply.
    IPCErrorCode Request(const std::string& text, std::string& reply);

private:
    std::unique_ptr<IMessageClient> mClient;
};

} // namespace Korvane::IPC
