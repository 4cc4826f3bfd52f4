#include "PresetBrowser/SimpleFilledComponent.h"

#include "AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "actions/AccessibilityLayer.h"
#include "widgets/Button.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <XMLUtils.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
std::vector<std::string> SplitNames(const std::string& text)
{
    std::vector<std::string> names;
    std::string current;
    for (const char c : text)
    {
        if (c == ',')
        {
            names.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    if (!text.empty())
        names.push_back(current);
    return names;
}

std::string Join(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& name : names)
        out += (out.empty() ? "" : ",") + name;
    return out;
}

juce::Colour OptionalColour(const char* name, const SimpleFilledComponent::Node& node,
                            const SimpleFilledComponent::Node* style, const SShared& shared)
{
    return AColour::GetOptionalColourAttribute(name, &node, style, shared)
        .value_or(juce::Colour(SmartComponent::kUnsetColour));
}
} // namespace

void SimpleFilledComponent::Register()
{
    ComponentFactory::AddComponent("simplefilledcomponent", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.shared.mPresetManager, c.shared);
    });
}

void SimpleFilledComponent::ParseData(SFilledComponentData& data, const Node& node, const SShared& shared)
{
    data = SFilledComponentData();
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    data.elemByRow = XMLUtils::ReadIntAttribute("elem-by-row", &node, style, 0, numbers, INT_MAX);
    data.maxRows = XMLUtils::ReadIntAttribute("max-rows", &node, style, 0, numbers, INT_MAX);
    data.padding = XMLUtils::ReadIntAttribute("padding", &node, style, 0, numbers, INT_MAX);
    data.itemActiveColour = OptionalColour("item-active-color", node, style, shared);
    data.itemBackgroundColour = OptionalColour("item-bg-color", node, style, shared);
    data.textColourActive = OptionalColour("text-color-active", node, style, shared);
    const std::string context = std::string(XMLUtils::NodeName(node));
    data.itemHeight = static_cast<int32_t>(XMLUtils::ReadNodeDoubleAttribute("item-h", &node, style, numbers, 100000.0, context));
    if (data.itemHeight < 1)
        KORVANE_THROW(context + ": item-h must be at least 1");
    data.previewPanel = XMLUtils::ReadBoolAttribute("preview-panel", &node, style, false, numbers);
}

std::unique_ptr<SimpleFilledComponent> SimpleFilledComponent::Create(const Node* node, const std::string& name,
                                                                     IPresetManager* presetManager, SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("simplefilledcomponent " + name + ": no layout node");
    SFilledComponentData data;
    ParseData(data, *node, shared);
    auto list = std::make_unique<SimpleFilledComponent>(name, data);
    list->mPresetManager = presetManager;
    return list;
}

SimpleFilledComponent::SimpleFilledComponent(const std::string& name, const SFilledComponentData& data)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mData(data),
      mItemAccessibilitySuffix(kArrowKeyText)
{
    mResizeFont = false;
    SetHeight(mData.itemHeight);
}

SimpleFilledComponent::~SimpleFilledComponent()
{
    ReleaseLifeToken();
    DisconnectAll();
    for (auto& item : mItems)
        item->RemoveListener(this);
}

Button* SimpleFilledComponent::GetItem(std::size_t index) const
{
    return index < mItems.size() ? mItems[index].get() : nullptr;
}

void SimpleFilledComponent::SetArrowKeyNavigation(bool arrowKeys)
{
    mArrowKeyNavigation = arrowKeys;
    mItemAccessibilitySuffix = arrowKeys ? kArrowKeyText : kTabText;
    invalidateAccessibilityHandler();
}

void SimpleFilledComponent::SetItemCount(std::size_t n)
{
    const float scale = GetZoomFactor();
    mItems.reserve(n);
    for (std::size_t i = mItems.size(); i < n; ++i)
    {
        auto item = std::make_unique<Button>(GetComponentName() + " filters button " + std::to_string(i),
                                             mData.previewPanel ? 0 : 1);
        const int height = static_cast<int>(static_cast<float>(mData.itemHeight) * scale);
        item->setSize(height, height);
        item->mFont = mFont.withHeight(std::clamp(mFont.getHeight() * scale, 0.1f, 10000.0f));
        // The items toggle at the press; a right or Ctrl click does not toggle them.
        item->mClickOnMouseDown = true;
        item->GetAttributesMap().GetAttribute("left-click-only").mSetter(*item, AttributeValue(true));
        item->mTextColour = mTextColour;
        if (mData.textColourActive.getARGB() != kUnsetColour)
            item->GetAttributesMap().GetAttribute("text-color-active").mSetter(*item, AttributeValue(mData.textColourActive));
        item->mBackgroundColour = mData.itemBackgroundColour;
        item->UpdateAfterChildrenLoading();
        if (mData.itemActiveColour.getARGB() != kUnsetColour)
            item->GetAttributesMap().GetAttribute("bg-active-color").mSetter(*item, AttributeValue(mData.itemActiveColour));
        item->AddListener(this);
        addChildComponent(item.get());
        mItems.push_back(std::move(item));
    }
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        const bool used = i < n;
        if (!used && i < mCount && n == 0 && !mArrowKeyNavigation && GetNavigationLayer() != nullptr)
            mItems[i]->keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
        mItems[i]->setVisible(used);
    }
    mCount = n;
}

void SimpleFilledComponent::FillWithNames(const std::vector<std::string>& names)
{
    SetItemCount(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        Button& item = *mItems[i];
        item.SetText(names[i]);
        item.SetAccessibilityTexts(names[i] + mItemAccessibilitySuffix, "", "", false);
        RefreshItem(i);
    }
    LayoutItems();
}

void SimpleFilledComponent::RefreshItem(std::size_t index)
{
    if (index >= mItems.size())
        KORVANE_THROW(GetComponentName() + ": no item " + std::to_string(index) + " to refresh (" +
                      std::to_string(mItems.size()) + " items)");
    Button& item = *mItems[index];
    item.setVisible(index < mCount);
    item.repaint();
    if (!mArrowKeyNavigation && GetNavigationLayer() != nullptr)
        InsertIntoNavigationLayer(item);
}

void SimpleFilledComponent::InsertIntoNavigationLayer(Button& item)
{
    AccessibilityLayer* layer = GetNavigationLayer();
    const auto& order = layer->GetComponents();
    // An item already in the layer keeps its place: a refresh never inserts it twice.
    if (std::find(order.begin(), order.end(), &item) != order.end())
        return;
    const auto self = std::find(order.begin(), order.end(), this);
    const int base = self != order.end() ? static_cast<int>(self - order.begin()) : -1;
    if (layer->AddComponent(&item, base + mLayerInsertOffset))
        ++mLayerInsertOffset;
}

void SimpleFilledComponent::LayoutItems()
{
    const float scale = GetZoomFactor();
    const int pad = static_cast<int>(static_cast<float>(mData.padding) * scale);
    const int height = static_cast<int>(static_cast<float>(mData.itemHeight) * scale);
    const int width = getWidth();
    int x = 0, y = 0, column = 0;
    for (std::size_t i = 0; i < mCount; ++i)
    {
        Button& item = *mItems[i];
        int w = 0;
        if (mData.elemByRow >= 1)
            w = std::max(1, (width - (mData.elemByRow - 1) * pad) / mData.elemByRow);
        else
            w = static_cast<int>(std::ceil(item.mFont.getStringWidthFloat(juce::String(item.GetText())))) + 20;
        const bool newRow = mData.elemByRow >= 1 ? column == mData.elemByRow : (x > 0 && x + w > width);
        if (newRow)
        {
            x = 0;
            y += height + pad;
            column = 0;
        }
        item.setBounds(x, y, w, height);
        x += w + pad;
        ++column;
    }
}

void SimpleFilledComponent::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    LayoutItems();
}

std::vector<std::string> SimpleFilledComponent::GetNames() const
{
    std::vector<std::string> names;
    for (const auto& item : mItems)
        names.push_back(item->GetText());
    return names;
}

std::vector<std::string> SimpleFilledComponent::GetSelectedNames() const
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < mCount; ++i)
        if (mItems[i]->GetToggleState())
            names.push_back(mItems[i]->GetText());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void SimpleFilledComponent::SetSelectedNames(const std::vector<std::string>& names)
{
    for (auto& item : mItems)
    {
        item->SetToggleState(std::find(names.begin(), names.end(), item->GetText()) != names.end());
        item->repaint();
    }
}

void SimpleFilledComponent::ClearSelection()
{
    SetSelectedNames({});
    for (std::size_t i = 0; i < mCount; ++i)
        RefreshItem(i);
}

void SimpleFilledComponent::SetNameSelected(bool selected, const std::string& name)
{
    if (name.empty())
        return;
    if (mAddOrRemoveNames)
        (*mAddOrRemoveNames)(name, selected ? 1 : 0);
    if (mSelectedNamesSignal)
        (*mSelectedNamesSignal)(Join(GetSelectedNames()));
}

void SimpleFilledComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    const auto found = std::find_if(mItems.begin(), mItems.end(),
                                    [component](const auto& item) { return item.get() == component; });
    if (found == mItems.end())
        return;
    const std::string text = (*found)->GetText();
    SetNameSelected((*found)->GetToggleState(), text);
    if (mElementClicked)
        (*mElementClicked)();
    if (mElementClickedString)
        (*mElementClickedString)(text);
}

std::unique_ptr<juce::AccessibilityHandler> SimpleFilledComponent::createAccessibilityHandler()
{
    if (mArrowKeyNavigation)
        return std::make_unique<SimpleFilledComponentDefaultAH>(*this);
    return std::make_unique<SimpleFilledComponentIgnoredAH>(*this);
}

bool SimpleFilledComponent::RegisterSignalImpl(const std::string& name)
{
    if (name == "SelectedNames")
    {
        mSelectedNamesSignal = std::make_shared<StringSignal>();
        RegisterSignal(name, e_void_string, mSelectedNamesSignal.get());
    }
    else if (name == "AddOrRemoveNames")
    {
        mAddOrRemoveNames = std::make_shared<SignalOf<e_void_string_int>>();
        RegisterSignal(name, e_void_string_int, mAddOrRemoveNames.get());
    }
    else if (name == "ElementClicked")
    {
        mElementClicked = std::make_shared<VoidSignal>();
        RegisterSignal(name, e_void_void, mElementClicked.get());
    }
    else if (name == "ElementClickedString")
    {
        mElementClickedString = std::make_shared<StringSignal>();
        RegisterSignal(name, e_void_string, mElementClickedString.get());
    }
    else
        return SmartComponent::RegisterSignalImpl(name);
    return true;
}

bool SimpleFilledComponent::RegisterSlotImpl(const std::string& name)
{
    if (name == "FillWithNames")
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string& text) {
            const std::vector<std::string> names = SplitNames(text);
            FillWithNames(names);
            SetSelectedNames(names);
        });
    else if (name == "SelectedNames")
        RegisterSlot<void(const std::string&)>(name, e_void_string,
                                               [this](const std::string& text) { SetSelectedNames(SplitNames(text)); });
    else if (name == "ClearSelection")
        RegisterSlot<void()>(name, e_void_void, [this] { ClearSelection(); });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

} // namespace Korvane::JuceKorvaneLib
