#pragma once
// The client side of the message transport: a client opens a named endpoint and sends it
// messages, each either without a reply or as a request that waits for one reply.

#include "messaging/IMessageServer.h"
#include "messaging/IPCErrorCode.h"

#include <string>
#include <utility>

namespace Korvane::IPC
{

/// A client of one named endpoint. One thread at a time uses a client; at most one request is
/// outstanding (sent, its reply not yet collected with WaitForReply).
class IMessageClient
{
public:
    IMessageClient(std::string clientName, std::string endpointName)
        : name(std::move(clientName)), endpoint(std::move(endpointName))
    {
    }
    virtual ~IMessageClient() = default;
    IMessageClient(const IMessageClient&) = delete;
    IMessageClient& operator=(const IMessageClient&) = delete;

    /// Replaces the name sent as "source"; answers the stored name.
    virtual std::string SetName(std::string newName)
    {
        name = std::move(newName);
        return name;
    }
    /// Sends a text that expects no reply (connecting first with `autoConnect`); Rejected while
    /// a request awaits WaitForReply.
    virtual IPCErrorCode SendMessage(const std::string& text, bool autoConnect) = 0;
    /// Sends a request and returns at once; WaitForReply collects the outcome. Rejected while an
    /// earlier request awaits WaitForReply.
    virtual IPCErrorCode SendRequest(const std::string& text, bool autoConnect) = 0;
    /// Waits for the outstanding request's answer or failure; the reply text goes to `reply` on
    /// success. NoPendingRequest without one. The request is no longer outstanding afterwards.
    virtual IPCErrorCode WaitForReply(std::string& reply) = 0;
    /// Success and false on a live connection; otherwise the result of opening a new one and true.
    virtual std::pair<IPCErrorCode, bool> EnsureConnected() = 0;
    /// Drops any connection and opens a new one.
    virtual IPCErrorCode Reconnect() = 0;

    /// The client's own name, sent as "source".
    std::string name;
    /// The endpoint name of the server.
    std::string endpoint;
};

} // namespace Korvane::IPC
