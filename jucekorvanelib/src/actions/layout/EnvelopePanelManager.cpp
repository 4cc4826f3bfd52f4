#include "actions/layout/EnvelopePanelManager.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "actions/dispatch/ActionHelpers.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
using PanelPointer = juce::Component::SafePointer<SmartComponent>;

/// A decimal integer read from the start of the text; 0 when absent or no number.
int LeadingCount(const rapidxml::xml_node<char>& node, const char* name)
{
    const auto* attribute = node.first_attribute(name);
    if (attribute == nullptr)
        return 0;
    const long value = std::strtol(XMLUtils::AttributeText(attribute).c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

/// The component of the child's name attribute, searched below the window's root.
SmartComponent* PanelOf(const rapidxml::xml_node<char>& child, const char* attributeName, SShared& shared,
                        const std::string& prefix, bool substitute)
{
    const auto* attribute = child.first_attribute(attributeName);
    RequireAttribute(attribute, KORVANE_FILE, __LINE__, attributeName);
    std::string name = XMLUtils::AttributeText(attribute);
    if (substitute)
        name = LookupOrSubstitute(name, shared.mStringConstants);
    SmartComponent* component =
        shared.mRootComponent != nullptr ? shared.mRootComponent->GetChildComponent(name, true) : nullptr;
    if (component == nullptr)
        KORVANE_THROW(prefix + " Component " + name + " does not exist.");
    return component;
}

void OpenOrClose(const PanelPointer& panel, bool open)
{
    if (SmartComponent* component = panel.getComponent())
        component->OpenOrClose(open ? 1 : 0);
}

/// The parameter a selector-driven manager follows for a change of `id`, or kNoParam: the
/// selector chooses envelope s (its parameter s; 0 makes the selector follow itself).
uint32_t FollowedParameter(IViewControlled& view, const std::vector<uint32_t>& ids, uint32_t id, int nbEnv,
                           int32_t& selectedEnv)
{
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end())
        return IViewControlled::kNoParam;
    const auto position = static_cast<int>(found - ids.begin());
    if (position == 0)
    {
        const int selector = view.GetParamController(id)->GetDiscreteIndex();
        selectedEnv = selector - 1;
        // A selector with more items than envelopes follows nothing past the last one.
        if (selector < 0 || selector >= static_cast<int>(ids.size()))
            return IViewControlled::kNoParam;
        return ids[static_cast<std::size_t>(selector)];
    }
    if (position <= nbEnv && position - 1 == selectedEnv)
        return id;
    return IViewControlled::kNoParam;
}
} // namespace

// ----- EnvelopePanelManager -----

EnvelopePanelManager::EnvelopePanelManager(const std::string& title, IParameterControllerGenerator* generator,
                                           const std::vector<uint32_t>& paramIds, int nbEnv)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(title), mNbEnv(nbEnv), mParamIds(paramIds)
{
}

std::unique_ptr<EnvelopePanelManager> EnvelopePanelManager::Create(const Node& node, const std::string& title,
                                                                   SShared& shared)
{
    const std::vector<uint32_t> ids = ActionParamIds(node, title, shared);
    const int nbEnv = LeadingCount(node, "nb-env");
    auto manager = std::make_unique<EnvelopePanelManager>(title, shared.mGenerator, ids, nbEnv);
    if (static_cast<long long>(ids.size()) != static_cast<long long>(nbEnv) + 1)
        KORVANE_THROW("[Envelope Panel Manager] Wrong number of parameters, expected : " +
                      std::to_string(static_cast<long long>(nbEnv) + 1) + ", actual : " + std::to_string(ids.size()));
    for (const Node* child = node.first_node("panel"); child != nullptr; child = child->next_sibling("panel"))
    {
        SmartComponent* panel = PanelOf(*child, "name", shared, "[Env Panel Manager]", false);
        if (manager->mPanels.size() >= 3)
            KORVANE_THROW("[Envelope Panel Manager] Trying to have more than 3 panels.");
        manager->mPanels.emplace_back(panel);
    }
    return manager;
}

void EnvelopePanelManager::Register()
{
    ComponentFactory::AddAction("envelopepanelmanager", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

void EnvelopePanelManager::UpdateViewFromModel(uint32_t paramId)
{
    const uint32_t followed = FollowedParameter(*this, mParamIds, paramId, mNbEnv, mSelectedEnv);
    if (followed == kNoParam)
        return;
    const int value = GetParamController(followed)->GetDiscreteIndex();
    if (mPanels.size() != 3)
        return;
    for (std::size_t i = 0; i < 3; ++i)
        OpenOrClose(mPanels[i], value == static_cast<int>(i));
    mCurrentPanel = value;
}

void EnvelopePanelManager::onAllGUILoaded()
{
    if (!mParamIds.empty())
        UpdateViewFromModel(mParamIds.front());
}

// ----- MsegPanelManager -----

MsegPanelManager::MsegPanelManager(const std::string& title, IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& paramIds, int nbEnv)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(title), mNbEnv(nbEnv), mParamIds(paramIds)
{
}

std::unique_ptr<MsegPanelManager> MsegPanelManager::Create(const Node& node, const std::string& title, SShared& shared)
{
    const std::vector<uint32_t> ids = ActionParamIds(node, title, shared);
    const int nbEnv = LeadingCount(node, "nb-envs");
    auto manager = std::make_unique<MsegPanelManager>(title, shared.mGenerator, ids, nbEnv);
    if (static_cast<long long>(ids.size()) != static_cast<long long>(nbEnv) + 1)
        KORVANE_THROW("[Envelope Panel Manager] Wrong number of parameters, expected : " +
                      std::to_string(static_cast<long long>(nbEnv) + 1) + ", actual : " + std::to_string(ids.size()));
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element(XMLUtils::NodeName(*child));
        if (element != "panel" && element != "presets")
            continue;
        SmartComponent* component = PanelOf(*child, "name", shared, "[Mseg Panel Manager]", false);
        auto& list = element == "panel" ? manager->mPanels : manager->mPresets;
        if (list.size() >= 2)
            KORVANE_THROW(element == "panel" ? "[Envelope Panel Manager] Trying to have more than 2 panels."
                                             : "[Envelope Panel Manager] Trying to have more than 2 presets.");
        list.emplace_back(component);
    }
    return manager;
}

void MsegPanelManager::Register()
{
    ComponentFactory::AddAction("msegpanelmanager", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

void MsegPanelManager::UpdateViewFromModel(uint32_t paramId)
{
    const uint32_t followed = FollowedParameter(*this, mParamIds, paramId, mNbEnv, mSelectedEnv);
    if (followed == kNoParam)
        return;
    const bool on = GetParamController(followed)->GetValue() > 0.0f;
    if (mPanels.size() != 2)
        return;
    OpenOrClose(mPanels[0], !on);
    if (!mPresets.empty())
        OpenOrClose(mPresets[0], !on);
    OpenOrClose(mPanels[1], on);
    if (mPresets.size() > 1)
        OpenOrClose(mPresets[1], on);
    mCurrentState = on ? 1 : 0;
}

void MsegPanelManager::onAllGUILoaded()
{
    if (!mParamIds.empty())
        UpdateViewFromModel(mParamIds.front());
}

// ----- EnvelopeTabbedGroup -----

EnvelopeTabbedGroup::EnvelopeTabbedGroup(const std::string& title, IParameterControllerGenerator* generator,
                                         const std::vector<uint32_t>& paramIds, bool hasSyncedParam)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(title), mParamIds(paramIds),
      mHasSyncedParam(hasSyncedParam)
{
}

std::unique_ptr<EnvelopeTabbedGroup> EnvelopeTabbedGroup::Create(const Node& node, const std::string& title,
                                                                 SShared& shared)
{
    const std::vector<uint32_t> ids = ActionParamIds(node, title, shared);
    bool synced = true;
    if (const auto* attribute = node.first_attribute("synced-param"))
        synced = XmlTools::ParseBool(XMLUtils::AttributeText(attribute), XMLUtils::NodeName(node), "synced-param");
    auto group = std::make_unique<EnvelopeTabbedGroup>(title, shared.mGenerator, ids, synced);
    const std::size_t expected = synced ? 2 : 1;
    if (ids.size() != expected)
        KORVANE_THROW("[Envelope tabbed group] Wrong number of parameters, expected : " + std::to_string(expected) +
                      ", actual : " + std::to_string(ids.size()));
    for (const Node* child = node.first_node("envelope"); child != nullptr; child = child->next_sibling("envelope"))
    {
        SmartComponent* panel = PanelOf(*child, "component", shared, "[EnvTabbedGroup]", true);
        if (group->mPanels.size() < 4)
            group->mPanels.emplace_back(panel);
    }
    return group;
}

void EnvelopeTabbedGroup::Register()
{
    ComponentFactory::AddAction("env_tabbed_group", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

void EnvelopeTabbedGroup::OpenOrClosePanel(std::size_t index, bool open)
{
    // A layout may declare fewer panels than the choices: those choices show nothing.
    if (index < mPanels.size())
        OpenOrClose(mPanels[index], open);
}

void EnvelopeTabbedGroup::UpdateViewFromModel(uint32_t paramId)
{
    if (mParamIds.empty())
        return;
    if (paramId == mParamIds.front())
    {
        const int choice = GetParamController(paramId)->GetDiscreteIndex();
        if (mHasSyncedParam && choice == 2)
        {
            OpenOrClosePanel(0, false);
            OpenOrClosePanel(1, false);
            OpenOrClosePanel(2, !mSynced);
            OpenOrClosePanel(3, mSynced);
            mCurrentPanel = mSynced ? 3 : 2;
            return;
        }
        if (mHasSyncedParam && choice > 2)
            return;
        const std::size_t panels = mHasSyncedParam ? 4 : 3;
        for (std::size_t i = 0; i < panels; ++i)
            OpenOrClosePanel(i, choice == static_cast<int>(i));
        mCurrentPanel = choice;
        return;
    }
    if (mHasSyncedParam && mParamIds.size() > 1 && paramId == mParamIds[1])
    {
        const float value = GetParamController(paramId)->GetValue();
        mSynced = value >= 0.5f;
        if (mCurrentPanel >= 2)
        {
            OpenOrClosePanel(2, value < 0.5f);
            OpenOrClosePanel(3, mSynced);
        }
    }
}

void EnvelopeTabbedGroup::onAllGUILoaded()
{
    if (mHasSyncedParam && mParamIds.size() > 1)
        UpdateViewFromModel(mParamIds[1]);
    if (!mParamIds.empty())
        UpdateViewFromModel(mParamIds.front());
}

} // namespace Korvane::JuceKorvaneLib
