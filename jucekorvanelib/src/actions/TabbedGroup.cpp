#include "actions/TabbedGroup.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"
#include "widgets/Button.h"

#include <CException.h>
#include <CLog.h>
#include <xml_tools.h>

#include <algorithm>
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
    RegisterSlot<void(int)>("SetActive", e_void_int, [this](int index) { SetActivePage(index, false); });
    RegisterSlot<void(int)>("HidePage", e_void_int, [this](int index) { HidePage(index); });
    RegisterSlot<void(int)>("ShowPage", e_void_int, [this](int index) { ShowPage(index); });
    RegisterSlot<void()>("SetPrevious", e_void_void, [this] {
        if (mPreviousIdx == -1)
            return;
        const int previous = mPreviousIdx;
        SetActivePage(previous, false);
        mPreviousIdx = -1;
    });
    RegisterSlot<void()>("ResetActive", e_void_void, [this] { SetActivePage(0, false); });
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
    RegisterSlot<void()>("SetActivePage_" + std::to_string(k), e_void_void, [this, k] { SetActivePage(k, false); });
    if (button != nullptr)
    {
        RegisterSlot<void()>("SetActivePage_" + button->GetComponentName(), e_void_void,
                             [this, k] { SetActivePage(k, false); });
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
        RegisterSlot<void()>("SetActivePage_1", e_void_void, [this] { SetActivePage(1, false); });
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
        TabbedGroup::SetActivePage(target, true);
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
