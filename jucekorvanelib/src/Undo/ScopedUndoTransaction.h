#pragma once
// One named undo step around a group of edits, over the undo history of the build's preset
// manager (the history the widgets reach through their parameter-controller generator).

#include <string>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class IUndoSystem;
namespace DeclarativeUI
{
class IParameterControllerGenerator;
}

/// The undo history of a preset manager; null without a manager or a history.
IUndoSystem* UndoSystemOf(const IPresetManager* presets);
/// The undo history of the preset manager of the builder behind a widget's parameter-controller
/// generator; null when the generator is no builder or the builder has no history.
IUndoSystem* UndoSystemOf(const DeclarativeUI::IParameterControllerGenerator* generator);

/// Opens a transaction named `name` when no transaction is open and ends it when the guard
/// goes (also while an exception passes); with one already open it does nothing, so the edits
/// join the open one. Without a history (null) it does nothing. Message thread only.
class ScopedUndoTransaction
{
public:
    ScopedUndoTransaction(IUndoSystem* undo, const std::string& name);
    ~ScopedUndoTransaction();
    ScopedUndoTransaction(const ScopedUndoTransaction&) = delete;
    ScopedUndoTransaction& operator=(const ScopedUndoTransaction&) = delete;

    /// Whether this guard opened the transaction (and so ends it).
    bool OwnsTransaction() const { return mUndo != nullptr; }
    /// Ends the transaction now when this guard opened it; the destructor then does nothing.
    void End();

private:
    IUndoSystem* mUndo = nullptr;
};

} // namespace Korvane::JuceKorvaneLib
