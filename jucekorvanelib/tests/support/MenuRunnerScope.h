#pragma once
// The menu seam of a test for one scope.

#include "widgets/MenuRunner.h"

#include <utility>

namespace MenuTest
{
/// Answers the menus through `runner` for the scope's life, then gives them back to the user
/// (Reset or the scope's end, however the test ends: a failed ASSERT returns early), so that no
/// later step or test meets a runner whose captures are gone. Message thread.
class ScopedPopupMenuRunner
{
public:
    explicit ScopedPopupMenuRunner(Korvane::JuceKorvaneLib::PopupMenuRunner runner)
    {
        Korvane::JuceKorvaneLib::SetPopupMenuRunner(std::move(runner));
    }
    ~ScopedPopupMenuRunner() { Reset(); }
    ScopedPopupMenuRunner(const ScopedPopupMenuRunner&) = delete;
    ScopedPopupMenuRunner& operator=(const ScopedPopupMenuRunner&) = delete;
    void Reset()
    {
        if (!mInstalled)
            return;
        Korvane::JuceKorvaneLib::SetPopupMenuRunner(nullptr);
        mInstalled = false;
    }

private:
    bool mInstalled = true;
};
} // namespace MenuTest
