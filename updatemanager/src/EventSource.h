#pragma once
// Listener lists: a source tells its listeners about events of one type, on the calling thread.

#include <set>

namespace Korvane
{

/// Receives events of type T.
template <typename T>
class IEventListener
{
public:
    virtual ~IEventListener() = default;
    virtual void OnEvent(const T& event) = 0;
};

/// A set of listeners, called in increasing order of their addresses. A listener may remove itself
/// or another listener from inside OnEvent; a removed listener is not called again.
template <typename T>
class EventSource
{
public:
    void AddListener(IEventListener<T>* listener) { listeners.insert(listener); }
    void RemoveListener(IEventListener<T>* listener) { listeners.erase(listener); }

    void Notify(const T& event)
    {
        const std::set<IEventListener<T>*> snapshot = listeners;
        for (IEventListener<T>* listener : snapshot)
            if (listener != nullptr && listeners.count(listener) != 0)
                listener->OnEvent(event);
    }

    bool HasListener(IEventListener<T>* listener) const { return listeners.count(listener) != 0; }

private:
    std::set<IEventListener<T>*> listeners;
};

} // namespace Korvane
