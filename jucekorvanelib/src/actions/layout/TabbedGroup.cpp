#include "actions/layout/TabbedGroup.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"
#include "graphics/BlurableComponent.h"
#include "graphics/Easing.h"
#include "widgets/buttons/Button.h"

#include <CException.h>
#include <CLog.h>
#include <xml/xml_tools.h>

#include <StringFunctions.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

TabbedGroup::TabbedGroup(const std::string& name) : ISmartComponentListener(name)
{
    RegisterSignal("SwitchVisible", e_void_int, &mSwitchVisible);
    RegisterSignal("SwitchVisibleByClick", e_void_int, &mSwitchVisibleByClick);
    RegisterSignal("ChangeFinished", e_void_void, &mChangeFinished);
    RegisterSignal("ChangeFinishedForComponent", e_void_int, &mChangeFinishedForComponent);
    RegisterSlot<void()>("AllVisible", e_void_void, [this] {
        for (const auto& connection : mConnections)
        {
            if (connection.button != nullptr)
                OpenOrCloseComponent(connection.button, true);
            for (SmartComponent* page : connection.pages)
                OpenOrCloseComponent(page, true);
        }
    });
    RegisterSlot<void(int)>("SetActive", e_void_int, [this](int index) { RequestPage(index); });
    RegisterSlot<void(int)>("HidePage", e_void_int, [this](int index) { HidePage(index); });
    RegisterSlot<void(int)>("ShowPage", e_void_int, [this](int index) { ShowPage(index); });
    RegisterSlot<void()>("SetPrevious", e_void_void, [this] {
        if (mPreviousIdx == -1)
            return;
        const int previous = mPreviousIdx;
        RequestPage(previous);
        mPreviousIdx = -1;
    });
    RegisterSlot<void()>("ResetActive", e_void_void, [this] { RequestPage(0); });
}

TabbedGroup::~TabbedGroup()
{
    ReleaseLifeToken();
    DetachFromComponents();
}

void TabbedGroup::DetachFromComponents()
{
    for (const auto& connection : mConnections)
    {
        if (connection.button != nullptr)
            connection.button->RemoveListener(this);
        for (SmartComponent* page : connection.pages)
            page->RemoveListener(this);
    }
    if (mOffComponent != nullptr)
        mOffComponent->RemoveListener(this);
}

std::unique_ptr<TabbedGroup> TabbedGroup::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                 SShared& shared)
{
    auto group = std::make_unique<TabbedGroup>(name);
    group->InitFromNode(node, name, shared);
    return group;
}

void TabbedGroup::InitFromNode(const rapidxml::xml_node<char>& node, const std::string&, SShared& shared)
{
    const std::string_view element = XMLUtils::NodeName(node);
    if (const auto* attribute = node.first_attribute("select-on-mouse-entry"))
        mSelectOnMouseEntry = XmlTools::ParseBool(XMLUtils::AttributeText(attribute), element, "select-on-mouse-entry");
    if (const auto* attribute = node.first_attribute("set-active-on-show"))
        mSetActiveOnShow = XmlTools::ParseBool(XMLUtils::AttributeText(attribute), element, "set-active-on-show");
    if (const auto* attribute = node.first_attribute("all-off-idx"))
    {
        // Decimal digits from the start of the text; text that is no number gives 0.
        const long value = std::strtol(XMLUtils::AttributeText(attribute).c_str(), nullptr, 10);
        mAllOffIdx = static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
    }
    mBringToFront = XMLUtils::ReadBoolAttribute("bring-to-front", &node, nullptr, false, shared.mNumericConstants);
    mCloseInsteadOfOpen =
        XMLUtils::ReadBoolAttribute("close-instead-of-open", &node, nullptr, false, shared.mNumericConstants);
    if (mBringToFront && mCloseInsteadOfOpen)
        KORVANE_THROW("Attributes bring-to-front and close-instead-of-open are exclusives");
}

void TabbedGroup::OpenOrCloseComponent(SmartComponent* component, bool open) const
{
    if (component == nullptr)
        return;
    if (open != mCloseInsteadOfOpen)
        component->Open();
    else
        component->Close();
}

void TabbedGroup::AddConnection(Button* button, std::vector<SmartComponent*> pages, SmartComponent* offComponent)
{
    mConnections.push_back({button, std::move(pages)});
    const int k = static_cast<int>(mConnections.size()) - 1;
    RegisterSlot<void()>("HidePage_" + std::to_string(k), e_void_void, [this, k] { HidePage(k); });
    RegisterSlot<void()>("SetActivePage_" + std::to_string(k), e_void_void, [this, k] { RequestPage(k); });
    if (button != nullptr)
    {
        RegisterSlot<void()>("SetActivePage_" + button->GetComponentName(), e_void_void, [this, k] { RequestPage(k); });
        button->AddListener(this);
        button->SetToggleState(k == 0);
    }
    for (SmartComponent* page : mConnections.back().pages)
    {
        page->AddListener(this);
        if (!mBringToFront)
            OpenOrCloseComponent(page, k == 0);
        else if (k == 0)
            page->toFront(false);
    }
    if (mOffComponent != nullptr)
        KORVANE_THROW("Cannot add another connection when using a tabbed group controlled by one toggle for component " +
                      mListenerName);
    if (offComponent != nullptr)
    {
        mOffComponent = offComponent;
        offComponent->AddListener(this);
        RegisterSlot<void()>("HidePage_1", e_void_void, [this] { HidePage(1); });
        RegisterSlot<void()>("SetActivePage_1", e_void_void, [this] { RequestPage(1); });
    }
}

void TabbedGroup::SetActivePage(int index, bool byClick)
{
    if (mConnections.size() == 1)
    {
        ShowSingle(index > 0);
        return;
    }
    if (index < 0 || index >= static_cast<int>(mConnections.size()))
        KORVANE_THROW("Idx " + std::to_string(index) + " not valid for tabbed button group " + mListenerName);
    const TabConnection& active = mConnections[static_cast<std::size_t>(index)];
    bool previousFound = false;
    for (int i = 0; i < static_cast<int>(mConnections.size()); ++i)
    {
        if (i == index)
            continue;
        const TabConnection& other = mConnections[static_cast<std::size_t>(i)];
        if (other.button != nullptr)
        {
            if (other.button->GetToggleState())
            {
                mPreviousIdx = i;
                previousFound = true;
            }
            other.button->SetToggleState(false);
        }
        if (!mBringToFront)
            for (SmartComponent* page : other.pages)
                if (std::find(active.pages.begin(), active.pages.end(), page) == active.pages.end())
                    OpenOrCloseComponent(page, false);
    }
    if (!previousFound && mAllOffIdx != -1)
        mPreviousIdx = mAllOffIdx;
    if (active.button != nullptr)
        active.button->SetToggleState(true);
    for (SmartComponent* page : active.pages)
    {
        if (mBringToFront)
            page->toFront(false);
        else
            OpenOrCloseComponent(page, true);
    }
    if (byClick)
        mSwitchVisibleByClick(index);
    mSwitchVisible(index);
    mChangeFinishedForComponent(index);
    mChangeFinished();
}

void TabbedGroup::ShowSingle(bool on)
{
    const bool flag = on != mCloseInsteadOfOpen;
    if (mOffComponent != nullptr)
    {
        if (flag)
            mOffComponent->Close();
        else
            mOffComponent->Open();
    }
    if (mConnections.empty())
        return;
    TabConnection& connection = mConnections.front();
    if (connection.button != nullptr)
        connection.button->SetToggleState(on);
    for (SmartComponent* page : connection.pages)
    {
        if (mBringToFront)
        {
            if (flag)
                page->toFront(false);
        }
        else if (flag)
            page->Open();
        else
            page->Close();
    }
    mChangeFinished();
}

void TabbedGroup::ActivateFromButton(SmartComponent* component)
{
    auto* button = dynamic_cast<Button*>(component);
    if (button == nullptr)
        return;
    if (mConnections.size() == 1)
    {
        ShowSingle(button->GetToggleState());
        return;
    }
    for (int i = 0; i < static_cast<int>(mConnections.size()); ++i)
    {
        if (mConnections[static_cast<std::size_t>(i)].button != button)
            continue;
        const int target = (mAllOffIdx != -1 && !button->GetToggleState()) ? mAllOffIdx : i;
        if (!IsValidPage(target))
        {
            KLOG("gui", kLogError, "Idx ", target, " not valid for tabbed button group ", mListenerName,
                 ": click ignored");
            continue;
        }
        TabbedGroup::SetActivePage(target, true);
    }
}

bool TabbedGroup::IsValidPage(int index) const
{
    return mConnections.size() == 1 || (index >= 0 && index < static_cast<int>(mConnections.size()));
}

void TabbedGroup::RequestPage(int index)
{
    // Slots run inside a signal emission of the toolkit: a wrong index is dropped, not thrown.
    try
    {
        SetActivePage(index, false);
    }
    catch (const CException& error)
    {
        KLOG("gui", kLogError, error.what(), " (request ignored)");
    }
}

void TabbedGroup::ShowPage(int index)
{
    if (index < 0 || index >= static_cast<int>(mConnections.size()))
    {
        KLOG("gui", kLogError, "Invalid index for TabbedGroup::ShowPage ", index, " ", mListenerName);
        return;
    }
    const TabConnection& connection = mConnections[static_cast<std::size_t>(index)];
    OpenOrCloseComponent(connection.button, true);
    for (SmartComponent* page : connection.pages)
    {
        if (mBringToFront)
            page->toFront(false);
        else
            OpenOrCloseComponent(page, true);
    }
}

void TabbedGroup::HidePage(int index)
{
    if (index < 0 || index >= static_cast<int>(mConnections.size()))
    {
        KLOG("gui", kLogError, "Inavlid index for TabbedGroup::HidePage ", index, " ", mListenerName);
        return;
    }
    const TabConnection& connection = mConnections[static_cast<std::size_t>(index)];
    OpenOrCloseComponent(connection.button, false);
    if (mBringToFront)
        return;
    for (SmartComponent* page : connection.pages)
        OpenOrCloseComponent(page, false);
}

void TabbedGroup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (mSelectOnMouseEntry)
        return;
    for (const auto& connection : mConnections)
        if (connection.button != nullptr && connection.button == component)
        {
            ActivateFromButton(component);
            return;
        }
}

void TabbedGroup::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (mSelectOnMouseEntry)
        ActivateFromButton(component);
}

void TabbedGroup::onSmartComponentDeleted(SmartComponent*)
{
    // The window is being torn down: forget everything, the components detach themselves.
    mConnections.clear();
    mOffComponent = nullptr;
}

} // namespace Korvane::JuceKorvaneLib

// ----- Controlled, resizable and sliding groups -----

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
/// An arithmetic attribute truncated toward zero into 32 bits (NaN gives 0, out of range
/// saturates); the default when absent.
int32_t ReadTruncated(const char* name, const rapidxml::xml_node<char>* node, const rapidxml::xml_node<char>* style,
                      const SShared& shared, int32_t defaultValue)
{
    const double value = XMLUtils::ReadDoubleAttribute(name, node, style, shared.mNumericConstants,
                                                       static_cast<double>(defaultValue), 1.0e300);
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX)));
}

/// The one-page rule of the resizable and sliding groups.
void RequireOnePagePerConnection(const TabbedGroup& group, const std::string& kind, const std::string& name)
{
    for (const auto& connection : group.GetConnections())
        if (connection.pages.size() > 1)
            KORVANE_THROW(kind + " can only deal with 1 component per controller. Name:" + name);
}

SmartComponent* FirstPage(const TabbedGroup::TabConnection& connection)
{
    return connection.pages.empty() ? nullptr : connection.pages.front();
}
} // namespace

// --- TabbedGroupControlled ---

TabbedGroupControlled::TabbedGroupControlled(const std::string& name, IParameterControllerGenerator* generator,
                                             uint32_t paramId)
    : TabbedGroup(name), IViewControlled(generator, {paramId}, nullptr)
{
    auto activate = [this](int index) {
        if (!IsValidPage(index))
        {
            KLOG("gui", kLogError, "Idx ", index, " not valid for tabbed button group ", mListenerName,
                 ": parameter left unchanged");
            return;
        }
        WriteIndex(index);
        TabbedGroup::SetActivePage(index, false);
    };
    RegisterSlot<void(int)>("ActivateParameter", e_void_int, [this, activate](int index) {
        if (index != GetParameterIndex())
            activate(index);
    });
    IParameterController* controller = GetParamController(kNoParam);
    const int items = controller != nullptr ? controller->GetNbDiscreteValues() : 0;
    for (int i = 0; i < items; ++i)
        RegisterSlot<void()>("ActivateParameterIdx_" + std::to_string(i), e_void_void, [activate, i] { activate(i); });
    RegisterSlot<void()>("ResetParameter", e_void_void, [this] {
        if (IParameterController* parameter = GetParamController(kNoParam))
        {
            parameter->BeginEdit();
            SetAllParamsValue(true, parameter->GetDefaultValue());
            parameter->EndEdit();
        }
        ShowParameterPage();
    });
    RegisterSlot<void()>("RefreshParameter", e_void_void, [this] { ShowParameterPage(); });
}

TabbedGroupControlled::~TabbedGroupControlled() = default;

uint32_t TabbedGroupControlled::ReadDefaultParameter(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     SShared& shared)
{
    const rapidxml::xml_node<char>* initial = node.first_node("default");
    if (initial == nullptr)
        return SParameterAttribute::kNoParameter;
    const SParameterAttribute attributes = ParametersAttributes::GetParametersAttributes(*initial, name, shared, "param");
    if (attributes.id != SParameterAttribute::kNoParameter)
        return attributes.id;
    return attributes.ids.empty() ? SParameterAttribute::kNoParameter : attributes.ids.front();
}

std::unique_ptr<TabbedGroupControlled> TabbedGroupControlled::Create(const rapidxml::xml_node<char>& node,
                                                                     const std::string& name, SShared& shared)
{
    auto group = std::make_unique<TabbedGroupControlled>(name, shared.mGenerator, ReadDefaultParameter(node, name, shared));
    group->InitFromNode(node, name, shared);
    return group;
}

void TabbedGroupControlled::InitFromNode(const rapidxml::xml_node<char>& node, const std::string& name,
                                         SShared& shared)
{
    TabbedGroup::InitFromNode(node, name, shared);
    if (const auto* attribute = node.first_attribute("no-change-after-init"))
        mNoChangeAfterInit = XmlTools::ParseBool(XMLUtils::AttributeText(attribute), XMLUtils::NodeName(node),
                                                 "no-change-after-init");
}

int TabbedGroupControlled::GetParameterIndex()
{
    IParameterController* controller = GetParamController(kNoParam);
    if (controller == nullptr)
        return 0;
    const int items = controller->GetNbDiscreteValues();
    if (items <= 0)
        return 0;
    const float scaled = controller->GetValue() * static_cast<float>(items);
    if (!(scaled >= 0.0f)) // negative or NaN
        return 0;
    return std::min(items - 1, static_cast<int>(std::min(scaled, static_cast<float>(items))));
}

void TabbedGroupControlled::WriteValue(float value)
{
    IParameterController* controller = GetParamController(kNoParam);
    if (controller == nullptr)
        return;
    controller->BeginEdit();
    SetAllParamsValue(true, value);
    controller->EndEdit();
}

void TabbedGroupControlled::WriteIndex(int index)
{
    IParameterController* controller = GetParamController(kNoParam);
    if (controller == nullptr)
        return;
    const int items = controller->GetNbDiscreteValues();
    WriteValue(items > 1 ? static_cast<float>(index) / static_cast<float>(items - 1) : 0.0f);
}

void TabbedGroupControlled::SetActivePage(int, bool)
{
    if (FollowsParameter())
        UpdateViewFromModel(kNoParam);
}

void TabbedGroupControlled::ShowParameterPage()
{
    const int index = GetParameterIndex();
    // The parameter may have more items than the group has tabs (nothing checks it unless the
    // build is strict): such an index shows nothing.
    if (!IsValidPage(index))
    {
        KLOG("gui", kLogError, "Idx ", index, " not valid for tabbed button group ", mListenerName,
             ": the parameter has more items than the group has tabs");
        return;
    }
    TabbedGroup::SetActivePage(index, false);
}

void TabbedGroupControlled::UpdateViewFromModel(uint32_t)
{
    if (FollowsParameter())
        ShowParameterPage();
}

void TabbedGroupControlled::ActivateFromButton(SmartComponent* component)
{
    TabbedGroup::ActivateFromButton(component);
    auto* button = dynamic_cast<Button*>(component);
    if (mConnections.size() == 1)
    {
        if (mConnections.front().button != nullptr)
            WriteValue(mConnections.front().button->GetToggleState() ? 1.0f : 0.0f);
        return;
    }
    if (button == nullptr)
        return;
    for (int i = 0; i < static_cast<int>(mConnections.size()); ++i)
        if (mConnections[static_cast<std::size_t>(i)].button == button)
        {
            const int index = mAllOffIdx != -1 && !button->GetToggleState() ? mAllOffIdx : i;
            if (IsValidPage(index))
                WriteIndex(index);
        }
}

void TabbedGroupControlled::CheckParameter()
{
    IParameterController* controller = GetParamController(kNoParam);
    const std::size_t items = controller != nullptr ? controller->GetItemList().size() : 0;
    const std::size_t connections = mConnections.size();
    if (connections == 1)
    {
        if (items != 2)
            KORVANE_THROW("Parameter used for tabbed group '" + mListenerName +
                          "' with 2 elements should have 2 items instead of " + std::to_string(items));
    }
    else if (items != connections)
        KORVANE_THROW("There is not as many parameter id as buttons in the tabbed group '" + mListenerName +
                      "'. comp: " + std::to_string(connections) + " param: " + std::to_string(items));
}

void TabbedGroupControlled::onAllGUILoaded()
{
    mSwitchVisible(GetParameterIndex());
    mGuiLoaded = true;
}

// --- ResizableTabbedGroupBase ---

void ResizableTabbedGroupBase::InitFromNode(const rapidxml::xml_node<char>& node, UIBuilder& builder)
{
    const SShared& shared = builder.GetShared();
    if (const auto* attribute = node.first_attribute("base-component"))
        mBaseComponent = shared.FindComponent(
            LookupOrSubstitute(XMLUtils::AttributeText(attribute), shared.mStringConstants));
    mBaseWidth = ReadTruncated("base-w", &node, nullptr, shared, mBaseWidth);
    mBaseHeight = ReadTruncated("base-h", &node, nullptr, shared, mBaseHeight);
    mResizeFlags = ReadTruncated("resize-flags", &node, nullptr, shared, mResizeFlags);
}

void ResizableTabbedGroupBase::SizeBase()
{
    SmartComponent* base = mBaseComponent.getComponent();
    if (base == nullptr)
        return;
    const int pageWidth = mCurrentPage != nullptr ? mCurrentPage->getWidth() : 0;
    const int pageHeight = mCurrentPage != nullptr ? mCurrentPage->getHeight() : 0;
    const int width = (mResizeFlags & 1) != 0 ? pageWidth + mBaseWidth : base->getWidth();
    const int height = (mResizeFlags & 2) != 0 ? pageHeight + mBaseHeight : base->getHeight();
    base->setBounds(base->getX(), base->getY(), width, height);
}

SmartComponent* ResizableTabbedGroupBase::VisiblePage(const TabbedGroup& group)
{
    if (SmartComponent* off = group.GetOffComponent(); off != nullptr && off->isVisible())
        return off;
    for (const auto& connection : group.GetConnections())
        if (SmartComponent* page = FirstPage(connection); page != nullptr && page->isVisible())
            return page;
    return nullptr;
}

SmartComponent* ResizableTabbedGroupBase::PageOfIndex(const TabbedGroup& group, int index)
{
    const auto& connections = group.GetConnections();
    if (connections.size() == 1)
        return index == 1 ? FirstPage(connections.front()) : group.GetOffComponent();
    if (index < 0 || index >= static_cast<int>(connections.size()))
        return nullptr;
    return FirstPage(connections[static_cast<std::size_t>(index)]);
}

void ResizableTabbedGroupBase::SetBase(TabbedGroup& group, SmartComponent* component, int width, int height)
{
    mBaseComponent = component;
    if (component == nullptr)
        return;
    mBaseWidth = width > 0 ? width : component->getWidth();
    mBaseHeight = height > 0 ? height : component->getHeight();
    component->AddListener(&group);
}

// --- ResizableTabbedGroup ---

ResizableTabbedGroup::ResizableTabbedGroup(const std::string& name) : TabbedGroup(name) {}

ResizableTabbedGroup::~ResizableTabbedGroup()
{
    if (SmartComponent* base = mBaseComponent.getComponent())
        base->RemoveListener(this);
}

std::unique_ptr<ResizableTabbedGroup> ResizableTabbedGroup::Create(const rapidxml::xml_node<char>& node,
                                                                   const std::string& name, SShared& shared)
{
    auto group = std::make_unique<ResizableTabbedGroup>(name);
    group->TabbedGroup::InitFromNode(node, name, shared);
    return group;
}

void ResizableTabbedGroup::SetActivePage(int index, bool byClick)
{
    TabbedGroup::SetActivePage(index, byClick);
    if (mConnections.size() == 1)
        return;
    mCurrentPage = FirstPage(mConnections[static_cast<std::size_t>(index)]);
    SizeBase();
}

void ResizableTabbedGroup::ShowSingle(bool on)
{
    TabbedGroup::ShowSingle(on);
    if (on)
        mCurrentPage = mConnections.empty() ? nullptr : FirstPage(mConnections.front());
    else
        mCurrentPage = mOffComponent;
    SizeBase();
}

void ResizableTabbedGroup::onSmartComponentResized(SmartComponent* component)
{
    SmartComponent* visible = VisiblePage(*this);
    if (visible == nullptr || visible != component)
        return;
    mCurrentPage = component;
    SizeBase();
}

void ResizableTabbedGroup::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mBaseComponent)
    {
        mBaseComponent = nullptr;
        return;
    }
    mCurrentPage = nullptr;
    TabbedGroup::onSmartComponentDeleted(component);
}

void ResizableTabbedGroup::onAllGUILoaded()
{
    RequireOnePagePerConnection(*this, "ResizableTabbedGroup", mListenerName);
}

void ResizableTabbedGroup::SetBaseComponent(SmartComponent* component, int width, int height)
{
    SetBase(*this, component, width, height);
}

// --- ResizableTabbedGroupControlled ---

ResizableTabbedGroupControlled::ResizableTabbedGroupControlled(const std::string& name,
                                                               IParameterControllerGenerator* generator,
                                                               uint32_t paramId)
    : TabbedGroupControlled(name, generator, paramId)
{
}

ResizableTabbedGroupControlled::~ResizableTabbedGroupControlled()
{
    if (SmartComponent* base = mBaseComponent.getComponent())
        base->RemoveListener(this);
}

std::unique_ptr<ResizableTabbedGroupControlled> ResizableTabbedGroupControlled::Create(
    const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared)
{
    auto group = std::make_unique<ResizableTabbedGroupControlled>(name, shared.mGenerator,
                                                                  ReadDefaultParameter(node, name, shared));
    group->TabbedGroupControlled::InitFromNode(node, name, shared);
    return group;
}

void ResizableTabbedGroupControlled::UpdateViewFromModel(uint32_t)
{
    const int index = GetParameterIndex();
    if (FollowsParameter())
        ShowParameterPage();
    mCurrentPage = PageOfIndex(*this, index);
    SizeBase();
}

void ResizableTabbedGroupControlled::onSmartComponentResized(SmartComponent* component)
{
    SmartComponent* visible = VisiblePage(*this);
    if (visible == nullptr || visible != component)
        return;
    mCurrentPage = component;
    SizeBase();
}

void ResizableTabbedGroupControlled::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mBaseComponent)
    {
        mBaseComponent = nullptr;
        return;
    }
    mCurrentPage = nullptr;
    TabbedGroup::onSmartComponentDeleted(component);
}

void ResizableTabbedGroupControlled::SetBaseComponent(SmartComponent* component, int width, int height)
{
    SetBase(*this, component, width, height);
}

// --- SlidingTabbedGroupControlled ---

SlidingTabbedGroupControlled::SlidingTabbedGroupControlled(const std::string& name,
                                                           IParameterControllerGenerator* generator, uint32_t paramId)
    : TabbedGroupControlled(name, generator, paramId)
{
}

SlidingTabbedGroupControlled::~SlidingTabbedGroupControlled() { stopTimer(); }

std::unique_ptr<SlidingTabbedGroupControlled> SlidingTabbedGroupControlled::Create(
    const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared)
{
    auto group = std::make_unique<SlidingTabbedGroupControlled>(name, shared.mGenerator,
                                                                ReadDefaultParameter(node, name, shared));
    group->InitFromNode(node, name, shared);
    return group;
}

void SlidingTabbedGroupControlled::InitFromNode(const rapidxml::xml_node<char>& node, const std::string& name,
                                                SShared& shared)
{
    TabbedGroupControlled::InitFromNode(node, name, shared);
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    mCircularOrder = ReadTruncated("circular-order", &node, style, shared, 0) != 0;
    mHorizontalSliding = ReadTruncated("horizontal-sliding", &node, style, shared, 0) != 0;
    mTimeMs = ReadTruncated("time-ms", &node, style, shared, mTimeMs);
    mNbSteps = static_cast<int32_t>(static_cast<float>(mTimeMs) / static_cast<float>(kFrameIntervalMs));
    if (const auto* easing = XMLUtils::FindAttributeWithFallback("easing", &node, style))
        mEasing = EasingTypeFromName(XMLUtils::AttributeText(easing));
}

SmartComponent* SlidingTabbedGroupControlled::PageOf(int index) const
{
    if (index < 0 || index >= static_cast<int>(mConnections.size()))
        return nullptr;
    return FirstPage(mConnections[static_cast<std::size_t>(index)]);
}

void SlidingTabbedGroupControlled::ClearMotionBlur(SmartComponent* page) const
{
    if (auto* blurable = dynamic_cast<BlurableComponent*>(page))
        blurable->ClearBlur();
}

void SlidingTabbedGroupControlled::UpdateViewFromModel(uint32_t)
{
    SetActivePage(GetParameterIndex(), false);
}

void SlidingTabbedGroupControlled::SetActivePage(int, bool)
{
    const int target = GetParameterIndex();
    const int count = static_cast<int>(mConnections.size());
    const bool sliding = isTimerRunning();
    if (sliding)
    {
        if (target == mTargetIdx)
        {
            mInitialised = true;
            return;
        }
        ClearMotionBlur(PageOf(mCurrentIdx));
        mCurrentIdx = mTargetIdx;
    }
    else if (target == mCurrentIdx)
    {
        mInitialised = true;
        return;
    }
    mTargetIdx = target;
    if (target >= count || mCurrentIdx < 0 || mCurrentIdx >= count)
        return;
    for (int i = 0; i < count; ++i)
    {
        SmartComponent* page = PageOf(i);
        if (page == nullptr)
            continue;
        if (i == mCurrentIdx)
            page->Open();
        else if (page->isVisible())
            page->Close();
    }
    mStep = 0;
    if (mCircularOrder)
    {
        const int d = ((target - mCurrentIdx) % count + count) % count;
        mSlideBackward = d > count - d;
    }
    else
        mSlideBackward = mCurrentIdx > target;
    if (sliding)
        return;
    if (mInitialised)
    {
        mLastProgress = mSlideBackward ? 0.0f : 1.0f;
        startTimer(kFrameIntervalMs);
        return;
    }
    // The first request shows its page at once.
    mInitialised = true;
    for (int i = 0; i < count; ++i)
    {
        const TabConnection& connection = mConnections[static_cast<std::size_t>(i)];
        SmartComponent* page = FirstPage(connection);
        if (page == nullptr)
            continue;
        if (i == target)
            page->Open();
        else
            page->Close();
        if (connection.button != nullptr)
            connection.button->SetToggleState(i == target);
    }
    mCurrentIdx = target;
}

void SlidingTabbedGroupControlled::Step()
{
    ++mStep;
    SmartComponent* leaving = PageOf(mCurrentIdx);
    if (leaving == nullptr)
    {
        stopTimer();
        return;
    }
    SmartComponent* arriving = PageOf(mTargetIdx);
    if (mStep < mNbSteps)
    {
        const float progress = ApplyEasing(mEasing, static_cast<float>(mStep) / static_cast<float>(mNbSteps));
        const float w = static_cast<float>(leaving->getWidth());
        const float h = static_cast<float>(leaving->getHeight());
        const float ox = mSlideBackward ? progress * w : w - progress * w;
        const float oy = mSlideBackward ? progress * h : h - progress * h;
        if (arriving == nullptr)
            return;
        const float delta = std::abs(progress - mLastProgress);
        mLastProgress = progress;
        const int32_t direction = mHorizontalSliding ? BlurableComponent::kHorizontal : BlurableComponent::kVertical;
        for (SmartComponent* page : {leaving, arriving})
            if (auto* blurable = dynamic_cast<BlurableComponent*>(page))
                blurable->SetBlur(direction, static_cast<float>(mHorizontalSliding ? page->getWidth() : page->getHeight()) *
                                                 0.04f * delta);
        const int ix = static_cast<int>(ox);
        const int iy = static_cast<int>(oy);
        if (mHorizontalSliding)
        {
            leaving->setTopLeftPosition(mSlideBackward ? ix : static_cast<int>(ox - w), 0);
            arriving->setTopLeftPosition(mSlideBackward ? static_cast<int>(ox - w) : ix, 0);
        }
        else
        {
            leaving->setTopLeftPosition(0, mSlideBackward ? iy : static_cast<int>(oy - h));
            arriving->setTopLeftPosition(0, mSlideBackward ? static_cast<int>(oy - h) : iy);
        }
        for (SmartComponent* page : {leaving, arriving})
            if (!page->isVisible())
                page->Open();
        return;
    }
    if (mStep == mNbSteps)
    {
        ClearMotionBlur(leaving);
        if (arriving != nullptr)
            ClearMotionBlur(arriving);
        mSwitchVisible(mCurrentIdx);
        mChangeFinishedForComponent(mCurrentIdx);
        leaving->Close();
        return;
    }
    stopTimer();
    if (arriving != nullptr)
    {
        arriving->setTopLeftPosition(0, 0);
        arriving->repaint();
        mCurrentIdx = mTargetIdx;
    }
    mChangeFinished();
}

void SlidingTabbedGroupControlled::onAllGUILoaded()
{
    TabbedGroupControlled::onAllGUILoaded();
    RequireOnePagePerConnection(*this, "SlidingTabbedGroupControlled", mListenerName);
}

} // namespace Korvane::JuceKorvaneLib
