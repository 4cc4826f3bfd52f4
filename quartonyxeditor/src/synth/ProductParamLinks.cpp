#include "synth/ProductParamLinks.h"

#include "synth/SynthParamActions.h"

#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamSteps.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <Processor/QuartonyxEditorMorph.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace Korvane::QuartonyxEditor
{
namespace
{
using Node = rapidxml::xml_node<char>;
using WrapperLib::InternalParamIds::IsInternalParam;
using WrapperLib::kNoParamId;
using WrapperLib::ParamValue;
namespace Editor = Processor::QuartonyxEditor;

constexpr const char* kParamElement = "param";
constexpr const char* kTitle = "title";
constexpr const char* kName = "name";

/// The origins the links handle: above 10, or exactly 4 or 5.
bool IsHandledOrigin(int origin)
{
    return origin > 10 || origin == 4 || origin == 5;
}

/// Edits of a host parameter made from outside the plug-in's own links: the host and its
/// automation (0), a single host edit (10), MIDI controllers and mappings (11) and the editor
/// (12 and up). The links' own writes (2), the processors' (3), the refresh after a load (4) and
/// incoming MIDI of the synthesizer (5) are not.
bool IsOutsideEdit(int origin)
{
    return origin == 0 || origin >= 10;
}

std::string_view ElementName(const Node& node)
{
    return {node.name(), node.name_size()};
}

/// Every child element with its title and resolved id; other element names throw.
template <typename OnParam>
void ReadParams(const Node& node, const WrapperLib::ParamNameToIdFunction& nameToId,
                const std::map<std::string, std::string>& constants, const char* owner, int line,
                const OnParam& onParam)
{
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (ElementName(*child) != kParamElement)
            throw CException(std::string("[") + owner + "] Unknown node " + std::string(ElementName(*child)),
                             "SetAttributes", line);
        const std::string title = XMLUtils::GetRequiredAttributeString(kTitle, child, nullptr, constants);
        const std::string name = XMLUtils::GetRequiredAttributeString(kName, child, nullptr, constants);
        onParam(title, name, nameToId ? nameToId(name) : kNoParamId);
    }
}
} // namespace

void ParamLinkGesture::Touch(uint32_t id)
{
    if (mOpen)
        return;
    mOpen = true;
    mId = id;
    mHost.BeginParamEdit(2, id);
    startTimer(mGestureMs);
}

void ParamLinkGesture::timerCallback()
{
    stopTimer();
    if (!mOpen)
        return;
    mHost.EndParamEdit(2, mId);
    mOpen = false;
}

// ---- AutoParamLink ---------------------------------------------------------------------------

void AutoParamLink::Register(SynthParamActionRegistry& registry)
{
    registry.Register("auto_param_link",
                      [](const SynthParamActionArgs& a) { return Create(a.node, a.nameToId, a.host, a.constants); });
}

std::unique_ptr<AutoParamLink> AutoParamLink::Create(const Node& node, const WrapperLib::ParamNameToIdFunction& nameToId,
                                                     WrapperLib::IParamActionHost& host,
                                                     const std::map<std::string, std::string>& constants)
{
    std::unique_ptr<AutoParamLink> link(new AutoParamLink(host));
    link->SetAttributes(node, nameToId, constants);
    return link;
}

AutoParamLink::~AutoParamLink()
{
    for (const uint32_t id : mListenedIds)
        StopListeningToParam(id);
}

void AutoParamLink::SetAttributes(const Node& node, const WrapperLib::ParamNameToIdFunction& nameToId,
                                  const std::map<std::string, std::string>& constants)
{
    ReadParams(node, nameToId, constants, "AutoParamLink", 62,
               [this](const std::string& title, const std::string& name, uint32_t id) {
                   if (title == "param_internal")
                   {
                       if (id == kNoParamId || !IsInternalParam(id))
                           throw CException("[AutoParamLink] param_internal must be an internal parameter.",
                                            "AutoParamLink", 72);
                       mInternalId = id;
                   }
                   else if (title == "param_automation")
                   {
                       if (id == kNoParamId || (IsInternalParam(id) && name != "Morph"))
                           throw CException("[AutoParamLink] param_automation must be a vst parameter.",
                                            "AutoParamLink", 79);
                       mAutomationId = id;
                   }
                   else
                       throw CException("[AutoParamLink] Param title " + title +
                                            " is not a valid title for this action.",
                                        "AutoParamLink", 85);
                   mListenedIds.push_back(id);
               });
    if (mInternalId == kNoParamId || mAutomationId == kNoParamId)
        throw CException("[AutoParamLink] Some parameters are missing.", "SetAttributes", 93);
    for (const uint32_t id : mListenedIds)
        mHost.AddParamListener(id, this);
}

void AutoParamLink::onParamChanged(uint32_t id, const ParamValue& value, int origin)
{
    if (!IsHandledOrigin(origin) || id != mInternalId)
        return;
    ParamValue own(value);
    mHost.SetParamValue(2, mInternalId, own);
    mGesture.Touch(mAutomationId);
    ParamValue mirrored(value);
    mHost.SetParamValue(origin == 4 ? 4u : 2u, mAutomationId, mirrored);
}

// ---- MorphParamLink --------------------------------------------------------------------------

void MorphParamLink::Register(SynthParamActionRegistry& registry)
{
    registry.Register("morph_param_link", [](const SynthParamActionArgs& a) {
        std::unique_ptr<MorphParamLink> link = Create(a.node, a.nameToId, a.host, a.constants, a.context.queue);
        link->SetLayersMovedElsewhere(a.context.layersMovedElsewhere);
        link->SetWritingLoadedValues(a.context.writingLoadedValues);
        link->SetUndoStep(a.context.undoStep);
        link->SetLayerSent(a.context.layerSent);
        link->SetDerivedReport(a.context.derivedReport);
        link->SetLayerRecord(a.context.layerRecord);
        link->SetControllerEdit(a.context.controllerEdit);
        link->SetStepLayerValue(a.context.stepLayerValue);
        return link;
    });
}

std::unique_ptr<MorphParamLink> MorphParamLink::Create(const Node& node,
                                                       const WrapperLib::ParamNameToIdFunction& nameToId,
                                                       WrapperLib::IParamActionHost& host,
                                                       const std::map<std::string, std::string>& constants,
                                                       SynthPacketQueue queue)
{
    std::unique_ptr<MorphParamLink> link(new MorphParamLink(host, std::move(queue)));
    link->SetAttributes(node, nameToId, constants);
    return link;
}

MorphParamLink::~MorphParamLink()
{
    for (const uint32_t id : mListenedIds)
        StopListeningToParam(id);
}

void MorphParamLink::SetAttributes(const Node& node, const WrapperLib::ParamNameToIdFunction& nameToId,
                                   const std::map<std::string, std::string>& constants)
{
    ReadParams(node, nameToId, constants, "MorphParamLink", 97,
               [this](const std::string& title, const std::string&, uint32_t id) {
                   const auto requireInternal = [id](const char* role, int line) {
                       if (id == kNoParamId || !IsInternalParam(id))
                           throw CException(std::string("[MorphParamLink] ") + role +
                                                " must be an internal parameter.",
                                            "MorphParamLink", line);
                   };
                   if (title == "morph")
                       mMorphId = id;
                   else if (title == "morph_auto")
                       mMorphAutoId = id;
                   else if (title == "param_morphed")
                   {
                       requireInternal("param_morphed", 113);
                       mMorphedId = id;
                       mMorphedItems = ItemsOf(id);
                   }
                   else if (title == "param_a")
                   {
                       requireInternal("param_a", 123);
                       mAId = id;
                   }
                   else if (title == "param_b")
                   {
                       requireInternal("param_b", 130);
                       mBId = id;
                   }
                   else if (title == "param_automation")
                   {
                       if (id == kNoParamId || IsInternalParam(id))
                           throw CException("[MorphParamLink] param_automation must be a vst parameter.",
                                            "MorphParamLink", 137);
                       mAutomationId = id;
                   }
                   else
                       throw CException("[MorphParamLink] Param title " + title +
                                            " is not a valid title for this action.",
                                        "MorphParamLink", 143);
                   mListenedIds.push_back(id);
               });
    if (mMorphId == kNoParamId || mMorphedId == kNoParamId || mAId == kNoParamId || mBId == kNoParamId ||
        mAutomationId == kNoParamId)
        throw CException("[MorphParamLink] Some parameters are missing.", "SetAttributes", 155);
    for (const uint32_t id : mListenedIds)
        if (id != kNoParamId)
            mHost.AddParamListener(id, this);
    ParamValue morph;
    if (mHost.GetParamValue(mMorphId, morph) && morph.IsFloat())
        mSeenMorph = morph.GetFloat();
}

uint32_t MorphParamLink::ItemsOf(uint32_t id) const
{
    const WrapperLib::ParamDescriptor& descriptor = mHost.GetParamDescriptor(id);
    return descriptor.mIsDiscrete && descriptor.mItemList != nullptr
               ? static_cast<uint32_t>(descriptor.mItemList->size())
               : 0;
}

float MorphParamLink::CurrentValue(uint32_t id) const
{
    ParamValue value;
    return mHost.GetParamValue(id, value) ? value.GetFloat() : 0.0f;
}

float MorphParamLink::MorphedValue(float a, float b, float m) const
{
    // The editor processor's derivation, so that an instance without it derives the same.
    const float v = Editor::MorphLayers(a, b, m);
    if (mMorphedItems == 0)
        return v;
    // A list parameter takes the item the value falls in, as the processor's value comes back.
    const auto item = std::clamp<int64_t>(static_cast<int64_t>(v * static_cast<float>(mMorphedItems)), 0,
                                          static_cast<int64_t>(mMorphedItems) - 1);
    return mMorphedItems == 1 ? 0.0f : static_cast<float>(item) / static_cast<float>(mMorphedItems - 1);
}

std::pair<float, float> MorphParamLink::MovedLayers(float edited, float weightA, float weightB) const
{
    const float m = CurrentValue(mMorphId);
    const float a = CurrentValue(mAId);
    const float b = CurrentValue(mBId);
    // Before the clamp to the range the morph is (B - A) m + A of the layers' values: the layers
    // move by their weights times what the morph lacks. When a layer meets the end of its range,
    // the other one makes up for it where the morph position gives it weight.
    const float delta = edited - ((b - a) * m + a);
    const float movedA = a + delta * weightA;
    const float movedB = b + delta * weightB;
    float newA = std::clamp(movedA, 0.0f, 1.0f);
    float newB = std::clamp(movedB, 0.0f, 1.0f);
    if (newA != movedA && m > 0.0f)
        newB = std::clamp((edited - newA * (1.0f - m)) / m, 0.0f, 1.0f);
    else if (newB != movedB && m < 1.0f)
        newA = std::clamp((edited - newB * m) / (1.0f - m), 0.0f, 1.0f);
    return {newA, newB};
}

void MorphParamLink::WriteLayers(float newA, float newB, std::optional<uint32_t> editOrigin)
{
    // The link's own writes are no steps of the history: an edit that moved the layers holds
    // them in its step, or its undo gives back the host parameter and leaves them moved.
    if (editOrigin && mLayerRecord)
    {
        mLayerRecord(*editOrigin, mAId, newA);
        mLayerRecord(*editOrigin, mBId, newB);
    }
    // Written as the link's own changes (origin 2), which no link takes up again.
    ParamValue layerA(newA);
    mHost.SetParamValue(2, mAId, layerA);
    ParamValue layerB(newB);
    mHost.SetParamValue(2, mBId, layerB);
    ParamValue morphed(MorphedValue(newA, newB, CurrentValue(mMorphId)));
    mHost.SetParamValue(2, mMorphedId, morphed);
}

void MorphParamLink::FollowEditedValue(float edited, uint32_t origin)
{
    // The layers give the value already (the host repeating what the link mirrored, say).
    if (MorphedValue(CurrentValue(mAId), CurrentValue(mBId), CurrentValue(mMorphId)) == edited)
        return;
    // As the processor of the instance that holds the synthesizer moves them: a session edited
    // here and then restored there holds the layers an edit there would have given.
    const auto [newA, newB] = InverseMorphedLayers(edited);
    WriteLayers(newA, newB, origin);
}

std::pair<float, float> MorphParamLink::InverseMorphedLayers(float edited) const
{
    // The processor's inverse morph: with D = 2m^2 + 1 - 2m, A takes (1 - m) / D of the change
    // and B takes m / D, so that at morph 0 only A moves and at morph 1 only B.
    const float m = CurrentValue(mMorphId);
    const float d = (m + m) * m + (1.0f - (m + m));
    return ListLayers(edited, MovedLayers(edited, (1.0f - m) / d, m / d));
}

std::pair<float, float> MorphParamLink::ListLayers(float edited, std::pair<float, float> split) const
{
    // The layers of a list hold its items, as the processor's layers come back through the item
    // list; a value between two items would go to the synthesizer as none of them, and a save
    // (which keeps the item a value selects) would give back another sound than the one played.
    const int64_t n = mMorphedItems;
    if (n < 2 || ItemsOf(mAId) != mMorphedItems || ItemsOf(mBId) != mMorphedItems)
        return split;
    const float m = CurrentValue(mMorphId);
    const int64_t wanted = WrapperLib::StepIndex(edited, n);
    const auto itemValue = [n](int64_t item) {
        return static_cast<float>(std::clamp<int64_t>(item, 0, n - 1)) / static_cast<float>(n - 1);
    };
    const auto givesEdit = [&](float a, float b) { return WrapperLib::StepIndex(MorphedValue(a, b, m), n) == wanted; };
    // The items the split layers select, when their morph still selects the edited item.
    const float a = WrapperLib::StoredStepValue(split.first, n);
    const float b = WrapperLib::StoredStepValue(split.second, n);
    if (givesEdit(a, b))
        return {a, b};
    // Else the nearest items around the split that do; both layers on the edited item always do.
    std::pair<float, float> best {itemValue(wanted), itemValue(wanted)};
    const auto distance = [&split](float x, float y) { return std::abs(x - split.first) + std::abs(y - split.second); };
    float bestDistance = distance(best.first, best.second);
    const auto below = [n](float v) { return static_cast<int64_t>(std::floor(v * static_cast<float>(n - 1))); };
    for (int64_t ia = below(split.first); ia <= below(split.first) + 1; ++ia)
        for (int64_t ib = below(split.second); ib <= below(split.second) + 1; ++ib)
        {
            const float x = itemValue(ia);
            const float y = itemValue(ib);
            if (givesEdit(x, y) && distance(x, y) < bestDistance)
            {
                best = {x, y};
                bestDistance = distance(x, y);
            }
        }
    return best;
}

void MorphParamLink::SendEditedLayers(float edited, std::optional<uint32_t> editOrigin)
{
    const float m = CurrentValue(mMorphId);
    // An undo or redo step gives back the layers it holds as the edit left them (worked out
    // again from the value, a layer that met the end of its range on the way would come back
    // elsewhere); one it does not hold the edit did not move. The step's own changes of them set
    // the same values, before (undo) or after (redo) this one: written here, the processors have
    // them before the value, and derive nothing from it.
    std::optional<float> stepA;
    std::optional<float> stepB;
    if (!editOrigin && mStepLayerValue)
    {
        stepA = mStepLayerValue(mAId);
        stepB = mStepLayerValue(mBId);
    }
    const bool fromStep = stepA || stepB;
    const auto [newA, newB] = fromStep
                                  ? std::make_pair(stepA.value_or(CurrentValue(mAId)), stepB.value_or(CurrentValue(mBId)))
                                  : InverseMorphedLayers(edited);
    WriteLayers(newA, newB, editOrigin);
    // Sent even when they held the edit already: the processors may have moved them from the
    // host's hand-over before the host told the edit here, and such a move is never sent.
    if (!mQueue)
        return;
    if (fromStep ? stepA.has_value() : m != 1.0f)
        mQueue(mAId, newA);
    if (fromStep ? stepB.has_value() : m != 0.0f)
        mQueue(mBId, newB);
    // Both were written for this edit: a value the processors derive for it is no newer.
    if (mLayerSent)
    {
        mLayerSent(mAId, edited);
        mLayerSent(mBId, edited);
    }
}

void MorphParamLink::ReportDerivedValue()
{
    if (!mDerivedReport || (mWritingLoadedValues && mWritingLoadedValues()))
        return;
    // The processor's own morph, in the order it reports: the morphed value, then the current.
    const float derived = MorphedValue(CurrentValue(mAId), CurrentValue(mBId), CurrentValue(mMorphId));
    for (const uint32_t id : {mMorphedId, mAutomationId})
        if (CurrentValue(id) != derived)
            mDerivedReport(id, derived);
}

void MorphParamLink::onParamChanged(uint32_t id, const ParamValue& value, int origin)
{
    if (id == mAutomationId && id != mMorphId && id != mMorphAutoId)
    {
        if (!value.IsFloat())
            return;
        const bool outside = IsOutsideEdit(origin);
        // A keyboard's learnt knob edits with the host's MIDI origin (5), which the synthesizer's
        // own MIDI has too: its turns move the layers as any outside edit, with the synthesizer
        // or without it (the layers are what a Morph move, a save and a later Connect keep).
        const bool edit = outside || (origin == 5 && mControllerEdit && mControllerEdit());
        if (!(mLayersMovedElsewhere && mLayersMovedElsewhere()))
        {
            if (edit)
                FollowEditedValue(value.GetFloat(), static_cast<uint32_t>(origin));
            return;
        }
        // An undo or redo step gives an edit back (as the controller's own write): its layers go
        // too, or the hold-off after the edit's own write of them would keep them back. So do a
        // controller's: after the host's or the panel's edit, whose layers this link wrote, the
        // processor derives none from the knob's next turns until its hold-off has passed.
        const bool undoStep = origin == 2 && mUndoStep && mUndoStep(id);
        if ((edit || undoStep) && !(mWritingLoadedValues && mWritingLoadedValues()))
            SendEditedLayers(value.GetFloat(),
                             edit ? std::optional<uint32_t>(static_cast<uint32_t>(origin)) : std::nullopt);
        return;
    }
    if (id == mMorphId)
    {
        // Whoever moved it (the host, the panel, the processors' echo): the values it derives.
        // The same position told again (the editor's opening announces every value, the
        // processors echo the host's move) moves nothing: derived again from the layers, whose
        // processor encoding rounds, the value would differ from the host parameter's by a
        // rounding step, and a MIDI controller that drives the parameter would take that for
        // another's move and let go of it.
        const std::optional<float> seen = mSeenMorph;
        mSeenMorph = value.IsFloat() ? std::optional<float>(value.GetFloat()) : std::nullopt;
        if (!seen || !mSeenMorph || *seen != *mSeenMorph)
            ReportDerivedValue();
        return;
    }
    if ((id == mAId || id == mBId) && origin == 2 && mUndoStep && mUndoStep(id))
    {
        // An undo or redo step gives a layer's edit back (the synthesizer's panel's or the
        // editor's): the output manager sends it, and the knob shows what it derives.
        ReportDerivedValue();
        return;
    }
    if (!IsHandledOrigin(origin))
        return;
    if (id == mMorphedId)
    {
        // A value the host parameter holds already is no edit of it: told again, it would reach
        // the host as a new edit, and one the host takes from a thread other than its own may
        // come after (and replace) the host's own edit of the parameter.
        if (value.IsFloat() && CurrentValue(mAutomationId) == value.GetFloat())
            return;
        mGesture.Touch(mAutomationId);
        ParamValue mirrored(value);
        mHost.SetParamValue(2, mAutomationId, mirrored);
        return;
    }
    if (id != mAId && id != mBId)
        return;
    ParamValue own(value);
    mHost.SetParamValue(2, id, own);
    if (origin >= 12)
    {
        if (mQueue)
            mQueue(id, value.GetFloat());
        ReportDerivedValue();
        return;
    }
    // Origins 4, 5 and 11: the morphed value between A and B.
    ParamValue morphed(MorphedValue(CurrentValue(mAId), CurrentValue(mBId), CurrentValue(mMorphId)));
    mHost.SetParamValue(origin == 4 ? 2u : static_cast<uint32_t>(origin), mMorphedId, morphed);
}

// ---- SimpleABMLink ---------------------------------------------------------------------------

void SimpleABMLink::Register(SynthParamActionRegistry& registry)
{
    registry.Register("simple_abm_link",
                      [](const SynthParamActionArgs& a) { return Create(a.node, a.nameToId, a.host, a.constants); });
}

std::unique_ptr<SimpleABMLink> SimpleABMLink::Create(const Node& node, const WrapperLib::ParamNameToIdFunction& nameToId,
                                                     WrapperLib::IParamActionHost& host,
                                                     const std::map<std::string, std::string>& constants)
{
    std::unique_ptr<SimpleABMLink> link(new SimpleABMLink(host));
    link->SetAttributes(node, nameToId, constants);
    return link;
}

SimpleABMLink::~SimpleABMLink()
{
    for (const uint32_t id : mListenedIds)
        StopListeningToParam(id);
}

void SimpleABMLink::SetAttributes(const Node& node, const WrapperLib::ParamNameToIdFunction& nameToId,
                                  const std::map<std::string, std::string>& constants)
{
    ReadParams(node, nameToId, constants, "SimpleABMLink", 63,
               [this](const std::string& title, const std::string&, uint32_t id) {
                   const auto requireInternal = [id](const char* role, int line) {
                       if (id != kNoParamId && !IsInternalParam(id))
                           throw CException(std::string("[SimpleABMLink] ") + role + " must be an internal parameter.",
                                            "SimpleABLink", line);
                   };
                   if (title == "morph")
                       mMorphId = id;
                   else if (title == "param_morphed")
                   {
                       requireInternal("param_morphed", 76);
                       mMorphedId = id;
                   }
                   else if (title == "param_a")
                   {
                       requireInternal("param_a", 86);
                       mParamAId = id;
                   }
                   else if (title == "param_b")
                   {
                       requireInternal("param_b", 93);
                       mParamBId = id;
                   }
                   else
                       throw CException("[SimpleABMLink] Param title " + title + " is not a valid title for this action.",
                                        "SimpleABLink", 99);
                   mListenedIds.push_back(id);
               });
    if (mMorphId == kNoParamId || mMorphedId == kNoParamId || mParamAId == kNoParamId || mParamBId == kNoParamId)
        throw CException("[SimpleABMLink] Some parameters are missing.", "SetAttributes", 109);
    for (const uint32_t id : mListenedIds)
        mHost.AddParamListener(id, this);
}

float SimpleABMLink::FloatOf(uint32_t id) const
{
    ParamValue value;
    return mHost.GetParamValue(id, value) ? value.GetFloat() : 0.0f;
}

void SimpleABMLink::WriteInEdit(uint32_t origin, uint32_t id, float value)
{
    ParamValue written(value);
    mHost.BeginParamEdit(origin, id);
    mHost.SetParamValue(origin, id, written);
    mHost.EndParamEdit(origin, id);
}

void SimpleABMLink::onParamChanged(uint32_t id, const ParamValue& value, int origin)
{
    if (!IsHandledOrigin(origin))
        return;
    if (origin > 10 && id == mMorphedId)
    {
        // The current value was edited: both layers take it.
        const float v = value.GetFloat();
        WriteInEdit(static_cast<uint32_t>(origin), mParamAId, v);
        WriteInEdit(static_cast<uint32_t>(origin), mParamBId, v);
        return;
    }
    if (id != mMorphId && id != mParamAId && id != mParamBId)
        return;
    const float chosen = FloatOf(mMorphId) > 0.5f ? FloatOf(mParamBId) : FloatOf(mParamAId);
    WriteInEdit(2, mMorphedId, chosen);
}
} // namespace Korvane::QuartonyxEditor
