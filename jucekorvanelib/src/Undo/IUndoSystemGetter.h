#pragma once
// Where GUI editors find the undo history of their plug-in instance.

#include "Undo/IUndoSystem.h"

namespace Korvane::JuceKorvaneLib
{
/// Access point of an instance's history.
class IUndoSystemGetter
{
public:
    virtual ~IUndoSystemGetter() = default;
    virtual void AddUndoListener(IUndoSystem::Listener* listener) = 0;
    virtual void RemoveUndoListener(IUndoSystem::Listener* listener) = 0;
    virtual IUndoSystem* GetUndoSystem() = 0;
};
} // namespace Korvane::JuceKorvaneLib
