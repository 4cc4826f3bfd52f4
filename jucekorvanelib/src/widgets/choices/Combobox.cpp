#include "widgets/choices/Combobox.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "Utils/XMLUtils.h"
#include "widgets/choices/ChoiceNames.h"

#include <CException.h>
#include <math/ArithmeticExpression.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <map>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace CbxNames = Names::Combobox;

namespace
{
constexpr uint32_t kComboUnset = SmartComponent::kUnsetColour;

std::vector<std::string> SplitAt(const std::string& text, const char* separator)
{
    std::vector<std::string> pieces;
    SplitString(text.c_str(), text.size(), pieces, separator, 1, false);
    return pieces;
}

int ToIndex(const std::string& token, const std::string& context)
{
    try
    {
        std::size_t used = 0;
        const int value = std::stoi(token, &used);
        return value;
    }
    catch (const std::exception&)
    {
        KORVANE_THROW(context + ": '" + token + "' is not a number");
    }
}

/// A slot's colour text: hexadecimal ARGB ("0x" accepted), the unset colour when it is no number.
juce::Colour SlotColour(const std::string& text) { return SmartComponent::ParseColourText(text); }
} // namespace

// ---- View ---------------------------------------------------------------------------------------

ComboboxView::ComboboxView(const std::string& name) : SmartComponent(name) {}

std::string ComboboxView::CutToCharacters(const std::string& text, int count)
{
    if (count < 0)
        return text;
    std::size_t at = 0;
    for (int kept = 0; at < text.size() && kept < count; ++kept)
    {
        // Step over one whole UTF-8 character (its continuation bytes are 10xxxxxx).
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u)
            ++at;
    }
    return text.substr(0, at);
}

void ComboboxView::SetUpDropDown(const Node& node, SShared& shared)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    const std::string element(XMLUtils::NodeName(node));
    auto has = [&](std::string_view name) { return XMLUtils::FindAttributeWithFallback(name, &node, style) != nullptr; };
    auto colour = [&](std::string_view name, juce::Colour fallback) {
        const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, style);
        return attribute != nullptr ? AColour::GetColourFromAttribute(attribute, shared) : fallback;
    };
    mNbCharMax = XMLUtils::ReadIntAttribute(CbxNames::kNbCharMax, &node, style, -1, numbers, INT_MAX);
    mDefaultText = XMLUtils::GetAttributeString(CbxNames::kDefaultText, &node, style, shared.mStringConstants);
    mTextDisplayed = XMLUtils::ReadBoolAttribute(CbxNames::kTextDisplayed, &node, style, true, numbers);
    mTextColourHover = colour(CbxNames::kTextColorHover, mTextColourHover);
    if (!has(CbxNames::kDisplayDropDown))
        return;
    mDropDownIcon = XMLUtils::GetAttributeString(CbxNames::kCustomDropdownIcon, &node, style, shared.mStringConstants,
                                                 "\xEE\xA4\x88"); // U+E908
    mDropDownIconOffsetX =
        XMLUtils::ReadIntAttribute(CbxNames::kDropdownIconOffsetX, &node, style, 0, numbers, INT_MAX);
    mDropDownIconOffsetY =
        XMLUtils::ReadIntAttribute(CbxNames::kDropdownIconOffsetY, &node, style, 0, numbers, INT_MAX);
    mDropDownSize = static_cast<float>(XMLUtils::ReadDoubleAttribute(CbxNames::kDropDownSize, &node, style, numbers,
                                                                     -1.0, std::numeric_limits<float>::max()));
    const std::string font = XMLUtils::GetAttributeString(CbxNames::kDropDownFont, &node, style,
                                                          shared.mStringConstants, "Korvane.ttf");
    try
    {
        mDropDownFont = AFont::GetInstance()->GetFont(font);
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "combobox ", GetComponentName(), ": drop-down font ", font, ": ", e.what());
    }
    mResponsiveDropDown = XMLUtils::ReadBoolAttribute(CbxNames::kResponsiveDropDown, &node, style, false, numbers);
    mDropDownColour = colour(CbxNames::kDropDownColor, mDropDownColour);
    mDropDownOnLeft = XMLUtils::ReadBoolAttribute(CbxNames::kDropDownOnLeft, &node, style, false, numbers);
    mDropDownHoverColour = colour(CbxNames::kDropDownHoverColor, mDropDownHoverColour);
    if (mDropDownHoverColour.getARGB() != kComboUnset)
        setRepaintsOnMouseActivity(true);
    mDisplayDropDown = XMLUtils::ReadBoolAttribute(CbxNames::kDisplayDropDown, &node, style, false, numbers);
    if (mDisplayDropDown)
        mEllipsize = true;
    if (mDropDownIconOffsetX != 0 && mResponsiveDropDown)
        KORVANE_THROW("Incompatible attributes ('dropdown-icon-offset-x' and 'responsive-drop-down') on component " +
                      GetComponentName());
}

void ComboboxView::SetText(std::string_view text)
{
    const std::string cut = CutToCharacters(std::string(text), mNbCharMax);
    if (mTextDisplayed)
    {
        if (!mDefaultText.empty())
        {
            ADrawable::SetText(mDefaultText);
            EmitBuiltIn<e_void_string>(kTextChanged, cut);
        }
        else
            SmartComponent::SetText(cut);
    }
    else
        EmitBuiltIn<e_void_string>(kTextChanged, cut);
    repaint();
}

void ComboboxView::SetTextColour(const juce::Colour& colour)
{
    SmartComponent::SetTextColour(colour);
    if (mTextColourHover == mTextColourNormal)
        mTextColourHover = colour;
    mTextColourNormal = colour;
}

void ComboboxView::mouseEnter(const juce::MouseEvent& event)
{
    SmartComponent::mouseEnter(event);
    if (IsEnabledWithAncestors() && mTextColourHover != mTextColourNormal)
    {
        SmartComponent::SetTextColour(mTextColourHover);
        repaint();
    }
    else if (mDropDownHoverColour.getARGB() != kComboUnset)
        repaint();
}

void ComboboxView::mouseExit(const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event);
    if (IsEnabledWithAncestors() && mTextColourHover != mTextColourNormal)
    {
        SmartComponent::SetTextColour(mTextColourNormal);
        repaint();
    }
    else if (mDropDownHoverColour.getARGB() != kComboUnset)
        repaint();
}

void ComboboxView::MakeRoomForDropDown()
{
    if (!mDisplayDropDown)
        return;
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float z = GetZoomFactor();
    const int room = static_cast<int>(mDropDownSize < 0.0f ? z * static_cast<float>(mDropDownIconOffsetX) + H
                                                           : z * (mDropDownSize + static_cast<float>(mDropDownIconOffsetX)));
    const int used = static_cast<int>(W * (mRelX + mTextX)) + room;
    const float divisor = W >= 2.0f ? W : 1.0f;
    mTextW = (W - static_cast<float>(used)) / divisor;
    if (mDropDownOnLeft)
        mTextX = static_cast<float>(used) / divisor;
}

void ComboboxView::UpdateAfterChildrenLoading()
{
    MakeRoomForDropDown();
    mTextColourNormal = mTextColour;
    if (mTextColourHover.getARGB() == kComboUnset)
        mTextColourHover = mTextColour;
}

void ComboboxView::DrawDropDown(juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    const float z = GetZoomFactor();
    const float h = mDropDownSize < 0.0f ? static_cast<float>(H) : z * mDropDownSize;
    const juce::Font font = mDropDownFont.withHeight(std::max(0.1f, h));
    const juce::String glyph = juce::String::fromUTF8(mDropDownIcon.c_str());
    const float w = std::max(font.getStringWidthFloat(glyph), h);
    int x = mDropDownOnLeft ? static_cast<int>(z * static_cast<float>(mDropDownIconOffsetX))
                            : W - static_cast<int>(z * static_cast<float>(mDropDownIconOffsetX) + w);
    if (mResponsiveDropDown)
    {
        const juce::Rectangle<float> box = GetTextBounds(mText, mEllipsize);
        x = mDropDownOnLeft ? std::max(x, static_cast<int>(box.getX() - 1.5f * w))
                            : std::min(x, static_cast<int>(box.getRight() + 0.5f * w));
    }
    juce::Colour colour = mTextColour;
    if (IsHovered() && mDropDownHoverColour.getARGB() != kComboUnset)
        colour = mDropDownHoverColour;
    else if (mDropDownColour.getARGB() != kComboUnset)
        colour = mDropDownColour;
    g.setColour(colour);
    g.setFont(font);
    g.drawText(glyph, juce::Rectangle<int>(x, static_cast<int>(z * static_cast<float>(mDropDownIconOffsetY)),
                                           static_cast<int>(w), H),
               juce::Justification::left, false);
}

void ComboboxView::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    if (mDisplayDropDown)
        DrawDropDown(g);
    PaintOverlay(g);
}

// ---- Combo box: creation ------------------------------------------------------------------------

void Combobox::Register()
{
    ComponentFactory::AddComponent("combobox", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.builder.GetMidiAssignmentManager(), c.shared);
    });
}

std::unique_ptr<Combobox> Combobox::Create(const Node* node, const std::string& title, IMidiAssignmentManager*,
                                           SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("combobox " + title + ": no layout node");
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(*node, title, shared, "param");
    auto role = [&](std::string_view name) -> uint32_t {
        for (std::size_t i = 0; i < parameters.names.size() && i < parameters.ids.size(); ++i)
            if (parameters.names[i] == name)
                return parameters.ids[i];
        return IViewControlled::kNoParam;
    };
    const uint32_t main = role(CbxNames::kMainParam);
    std::unique_ptr<Combobox> box;
    if (main != IViewControlled::kNoParam)
    {
        const uint32_t additional = role(CbxNames::kAdditionalParam);
        std::vector<uint32_t> ids {main};
        if (additional != IViewControlled::kNoParam)
            ids.push_back(additional);
        box = std::make_unique<Combobox>(title, shared.mGenerator, ids);
        box->SetComboboxAttributes(*node, shared, parameters, false);
        if (additional != IViewControlled::kNoParam)
        {
            box->CheckNbDiscreteValues(additional, 2);
            box->mHasAdditionalParam = true;
        }
        return box;
    }
    const uint32_t id = ParametersAttributes::GetBoundParameterId(*node, "combobox", title, shared);
    box = std::make_unique<Combobox>(title, shared.mGenerator, id);
    box->SetComboboxAttributes(*node, shared, parameters, true);
    return box;
}

Combobox::Combobox(const std::string& title, IParameterControllerGenerator* generator, uint32_t paramId)
    : Combobox(title, generator, std::vector<uint32_t> {paramId})
{
}

Combobox::Combobox(const std::string& title, IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds)
    : ComboboxView(title), IViewControlled(generator, paramIds, this)
{
    if (!paramIds.empty())
        CheckParamIsDiscrete(paramIds.front());
    Initialise();
}

void Combobox::Initialise()
{
    // Listeners hear the click at the press, when the menu opens.
    mClickOnMouseDown = true;
    mDisabledItems.assign(static_cast<std::size_t>(std::max(0, ItemCount())), false);
    ResetDisplayMapping();
    mDisplayValue = 0;
    UpdateViewFromModel(kNoParam);
    UpdateTextValue();
}

Combobox::~Combobox()
{
    if (mMenuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
    ReleaseLifeToken();
    DisconnectAll();
}

IParameterController* Combobox::Controller() { return GetParamControllerAt(0); }

int Combobox::ItemCount()
{
    auto* controller = Controller();
    return controller != nullptr ? controller->GetNbDiscreteValues() : 0;
}

void Combobox::SetComboboxAttributes(const Node& node, SShared& shared, const SParameterAttribute& parameters,
                                     bool replaceIds)
{
    InitFromNode(&node, GetComponentName(), shared, parameters, replaceIds);
    SetUpDropDown(node, shared);
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    const std::string& name = GetComponentName();
    auto find = [&](std::string_view attribute) { return XMLUtils::FindAttributeWithFallback(attribute, &node, style); };
    auto flag = [&](std::string_view attribute, bool& field) {
        if (const auto* a = find(attribute))
            field = XmlTools::GetBoolAttribute(a, XMLUtils::NodeName(node), numbers);
    };
    if (const auto* a = find(CbxNames::kItemHeight))
        mItemHeight = static_cast<int>(ArithmeticExpression::Evaluate(
            LookupOrSubstitute(XMLUtils::AttributeText(a), shared.mStringConstants), numbers));
    flag(CbxNames::kHeader, mHeader);
    flag(CbxNames::kUsesIcon, mUsesIcon);
    if (mUsesIcon)
        if (const auto* a = find(CbxNames::kBgActiveColor))
            mBgActiveColour = AColour::GetColourFromAttribute(a, shared);
    if (const std::string header = XMLUtils::GetAttributeString(CbxNames::kHeaderName, &node, style,
                                                                shared.mStringConstants);
        !header.empty())
        mHeaderName = header;

    const int count = ItemCount();
    const std::vector<std::string> items = Controller() != nullptr ? Controller()->GetItemList() : std::vector<std::string>();
    auto checkItem = [&](const std::string& text, const char* attribute) {
        if (std::find(items.begin(), items.end(), text) == items.end())
            KORVANE_THROW(name + ": " + attribute + ": '" + text + "' not found in text array.");
    };
    const auto* order = find(Names::kDisplayOrder);
    const auto* exclude = find(CbxNames::kExcludeElements);
    if (order != nullptr && exclude != nullptr)
        KORVANE_THROW(name + ": display-order and exclude-elements are not compatible");
    if (order != nullptr)
    {
        const std::string value = LookupOrSubstitute(XMLUtils::AttributeText(order), shared.mStringConstants);
        const std::vector<std::string> tokens = SplitAt(value, "_");
        if (static_cast<int>(tokens.size()) > count)
            KORVANE_THROW("display-order " + value + " attribute on component " + name +
                          " not well formed (idxVstX_idxVstY_...)");
        std::vector<int> list;
        for (const auto& token : tokens)
            list.push_back(ToIndex(token, "display-order " + value + " attribute on component " + name));
        SetDisplayOrder(list);
    }
    else if (exclude != nullptr)
    {
        const std::string value = LookupOrSubstitute(XMLUtils::AttributeText(exclude), shared.mStringConstants);
        const std::vector<std::string> excluded = SplitAt(value, ",");
        for (const auto& text : excluded)
            checkItem(text, "exclude-elements");
        std::vector<int> list;
        for (int i = 0; i < count; ++i)
            if (std::find(excluded.begin(), excluded.end(), items[static_cast<std::size_t>(i)]) == excluded.end())
                list.push_back(i);
        SetDisplayOrder(list);
    }
    if (const std::string disabled = XMLUtils::GetAttributeString(CbxNames::kDisableElements, &node, style,
                                                                  shared.mStringConstants);
        !disabled.empty())
        for (const auto& text : SplitAt(disabled, ","))
        {
            checkItem(text, "disable-elements");
            for (std::size_t i = 0; i < items.size() && i < mDisabledItems.size(); ++i)
                if (items[i] == text)
                    mDisabledItems[i] = true;
        }
    if (const std::string renamed = XMLUtils::GetAttributeString(CbxNames::kRenamedElements, &node, style,
                                                                 shared.mStringConstants);
        !renamed.empty())
    {
        std::map<std::string, std::string> pairs;
        for (const auto& piece : SplitAt(renamed, ";"))
        {
            const std::vector<std::string> parts = SplitAt(piece, ",");
            if (parts.size() != 2)
                KORVANE_THROW(name + ": renamed-elements badly formatted");
            pairs[parts[0]] = parts[1];
        }
        for (const auto& [old, replacement] : pairs)
            checkItem(old, "renamed-elements");
        mMainViewReplacementTexts.clear();
        for (const auto& [old, replacement] : pairs)
            mMainViewReplacementTexts[old] = replacement;
    }
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
        if (XMLUtils::NodeName(*child) == Names::kSubmenu)
            AddSubMenu(*child);
    flag(CbxNames::kShowPopup, mShowPopup);
    flag(CbxNames::kUpdateSelectedText, mUpdateSelectedText);
    flag(CbxNames::kForceNotifyParam, mForceNotifyParam);
    flag(CbxNames::kAlignPopupRight, mAlignPopupRight);
    UpdateTextValue();
}

// ---- Display mapping ----------------------------------------------------------------------------

void Combobox::ResetDisplayMapping()
{
    const int count = std::max(0, ItemCount());
    mParamToDisplay.resize(static_cast<std::size_t>(count));
    mDisplayToParam.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        mParamToDisplay[static_cast<std::size_t>(i)] = mDisplayToParam[static_cast<std::size_t>(i)] = i;
    mNbDisplayed = count;
    mNbMainEntries = static_cast<std::size_t>(count);
}

void Combobox::SetDisplayOrder(const std::vector<int>& order)
{
    const int count = std::max(0, ItemCount());
    std::fill(mParamToDisplay.begin(), mParamToDisplay.end(), -1);
    std::fill(mDisplayToParam.begin(), mDisplayToParam.end(), -1);
    mNbDisplayed = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        const int p = order[i];
        if (p < 0 || p >= count)
            KORVANE_THROW("display-order attribute on component " + GetComponentName() +
                          " out of order for indexParam " + std::to_string(p));
        if (static_cast<int>(i) == count)
            KORVANE_THROW("display-order attribute on component " + GetComponentName() +
                          " out of order for indexDisplay " + std::to_string(count));
        mParamToDisplay[static_cast<std::size_t>(p)] = static_cast<int>(i);
        mDisplayToParam[i] = p;
        ++mNbDisplayed;
    }
    mNbMainEntries = static_cast<std::size_t>(mNbDisplayed);
    UpdateViewFromModel(kNoParam);
}

void Combobox::AddSubMenu(const Node& element)
{
    const std::map<std::string, std::string> none;
    const std::string title = XMLUtils::GetAttributeString(CbxNames::kTitle, &element, nullptr, none);
    const std::string order = XMLUtils::GetAttributeString(Names::kDisplayOrder, &element, nullptr, none);
    if (title.empty() || order.empty())
        return;
    const int count = std::max(0, ItemCount());
    const std::vector<std::string> tokens = SplitAt(order, "_");
    const std::string context = "display-order " + order + " attribute on component " + GetComponentName();
    if (static_cast<int>(tokens.size()) > count)
        KORVANE_THROW(context + " not well formed (idxVstX_idxVstY_...)");
    SubMenu menu {title, {}, true};
    for (const auto& token : tokens)
    {
        if (mNbDisplayed >= count)
            KORVANE_THROW(context + " out of order for indexParam " + std::to_string(mNbDisplayed));
        const int p = ToIndex(token, context);
        if (p < 0 || p >= count)
            KORVANE_THROW(context + " out of order for indexParam " + std::to_string(p));
        menu.entries.push_back(mNbDisplayed);
        mParamToDisplay[static_cast<std::size_t>(p)] = mNbDisplayed;
        mDisplayToParam[static_cast<std::size_t>(mNbDisplayed)] = p;
        ++mNbDisplayed;
    }
    mSubMenus.push_back(std::move(menu));
}

int Combobox::GetParamIdxDisplayed()
{
    if (mDisplayValue == -1)
        return -1;
    if (mDisplayValue >= 0 && mDisplayValue < static_cast<int>(mDisplayToParam.size()))
        return mDisplayToParam[static_cast<std::size_t>(mDisplayValue)];
    KLOG("parameters", kLogError, "Combobox::UpdateTextValue failed - invalid mDisplayValue ", mDisplayValue,
         " mDisplayToParam.size() ", mDisplayToParam.size());
    return -1;
}

// ---- Model and view -----------------------------------------------------------------------------

std::vector<std::string> Combobox::GetItems()
{
    auto* controller = Controller();
    return controller != nullptr ? controller->GetItemList() : std::vector<std::string> {};
}

int Combobox::GetSelectedIndex()
{
    auto* controller = Controller();
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

void Combobox::WriteItemValue(float value)
{
    SetAllParamsValue(true, value);
    if (mValueWithIdSignal)
        (*mValueWithIdSignal)(static_cast<int>(GetParamId()), value);
}

void Combobox::SelectItem(int index)
{
    auto* controller = Controller();
    const int count = ItemCount();
    if (controller == nullptr || index < 0 || index >= count)
        return;
    controller->BeginEdit();
    SetParamDiscreteIndex(GetParamId(), index, false);
    controller->EndEdit();
    UpdateViewFromModel(kNoParam);
}

void Combobox::UpdateViewFromModel(uint32_t)
{
    // Parameter listeners may be told from another thread: the view is updated on the message thread.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::Component::SafePointer<Combobox> self(this);
        juce::MessageManager::callAsync([self] {
            if (self != nullptr)
                self->UpdateViewFromModel(kNoParam);
        });
        return;
    }
    auto* controller = Controller();
    if (controller == nullptr)
        return;
    const int count = std::max(0, ItemCount());
    if (static_cast<int>(mParamToDisplay.size()) != count)
    {
        ResetDisplayMapping();
        mDisabledItems.assign(static_cast<std::size_t>(count), false);
    }
    float value = controller->GetValue();
    if (!(value >= 0.0f))
    {
        KLOG("gui", kLogError, "UpdateViewFromModel: Combobox updated to a negative value", GetComponentName());
        value = 0.0f;
    }
    else if (value > 1.0f)
    {
        KLOG("gui", kLogError, "UpdateViewFromModel: Combobox updated to a > 1 value", GetComponentName());
        value = 1.0f;
    }
    const int index = count < 1 ? 0 : std::clamp(static_cast<int>(value * static_cast<float>(count)), 0, count - 1);
    mDisplayValue = mParamToDisplay.empty() ? 0 : mParamToDisplay[static_cast<std::size_t>(index)];
    if (mUpdateSelectedText)
        UpdateTextValue();
    if (mDiscreteSignal)
        (*mDiscreteSignal)(index);
}

void Combobox::UpdateTextValue()
{
    auto* controller = Controller();
    if (controller == nullptr)
        return;
    const int k = controller->GetDiscreteIndex();
    const std::vector<std::string> items = controller->GetItemList();
    if (k < 0 || k >= static_cast<int>(items.size()))
    {
        KLOG("parameters", kLogError, "Combobox::UpdateTextValue failed item_index ", k, " getName() ",
             GetComponentName(), " GetParameterController().GetItemList().size() ", items.size());
        return;
    }
    const std::string& text = items[static_cast<std::size_t>(k)];
    std::string shown = text;
    if (const auto renamed = mMainViewReplacementTexts.find(text); renamed != mMainViewReplacementTexts.end())
        shown = renamed->second;
    else if (const auto set = mItemTexts.find(k); set != mItemTexts.end())
        shown = set->second;
    SetText(shown);
    if (mSwitchIdx)
        (*mSwitchIdx)(k);
}

void Combobox::ApplyDisplayValue()
{
    auto* controller = Controller();
    if (controller == nullptr)
        return;
    controller->BeginEdit();
    const int p = mDisplayValue >= 0 && mDisplayValue < static_cast<int>(mDisplayToParam.size())
                      ? mDisplayToParam[static_cast<std::size_t>(mDisplayValue)]
                      : -1;
    if (p == -1)
    {
        controller->EndEdit();
        return;
    }
    const float value = DiscreteIndexToValue(p, ItemCount());
    if (mForceNotifyParam || value != controller->GetValue())
        SetAllParamsValue(true, value);
    controller->EndEdit();
    // The box shows what it wrote (a controller does not report a widget's own change back).
    UpdateViewFromModel(kNoParam);
    if (mValueWithIdSignal)
        (*mValueWithIdSignal)(static_cast<int>(controller->GetParamId()), value);
}

void Combobox::AddMainViewReplacementText(const std::string& pairs)
{
    if (pairs.empty())
        return;
    std::map<std::string, std::string> collected;
    for (const auto& piece : SplitAt(pairs, ";"))
    {
        const std::vector<std::string> parts = SplitAt(piece, ",");
        if (parts.size() != 2)
        {
            KLOG("gui", kLogError, "Combobox ", GetComponentName(), " received a badly formatted replacement text: ",
                 piece);
            continue;
        }
        collected[parts[0]] = parts[1];
    }
    const std::vector<std::string> items = GetItems();
    for (const auto& [old, replacement] : collected)
    {
        if (std::find(items.begin(), items.end(), old) == items.end())
        {
            KLOG("gui", kLogError, "AddMainViewReplacementText: Combobox ", GetComponentName(),
                 " received a non valid replacement text: ", old);
            continue;
        }
        mMainViewReplacementTexts[old] = replacement;
        UpdateTextValue();
    }
}

// ---- Popup menu ---------------------------------------------------------------------------------

std::string Combobox::EntryText(int displayed)
{
    const int p = displayed >= 0 && displayed < static_cast<int>(mDisplayToParam.size())
                      ? mDisplayToParam[static_cast<std::size_t>(displayed)]
                      : -1;
    if (const auto set = mItemTexts.find(p); set != mItemTexts.end())
        return set->second;
    const std::vector<std::string> items = GetItems();
    return p >= 0 && p < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(p)] : std::string();
}

juce::PopupMenu Combobox::BuildMenu(std::vector<int>& ids, IconItems& iconItems)
{
    const std::size_t sizeBefore = mDisplayToParam.size();
    UpdateViewFromModel(kNoParam);
    const bool tick = sizeBefore == mDisplayToParam.size();
    juce::PopupMenu menu;
    auto* controller = Controller();
    const std::string header = !mHeaderName.empty() ? mHeaderName
                               : controller != nullptr ? controller->GetDisplayName()
                                                       : std::string();
    if (mHeader)
        menu.addSectionHeader(juce::String::fromUTF8(header.c_str()));
    auto enabledAt = [this](int d) {
        return d == mDisplayValue || d >= static_cast<int>(mDisabledItems.size()) ||
               !mDisabledItems[static_cast<std::size_t>(d)];
    };
    for (std::size_t d = 0; d < mNbMainEntries; ++d)
    {
        const int displayed = static_cast<int>(d);
        const std::string text = EntryText(displayed);
        ids.push_back(displayed + 1);
        if (!mUsesIcon)
        {
            menu.addItem(displayed + 1, juce::String::fromUTF8(text.c_str()), enabledAt(displayed),
                         tick && displayed == mDisplayValue);
            continue;
        }
        auto item = std::make_unique<ComboboxIconItem>(text);
        item->SetText(text);
        item->SetFont(GetFont());
        item->mHoverColour = GetHoverColour();
        item->setRepaintsOnMouseActivity(GetHoverColour().getAlpha() > 0);
        item->SetTextColour(mTextColour);
        item->mAlphaHitTest = true;
        if (displayed == mDisplayValue)
        {
            item->mBackgroundColour = mBgActiveColour;
            item->mIsActive = true;
        }
        const int height = mItemHeight >= 1 ? static_cast<int>(static_cast<float>(getHeight()) * mItemHeightRatio)
                                            : getHeight();
        menu.addCustomItem(displayed + 1, *item, getWidth(), std::max(1, height), true);
        iconItems.push_back(std::move(item));
    }
    int nextId = static_cast<int>(mNbMainEntries) + 1;
    for (const auto& sub : mSubMenus)
    {
        juce::PopupMenu entries;
        for (int d : sub.entries)
        {
            entries.addItem(d + 1, juce::String::fromUTF8(EntryText(d).c_str()), enabledAt(d), d == mDisplayValue);
            ids.push_back(d + 1);
            nextId = std::max(nextId, d + 2);
        }
        menu.addSubMenu(juce::String::fromUTF8(sub.title.c_str()), entries, sub.enabled);
    }
    if (GetEntries().size() >= 2 && mHasAdditionalParam)
    {
        menu.addSeparator();
        nextId = AdditionalEntryId();
        const uint32_t second = GetParamIdFromIdx(1);
        auto* additional = GetParamControllerAt(1);
        menu.addItem(nextId, juce::String::fromUTF8(GetParamDisplayName(second).c_str()), true,
                     additional != nullptr && additional->GetValue() > 0.5f);
        ids.push_back(nextId);
    }
    menu.setLookAndFeel(&getLookAndFeel());
    return menu;
}

void Combobox::ShowPopupMenu()
{
    std::vector<int> ids;
    // The icon items live until the menu has closed, even when the box goes first.
    auto iconItems = std::make_shared<IconItems>();
    juce::PopupMenu menu = BuildMenu(ids, *iconItems);
    const int height = mItemHeight >= 1 ? static_cast<int>(GetZoomFactor() * static_cast<float>(mItemHeight)) : 0;
    auto options = juce::PopupMenu::Options().withTargetComponent(this).withStandardItemHeight(height);
    if (mAlignPopupRight)
        options = options.withTargetScreenArea(juce::Rectangle<int>(getScreenBounds().getBottomRight(), {}));
    mMenuOpen = true;
    // The menu runs asynchronously: the callback finds the box only while it still exists.
    juce::Component::SafePointer<Combobox> self(this);
    menu.showMenuAsync(options, [self, iconItems](int result) {
        if (self == nullptr)
            return;
        self->mMenuOpen = false;
        self->ApplyMenuResult(result);
    });
}

void Combobox::ApplyMenuResult(int result)
{
    if (GetEntries().size() >= 2 && mHasAdditionalParam && result == AdditionalEntryId())
    {
        auto* additional = GetParamControllerAt(1);
        if (additional != nullptr)
        {
            additional->BeginEdit();
            SetParamValue(GetParamIdFromIdx(1), false, additional->GetValue() > 0.5f ? 0.0f : 1.0f);
            additional->EndEdit();
        }
        return;
    }
    if (result <= 0 || result > mNbDisplayed)
        return;
    mDisplayValue = result - 1;
    ApplyDisplayValue();
    if (mClickOnItem)
        (*mClickOnItem)(mDisplayValue);
    if (mClickOnItemString)
        (*mClickOnItemString)(GetText());
}

// ---- Mouse and painting -------------------------------------------------------------------------

void Combobox::mouseDown(const juce::MouseEvent& event)
{
    if (IsDebugGesture(event))
        return SmartComponent::mouseDown(event);
    auto* controller = Controller();
    const bool taken = controller != nullptr && controller->InterceptMouseDown(event.mods.isPopupMenu(), false);
    if (IsEnabledWithAncestors() && !(taken && controller->KeepsInterceptedClick()) && controller != nullptr &&
        controller->IsValid() && !controller->GetItemList().empty())
    {
        SmartComponent::mouseDown(event);
        if (mShowPopup)
            ShowPopupMenu();
        return;
    }
    if (controller == nullptr || !controller->IsValid())
        KLOG("parameters", kLogError, "invalid controller for param ", GetParamId());
}

void Combobox::PaintOverlay(juce::Graphics& g)
{
    auto* controller = Controller();
    if (controller == nullptr || controller->mMidiAssignable == nullptr || !controller->mMidiAssignable->PaintOverlay(g) ||
        !IsEnabledWithAncestors())
        return;
    if (const juce::Image image = GetImage("bg-image"); image.isValid())
        g.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, true);
    else
        g.fillRect(getLocalBounds());
}

void Combobox::UpdateAfterChildrenLoading()
{
    if (mItemHeight > 0 && getHeight() > 0)
        mItemHeightRatio = static_cast<float>(mItemHeight) / static_cast<float>(getHeight());
    ComboboxView::UpdateAfterChildrenLoading();
}

std::unique_ptr<juce::AccessibilityHandler> Combobox::createAccessibilityHandler()
{
    return std::make_unique<ComboboxAH>(*this);
}

// ---- Signals, slots, attributes -----------------------------------------------------------------

bool Combobox::RegisterSignalImpl(const std::string& name)
{
    auto make = [&](auto& member, int32_t type) {
        if (member == nullptr)
        {
            member = std::make_unique<typename std::decay_t<decltype(member)>::element_type>();
            RegisterSignal(name, type, member.get());
        }
        return true;
    };
    if (name == CbxNames::kSwitchIdx)
        return make(mSwitchIdx, e_void_int);
    if (name == CbxNames::kClickOnItem)
        return make(mClickOnItem, e_void_int);
    if (name == CbxNames::kClickOnItemString)
        return make(mClickOnItemString, e_void_string);
    return SmartComponent::RegisterSignalImpl(name);
}

bool Combobox::RegisterSlotImpl(const std::string& name)
{
    auto none = [&](std::function<void()> f) { RegisterSlot<void()>(name, e_void_void, std::move(f)); };
    auto integer = [&](std::function<void(int)> f) { RegisterSlot<void(int)>(name, e_void_int, std::move(f)); };
    auto text = [&](std::function<void(const std::string&)> f) {
        RegisterSlot<void(const std::string&)>(name, e_void_string, std::move(f));
    };
    if (name == CbxNames::kSetNextItem)
        none([this] {
            if (mNbDisplayed == 0)
                return;
            mDisplayValue = static_cast<int>((static_cast<unsigned>(mDisplayValue) + 1u) %
                                             static_cast<unsigned>(mNbDisplayed));
            ApplyDisplayValue();
        });
    else if (name == CbxNames::kSetPreviousItem)
        none([this] {
            if (mNbDisplayed == 0)
                return;
            mDisplayValue = (mDisplayValue - 1) % mNbDisplayed;
            if (mDisplayValue < 0)
                mDisplayValue += mNbDisplayed;
            ApplyDisplayValue();
        });
    else if (name == CbxNames::kSwitchToIdx)
        // The item is kept within the parameter's items: no value outside 0 ... 1 reaches the host.
        integer([this](int item) { WriteItemValue(DiscreteIndexToValue(item, ItemCount())); });
    else if (name == CbxNames::kSetItemDisabled)
        RegisterSlot<void(int, int)>(name, e_void_int_int, [this](int index, int disabled) {
            if (index >= 0 && index < static_cast<int>(mDisabledItems.size()))
                mDisabledItems[static_cast<std::size_t>(index)] = disabled != 0;
        });
    else if (name == CbxNames::kSetAllItemDisabled)
        integer([this](int disabled) { std::fill(mDisabledItems.begin(), mDisabledItems.end(), disabled != 0); });
    else if (name == CbxNames::kSetItemText)
        RegisterSlot<void(const std::string&, int)>(name, e_void_string_int,
                                                    [this](const std::string& value, int item) {
                                                        mItemTexts[item] = value;
                                                        UpdateTextValue();
                                                    });
    else if (name == CbxNames::kOpenDropDown)
        none([this] { ShowPopupMenu(); });
    else if (name == CbxNames::kSetTextColorHover)
        text([this](const std::string& t) {
            mTextColourHover = SlotColour(t);
            repaint();
        });
    else if (name == CbxNames::kSetDropDownColor)
        text([this](const std::string& t) { mDropDownColour = SlotColour(t); });
    else if (name == CbxNames::kSetDropDownColorHover)
        text([this](const std::string& t) {
            mDropDownHoverColour = SlotColour(t);
            repaint();
        });
    else if (name == CbxNames::kAddRenamedElements)
        text([this](const std::string& t) { AddMainViewReplacementText(t); });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

const AttributesMap& Combobox::GetAttributesMap() const
{
    using B = Combobox;
    static const AttributesMap map = [this] {
        AttributesMap m("combobox", this->SmartComponent::GetAttributesMap());
        m.DefReadWrite(CbxNames::kHeader, &B::mHeader, true)
            .DefReadWrite(CbxNames::kHeaderName, &B::mHeaderName, std::string())
            .DefReadWrite(CbxNames::kShowPopup, &B::mShowPopup, true)
            .DefReadWrite(CbxNames::kUsesIcon, &B::mUsesIcon, false)
            .DefReadWrite(CbxNames::kBgActiveColor, &B::mBgActiveColour, juce::Colour(kUnsetColour))
            .DefReadWrite(CbxNames::kDefaultText, &B::mDefaultText, std::string())
            .DefReadWrite(CbxNames::kItemHeight, &B::mItemHeight, -1);
        return m;
    }();
    return map;
}

// ---- Icon item ----------------------------------------------------------------------------------

void ComboboxIconItem::PaintContent(juce::Graphics& g)
{
    const auto* wrapper = dynamic_cast<const juce::PopupMenu::CustomComponent*>(getParentComponent());
    const bool highlighted = wrapper != nullptr && wrapper->isItemHighlighted();
    g.setColour(!highlighted || mIsActive ? mBackgroundColour : mHoverColour);
    g.fillRect(getLocalBounds());
    g.setColour(mTextColour);
    g.setFont(GetFont());
    g.drawFittedText(juce::String::fromUTF8(mText.c_str()), GetTextArea(), juce::Justification(mJustification), 1);
}

} // namespace Korvane::JuceKorvaneLib
