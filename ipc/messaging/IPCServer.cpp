#include "messaging/IPCServer.h"

#include "messaging/SocketServer.h"

#include <stdexcept>

namespace Korvane::IPC
{

namespace
{
std::unique_ptr<IMessageServer> MakeServer(const std::string& endpointName, TransportKind kind)
{
    if (kind == TransportKind::Socket)
        return std::make_unique<SocketServer>(endpointName);
    throw std::invalid_argument("IPCServer: the XPC transport does not exist on this platform");
}
} // namespace

IPCServer::IPCServer(std::string endpointName, TransportKind kind)
    : IMessageServer(endpointName), mServer(MakeServer(endpointName, kind))
{
}

IPCServer::~IPCServer()
{
    mServer->StopServer();
    mServer.reset();
}

} // namespace Korvane::IPC
