#pragma once
// Which of the layer values the editor processors report go on to the synthesizer.

#include "Params/InternalParamIds.h"

#include <cstdint>
#include <unordered_map>

namespace Korvane::QuartonyxEditor
{
/// Decides, for every change of a layer (A or B) and of the current value it derives from,
/// whether a layer value the processors reported goes to the synthesizer. Message thread.
///
/// Only a new layer value the processors derived from an edit goes: values that came from the
/// synthesizer or a preset must not go back to it, and after a load the processors move the
/// layers by their own arithmetic (a current value a hair away from the one they derived gives
/// layers a rounding away from the loaded ones), which belongs to the load. So a reported value
/// goes only while the last change of its current value was an edit, not a load's or a
/// restore's write; a load that writes the layer or the current value ends that, whatever order
/// the reports come in.
///
/// An edit whose layers a morph link moved and sent itself (LinkSent) owns them: the link's
/// values went, and what the processors report for the layer while its current value still
/// holds that edit is a repeat a rounding away, or was derived before the link's write from an
/// older state (a load's current value taken before its layers, say) and would leave the
/// synthesizer on a value the panel no longer shows. The edit is told by the current value it
/// gave, not by when its parts came: a change of the current value to another value ends the
/// link's hold whichever of the link and this gate hears the change first.
class LayerReportGate
{
public:
    enum class Verdict
    {
        kNone,      ///< not a processor's new layer value
        kSend,      ///< derived from an edit: goes to the synthesizer
        kLoadMove,  ///< moved by the processors after a load or a restore: kept back
        kLinkOwned, ///< the morph link sent this edit's layer itself: kept back
    };

    /// `layer` is derived by the processors from the current value `current` (set-up).
    void Bind(uint32_t layer, uint32_t current)
    {
        mCurrentOf[layer] = current;
        mEdited.emplace(current, false);
    }

    /// A morph link moved `layer` and sent it for the edit that gave its current value `edited`.
    void LinkSent(uint32_t layer, float edited) { mLinkEdit[layer] = edited; }

    /// The current value that `layer` is derived from, or kNoParamId.
    uint32_t CurrentOf(uint32_t layer) const
    {
        const auto found = mCurrentOf.find(layer);
        return found != mCurrentOf.end() ? found->second : WrapperLib::kNoParamId;
    }

    /// Whether layers derive from the current value `id`.
    bool IsCurrentValue(uint32_t id) const { return mEdited.find(id) != mEdited.end(); }

    /// Whether `pred` holds for any layer derived from the current value `current`.
    template <class Pred>
    bool AnyLayerOf(uint32_t current, Pred&& pred) const
    {
        for (const auto& [layer, bound] : mCurrentOf)
            if (bound == current && pred(layer))
                return true;
        return false;
    }

    /// `id` is a current value that layers derive from and `x` is not the last value seen of it.
    bool IsCurrentValueChange(uint32_t id, float x) const
    {
        if (mEdited.find(id) == mEdited.end())
            return false;
        const auto last = mLast.find(id);
        return last == mLast.end() || last->second != x;
    }

    /// A change of `id` (a layer, a current value or another parameter): `processor` when the
    /// processors report it, `loading` while a load's or a restore's values are written.
    Verdict OnChange(uint32_t id, float x, bool processor, bool loading)
    {
        const auto [last, inserted] = mLast.emplace(id, x);
        const bool changed = inserted || last->second != x;
        last->second = x;
        if (const auto edited = mEdited.find(id); edited != mEdited.end())
        {
            // The processors' own report of a current value (the morph of the layers they hold,
            // a rounding away from the edit's) is no edit of it.
            if (!processor)
            {
                if (changed)
                    edited->second = !loading;
                mWritten[id] = x;
                EndLinkEdits(id, x);
            }
            return Verdict::kNone;
        }
        const auto current = mCurrentOf.find(id);
        if (!processor)
        {
            if (loading && current != mCurrentOf.end())
                mEdited[current->second] = false;
            return Verdict::kNone;
        }
        if (!changed)
            return Verdict::kNone;
        // A layer without a current value of its own is sent as it comes: nothing tells its causes.
        if (current == mCurrentOf.end())
            return loading ? Verdict::kLoadMove : Verdict::kSend;
        if (loading || !mEdited[current->second])
            return Verdict::kLoadMove;
        if (const auto link = mLinkEdit.find(id); link != mLinkEdit.end())
        {
            const auto held = mWritten.find(current->second);
            if (held == mWritten.end() || held->second == link->second)
                return Verdict::kLinkOwned;
        }
        return Verdict::kSend;
    }

private:
    /// The current value `current` was set to `x` (not by the processors): the links' edits of
    /// its layers that gave another value are over.
    void EndLinkEdits(uint32_t current, float x)
    {
        for (auto it = mLinkEdit.begin(); it != mLinkEdit.end();)
        {
            const auto bound = mCurrentOf.find(it->first);
            if (bound != mCurrentOf.end() && bound->second == current && it->second != x)
                it = mLinkEdit.erase(it);
            else
                ++it;
        }
    }

    std::unordered_map<uint32_t, float> mLast;
    std::unordered_map<uint32_t, uint32_t> mCurrentOf;
    /// Per current value: its last change was an edit (not a load's or a restore's write).
    std::unordered_map<uint32_t, bool> mEdited;
    /// Per current value: the value its last change other than the processors' gave.
    std::unordered_map<uint32_t, float> mWritten;
    /// Per layer: the current value of the edit a morph link sent it for.
    std::unordered_map<uint32_t, float> mLinkEdit;
};
} // namespace Korvane::QuartonyxEditor
