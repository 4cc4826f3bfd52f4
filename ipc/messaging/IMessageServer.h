#pragma once
// The server side of the message transport: a server publishes one named endpoint, hands every
// message to its handler and answers through the session the message came from.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Korvane::IPC
{

/// A server of one named endpoint. Handlers must not throw: the transports do not catch.
class IMessageServer
{
public:
    /// One conversation partner of a server; always held by shared pointers.
    class Session
    {
    public:
        virtual ~Session() = default;
        /// Sends the answer to the request being handled; true when a reply was expected and
        /// has been handed to the transport. Called from inside the handler.
        virtual bool Reply(const std::string& text) = 0;
        /// True for sessions with a remote peer.
        virtual bool HasPeer() const = 0;
        /// The peer's name from the "source" of its most recent message.
        virtual std::string GetSource() const = 0;
        /// The session's number within its server, -1 for a message without a peer.
        virtual int64_t GetId() const = 0;
    };

    /// Stands for a message that did not come from a peer (see InjectMessage).
    class DummySession : public Session
    {
    public:
        explicit DummySession(std::string sourceName) : source(std::move(sourceName)) {}
        bool Reply(const std::string&) override { return false; }
        bool HasPeer() const override { return false; }
        std::string GetSource() const override { return source; }
        int64_t GetId() const override { return -1; }

        std::string source;
    };

    /// Called on the server's thread for every message: the session, the text and whether the
    /// sender waits for a reply.
    using MessageHandler = std::function<void(std::shared_ptr<Session>, const std::string&, bool)>;

    explicit IMessageServer(std::string endpointName) : name(std::move(endpointName)) {}
    virtual ~IMessageServer() = default;
    IMessageServer(const IMessageServer&) = delete;
    IMessageServer& operator=(const IMessageServer&) = delete;

    /// Starts serving with the handler (not empty); returns once the server thread serves.
    /// Does nothing while running.
    virtual void RunServer(MessageHandler handler) = 0;
    /// True from RunServer until a stop is requested.
    virtual bool IsRunning() const = 0;
    /// Stops and waits for the server thread; all sessions are closed. It may run again.
    virtual void StopServer() = 0;
    /// Queues an unsolicited message to the session; ignored while not running.
    virtual void SendNotification(std::weak_ptr<Session> session, const std::string& text) = 0;
    /// True while queued notifications have been neither sent nor dropped.
    virtual bool HasPendingNotifications() const = 0;
    /// True while this server owns its endpoint.
    virtual bool IsListening() const = 0;
    /// True while another server holds this one's endpoint. This server's own hold never counts,
    /// also while it has taken the endpoint and does not listen yet (any thread).
    virtual bool IsHeldElsewhere() const = 0;
    /// The number of sessions that are not closed.
    virtual std::size_t GetSessionCount() const = 0;
    /// Delivers a text to the handler on the server's thread as if a peer of that name had sent
    /// it, without expecting a reply; ignored while not running.
    virtual void InjectMessage(const std::string& source, const std::string& text) = 0;

    /// The endpoint name served.
    std::string name;
};

using MessageHandler = IMessageServer::MessageHandler;
/// Handler of a client for the unsolicited messages of its server; may be empty.
using NotificationHandler = std::function<void(const std::string&)>;

} // namespace Korvane::IPC
