#include "gui/QtnxDestChooser.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "Midi/IMidiAssignmentManager.h"
#include "Midi/MidiRpnOutput.h"
#include "Midi/OutputMidiManager.h"
#include "Midi/SMidiController.h"
#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"
#include "Utils/XMLUtils.h"
#include "VST3/controller/BaseController.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Korvane::QuartonyxEditor
{
using namespace JuceKorvaneLib::DeclarativeUI;

namespace
{
constexpr int kChooserNrpnRange = 16384;
constexpr const char* kChooserPartPrefix = "Part A: ";
constexpr const char* kChooserAmountPrefix = "Amount";

bool ChooserEndsWith(const std::string& text, const std::string& ending)
{
    if (text.size() < ending.size())
        return false;
    for (std::size_t i = 0; i < ending.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[text.size() - ending.size() + i]))
            != std::toupper(static_cast<unsigned char>(ending[i])))
            return false;
    return true;
}

juce::Colour ChooserColour(const rapidxml::xml_node<char>& node, SShared& shared, const char* name, juce::Colour fallback)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto* attribute = node.first_attribute(name);
    if (attribute == nullptr && style != nullptr)
        attribute = style->first_attribute(name);
    return attribute != nullptr ? JuceKorvaneLib::AColour::GetColourFromAttribute(attribute, shared) : fallback;
}
} // namespace

// ---- The plug-in's catalogue ---------------------------------------------------------------------

uint32_t ControllerDestinationCatalogue::FindParamId(const std::string& name) const
{
    if (name.empty())
        return kNone;
    const uint32_t id = mController.GetFunParamNameToId(0)(name);
    return id == WrapperLib::kNoParamId ? kNone : id;
}

std::string ControllerDestinationCatalogue::GetParamName(uint32_t id) const
{
    return mController.GetParamDescriptor(id).mName;
}

std::string ControllerDestinationCatalogue::GetDisplayName(uint32_t id) const
{
    const auto& descriptor = mController.GetParamDescriptor(id);
    return descriptor.mDisplayName.empty() ? descriptor.mName : descriptor.mDisplayName;
}

const WrapperLib::SMidiController* ControllerDestinationCatalogue::SynthDefinition() const
{
    if (mSynthOutput == nullptr)
        return nullptr;
    for (const auto& definition : mSynthOutput->GetControllers())
        if (definition.mSynth)
            return &definition;
    return nullptr;
}

int ControllerDestinationCatalogue::GetNrpnNumber(uint32_t id) const
{
    // The synthesizer's own numbers (its NRPN actions), else those of the current configuration.
    if (const auto* synth = SynthDefinition())
    {
        const auto found = synth->mParamActions.find(id);
        if (found != synth->mParamActions.end() && found->second.mKind == WrapperLib::kMidiActionNrpn
            && found->second.mItemId < static_cast<uint32_t>(kChooserNrpnRange))
            return static_cast<int>(found->second.mItemId);
    }
    if (mMidi == nullptr || id > static_cast<uint32_t>(INT32_MAX))
        return -1;
    std::pair<int32_t, int32_t> best {-1, -1};
    for (const bool layout : {true, false})
    {
        const auto& config = mMidi->GetCurrentMIDIConfig(layout);
        if (config.GetName().empty())
            continue;
        for (const auto& [number, channel] : config.GetRPNAssignmentsOfParam(static_cast<int32_t>(id), true, false))
            if (best.first < 0 || std::make_pair(channel, number) < std::make_pair(best.second, best.first))
                best = {number, channel};
        if (best.first >= 0)
            return best.first;
    }
    return -1;
}

uint32_t ControllerDestinationCatalogue::GetParamAtNrpn(int number) const
{
    if (number < 0 || number >= kChooserNrpnRange)
        return kNone;
    if (const auto* synth = SynthDefinition())
    {
        uint32_t lowest = kNone;
        for (const auto& [paramId, action] : synth->mParamActions)
            if (action.mKind == WrapperLib::kMidiActionNrpn && action.mItemId == static_cast<uint32_t>(number))
                lowest = std::min(lowest, paramId);
        if (lowest != kNone)
            return lowest;
    }
    if (mMidi == nullptr)
        return kNone;
    for (const bool layout : {true, false})
    {
        int32_t id = -1;
        if (mMidi->GetNrpnAssignment(number, 0, layout, id) && id >= 0)
            return static_cast<uint32_t>(id);
    }
    return kNone;
}

int ControllerDestinationCatalogue::NumberOfValue(uint32_t numberParamId, float value) const
{
    return NumberFromDescriptor(mController.GetParamDescriptor(numberParamId), value);
}

std::optional<float> ControllerDestinationCatalogue::ValueOfNumber(uint32_t numberParamId, int number) const
{
    return ValueFromDescriptor(mController.GetParamDescriptor(numberParamId), number);
}

int ControllerDestinationCatalogue::NumberFromDescriptor(const WrapperLib::ParamDescriptor& descriptor, float value)
{
    uint16_t data = 0;
    if (!WrapperLib::ConvertParamValueToRpn(descriptor, data, std::string(), kChooserNrpnRange, value))
        return -1;
    return data;
}

std::optional<float> ControllerDestinationCatalogue::ValueFromDescriptor(const WrapperLib::ParamDescriptor& descriptor, int number)
{
    if (number < 0 || number >= kChooserNrpnRange)
        return std::nullopt;
    float x = static_cast<float>(number) / 8192.0f;
    if (number >= 8192)
        x -= 2.0f;
    const float scale = descriptor.mRpnScaleFactor == 0.0f ? 1.0f : descriptor.mRpnScaleFactor;
    x /= scale;
    const auto& holder = descriptor.mMapping;
    if (!holder.HasOwnRange())
    {
        const float m0 = holder.mMin;
        const float m1 = holder.mMax;
        x = m1 - m0 == 0.0f ? 0.0f : (std::clamp(x, std::min(m0, m1), std::max(m0, m1)) - m0) / (m1 - m0);
    }
    x = holder.GetMapping()->Unmap(x);
    if (holder.mFlipped)
        x = 1.0f - x;
    if (std::isnan(x))
        return std::nullopt;
    return std::clamp(x, 0.0f, 1.0f);
}

// ---- The chooser ---------------------------------------------------------------------------------

std::unique_ptr<QtnxDestChooser> QtnxDestChooser::Create(const rapidxml::xml_node<char>& node, const std::string& title,
                                                         SShared& shared, std::shared_ptr<const IDestinationCatalogue> catalogue)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, title, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (parameters.id != SParameterAttribute::kNoParameter && (ids.empty() || ids.front() != parameters.id))
        ids.insert(ids.begin(), parameters.id);
    // Every position is read: a shorter list would write the number or the mode elsewhere.
    if (ids.size() < 4 || std::find(ids.begin(), ids.begin() + 4, kNoParam) != ids.begin() + 4)
        KORVANE_THROW(std::string(kElement) + " " + title
                      + " must have 4 parameters : destination, destination number, assign, assign mode");
    if (catalogue == nullptr)
        KORVANE_THROW(std::string(kElement) + " " + title + ": no parameter catalogue");
    auto chooser = std::make_unique<QtnxDestChooser>(title, shared, ids, std::move(catalogue));
    chooser->SetComboboxAttributes(node, shared, parameters, false);
    chooser->ReadAttributes(node, shared);
    chooser->mNormalColour = chooser->mTextColour;
    chooser->NameItems();
    return chooser;
}

QtnxDestChooser::QtnxDestChooser(const std::string& title, SShared& shared, const std::vector<uint32_t>& ids,
                                 std::shared_ptr<const IDestinationCatalogue> catalogue)
    : Combobox(title, shared.mGenerator, ids), MouseEnterGroup(this), mCatalogue(std::move(catalogue))
{
    mDestinationNumberParamId = ids.size() > 1 ? ids[1] : kNoParam;
    mAssignParamId = ids.size() > 2 ? ids[2] : kNoParam;
    mAssignModeParamId = ids.size() > 3 ? ids[3] : kNoParam;
    // Only the destination list is written by the box's own writes.
    for (int i = 1; i < static_cast<int>(GetEntries().size()); ++i)
        EnableParamIndex(i, 0);
    const int own = OwnNumber(title);
    mOwnRow = own / 8 + 1;
    mOwnColumn = own % 8 + 1;
}

QtnxDestChooser::~QtnxDestChooser()
{
    if (mMatrix != nullptr)
        mMatrix->RemoveMatrixListener(this);
    mMatrix = nullptr;
}

std::string QtnxDestChooser::AmountItemText(int source, int destination)
{
    return std::string(kChooserAmountPrefix) + " " + std::to_string(destination / 8 + 1) + "."
        + static_cast<char>('A' + source) + std::to_string(destination % 8 + 1);
}

int QtnxDestChooser::OwnNumber(const std::string& name)
{
    const auto cut = name.find_last_of('_');
    const std::string tail = cut == std::string::npos ? name : name.substr(cut + 1);
    if (tail.empty() || !std::all_of(tail.begin(), tail.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return 0;
    errno = 0;
    const long value = std::strtol(tail.c_str(), nullptr, 10);
    return errno == ERANGE || value > INT_MAX ? 0 : static_cast<int>(value);
}

std::string QtnxDestChooser::NormaliseAssignedName(const std::string& name)
{
    if (ChooserEndsWith(name, "_B") || ChooserEndsWith(name, "_M"))
        return name.substr(0, name.size() - 2) + "_A";
    if (ChooserEndsWith(name, "_AUTO"))
        return name.substr(0, name.size() - 5);
    return name;
}

int QtnxDestChooser::AmountItemIndex(int n) const
{
    const auto found = mAmountItemIndexes.find(std::string(kChooserAmountPrefix) + " " + std::to_string(n));
    if (found != mAmountItemIndexes.end())
        return found->second;
    KLOG("gui", kLogError, kElement, " ", GetComponentName(), ": no item \"Amount ", n, "\" in the destination list");
    return -1;
}

void QtnxDestChooser::ReadAttributes(const rapidxml::xml_node<char>& node, SShared& shared)
{
    mAssignTextColour = ChooserColour(node, shared, "text-assign-color", mAssignTextColour);
    mHoverTextColour = ChooserColour(node, shared, "dest-hover-text-color", mHoverTextColour);
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string matrix = XMLUtils::GetAttributeString("matrix-component", &node, style, shared.mStringConstants, std::string());
    if (!matrix.empty())
        mMatrixComponentName = matrix;
}

void QtnxDestChooser::NameItems()
{
    const std::vector<std::string> items = GetItems();
    for (int item = 0; item < static_cast<int>(items.size()); ++item)
    {
        const uint32_t id = mCatalogue->FindParamId(items[static_cast<std::size_t>(item)]);
        if (id == IDestinationCatalogue::kNone)
            continue;
        std::string text = mCatalogue->GetDisplayName(id);
        if (text.rfind(kChooserPartPrefix, 0) == 0)
            text = text.substr(std::strlen(kChooserPartPrefix));
        if (text.rfind(kChooserAmountPrefix, 0) == 0)
        {
            mAmountItemIndexes.emplace(text, item);
            text = kNoConnection;
        }
        mItemTexts[item] = text;
    }
    UpdateTextValue();
}

void QtnxDestChooser::InitAfterAllGUILoaded()
{
    if (mMatrixComponentName.empty())
        return;
    SmartComponent* root = this;
    while (auto* parent = dynamic_cast<SmartComponent*>(root->getParentComponent()))
        root = parent;
    auto* matrix = dynamic_cast<QtnxMatrix*>(root->GetChildComponent(mMatrixComponentName, true));
    if (matrix == nullptr)
    {
        KLOG("gui", kLogWarning, "Cannot find ", mMatrixComponentName, ". Destinations names will not benefit from dynamic naming.");
        return;
    }
    if (mMatrix == matrix)
        return;
    if (mMatrix != nullptr)
        mMatrix->RemoveMatrixListener(this);
    mMatrix = matrix;
    mMatrix->AddMatrixListener(this);
    // Connections made before the panel was built (a preset loaded earlier) are named at once.
    for (int slot = 0; slot < QtnxMatrix::kSlots; ++slot)
    {
        const auto [source, destination] = mMatrix->GetConnection(slot);
        if (source >= 0 && destination >= 0)
            OnConnectionSet(slot, source, destination);
    }
}

void QtnxDestChooser::SetItemEnabled(int item, bool enabled)
{
    if (item >= 0 && item < static_cast<int>(GetDisabledItems().size()))
        SetItemDisabled(item, !enabled);
}

void QtnxDestChooser::OnConnectionSet(int slot, int source, int destination)
{
    const int item = AmountItemIndex(slot + 1);
    if (item < 0)
        return;
    SetItemEnabled(item, true);
    mItemTexts[item] = AmountItemText(source, destination);
    UpdateTextValue();
    if (destination / 8 + 1 == mOwnRow && destination % 8 + 1 == mOwnColumn)
        SetItemEnabled(item, false);
}

void QtnxDestChooser::OnConnectionRemoved(int slot)
{
    const int item = AmountItemIndex(slot + 1);
    if (item < 0)
        return;
    mItemTexts[item] = kNoConnection;
    UpdateTextValue();
    SetItemEnabled(item, true);
}

void QtnxDestChooser::OnMatrixDestroyed(QtnxMatrix& matrix)
{
    if (mMatrix == &matrix)
        mMatrix = nullptr;
}

bool QtnxDestChooser::RegisterSignalImpl(const std::string& name)
{
    auto make = [&](std::unique_ptr<VoidSignal>& member) {
        if (member == nullptr)
        {
            member = std::make_unique<VoidSignal>();
            RegisterSignal(name, e_void_void, member.get());
        }
        return true;
    };
    if (name == "ToggleOn")
        return make(mToggleOnSignal);
    if (name == "ToggleOff")
        return make(mToggleOffSignal);
    return Combobox::RegisterSignalImpl(name);
}

juce::Colour QtnxDestChooser::NormalTextColour() const { return mNormalColour; }

void QtnxDestChooser::DrawText(juce::Colour colour)
{
    // The colours the layout set stay as they are: only the drawn one changes.
    const juce::Colour normal = mTextColourNormal;
    const juce::Colour hover = mTextColourHover;
    const juce::Colour smartNormal = mNormalTextColour;
    SmartComponent::SetTextColour(colour);
    mTextColourNormal = normal;
    mTextColourHover = hover;
    mNormalTextColour = smartNormal;
    repaint();
}

void QtnxDestChooser::WriteAssignMode(float value)
{
    auto* mode = GetParamController(mAssignModeParamId);
    if (mode == nullptr)
        return;
    mode->BeginEdit();
    mode->SetValue(true, value);
    mode->EndEdit();
}

void QtnxDestChooser::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown() && !event.mods.isPopupMenu())
    {
        SmartComponent::mouseDown(event);
        juce::Component::SafePointer<QtnxDestChooser> self(this);
        const bool wasOn = mAssignMode;
        // The 0 first ends assign mode in every other chooser of the same mode parameter; this
        // chooser's own writes do not end it here.
        mWritingAssignMode = true;
        WriteAssignMode(0.0f);
        if (self != nullptr && !wasOn)
            WriteAssignMode(1.0f);
        if (self == nullptr)
            return;
        mWritingAssignMode = false;
        mAssignMode = !wasOn;
        if (wasOn && mToggleOffSignal)
            (*mToggleOffSignal)();
        else if (!wasOn && mToggleOnSignal)
            (*mToggleOnSignal)();
        if (self != nullptr)
            DrawText(wasOn ? NormalTextColour() : mAssignTextColour);
        return;
    }
    if (event.mods.isPopupMenu())
    {
        auto* controller = GetParamControllerAt(0);
        if (controller != nullptr && controller->IsValid() && IsEnabledWithAncestors() && !GetItems().empty())
        {
            if (mShowPopup)
                ShowPopupMenu();
            return;
        }
        if (controller == nullptr || !controller->IsValid())
            KLOG("parameters", kLogError, "invalid controller for param ", GetParamIdFromIdx(0));
    }
}

void QtnxDestChooser::LeaveAssignMode()
{
    const bool wasOn = mAssignMode;
    mAssignMode = false;
    if (wasOn && mToggleOffSignal)
        (*mToggleOffSignal)();
    DrawText(NormalTextColour());
}

void QtnxDestChooser::SelectItemsNamed(const std::string& name)
{
    const std::vector<std::string> items = GetItems();
    const int count = static_cast<int>(items.size());
    for (int item = 0; item < count; ++item)
    {
        if (items[static_cast<std::size_t>(item)] != name)
            continue;
        SetDisplayValue(item);
        const float value = count > 1 ? static_cast<float>(item) / static_cast<float>(count - 1) : 0.0f;
        auto* controller = GetParamControllerAt(0);
        if (controller != nullptr)
            controller->BeginEdit();
        SetAllParamsValue(true, value);
        if (controller != nullptr)
            controller->EndEdit();
        if (mValueWithIdSignal)
            (*mValueWithIdSignal)(static_cast<int>(GetParamIdFromIdx(0)), value);
        // A controller does not report a widget's own write back.
        Combobox::UpdateViewFromModel(kNoParam);
    }
}

void QtnxDestChooser::OnAssignParameter()
{
    auto* assign = GetParamController(mAssignParamId);
    if (assign == nullptr)
        return;
    const auto [bytes, size] = assign->GetData();
    if (bytes == nullptr || size != 4)
        return;
    uint32_t touched = 0;
    std::memcpy(&touched, bytes, sizeof touched);
    if (touched == 0xFFFFFFFFu)
    {
        KLOG("gui", kLogWarning, "Invalid paramId received in Matrix Assign.");
        return;
    }
    SelectItemsNamed(NormaliseAssignedName(mCatalogue->GetParamName(touched)));
    ApplyDisplayValue();
}

void QtnxDestChooser::FollowDestinationNumber()
{
    auto* numberController = GetParamController(mDestinationNumberParamId);
    if (numberController == nullptr)
        return;
    const int number = mCatalogue->NumberOfValue(mDestinationNumberParamId, numberController->GetValue());
    if (number < 0)
        return;
    // A number that no parameter has leaves the choice as it is.
    const uint32_t id = mCatalogue->GetParamAtNrpn(number);
    if (id == IDestinationCatalogue::kNone)
        return;
    SelectItemsNamed(mCatalogue->GetParamName(id));
}

void QtnxDestChooser::UpdateViewFromModel(uint32_t paramId)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::Component::SafePointer<QtnxDestChooser> self(this);
        juce::MessageManager::callAsync([self, paramId] {
            if (self != nullptr)
                self->UpdateViewFromModel(paramId);
        });
        return;
    }
    if (paramId != kNoParam && paramId == mAssignParamId && mAssignMode)
    {
        OnAssignParameter();
        return;
    }
    if (paramId != kNoParam && paramId == mAssignModeParamId && !mWritingAssignMode)
    {
        auto* mode = GetParamController(mAssignModeParamId);
        if (mode == nullptr || mode->GetValue() == 0.0f)
        {
            LeaveAssignMode();
            return;
        }
    }
    Combobox::UpdateViewFromModel(paramId);
    if (GetText() == "Ladder Drive")
        SmartComponent::SetText("Ladder Disto");
    if (paramId != kNoParam && paramId == mDestinationNumberParamId)
        FollowDestinationNumber();
}

void QtnxDestChooser::ApplyDisplayValue()
{
    Combobox::ApplyDisplayValue();
    const std::vector<std::string> items = GetItems();
    auto* controller = GetParamControllerAt(0);
    if (items.empty() || controller == nullptr)
        return;
    const int count = static_cast<int>(items.size());
    const int index = std::clamp(static_cast<int>(controller->GetValue() * static_cast<float>(count)), 0, count - 1);
    const std::string& name = items[static_cast<std::size_t>(index)];
    if (name.empty() || name == "None")
        return;
    const uint32_t id = mCatalogue->FindParamId(name);
    if (id == IDestinationCatalogue::kNone)
        return;
    const int number = mCatalogue->GetNrpnNumber(id);
    const std::optional<float> value = number >= 0 ? mCatalogue->ValueOfNumber(mDestinationNumberParamId, number) : std::nullopt;
    if (!value)
    {
        // A normalised parameter cannot hold "none": the synthesizer keeps its last destination.
        KLOG("gui", kLogWarning, kElement, " ", GetComponentName(), ": no NRPN number for destination ", name);
        return;
    }
    auto* numberController = GetParamController(mDestinationNumberParamId);
    if (numberController == nullptr)
        return;
    numberController->BeginEdit();
    SetParamValue(mDestinationNumberParamId, false, *value);
    numberController->EndEdit();
}

void QtnxDestChooser::onGroupMouseEnter(const juce::MouseEvent&)
{
    if (mAssignMode)
        return;
    mSavedTextColour = NormalTextColour();
    DrawText(mHoverTextColour);
}

void QtnxDestChooser::onGroupMouseExit(const juce::MouseEvent& event)
{
    // Nothing saved yet (assign mode ended while the mouse was over it): the normal colour.
    const juce::Colour saved = mSavedTextColour.getAlpha() != 0 ? mSavedTextColour : NormalTextColour();
    DrawText(mAssignMode ? mAssignTextColour : saved);
    SmartComponent::mouseExit(event);
}

} // namespace Korvane::QuartonyxEditor
