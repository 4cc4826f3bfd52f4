#include "widgets/sequencers/Scales.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"
#include "widgets/buttons/Button.h"
#include "widgets/sequencers/SequencerNames.h"
#include "widgets/sliders/views/SoftBar.h"

#include <CException.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace ScalesNames = WidgetUnitNames::Scales;

namespace
{
/// One row of the scale table: the mask and the twelve weights as digits, C to B.
struct ScaleRow
{
    const char* name;
    uint32_t mask;
    const char* weights;
};

constexpr ScaleRow kScaleRows[] = {
    {"Chromatic", 4095, "666666666666"},
    {"Major", 2741, "613142141213"},
    {"Natural Minor", 1453, "613412143131"},
    {"Harmonic Minor", 2477, "613412143113"},
    {"Melodic Minor", 2733, "612412141313"},
    {"Lydian", 2773, "612141441212"},
    {"Mixolydian", 1717, "612143141241"},
    {"Dorian", 1709, "612412141431"},
    {"Phrygian", 1451, "641412142131"},
    {"Locrian", 1387, "641412412131"},
    {"Major Pentatonic", 661, "614151151411"},
    {"Minor Pentatonic", 1193, "611514151141"},
    {"Blues", 1257, "611514351143"},
    {"Fifth", 129, "611111161111"},
    {"Acid Trap Style", 1451, "651412152141"},
    {"Pentacidic", 1187, "651113151151"},
    {"All About The Bass", 1451, "631312132131"},
    {"Fifth Cruiser", 1449, "611214154141"},
    {"Acid Dreams", 1741, "612211231251"},
    {"Wonky Acid", 521, "611511111511"},
    {"Diminished", 585, "611411411411"},
    {"Desert", 1203, "641154121141"},
    {"Maj/Min", 1177, "611541131141"},
    {"BlueAcid", 1725, "612332141341"},
    {"Asian Penta", 661, "616151151511"},
    {"Contrasting Minor", 1453, "612512152131"},
    {"Oriental", 1741, "614211241421"},
    {"Japanese Thriller", 397, "614311143111"},
    {"Swinggity", 1257, "611514541121"},
};

/// Every descendant of `component` of type T, depth first in child order.
template <typename T>
void CollectDescendants(juce::Component& component, std::vector<T*>& found)
{
    for (juce::Component* child : component.getChildren())
    {
        if (auto* typed = dynamic_cast<T*>(child))
            found.push_back(typed);
        CollectDescendants(*child, found);
    }
}
} // namespace

const std::vector<std::pair<std::string, Scales::ScaleRecord>>& Scales::ScaleTable()
{
    static const std::vector<std::pair<std::string, ScaleRecord>> table = [] {
        std::vector<std::pair<std::string, ScaleRecord>> rows;
        for (const ScaleRow& row : kScaleRows)
        {
            ScaleRecord record;
            record.mask = row.mask;
            for (std::size_t k = 0; k < record.weights.size(); ++k)
                record.weights[k] = static_cast<uint8_t>(row.weights[k] - '0');
            rows.emplace_back(row.name, record);
        }
        return rows;
    }();
    return table;
}

const Scales::ScaleRecord* Scales::FindScale(const std::string& name)
{
    for (const auto& [scaleName, record] : ScaleTable())
        if (scaleName == name)
            return &record;
    return nullptr;
}

const std::array<const char*, Scales::kNotes>& Scales::NoteNames()
{
    static const std::array<const char*, kNotes> names {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return names;
}

std::unique_ptr<Scales> Scales::Create(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    ParamAttributesWithExpectedNames attributes;
    attributes.expectedNames = {std::string(ScalesNames::kUserScaleData), std::string(ScalesNames::kScalePreset)};
    attributes.names = params.names;
    attributes.ids = params.ids;
    attributes.generator = shared.mGenerator;
    const std::vector<std::string> scalesToUse =
        XMLUtils::GetAttributeList(ScalesNames::kScalesToUse, &node, nullptr, shared.mStringConstants, ",");
    return std::make_unique<Scales>(name, std::move(attributes), scalesToUse);
}

Scales::Scales(const std::string& name, ParamAttributesWithExpectedNames attributes,
               const std::vector<std::string>& scalesToUse)
    : SmartComponent(name), IViewControlledWithParamList(this, std::move(attributes)), ISmartComponentListener(name)
{
    CheckRequiredParam(name, 0);
    if (GetParamNbDiscreteValues(DataId()) != kMaskItems)
        throw CException("[Scales] : ScaleData parameter has not a valid size.", "Scales", __LINE__);
    mNoteStates.fill(true);
    mWeights.fill(0);
    if (!HasPreset())
        return;
    if (!scalesToUse.empty())
        mScaleNames = scalesToUse;
    else
        for (const std::string& item : GetParamItemList(PresetId()))
            if (item != ScalesNames::kCustom)
                mScaleNames.push_back(item);
    for (const std::string& scale : mScaleNames)
    {
        const ScaleRecord* record = FindScale(scale);
        if (record == nullptr)
            throw CException("[Scales] : Scale " + scale + " does not exist", "Scales", __LINE__);
        mScales.push_back(*record);
    }
}

Scales::~Scales() = default;

uint32_t Scales::GetMask() const
{
    uint32_t mask = 0;
    for (int k = 0; k < kNotes; ++k)
        if (mNoteStates[static_cast<std::size_t>(k)])
            mask |= 1u << k;
    return mask;
}

void Scales::UpdateAfterChildrenLoading()
{
    for (int k = 0; k < kNotes; ++k)
    {
        const std::string child = GetName() + "_" + NoteNames()[static_cast<std::size_t>(k)];
        auto* button = dynamic_cast<Button*>(GetChildComponent(child, true));
        if (button == nullptr)
            throw CException("[Scales] : component " + child + " is not a button.", "Scales", __LINE__);
        mButtons[static_cast<std::size_t>(k)] = button;
        button->AddListener(this);
    }
    std::vector<SoftBar*> sliders;
    CollectDescendants(*this, sliders);
    if (!sliders.empty() && sliders.size() != static_cast<std::size_t>(kNotes))
        throw CException("[Scales] : if using weights, 12 weight sliders must be defined", "Scales", __LINE__);
    for (SoftBar* slider : sliders)
    {
        const uint32_t id = slider->GetCurrentParamId();
        if (id == kNoParam || !slider->IsParamDiscrete(id) || slider->GetParamNbDiscreteValues(id) != kWeightItems)
            throw CException("[Scales] : weights sliders must use a discrete parameter with " + std::to_string(kWeightItems)
                                 + " values",
                             "Scales", __LINE__);
        slider->AddListener(this);
    }
    mWeightSliders = std::move(sliders);
    UpdateViewFromModel(DataId());
}

const Scales::ScaleRecord* Scales::SelectedScale()
{
    if (!HasPreset())
        return nullptr;
    const IParameterController* controller = GetParamController(PresetId());
    if (controller == nullptr)
        return nullptr;
    const int index = controller->GetDiscreteIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= mScales.size())
        return nullptr;
    return &mScales[static_cast<std::size_t>(index)];
}

void Scales::ShowButtons(uint32_t mask)
{
    for (int k = 0; k < kNotes; ++k)
        if (Button* button = mButtons[static_cast<std::size_t>(k)])
            button->SetToggleState(((mask >> k) & 1u) != 0);
}

void Scales::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == DataId())
    {
        const IParameterController* controller = GetParamController(DataId());
        const int mask = controller != nullptr ? std::clamp(controller->GetDiscreteIndex(), 0, kMaskItems - 1) : 0;
        // The root is always part of the scale.
        mNoteStates[0] = true;
        if (mButtons[0] != nullptr)
            mButtons[0]->SetToggleState(true);
        for (int k = 1; k < kNotes; ++k)
            mNoteStates[static_cast<std::size_t>(k)] = ((mask >> k) & 1) != 0;
        if (SelectedScale() == nullptr)
            for (int k = 1; k < kNotes; ++k)
                if (Button* button = mButtons[static_cast<std::size_t>(k)])
                    button->SetToggleState(mNoteStates[static_cast<std::size_t>(k)]);
    }
    else if (HasPreset() && paramId == PresetId())
    {
        if (const ScaleRecord* scale = SelectedScale())
        {
            ShowButtons(scale->mask);
            for (std::size_t k = 0; k < mWeightSliders.size(); ++k)
                mWeightSliders[k]->SetValueForParam(mWeightSliders[k]->GetCurrentParamId(), true, false,
                                                    static_cast<float>(scale->weights[k] - 1) * 0.2f);
        }
        else
        {
            ShowButtons(GetMask());
            const IParameterController* controller = GetParamController(PresetId());
            const bool notFromUser = controller != nullptr && controller->IsControllerBusy();
            if (!notFromUser)
                for (std::size_t k = 0; k < mWeightSliders.size(); ++k)
                    mWeightSliders[k]->SetValueForParam(mWeightSliders[k]->GetCurrentParamId(), true, false,
                                                        static_cast<float>(mWeights[k]) * 0.2f);
        }
    }
    else
        return;
    repaint();
}

int Scales::NoteOf(const SmartComponent* component) const
{
    for (int k = 0; k < kNotes; ++k)
        if (mButtons[static_cast<std::size_t>(k)] == component && component != nullptr)
            return k;
    return -1;
}

int Scales::WeightSliderIndex(const SmartComponent* component) const
{
    for (std::size_t k = 0; k < mWeightSliders.size(); ++k)
        if (mWeightSliders[k] == component)
            return static_cast<int>(k);
    return -1;
}

int Scales::WeightOf(SoftBar& slider)
{
    const float position = slider.GetVisualValue(slider.GetCurrentParamId());
    if (std::isnan(position))
        return 0;
    return std::clamp(static_cast<int>(position * 6.0f), 0, kWeightItems - 1);
}

void Scales::WriteMask()
{
    IParameterController* controller = GetParamController(DataId());
    if (controller == nullptr)
        return;
    controller->BeginEdit();
    SetParamValue(DataId(), true, static_cast<float>(GetMask()) * (1.0f / 4095.0f));
    controller->EndEdit();
}

void Scales::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    const int note = NoteOf(component);
    if (dynamic_cast<Button*>(component) != nullptr)
    {
        if (note < 0)
            return;
        if (!HasPreset())
        {
            mNoteStates[static_cast<std::size_t>(note)] = mButtons[static_cast<std::size_t>(note)]->GetToggleState();
            WriteMask();
            return;
        }
    }
    else if (dynamic_cast<SoftBar*>(component) == nullptr)
        return;
    if (!HasPreset())
        return;
    // A note or a weight touched while a preset scale shows: the buttons and sliders become the
    // user's own scale. They are read before the preset turns to "Custom", which shows the
    // stored scale on them.
    for (int k = 0; k < kNotes; ++k)
        if (Button* button = mButtons[static_cast<std::size_t>(k)])
            mNoteStates[static_cast<std::size_t>(k)] = button->GetToggleState();
    for (std::size_t k = 0; k < mWeightSliders.size(); ++k)
        mWeights[k] = WeightOf(*mWeightSliders[k]);
    SetParamValue(PresetId(), false, mCustomValue);
    WriteMask();
}

void Scales::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    if (const int slider = WeightSliderIndex(component); slider >= 0)
    {
        mWeights[static_cast<std::size_t>(slider)] = WeightOf(*mWeightSliders[static_cast<std::size_t>(slider)]);
        return;
    }
    const int pressed = NoteOf(component);
    if (pressed < 0 || HasPreset())
        return;
    // Dragging across the buttons paints the pressed button's state over the notes passed.
    const juce::Point<int> at = getLocalPoint(component, event.getPosition());
    int passed = -1;
    for (int k = 0; k < kNotes && passed < 0; ++k)
        if (Button* button = mButtons[static_cast<std::size_t>(k)];
            button != nullptr && button->isVisible() && getLocalArea(button, button->getLocalBounds()).contains(at))
            passed = k;
    if (passed < 0 || passed == pressed)
        return;
    const bool state = mButtons[static_cast<std::size_t>(pressed)]->GetToggleState();
    Button* target = mButtons[static_cast<std::size_t>(passed)];
    if (target->GetToggleState() == state)
        return;
    target->SetToggleState(state);
    mNoteStates[static_cast<std::size_t>(passed)] = state;
    WriteMask();
}

void Scales::onSmartComponentDeleted(SmartComponent* component)
{
    if (NoteOf(component) >= 0)
        mButtons.fill(nullptr);
    if (const int slider = WeightSliderIndex(component); slider >= 0)
        mWeightSliders.clear();
}
} // namespace Korvane::JuceKorvaneLib
