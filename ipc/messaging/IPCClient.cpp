#include "messaging/IPCClient.h"

#include "messaging/SocketClient.h"

namespace Korvane::IPC
{

namespace
{
/// The client of a transport this platform lacks: nothing ever connects.
class UnavailableClient : public IMessageClient
{
public:
    using IMessageClient::IMessageClient;
    IPCErrorCode SendMessage(const std::string&, bool) override { return IPCErrorCode::ConnectionError; }
    IPCErrorCode SendRequest(const std::string&, bool) override { return IPCErrorCode::ConnectionError; }
    IPCErrorCode WaitForReply(std::string&) override { return IPCErrorCode::ConnectionError; }
    std::pair<IPCErrorCode, bool> EnsureConnected() override { return {IPCErrorCode::ConnectionError, true}; }
    IPCErrorCode Reconnect() override { return IPCErrorCode::ConnectionError; }
};

std::unique_ptr<IMessageClient> MakeClient(const std::string& name, const std::string& endpoint, TransportKind kind,
                                           NotificationHandler handler, uint32_t timeoutMs, bool connectNow)
{
    if (kind == TransportKind::Socket)
        return std::make_unique<SocketClient>(name, endpoint, std::move(handler), timeoutMs, connectNow);
    return std::make_unique<UnavailableClient>(name, endpoint);
}
} // namespace

IPCClient::IPCClient(std::string clientName, std::string endpointName, TransportKind kind, NotificationHandler handler,
                     uint32_t timeoutMs, bool /*privileged*/, bool connectNow)
    : IMessageClient(clientName, endpointName),
      mClient(MakeClient(clientName, endpointName, kind, std::move(handler), timeoutMs, connectNow))
{
    if (connectNow)
        (void)EnsureConnected();
}

IPCClient::~IPCClient() = default;

IPCErrorCode IPCClient::SendMessage(const std::string& text, bool autoConnect)
{
    if (autoConnect)
        if (const auto connected = EnsureConnected(); connected.first != IPCErrorCode::Success)
            return connected.first;
    return mClient->SendMessage(text, false);
}

IPCErrorCode IPCClient::SendRequest(const std::string& text, bool autoConnect)
{
    if (autoConnect)
        if (const auto connected = EnsureConnected(); connected.first != IPCErrorCode::Success)
            return connected.first;
    return mClient->SendRequest(text, false);
}

IPCErrorCode IPCClient::Request(const std::string& text, std::string& reply)
{
    const IPCErrorCode sent = SendRequest(text, true);
    if (sent != IPCErrorCode::Success)
        return sent;
    return WaitForReply(reply);
}

} // namespace Korvane::IPC
