#include "Undo/MessageThreadUndoListener.h"

#include "Undo/IUndoSystemGetter.h"

#include <juce_events/juce_events.h>

namespace Korvane::JuceKorvaneLib
{
MessageThreadUndoListener::MessageThreadUndoListener(IUndoSystemGetter* getter, std::function<void()> onChanged)
    : mGetter(getter), mOnChanged(std::move(onChanged))
{
    if (mGetter != nullptr)
        mGetter->AddUndoListener(this);
}

MessageThreadUndoListener::~MessageThreadUndoListener()
{
    mShared->alive = false;
    if (mGetter != nullptr)
        mGetter->RemoveUndoListener(this);
}

IUndoSystem* MessageThreadUndoListener::GetUndoSystem() const
{
    return mGetter != nullptr ? mGetter->GetUndoSystem() : nullptr;
}

void MessageThreadUndoListener::UndoSystemChanged()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && manager->isThisTheMessageThread())
    {
        if (mOnChanged)
            mOnChanged();
        return;
    }
    if (manager == nullptr || mShared->posted.exchange(true))
        return;
    std::weak_ptr<Shared> weak = mShared;
    const bool queued = juce::MessageManager::callAsync([weak, this] {
        const auto shared = weak.lock();
        if (shared == nullptr || !shared->alive)
            return;
        shared->posted = false;
        if (mOnChanged)
            mOnChanged();
    });
    if (!queued)
        mShared->posted = false;
}
} // namespace Korvane::JuceKorvaneLib
