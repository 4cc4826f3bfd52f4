#pragma once
// The scale selector: twelve note buttons making a 12-bit note set, an optional preset-scale
// parameter choosing one of the named scales, and optional note weight sliders.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class Button;
class SoftBar;

/// The "scales" element. Role 0, "user-scale-data" (required, 4096 items), holds the note mask
/// (bit 0 = C … bit 11 = B) as mask / 4095; role 1, "scale-preset" (optional), picks one of the
/// widget's scales, any later item ("Custom") meaning the user's own notes. The note buttons are
/// the descendants "<name>_C" … "<name>_B"; twelve "softbar" descendants, when there are any, give
/// each note a weight 0 … 5 (each on a six-item parameter). Touching a note or a weight while a
/// preset scale is chosen turns the preset into "Custom". Every write of the note set is one host
/// edit. Message thread only.
class Scales : public DeclarativeUI::SmartComponent,
               public DeclarativeUI::IViewControlledWithParamList,
               public DeclarativeUI::ISmartComponentListener
{
public:
    /// The notes of a named scale (bit k = note k) and their weights 1 … 6, C to B.
    struct ScaleRecord
    {
        uint32_t mask = 0;
        std::array<uint8_t, 12> weights {};
    };
    static constexpr int kNotes = 12;
    static constexpr int kMaskItems = 4096;
    static constexpr int kWeightItems = 6;

    /// The built-in table of named scales (29 entries, built once).
    static const std::vector<std::pair<std::string, ScaleRecord>>& ScaleTable();
    /// The record of a name in the table, or null.
    static const ScaleRecord* FindScale(const std::string& name);
    /// The names of the note buttons' suffixes, C to B.
    static const std::array<const char*, kNotes>& NoteNames();

    /// Reads "param" (with the role names above) and "scales-to-use"; throws CException for a
    /// missing "user-scale-data", one without 4096 items and an unknown scale name.
    static std::unique_ptr<Scales> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                          DeclarativeUI::SShared& shared);
    Scales(const std::string& name, DeclarativeUI::ParamAttributesWithExpectedNames attributes,
           const std::vector<std::string>& scalesToUse);
    ~Scales() override;

    /// The scales the preset parameter selects, in item order.
    const std::vector<std::string>& GetScaleNames() const { return mScaleNames; }
    bool GetNoteState(int note) const { return mNoteStates[static_cast<std::size_t>(note)]; }
    int GetWeight(int note) const { return mWeights[static_cast<std::size_t>(note)]; }
    std::size_t GetWeightSliderCount() const { return mWeightSliders.size(); }
    Button* GetNoteButton(int note) const { return mButtons[static_cast<std::size_t>(note)]; }
    /// The mask of the stored note states.
    uint32_t GetMask() const;

    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;
    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    uint32_t DataId() const { return mParamIds[0]; }
    uint32_t PresetId() const { return mParamIds.size() > 1 ? mParamIds[1] : kNoParam; }
    bool HasPreset() const { return PresetId() != kNoParam; }
    /// The scale the preset parameter selects now, or null for a user scale.
    const ScaleRecord* SelectedScale();
    int NoteOf(const DeclarativeUI::SmartComponent* component) const;
    int WeightSliderIndex(const DeclarativeUI::SmartComponent* component) const;
    static int WeightOf(SoftBar& slider);
    /// Writes the stored note set as one host edit.
    void WriteMask();
    void ShowButtons(uint32_t mask);

    std::array<Button*, kNotes> mButtons {};
    std::vector<SoftBar*> mWeightSliders;
    std::array<bool, kNotes> mNoteStates {};
    std::array<int, kNotes> mWeights {};
    std::vector<std::string> mScaleNames;
    std::vector<ScaleRecord> mScales;
    float mCustomValue = 1.0f;
};
} // namespace Korvane::JuceKorvaneLib
