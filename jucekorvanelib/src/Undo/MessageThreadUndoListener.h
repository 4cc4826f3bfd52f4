#pragma once
// A listener of the undo history whose callback always runs on the message thread.

#include "Undo/IUndoSystem.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Korvane::JuceKorvaneLib
{
class IUndoSystemGetter;

/// Registers with an instance's history and runs `onChanged` on the message thread after every
/// change: at once when the history changes there, otherwise posted to the message queue (changes
/// that arrive while one is posted share it). A posted call that finds the listener gone does
/// nothing. Construct and destroy on the message thread.
class MessageThreadUndoListener : public IUndoSystem::Listener
{
public:
    MessageThreadUndoListener(IUndoSystemGetter* getter, std::function<void()> onChanged);
    ~MessageThreadUndoListener();
    MessageThreadUndoListener(const MessageThreadUndoListener&) = delete;
    MessageThreadUndoListener& operator=(const MessageThreadUndoListener&) = delete;

    /// The history, or null without a getter.
    IUndoSystem* GetUndoSystem() const;
    IUndoSystemGetter* GetGetter() const { return mGetter; }

    void UndoSystemChanged() override;

private:
    struct Shared
    {
        std::atomic<bool> alive {true};
        std::atomic<bool> posted {false};
    };
    IUndoSystemGetter* mGetter;
    std::function<void()> mOnChanged;
    std::shared_ptr<Shared> mShared = std::make_shared<Shared>();
};
} // namespace Korvane::JuceKorvaneLib
