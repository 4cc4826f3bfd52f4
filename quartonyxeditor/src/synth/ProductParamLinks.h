#pragma once
// The product's parameter actions that mirror internal parameters onto host parameters:
// "auto_param_link" and "morph_param_link", and the switching A/B link "simple_abm_link".

#include "actions/IParamActionHost.h"

#include <juce_events/juce_events.h>

#include <rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::QuartonyxEditor
{
class SynthParamActionRegistry;
/// Hands one parameter change to the synthesizer's send queue; false when the queue is full.
using SynthPacketQueue = std::function<bool(uint32_t id, float value)>;

/// The edit gesture both links open on their host parameter: begin-edit at the first mirrored
/// change, end-edit 50 ms later (later changes do not prolong it). Message thread for the timer.
class ParamLinkGesture : public juce::Timer
{
public:
    ParamLinkGesture(WrapperLib::IParamActionHost& host, int gestureMs) : mHost(host), mGestureMs(gestureMs) {}
    ~ParamLinkGesture() override { stopTimer(); }
    /// Opens the gesture on `id` unless it is open.
    void Touch(uint32_t id);
    bool IsOpen() const { return mOpen; }
    /// Closes the gesture (the timer's work; callable directly).
    void timerCallback() override;

private:
    WrapperLib::IParamActionHost& mHost;
    int mGestureMs;
    uint32_t mId = 0;
    bool mOpen = false;
};

/// Mirrors one internal parameter onto one host parameter inside an edit gesture.
class AutoParamLink : public WrapperLib::IParamAction
{
public:
    /// Reads the "param" children ("param_internal", "param_automation") and listens to them.
    /// Configuration errors throw CException.
    static std::unique_ptr<AutoParamLink> Create(const rapidxml::xml_node<char>& node,
                                                 const WrapperLib::ParamNameToIdFunction& nameToId,
                                                 WrapperLib::IParamActionHost& host,
                                                 const std::map<std::string, std::string>& constants);
    /// Registers "auto_param_link" with the product's action table.
    static void Register(SynthParamActionRegistry& registry);
    ~AutoParamLink() override;

    void onParamChanged(uint32_t id, const WrapperLib::ParamValue& value, int origin) override;
    ParamLinkGesture& GetGesture() { return mGesture; }
    uint32_t GetInternalId() const { return mInternalId; }
    uint32_t GetAutomationId() const { return mAutomationId; }

private:
    explicit AutoParamLink(WrapperLib::IParamActionHost& host) : mHost(host), mGesture(host, 50) {}
    void SetAttributes(const rapidxml::xml_node<char>& node, const WrapperLib::ParamNameToIdFunction& nameToId,
                       const std::map<std::string, std::string>& constants);

    WrapperLib::IParamActionHost& mHost;
    uint32_t mInternalId = 0xFFFFFFFFu;
    uint32_t mAutomationId = 0xFFFFFFFFu;
    std::vector<uint32_t> mListenedIds;
    ParamLinkGesture mGesture;
};

/// Keeps a morphed internal parameter between its A and B parameters and mirrors edits of the
/// morphed parameter onto a host parameter. Edits of A or B made for the synthesizer (origin 12
/// and up) go to its send queue instead.
/// The morphed value is the editor processor's (QuartonyxEditorMorph.h) of the layers' values,
/// each the current value it stands for: so an instance without the synthesizer derives what the
/// processor of the instance that holds it derives, and a preset sounds the same in both.
/// An edit of the host parameter from outside (the host, its automation, the editor, a MIDI
/// controller) moves A and B as the editor processor's inverse morph does, each by the weight the
/// morph position gives it, so that the morph gives the edited value back and the layers, which a
/// preset keeps, hold the edit: the same layers with the synthesizer and without it. In the
/// instance that holds the synthesizer the link also sends them to the synthesizer, which holds
/// the layers: the processor itself leaves the layers alone when the edit comes within its
/// hold-off after a write of A or B (a load writes both, and so does the link for each edit). An
/// undo or redo step of the host parameter does the same there.
/// A change of the morph position, an editor's edit of a layer or an undo or redo step of a layer
/// gives the morphed value and the host parameter the value the editor processor derives for it,
/// as the processors report it: they report it only from an audio block, and a host that runs
/// none (a stopped transport, an idle plug-in) would otherwise keep showing, and the next drag of
/// the knob start from, the value from before.
class MorphParamLink : public WrapperLib::IParamAction
{
public:
    /// True in the instance whose processors derive the layers (it holds the synthesizer).
    using LayersMovedElsewhere = std::function<bool()>;
    /// True while a load's or a restore's values are written: no edit of the user's.
    using WritingLoadedValues = std::function<bool()>;
    /// True while an undo or redo step sets the parameter (message thread).
    using UndoStep = std::function<bool(uint32_t id)>;
    /// Told of each layer the link moved and sent for an edit, with the host parameter's value
    /// the edit gave (message thread).
    using LayerSent = std::function<void(uint32_t layer, float edited)>;
    /// Applies a value the editor processor derives, as the processors' report of it is applied
    /// (called on the thread of the change it comes from).
    using DerivedReport = std::function<void(uint32_t id, float value)>;
    /// Records a layer's new value as part of the edit of `origin` being made, in its undo step,
    /// before the link writes it: as the history records that edit (message thread).
    using LayerRecord = std::function<void(uint32_t origin, uint32_t layer, float value)>;
    /// While an undo or redo step is applied: the value it gives `layer`, when the step holds a
    /// change of it (message thread).
    using StepLayerValue = std::function<std::optional<float>(uint32_t layer)>;
    /// True while a change of the host's MIDI (origin 5) is a controller's the host hands the
    /// plug-in (a keyboard's learnt knob), not the synthesizer's own MIDI (message thread).
    using ControllerEdit = std::function<bool()>;

    static std::unique_ptr<MorphParamLink> Create(const rapidxml::xml_node<char>& node,
                                                  const WrapperLib::ParamNameToIdFunction& nameToId,
                                                  WrapperLib::IParamActionHost& host,
                                                  const std::map<std::string, std::string>& constants,
                                                  SynthPacketQueue queue);
    /// Registers "morph_param_link" with the product's action table.
    static void Register(SynthParamActionRegistry& registry);
    ~MorphParamLink() override;

    void onParamChanged(uint32_t id, const WrapperLib::ParamValue& value, int origin) override;
    ParamLinkGesture& GetGesture() { return mGesture; }
    uint32_t GetMorphedId() const { return mMorphedId; }
    /// Without it (or while it answers false) this link moves the layers after an outside edit as
    /// the processor does; while it answers true, the same way, and sends them.
    void SetLayersMovedElsewhere(LayersMovedElsewhere movedElsewhere) { mLayersMovedElsewhere = std::move(movedElsewhere); }
    /// While it answers true, an outside edit in the instance that holds the synthesizer is a
    /// load's value: the layers are the load's, nothing is sent.
    void SetWritingLoadedValues(WritingLoadedValues writing) { mWritingLoadedValues = std::move(writing); }
    /// There, an undo or redo step of the host parameter writes and sends the layers as an edit
    /// does, before the processors are handed the value: the layers the step holds (see
    /// SetStepLayerValue), else moved as the processor's inverse morph moves them.
    void SetUndoStep(UndoStep undoStep) { mUndoStep = std::move(undoStep); }
    /// With it, such a step gives back the layers it holds as they were, whatever the morph
    /// position and the ends of their range made of the edit; a layer it does not hold keeps its
    /// value (the edit did not move it).
    void SetStepLayerValue(StepLayerValue stepLayerValue) { mStepLayerValue = std::move(stepLayerValue); }
    /// Told of the layers each edit moved and sent there: the edit owns them, and what the
    /// processors derive for it is not sent again.
    void SetLayerSent(LayerSent layerSent) { mLayerSent = std::move(layerSent); }
    /// With it, a change of the morph position, an editor's edit of a layer and an undo or redo
    /// step of a layer report the morphed value the processor derives for the morphed and the
    /// host parameter (not while a load's or a restore's values are written: the processor
    /// derives nothing of a part of them either). Without it, only the processors report it.
    void SetDerivedReport(DerivedReport report) { mDerivedReport = std::move(report); }
    /// With it, the layers an outside edit moves (as the processor's inverse morph moves them, with
    /// the synthesizer and without it) are part of the edit's undo step: its undo and redo give
    /// them back as they were, whatever the morph position and the ends of their range made of
    /// the move. Without it the history holds only the host parameter, whose undo step leaves the
    /// layers there (or, with the synthesizer, works them out again from the value).
    void SetLayerRecord(LayerRecord record) { mLayerRecord = std::move(record); }
    /// With it, a controller's edit of the host parameter (see ControllerEdit) moves the layers
    /// as an outside edit does, and in the instance that holds the synthesizer sends them: the
    /// processor derives none within its hold-off after a write of them (the link's own for the
    /// host's or the panel's edit just before), and the knob's turn would reach neither the
    /// layers (which a Morph move blends and a save keeps) nor the synthesizer.
    void SetControllerEdit(ControllerEdit controllerEdit) { mControllerEdit = std::move(controllerEdit); }

private:
    MorphParamLink(WrapperLib::IParamActionHost& host, SynthPacketQueue queue)
        : mHost(host), mQueue(std::move(queue)), mGesture(host, 50)
    {
    }
    void SetAttributes(const rapidxml::xml_node<char>& node, const WrapperLib::ParamNameToIdFunction& nameToId,
                       const std::map<std::string, std::string>& constants);
    float CurrentValue(uint32_t id) const;
    /// The morphed parameter's value for the layer values a and b (0..1) at the morph position m.
    float MorphedValue(float a, float b, float m) const;
    /// A and B moved by their weights so that the morph gives `edited`, kept in range.
    std::pair<float, float> MovedLayers(float edited, float weightA, float weightB) const;
    /// Writes A, B and the morphed value as the link's own changes; with an edit's origin, A and
    /// B are recorded as part of that edit first.
    void WriteLayers(float newA, float newB, std::optional<uint32_t> editOrigin = std::nullopt);
    /// Moves A and B as the processor's inverse morph does so that the morph gives `edited` (the
    /// host parameter's new value, from an edit of `origin`), in the instance without the
    /// synthesizer: nothing is sent.
    void FollowEditedValue(float edited, uint32_t origin);
    /// A and B moved by the processor's inverse morph at the present morph position so that the
    /// morph gives `edited`, kept in range: the one split of an edit, with or without the
    /// synthesizer.
    std::pair<float, float> InverseMorphedLayers(float edited) const;
    /// For a list: the split layers as items whose morph selects the item `edited` selects (the
    /// items the split selects when theirs does, else the nearest that do). Otherwise `split`.
    std::pair<float, float> ListLayers(float edited, std::pair<float, float> split) const;
    /// Items of the list parameter `id`, 0 for a continuous one.
    uint32_t ItemsOf(uint32_t id) const;
    /// Moves A and B as the processor's inverse morph does so that the morph gives `edited` (for
    /// an outside edit of `editOrigin`, recorded with it; without one, an undo or redo step's,
    /// which gives back the layers it holds instead), and queues the layers the morph position
    /// gives weight for the synthesizer.
    void SendEditedLayers(float edited, std::optional<uint32_t> editOrigin);
    /// Reports the morph of the layers at the morph position, as the processor derives it, for
    /// the morphed and the host parameter where they hold another value.
    void ReportDerivedValue();

    WrapperLib::IParamActionHost& mHost;
    SynthPacketQueue mQueue;
    LayersMovedElsewhere mLayersMovedElsewhere;
    WritingLoadedValues mWritingLoadedValues;
    UndoStep mUndoStep;
    LayerSent mLayerSent;
    DerivedReport mDerivedReport;
    LayerRecord mLayerRecord;
    StepLayerValue mStepLayerValue;
    ControllerEdit mControllerEdit;
    uint32_t mMorphId = 0xFFFFFFFFu;
    uint32_t mMorphAutoId = 0xFFFFFFFFu;
    uint32_t mMorphedId = 0xFFFFFFFFu;
    uint32_t mAId = 0xFFFFFFFFu;
    uint32_t mBId = 0xFFFFFFFFu;
    uint32_t mAutomationId = 0xFFFFFFFFu;
    /// Items of a list morphed parameter, 0 for a continuous one.
    uint32_t mMorphedItems = 0;
    /// The morph position the link last heard of (from its set-up on): only another one is a
    /// move that derives new values.
    std::optional<float> mSeenMorph;
    std::vector<uint32_t> mListenedIds;
    ParamLinkGesture mGesture;
};

/// Switches a current (morphed) internal parameter between its A and B parameters: A while the
/// morph position is at most 0.5, B above it (for list parameters, whose values are not blended).
/// An edit of the current value itself writes that value into A and B.
class SimpleABMLink : public WrapperLib::IParamAction
{
public:
    /// Reads the "param" children ("morph", "param_morphed", "param_a", "param_b") and listens to
    /// them. Configuration errors throw CException.
    static std::unique_ptr<SimpleABMLink> Create(const rapidxml::xml_node<char>& node,
                                                 const WrapperLib::ParamNameToIdFunction& nameToId,
                                                 WrapperLib::IParamActionHost& host,
                                                 const std::map<std::string, std::string>& constants);
    /// Registers "simple_abm_link" with the product's action table.
    static void Register(SynthParamActionRegistry& registry);
    ~SimpleABMLink() override;

    void onParamChanged(uint32_t id, const WrapperLib::ParamValue& value, int origin) override;
    uint32_t GetMorphedId() const { return mMorphedId; }

private:
    explicit SimpleABMLink(WrapperLib::IParamActionHost& host) : mHost(host) {}
    void SetAttributes(const rapidxml::xml_node<char>& node, const WrapperLib::ParamNameToIdFunction& nameToId,
                       const std::map<std::string, std::string>& constants);
    /// The parameter's float value; 0 for a data value or an unknown parameter.
    float FloatOf(uint32_t id) const;
    void WriteInEdit(uint32_t origin, uint32_t id, float value);

    WrapperLib::IParamActionHost& mHost;
    uint32_t mMorphId = 0xFFFFFFFFu;
    uint32_t mMorphedId = 0xFFFFFFFFu;
    uint32_t mParamAId = 0xFFFFFFFFu;
    uint32_t mParamBId = 0xFFFFFFFFu;
    std::vector<uint32_t> mListenedIds;
};
} // namespace Korvane::QuartonyxEditor
