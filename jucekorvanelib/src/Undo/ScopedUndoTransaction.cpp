#include "Undo/ScopedUndoTransaction.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Preset/manager/IPresetManager.h"
#include "Undo/IUndoSystemGetter.h"

namespace Korvane::JuceKorvaneLib
{

IUndoSystem* UndoSystemOf(const IPresetManager* presets)
{
    IUndoSystemGetter* getter = presets != nullptr ? presets->GetUndoSystemGetter() : nullptr;
    return getter != nullptr ? getter->GetUndoSystem() : nullptr;
}

IUndoSystem* UndoSystemOf(const DeclarativeUI::IParameterControllerGenerator* generator)
{
    const auto* builder = dynamic_cast<const DeclarativeUI::UIBuilder*>(generator);
    return builder != nullptr ? UndoSystemOf(builder->GetPresetManager()) : nullptr;
}

ScopedUndoTransaction::ScopedUndoTransaction(IUndoSystem* undo, const std::string& name)
{
    if (undo == nullptr || undo->IsTransactionOpen())
        return;
    undo->BeginTransaction(name, false);
    mUndo = undo;
}

ScopedUndoTransaction::~ScopedUndoTransaction() { End(); }

void ScopedUndoTransaction::End()
{
    if (mUndo == nullptr)
        return;
    IUndoSystem* undo = mUndo;
    mUndo = nullptr;
    // The edits that follow at once (the drag of a point just added) join the step.
    undo->EndTransaction(true);
}

} // namespace Korvane::JuceKorvaneLib
