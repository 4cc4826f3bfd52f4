// The modulation manager: its grid of pair parameters, the views it re-targets when the current
// source or destination changes, its hover preview, clicks, removal menu and creation.

#include "widgets/modulation/ModulationManager.h"

#include "lookandfeel/AColour.h"
#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/SignalInfo.h"
#include "Utils/XMLUtils.h"
#include "actions/dispatch/SignalDispatcher.h"
#include "widgets/MenuRunner.h"
#include "widgets/buttons/ButtonControlled.h"
#include "widgets/modulation/ModulationDragDest.h"
#include "widgets/modulation/ModulationManagerDest.h"

#include <StringFunctions.h>
#include <xml/XMLUtils.h>
#include <math/ArithmeticExpression.h>
#include <math/mapping/IPotardMapping.h>
#include <xml/xml_tools.h>

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr float kManagerNeutral = 0.5f;

std::vector<int32_t> IntList(const std::string& text)
{
    std::vector<int32_t> out;
    if (text.empty())
        return out;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        out.push_back(static_cast<int32_t>(std::atoi(text.substr(start, comma - start).c_str())));
        start = comma + 1;
    }
    return out;
}

std::vector<std::string> AttributesNamed(const rapidxml::xml_node<char>& node, std::string_view name)
{
    std::vector<std::string> out;
    for (auto* a = node.first_attribute(); a != nullptr; a = a->next_attribute())
        if (std::string_view(a->name(), a->name_size()) == name)
            out.push_back(XMLUtils::AttributeText(a));
    return out;
}

void SplitInto(const std::string& text, char separator, std::vector<std::string>& out)
{
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start)
            out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

/// The groups of a "transfer-to-group" or "from-group": ","-separated expressions over the GUI
/// constants, each cut toward zero.
std::vector<int32_t> TransferGroups(const std::string& text, SShared& shared)
{
    std::vector<int32_t> groups;
    std::vector<std::string> pieces;
    SplitInto(text, ',', pieces);
    for (const auto& piece : pieces)
    {
        const double value = std::trunc(ArithmeticExpression::Evaluate(piece, shared.mNumericConstants));
        if (!(value >= static_cast<double>(INT32_MIN) && value <= static_cast<double>(INT32_MAX)))
            KORVANE_THROW("group " + piece + " is not a 32-bit integer");
        groups.push_back(static_cast<int32_t>(value));
    }
    return groups;
}

/// A component title as written, after the layout's substitutions.
std::string Title(const std::string& text, const SShared& shared) { return LookupOrSubstitute(text, shared.mStringConstants); }
} // namespace

void ModulationManager::AddAllSrcAndDst(const rapidxml::xml_node<char>& node, ModulationManagerAttributes& a,
                                        const std::string& name, SShared& shared)
{
    UIBuilderUtils::PreprocessNode(node, shared, nullptr, 0, [&](const rapidxml::xml_node<char>& childNode) {
        const rapidxml::xml_node<char>* child = &childNode;
        const std::string kind(child->name(), child->name_size());
        if (kind == "dest")
        {
            const uint64_t d = a.mNbDest;
            const bool onlyOne = XMLUtils::ReadBoolAttribute("only-one-src", child, nullptr, false, shared.mNumericConstants);
            const std::string groupText = XMLUtils::GetAttributeString("group", child, nullptr, shared.mStringConstants);
            std::array<int32_t, 3> groups {0, 0, 0};
            const auto list = IntList(groupText);
            if (list.size() > 3)
                KORVANE_THROW(name + ": dests are currently limited to 3 groups maximum.");
            std::copy(list.begin(), list.end(), groups.begin());
            auto used = [&](const SmartComponent* c) {
                return std::any_of(a.mDestEntries.begin(), a.mDestEntries.end(), [c](const auto& e) { return e.component == c; })
                    || std::any_of(a.mDestSelectEntries.begin(), a.mDestSelectEntries.end(), [c](const auto& e) { return e.component == c; });
            };
            std::vector<std::string> titles;
            for (const auto& text : AttributesNamed(*child, "title"))
                SplitInto(Title(text, shared), ';', titles);
            for (const auto& title : titles)
            {
                SmartComponent* component = shared.FindComponent(title);
                if (component == nullptr)
                    KORVANE_THROW(name + ": Component " + title + " not found.");
                if (used(component))
                    KORVANE_THROW(name + ": title Component " + title + " already used in another select or in another title");
                if (dynamic_cast<IViewControlled*>(component) == nullptr)
                    KORVANE_THROW(name + ": Component " + title + " doesn't control a parameter.");
                auto* dest = FindModulationDisplay(component);
                if (dest == nullptr)
                    KORVANE_THROW(name + ": Component " + title + " doesn't have a parameter for modulation amount.");
                dest->SetDestIndex(static_cast<int>(d));
                a.mDestEntries.push_back({d, component, onlyOne, groups});
            }
            for (const auto& text : AttributesNamed(*child, "select"))
            {
                const std::string title = Title(text, shared);
                SmartComponent* component = shared.FindComponent(title);
                if (component == nullptr)
                    KORVANE_THROW(name + ": select Component " + title + " not found.");
                if (used(component))
                    KORVANE_THROW(name + ": Component " + title + " already used in another select or in a title");
                a.mDestSelectEntries.push_back({d, component});
            }
            ++a.mNbDest;
        }
        else if (kind == "src")
        {
            const uint64_t s = a.mNbSrc;
            const int entry = XMLUtils::ReadIntAttribute("sc-amount-param-index", child, nullptr, 0, shared.mNumericConstants, INT_MAX);
            const int group = XMLUtils::ReadIntAttribute("group", child, nullptr, 0, shared.mNumericConstants, INT_MAX);
            auto titlesOf = [&](std::string_view attribute) {
                auto list = AttributesNamed(*child, attribute);
                for (auto& title : list)
                    title = Title(title, shared);
                return list;
            };
            const auto titles = titlesOf("title");
            const auto amounts = titlesOf("amount");
            const auto scAmounts = titlesOf("sc-amount");
            const auto sidechains = titlesOf("sidechain");
            const auto activated = titlesOf("activated");
            const std::size_t sets = std::max({titles.size(), amounts.size(), scAmounts.size(), sidechains.size(), activated.size()});
            auto bound = [&](const std::vector<std::string>& list, std::size_t i, const char* what) -> SmartComponent* {
                if (i >= list.size())
                    return nullptr;
                SmartComponent* c = shared.FindComponent(list[i]);
                if (c == nullptr)
                    KORVANE_THROW(name + ": " + what + " Component " + list[i] + " not found.");
                if (dynamic_cast<IViewControlled*>(c) == nullptr)
                    KORVANE_THROW(name + ": " + what + " Component " + list[i] + " doesn't control a parameter.");
                return c;
            };
            for (std::size_t i = 0; i < sets; ++i)
            {
                ModulationManagerAttributes::SrcEntry e;
                e.srcIndex = s;
                if (i < titles.size())
                {
                    SmartComponent* c = shared.FindComponent(titles[i]);
                    if (c == nullptr)
                        KORVANE_THROW(name + ": src: Component " + titles[i] + " not found.");
                    e.select = dynamic_cast<ButtonControlled*>(c);
                    if (e.select == nullptr)
                        KORVANE_THROW(name + ": src: Component " + titles[i] + " not a buttoncontrolled.");
                }
                e.amount = bound(amounts, i, "Amount");
                e.sidechainAmount = bound(scAmounts, i, "sc-amount");
                e.sidechain = bound(sidechains, i, "sidechain");
                e.activated = bound(activated, i, "activated");
                e.group = group;
                e.sidechainAmountEntry = entry;
                a.mSources.push_back(e);
            }
            const auto allowed = IntList(XMLUtils::GetAttributeString("only-assign-to-groups", child, nullptr, shared.mStringConstants));
            if (!allowed.empty())
                a.mSourceGroupLists.push_back({s, allowed});
            ++a.mNbSrc;
        }
        else if (kind == "misc")
        {
            const std::string title = XMLUtils::GetAttributeString("title", child, nullptr, shared.mStringConstants, "misc");
            SmartComponent* component = shared.FindComponent(title);
            if (component == nullptr)
                KORVANE_THROW(name + ": src: Component " + title + " not found.");
            const int group =
                XMLUtils::ReadRequiredBoundedIntAttribute<int>("group", child, nullptr, shared.mNumericConstants, INT_MAX, "misc");
            a.mMiscEntries.push_back({static_cast<int32_t>(group), component});
        }
    }, 0);
}

namespace
{
bool ReadColour(const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style, const char* attribute,
                const std::string& name, SShared& shared, juce::Colour& out)
{
    const auto* found = XMLUtils::FindAttributeWithFallback(attribute, &node, style);
    if (found == nullptr)
        return false;
    out = AColour::GetColourFromAttribute(found, shared);
    if (out.getARGB() == 0x00FFFFFFu)
        KORVANE_THROW(std::string("Cannot use transparentwhite colour for attribute ") + attribute + " on component "
                      + name + "as it is the default value");
    return true;
}
} // namespace

const std::vector<std::string>& ModulationManager::ExpectedNames()
{
    static const std::vector<std::string> names {"first-amount",        "current-mod-src", "current-mod-dest",
                                                 "first-activated",     "first-dest-assigned", "first-sidechain",
                                                 "first-sidechain-amount"};
    return names;
}

std::unique_ptr<ModulationManager> ModulationManager::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                             SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    ModulationManagerAttributes a;
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const bool assigned = ReadColour(node, style, "src-color-assigned", name, shared, a.mSrcColourAssigned);
    const bool byDefault = ReadColour(node, style, "src-color-default", name, shared, a.mSrcColourDefault);
    a.mSrcColoursSet = assigned || byDefault;
    if (parameters.ids.size() < 2)
        KORVANE_THROW(name + ": ModulationManager requires at least 2 parameters: first mod amount and current mod src");
    a.mHoverOnSrc = XMLUtils::ReadBoolAttribute("hover-on-src", &node, style, false, shared.mNumericConstants);
    a.mSignalAssignedToDst = XMLUtils::ReadBoolAttribute("signal-assigned-to-dst", &node, style, false, shared.mNumericConstants);
    a.mAllowRmPopup = XMLUtils::ReadBoolAttribute("allow-rm-popup", &node, style, false, shared.mNumericConstants);
    AddAllSrcAndDst(node, a, name, shared);
    if (style != nullptr)
    {
        const uint64_t dests = a.mNbDest;
        const uint64_t sources = a.mNbSrc;
        AddAllSrcAndDst(*style, a, name, shared);
        if (dests != 0 && a.mNbDest != dests)
            KORVANE_THROW(name + ": can't have dest nodes in the predefined-style if there are dests in the "
                                 "modulationmanager node. (the order would be ambiguous)");
        if (sources != 0 && a.mNbSrc != sources)
            KORVANE_THROW(name + ": can't have src nodes in the predefined-style if there are srcs in the "
                                 "modulationmanager node. (the order would be ambiguous)");
    }
    ParamAttributesWithExpectedNames params;
    params.names = parameters.names;
    params.ids = parameters.ids;
    auto manager = std::make_unique<ModulationManager>(name, shared.mGenerator, std::move(params), std::move(a));

    // Slots and signals passed on to groups of components: the element's own children only.
    auto typeOf = [](const std::string& text, SlotType& type) {
        if (text == "void")
            type = SlotType::Void;
        else if (text == "int")
            type = SlotType::Int;
        else if (text == "string")
            type = SlotType::String;
        else
            return false;
        return true;
    };
    auto groupsOf = [&](const rapidxml::xml_node<char>& child, const char* attribute, const std::string& title) {
        const auto* found = child.first_attribute(attribute);
        RequireAttribute(found, KORVANE_FILE, __LINE__, attribute, title);
        return TransferGroups(XMLUtils::AttributeText(found), shared);
    };
    const auto& constants = shared.mStringConstants;
    UIBuilderUtils::PreprocessNode(node, shared, "slot", 4, [&](const rapidxml::xml_node<char>& child) {
        const std::string title = XMLUtils::GetAttributeString("title", &child, nullptr, constants, name);
        const auto groups = groupsOf(child, "transfer-to-group", title);
        const std::string slot = XMLUtils::GetAttributeString("slot", &child, nullptr, constants, name);
        SlotType type = SlotType::Void;
        if (!typeOf(XMLUtils::GetAttributeString("type", &child, nullptr, constants, name), type))
            KORVANE_THROW(name + ": slot \"type\" must be \"string\", \"int\" or \"void\".");
        manager->AddSlotToTransfer(title, groups, slot, type);
    }, 0);
    UIBuilderUtils::PreprocessNode(node, shared, "signal", 6, [&](const rapidxml::xml_node<char>& child) {
        const std::string title = XMLUtils::GetAttributeString("title", &child, nullptr, constants, name);
        const auto groups = groupsOf(child, "from-group", title);
        const std::string signal = XMLUtils::GetAttributeString("signal", &child, nullptr, constants, name);
        const std::string typeText = XMLUtils::GetAttributeString("type", &child, nullptr, constants, name);
        const std::string combine = XMLUtils::GetAttributeString("combine", &child, nullptr, constants, name);
        if (typeText != "int")
            KORVANE_THROW(name + ": signal \"type\" only supports \"int\".");
        if (combine != "Or" && combine != "And")
            KORVANE_THROW(name + ": signal \"combine\" method must be \"Or\" or \"And\".");
        manager->AddSignalToTransfer(title, groups, signal, SlotType::Int, combine);
    }, 0);
    return manager;
}

std::vector<SmartComponent*> ModulationManager::GroupComponents(const std::vector<int32_t>& groups) const
{
    auto listed = [&](int32_t group) { return std::find(groups.begin(), groups.end(), group) != groups.end(); };
    std::vector<SmartComponent*> components;
    for (const auto& source : mSources)
        if (auto* select = source.select.getComponent(); select != nullptr && listed(source.group))
            components.push_back(select);
    for (const auto& entry : mDestEntries)
        if (auto* component = entry.component.getComponent();
            component != nullptr && std::any_of(entry.groups.begin(), entry.groups.end(), listed))
            components.push_back(component);
    for (const auto& entry : mMiscEntries)
        if (auto* component = entry.component.getComponent(); component != nullptr && listed(entry.group))
            components.push_back(component);
    return components;
}

void ModulationManager::AddSlotToTransfer(const std::string& title, const std::vector<int32_t>& groups,
                                          const std::string& slot, SlotType type)
{
    const char* kind = type == SlotType::Void ? "SignalAllVoid" : type == SlotType::Int ? "SignalAllInt" : "SignalAllString";
    auto& dispatcher = *mInternalDispatchers.emplace_back(
        std::make_unique<SignalDispatcher>(mName + "_internal_dispatcher", kind, 0, std::vector<std::string>()));
    for (SmartComponent* component : GroupComponents(groups))
    {
        SignalDispatcher::SignalTarget target;
        target.target = component;
        target.componentName = component->GetComponentName();
        target.slotText = slot;
        dispatcher.mTargets.push_back(std::move(target));
    }
    dispatcher.CheckAndRecordSlots();
    // The dispatcher lives as long as the manager; calls reach the targets while it is enabled.
    SignalDispatcher* to = &dispatcher;
    if (HasSlot(title))
        return;
    switch (type)
    {
    case SlotType::Void:
        RegisterSlot<void()>(title, e_void_void, [to] { to->SendVoidToChildren(); });
        break;
    case SlotType::Int:
        RegisterSlot<void(int)>(title, e_void_int, [to](int value) { to->SendIntToChildren(value); });
        break;
    case SlotType::String:
        RegisterSlot<void(const std::string&)>(title, e_void_string,
                                               [to](const std::string& text) { to->SendStringToChildren(text); });
        break;
    }
}

SignalOf<e_void_int>& ModulationManager::TransferredSignal(const std::string& title)
{
    auto& signal = mTransferredSignals[title];
    if (signal == nullptr)
        signal = std::make_unique<SignalOf<e_void_int>>();
    return *signal;
}

void ModulationManager::AddSignalToTransfer(const std::string& title, const std::vector<int32_t>& groups,
                                            const std::string& signal, SlotType, const std::string& combine)
{
    const std::vector<SmartComponent*> components = GroupComponents(groups);
    SignalOf<e_void_int>& transferred = TransferredSignal(title);
    if (!HasSignal(title))
        RegisterSignal(title, e_void_int, &transferred);
    if (!HasSlot(title))
        RegisterSlot<void(int)>(title, e_void_int, [this, title](int value) { TransferredSignal(title)(value); });
    auto& dispatcher = *mInternalDispatchers.emplace_back(std::make_unique<SignalDispatcher>(
        mName + "_internal_dispatcher", combine, static_cast<uint32_t>(components.size()), std::vector<std::string>()));
    SignalDispatcher::SignalTarget target;
    target.target = this;
    target.componentName = mName;
    target.slotText = title;
    dispatcher.mTargets.push_back(std::move(target));
    dispatcher.CheckAndRecordSlots();
    for (std::size_t i = 0; i < components.size(); ++i)
    {
        // A component without the signal stays out of the combination (the connector logs it).
        SignalConnector(*components[i], dispatcher).CheckConnection(signal, combine + "_" + std::to_string(i));
    }
}

ModulationManager::ModulationManager(const std::string& name, IParameterControllerGenerator* generator,
                                     ParamAttributesWithExpectedNames params, ModulationManagerAttributes attributes)
    : ModulationManagerAttributes(std::move(attributes)), ISmartComponentListener(name),
      IViewControlledWithParamList(nullptr, [&] {
          params.expectedNames = ExpectedNames();
          params.generator = generator;
          return std::move(params);
      }()),
      mName(name)
{
    mDestByIndex.assign(static_cast<std::size_t>(mNbDest), -1);
    for (std::size_t i = 0; i < mDestEntries.size(); ++i)
        if (mDestEntries[i].destIndex < mNbDest)
            mDestByIndex[static_cast<std::size_t>(mDestEntries[i].destIndex)] = static_cast<int>(i);
    mRestrictionsActive = !mSourceGroupLists.empty();
    mLockedSources.assign(static_cast<std::size_t>(mNbSrc), 0);
    CheckRequiredParam(name, kCurrentModSrc);
    CheckRequiredParam(name, kFirstAmount);
    mFirstAmount = mParamIds[kFirstAmount];
    mFirstActivated = mParamIds[kFirstActivated];
    mFirstSidechain = mParamIds[kFirstSidechain];
    mFirstSidechainAmount = mParamIds[kFirstSidechainAmount];

    RegisterSignal("FocusedSrc", e_void_int, &mFocusedSrc);
    RegisterSignal("HoveredDest", e_void_int, &mHoveredDestSignal);
    RegisterSlot<void()>("NotifyFocusedSrc", e_void_void, [this] { NotifyFocusedSrc(); });
    RegisterSlot<void()>("UnselectModSrc", e_void_void, [this] {
        if (auto* controller = GetParamControllerAt(kCurrentModSrc))
        {
            controller->BeginEdit();
            controller->SetValue(true, 0.0f);
            controller->EndEdit();
        }
    });
    RegisterSlot<void(int, float)>("SrcAmountChanged", e_void_int_float, [this](int id, float v) { SrcAmountChanged(id, v); });
    RegisterSlot<void(int, float)>("SrcSCAmountChanged", e_void_int_float,
                                   [this](int id, float) { SidechainChanged(id, mFirstSidechainAmount); });
    RegisterSlot<void(int, float)>("SrcSCChanged", e_void_int_float, [this](int id, float) { SidechainChanged(id, mFirstSidechain); });
    RegisterSlot<void(int, int)>("LockSrc", e_void_int_int, [this](int s, int locked) { LockSrc(s, locked); });
    if (mSignalAssignedToDst)
    {
        RegisterSignal("SrcAssignedToCurrentDst", e_void_int_int, &mSrcAssignedToCurrentDst);
        RegisterSignal("AtLeastOneSrcAssignedToCurrentDst", e_void_int, &mAtLeastOneSrcAssigned);
    }
    RegisterSlot<void(int)>("SetCurrentSrcHovered", e_void_int, [this](int s) { SetCurrentSrcHovered(s); });

    const int sources = GetParamControllerAt(kCurrentModSrc)->GetNbDiscreteValues();
    if (static_cast<uint64_t>(sources) != mNbSrc + 1)
        KORVANE_THROW(name + ": modulationmanager has " + std::to_string(mNbSrc)
                      + " sources, but the param for current mod source has " + std::to_string(sources)
                      + " discrete values. It should have " + std::to_string(mNbSrc + 1)
                      + " values. (counting the value 0 for no src)");
    if (mParamIds[kCurrentModDest] != kNoParam)
    {
        const int dests = GetParamControllerAt(kCurrentModDest)->GetNbDiscreteValues();
        if (static_cast<uint64_t>(dests) != mNbDest + 1)
            KORVANE_THROW(name + ": modulationmanager has " + std::to_string(mNbDest)
                          + " destinations, but the param for current mod dest has " + std::to_string(dests)
                          + " discrete values. It should have " + std::to_string(mNbDest + 1)
                          + " values. (counting the value 0 for no dest)");
    }
    // Pairs must stay inside the parameter set: the last pair of every declared block.
    if (mNbSrc > 0 && mNbDest > 0)
        for (int block : {kFirstAmount, kFirstActivated, kFirstSidechain, kFirstSidechainAmount})
            if (mParamIds[static_cast<std::size_t>(block)] != kNoParam)
            {
                const auto last = static_cast<uint32_t>(mParamIds[static_cast<std::size_t>(block)] + mNbSrc * mNbDest - 1);
                SetParamIdForIndex(block, last, false);
                auto* controller = GetEntries()[static_cast<std::size_t>(block)].controller.get();
                if (controller == nullptr || controller->GetName().empty())
                    KORVANE_THROW(name + ": " + ExpectedNames()[static_cast<std::size_t>(block)] + " block ends past the parameters (id "
                                  + std::to_string(last) + ")");
            }
    // The per-destination block likewise; its entry keeps pointing at its first parameter.
    if (const uint32_t first = mParamIds[kFirstDestAssigned]; first != kNoParam && mNbDest > 0)
    {
        const auto last = static_cast<uint32_t>(first + mNbDest - 1);
        SetParamIdForIndex(kFirstDestAssigned, last, false);
        auto* controller = GetEntries()[kFirstDestAssigned].controller.get();
        const bool inside = controller != nullptr && !controller->GetName().empty();
        SetParamIdForIndex(kFirstDestAssigned, first, false);
        if (!inside)
            KORVANE_THROW(name + ": first-dest-assigned block ends past the parameters (id " + std::to_string(last) + ")");
    }
    // The value signal of a source control: null when the control does not offer it.
    auto valueSignal = [](SmartComponent* component) -> SignalOf<e_void_int_float>* {
        SignalInfo info;
        if (component == nullptr || !component->GetSignal("ParameterValueChangedWithParamId", info))
            return nullptr;
        return boost::any_cast<SignalOf<e_void_int_float>*>(info.value);
    };
    for (const auto& source : mSources)
    {
        if (auto* select = source.select.getComponent())
        {
            if (select->GetParamIdFromIdx(0) != mParamIds[kCurrentModSrc])
                KORVANE_THROW(name + ": src " + std::to_string(source.srcIndex) + ": component " + select->GetComponentName()
                              + " should be a buttoncontrolled connected to the current-mod-src param.");
            SetSelectOnValue(*select, source.srcIndex);
            if (mHoverOnSrc)
                Listen(select);
        }
        if (auto* amount = source.amount.getComponent())
        {
            auto* signal = valueSignal(amount);
            if (signal == nullptr)
                KORVANE_THROW("ModulationManager: Src Amount component should have a signal ParameterValueChangedWithParamId");
            mAmountConnections.emplace_back(signal->connect([this](int id, float v) { SrcAmountChanged(id, v); }));
            Listen(amount);
        }
        if (auto* control = source.sidechainAmount.getComponent(); control != nullptr && mFirstSidechainAmount != kNoParam)
        {
            auto* signal = valueSignal(control);
            if (signal == nullptr)
                KORVANE_THROW("ModulationManager: Src SC Amount component should have a signal ParameterValueChangedWithParamId");
            mAmountConnections.emplace_back(
                signal->connect([this](int id, float) { SidechainChanged(id, mFirstSidechainAmount); }));
        }
        if (auto* control = source.sidechain.getComponent(); control != nullptr && mFirstSidechain != kNoParam)
        {
            auto* signal = valueSignal(control);
            if (signal == nullptr)
                KORVANE_THROW("ModulationManager: Src SC component " + control->GetComponentName()
                              + " should have a signal ParameterValueChangedWithParamId");
            mAmountConnections.emplace_back(signal->connect([this](int id, float) { SidechainChanged(id, mFirstSidechain); }));
        }
        if (auto* control = source.activated.getComponent(); control != nullptr && mFirstActivated != kNoParam
                                                             && valueSignal(control) == nullptr)
            KORVANE_THROW("ModulationManager: Src Activated component should have a signal ParameterValueChangedWithParamId");
    }
    for (const auto& entry : mDestEntries)
    {
        SmartComponent* component = entry.component.getComponent();
        if (mHoverOnSrc || entry.onlyOneSrc)
            Listen(component);
        // The destination's own "assigned" entry shows whether any source modulates it.
        auto* view = dynamic_cast<IViewControlled*>(component);
        auto* dest = FindModulationDisplay(component);
        if (mParamIds[kFirstDestAssigned] != kNoParam && view != nullptr && dest != nullptr)
            if (const int k = dest->GetAssignedParamIdx(); k >= 0)
                view->SetParamIdForIndex(k, mParamIds[kFirstDestAssigned] + static_cast<uint32_t>(entry.destIndex), true);
    }
    // Without a current-destination parameter the select components are left alone.
    if (mParamIds[kCurrentModDest] != kNoParam)
        for (const auto& entry : mDestSelectEntries)
        {
            if (auto* button = dynamic_cast<ButtonControlled*>(entry.component.getComponent()))
            {
                if (button->GetParamIdFromIdx(0) != mParamIds[kCurrentModDest])
                    KORVANE_THROW(name + ": dest " + std::to_string(entry.destIndex) + ": 'select' component "
                                  + entry.component->GetComponentName()
                                  + " should be a buttoncontrolled connected to the current-mod-dest param.");
                SetSelectOnValue(*button, entry.destIndex);
            }
            Listen(entry.component.getComponent());
        }

    // The widgets show what the parameters hold.
    UpdateViewFromModel(mParamIds[kCurrentModSrc]);
    if (mParamIds[kCurrentModDest] != kNoParam)
        UpdateViewFromModel(mParamIds[kCurrentModDest]);
}

void ModulationManager::SetSelectOnValue(ButtonControlled& button, uint64_t index)
{
    // Position index + 1 of the button's discrete parameter (position 0 is "none").
    const int values = button.GetParamNbDiscreteValues(button.GetParamIdFromIdx(0));
    button.mStateOnValue =
        values <= 1 ? 0.0f : std::clamp(static_cast<float>(index + 1) / static_cast<float>(values - 1), 0.0f, 1.0f);
    button.UpdateViewFromModel(button.GetParamIdFromIdx(0));
}

ModulationManager::~ModulationManager()
{
    ReleaseLifeToken();
    *mAlive = false;
    mAmountConnections.clear();
    for (auto& component : mListened)
        if (auto* c = component.getComponent())
            c->RemoveListener(this);
    for (int id : {kSourceFocusTimer, kDestinationTimer, kSourceOnDestTimer})
        stopTimer(id);
}

void ModulationManager::Listen(SmartComponent* component)
{
    if (component == nullptr)
        return;
    component->AddListener(this);
    mListened.emplace_back(component);
}

// ----- Model -----

int32_t ModulationManager::GetPairParamId(uint32_t first, int64_t source, int64_t dest) const
{
    if (first == kNoParam)
        return -1;
    if (source < 0 || static_cast<uint64_t>(source) >= mNbSrc)
    {
        KLOG("param", kLogError, mName, ": out of range src index.");
        return -1;
    }
    if (dest < 0 || static_cast<uint64_t>(dest) >= mNbDest)
    {
        KLOG("param", kLogError, mName, ": out of range dest index.");
        return -1;
    }
    return static_cast<int32_t>(first + static_cast<uint32_t>(source) + static_cast<uint32_t>(dest) * static_cast<uint32_t>(mNbSrc));
}

int64_t ModulationManager::Decode(int entry)
{
    auto* controller = GetEntries()[static_cast<std::size_t>(entry)].controller.get();
    const int n = controller != nullptr ? controller->GetNbDiscreteValues() : 0;
    if (n <= 0)
        return -1;
    const int k = std::min(n - 1, static_cast<int>(controller->GetValue() * static_cast<float>(n)));
    return k <= 0 ? -1 : k - 1;
}

float ModulationManager::GetAmountValue(int64_t source, int64_t dest)
{
    const int32_t id = GetPairParamId(mFirstAmount, source, dest);
    SetParamIdForIndex(kFirstAmount, static_cast<uint32_t>(id), true);
    auto* controller = GetEntries()[kFirstAmount].controller.get();
    return controller != nullptr ? controller->GetValue() : kManagerNeutral;
}

ModulationManagerDest* ModulationManager::DestInterfaceAt(int64_t dest)
{
    if (dest < 0 || static_cast<std::size_t>(dest) >= mDestByIndex.size())
        return nullptr;
    // The widget kept for the index, or any other live widget of the same destination.
    const int kept = mDestByIndex[static_cast<std::size_t>(dest)];
    if (kept >= 0)
        if (auto* d = FindModulationDisplay(mDestEntries[static_cast<std::size_t>(kept)].component.getComponent()))
            return d;
    for (const auto& entry : mDestEntries)
        if (entry.destIndex == static_cast<uint64_t>(dest))
            if (auto* d = FindModulationDisplay(entry.component.getComponent()))
                return d;
    return nullptr;
}

float ModulationManager::NeutralOf(int64_t dest)
{
    auto* d = DestInterfaceAt(dest);
    return d != nullptr ? d->GetNeutralAmount() : kManagerNeutral;
}

std::pair<bool, float> ModulationManager::CanAssignSource(int64_t source, const DestEntry& entry)
{
    if (!mRestrictionsActive)
        return {true, 0.0f};
    const auto d = static_cast<int64_t>(entry.destIndex);
    const float amount = GetAmountValue(source, d);
    const float neutral = NeutralOf(d);
    if (amount != neutral)
        return {true, neutral};
    if (source >= 0 && static_cast<std::size_t>(source) < mLockedSources.size() && mLockedSources[static_cast<std::size_t>(source)] != 0)
        return {false, neutral};
    for (const auto& list : mSourceGroupLists)
        if (list.srcIndex == static_cast<uint64_t>(source))
        {
            if (list.allowed.empty())
                break;
            for (int32_t allowed : list.allowed)
                if (std::find(entry.groups.begin(), entry.groups.end(), allowed) != entry.groups.end())
                    return {true, neutral};
            return {false, neutral};
        }
    return {true, neutral};
}

void ModulationManager::ApplySourceToDestinations(int64_t source, int64_t filter)
{
    for (const auto& entry : mDestEntries)
    {
        if (filter != -1 && entry.destIndex != static_cast<uint64_t>(filter))
            continue;
        SmartComponent* component = entry.component.getComponent();
        auto* dest = FindModulationDisplay(component);
        auto* view = dynamic_cast<IViewControlled*>(component);
        if (dest == nullptr)
            continue;
        if (source == -1)
        {
            dest->SetModulationAssigned(false);
            continue;
        }
        if (view == nullptr)
            continue;
        const auto d = static_cast<int64_t>(entry.destIndex);
        view->SetParamIdForIndex(dest->GetAmountParamIdx(), static_cast<uint32_t>(GetPairParamId(mFirstAmount, source, d)), true);
        if (mFirstActivated != kNoParam && dest->GetActivatedParamIdx() != -1)
            view->SetParamIdForIndex(dest->GetActivatedParamIdx(),
                                     static_cast<uint32_t>(GetPairParamId(mFirstActivated, source, d)), true);
        dest->SetModulationAssigned(CanAssignSource(source, entry).first);
    }
}

void ModulationManager::ColourSelect(ButtonControlled* button, bool assigned)
{
    if (button == nullptr || !mSrcColoursSet)
        return;
    button->SetStateBackgrounds(assigned ? mSrcColourAssigned : mSrcColourDefault, button->GetBackgroundOn());
}

void ModulationManager::ShowDestination(int64_t d)
{
    mHoveredDestSignal(mHoveredDest != -1 && mCurrentDest == -1 ? static_cast<int>(mHoveredDest + 1) : 0);
    if (d == -1)
    {
        for (const auto& source : mSources)
            ColourSelect(source.select.getComponent(), false);
        if (mSignalAssignedToDst)
            for (uint64_t i = 0; i < mNbSrc; ++i)
                mSrcAssignedToCurrentDst(0, static_cast<int>(i));
        return;
    }
    if (d < 0 || static_cast<std::size_t>(d) >= mDestByIndex.size() || mDestByIndex[static_cast<std::size_t>(d)] < 0)
        return;
    auto* destInterface = DestInterfaceAt(d);
    if (destInterface == nullptr)
        return;
    const float neutral = destInterface->GetNeutralAmount();
    const DestEntry entry = mDestEntries[static_cast<std::size_t>(mDestByIndex[static_cast<std::size_t>(d)])];
    for (const auto& source : mSources)
    {
        const auto s = static_cast<int64_t>(source.srcIndex);
        const bool may = CanAssignSource(s, entry).first;
        const float value = GetAmountValue(s, d);
        ColourSelect(source.select.getComponent(), value != neutral);
        auto retarget = [&](SmartComponent* component, int index, uint32_t first) {
            if (component == nullptr)
                return;
            if (auto* view = dynamic_cast<IViewControlled*>(component))
                view->SetParamIdForIndex(index, static_cast<uint32_t>(GetPairParamId(first, s, d)), true);
            component->setEnabled(may);
        };
        retarget(source.amount.getComponent(), 0, mFirstAmount);
        retarget(source.sidechainAmount.getComponent(), source.sidechainAmountEntry, mFirstSidechainAmount);
        retarget(source.sidechain.getComponent(), 0, mFirstSidechain);
        retarget(source.activated.getComponent(), 0, mFirstActivated);
    }
    if (mSignalAssignedToDst)
        UpdateAssignmentSignals(d, neutral);
}

void ModulationManager::UpdateAssignmentSignals(int64_t d, float neutral)
{
    const bool sidechainRule = mFirstSidechain != kNoParam && mFirstSidechainAmount != kNoParam;
    std::vector<int> flags(static_cast<std::size_t>(mNbSrc), 0);
    for (uint64_t i = 0; i < mNbSrc; ++i)
    {
        const auto s = static_cast<int64_t>(i);
        if (GetAmountValue(s, d) != neutral)
            flags[i] = 1;
        if (!sidechainRule)
            continue;
        SetParamIdForIndex(kFirstSidechain, static_cast<uint32_t>(GetPairParamId(mFirstSidechain, s, d)), true);
        auto* sidechain = GetEntries()[kFirstSidechain].controller.get();
        const int g = sidechain != nullptr ? sidechain->GetDiscreteIndex() : 0;
        if (g == 0)
            continue;
        SetParamIdForIndex(kFirstSidechainAmount, static_cast<uint32_t>(GetPairParamId(mFirstSidechainAmount, s, d)), true);
        auto* amount = GetEntries()[kFirstSidechainAmount].controller.get();
        if (amount == nullptr)
            continue;
        // The shown value: the position (read backwards when inverted) through the curve, then
        // the range unless the curve gives shown values itself.
        const SValueMapping mapping = amount->GetValueMapping();
        const float position = std::clamp(mapping.inverted ? 1.0f - amount->GetValue() : amount->GetValue(), 0.0f, 1.0f);
        const float mapped = mapping.curve != nullptr ? mapping.curve->Map(position) : position;
        const float shown = mapping.curveGivesDisplayValues ? mapped : mapping.min + (mapping.max - mapping.min) * mapped;
        if (shown != 0.0f && static_cast<uint64_t>(g - 1) < mNbSrc)
            flags[static_cast<std::size_t>(g - 1)] = 1;
    }
    mAtLeastOneSrcAssigned(std::any_of(flags.begin(), flags.end(), [](int f) { return f != 0; }) ? 1 : 0);
    for (uint64_t i = 0; i < mNbSrc; ++i)
        mSrcAssignedToCurrentDst(flags[i], static_cast<int>(i));
}

void ModulationManager::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam)
        return;
    auto* currentSrc = GetEntries()[kCurrentModSrc].controller.get();
    auto* currentDest = GetEntries()[kCurrentModDest].controller.get();
    if (paramId == mParamIds[kCurrentModSrc])
    {
        mCurrentSrc = Decode(kCurrentModSrc);
        ApplySourceToDestinations(mCurrentSrc, -1);
        if (mCurrentSrc != -1 && mCurrentDest != -1 && currentDest != nullptr)
        {
            currentDest->BeginEdit();
            currentDest->SetValue(true, 0.0f);
            currentDest->EndEdit();
        }
        mFocusedSrc(static_cast<int>(mCurrentSrc + 1));
    }
    else if (paramId == mParamIds[kCurrentModDest])
    {
        mCurrentDest = Decode(kCurrentModDest);
        ShowDestination(mCurrentDest);
        if (mCurrentDest != -1)
        {
            mHoveredDest = -1;
            stopTimer(kDestinationTimer);
            if (mCurrentSrc != -1 && currentSrc != nullptr)
            {
                currentSrc->BeginEdit();
                currentSrc->SetValue(true, 0.0f);
                currentSrc->EndEdit();
            }
        }
    }
}

void ModulationManager::SrcAmountChanged(int paramId, float value)
{
    if (mFirstAmount == kNoParam || paramId < 0 || static_cast<uint32_t>(paramId) < mFirstAmount)
        return;
    const uint64_t r = static_cast<uint32_t>(paramId) - mFirstAmount;
    if (mNbSrc == 0 || r >= mNbSrc * mNbDest)
        return;
    const auto d = static_cast<int64_t>(r / mNbSrc);
    const auto s = static_cast<int64_t>(r % mNbSrc);
    const float neutral = NeutralOf(d);
    for (const auto& source : mSources)
        if (source.srcIndex == static_cast<uint64_t>(s))
            ColourSelect(source.select.getComponent(), value != neutral);
    if (mSignalAssignedToDst && d == mCurrentDest)
    {
        if (mFirstSidechain != kNoParam && mFirstSidechainAmount != kNoParam)
            UpdateAssignmentSignals(d, neutral);
        else
            mSrcAssignedToCurrentDst(value != neutral ? 1 : 0, static_cast<int>(s));
    }
}

void ModulationManager::SidechainChanged(int paramId, uint32_t first)
{
    if (first == kNoParam || paramId < 0 || static_cast<uint32_t>(paramId) < first || mNbSrc == 0)
        return;
    const uint64_t r = static_cast<uint32_t>(paramId) - first;
    if (r >= mNbSrc * mNbDest)
        return;
    const auto d = static_cast<int64_t>(r / mNbSrc);
    if (mSignalAssignedToDst && d == mCurrentDest)
        UpdateAssignmentSignals(d, NeutralOf(d));
}

void ModulationManager::LockSrc(int source, int locked)
{
    if (source < 0 || static_cast<uint64_t>(source) >= mNbSrc)
        return;
    mRestrictionsActive = true;
    const uint8_t flag = locked > 0 ? 1 : 0;
    const bool changed = mLockedSources[static_cast<std::size_t>(source)] != flag;
    mLockedSources[static_cast<std::size_t>(source)] = flag;
    if (changed && source == mCurrentSrc)
        ApplySourceToDestinations(source, -1);
}

// ----- Hover and focus -----

void ModulationManager::NotifyFocusedSrc()
{
    mFocusedSrc(mHoveredSrc != -1 ? static_cast<int>(mHoveredSrc + 1) : mCurrentSrc != -1 ? static_cast<int>(mCurrentSrc + 1) : 0);
}

void ModulationManager::SetCurrentSrcHovered(int source)
{
    mExternalHoveredSrc = source;
    startTimer(kSourceFocusTimer, kHoverMs);
}

const ModulationManager::SrcEntry* ModulationManager::SelectMatch(const SmartComponent* component) const
{
    for (const auto& source : mSources)
        if (source.select != nullptr && static_cast<const SmartComponent*>(source.select.getComponent()) == component)
            return &source;
    return nullptr;
}

const ModulationManager::SrcEntry* ModulationManager::AmountMatch(const SmartComponent* component) const
{
    for (const auto& source : mSources)
        if (source.amount != nullptr && source.amount.getComponent() == component)
            return &source;
    return nullptr;
}

const ModulationManager::DestEntry* ModulationManager::DestEntryOf(const SmartComponent* component) const
{
    for (const auto& entry : mDestEntries)
        if (entry.component != nullptr && entry.component.getComponent() == component)
            return &entry;
    return nullptr;
}

const ModulationManager::DestSelectEntry* ModulationManager::DestSelectOf(const SmartComponent* component) const
{
    for (const auto& entry : mDestSelectEntries)
        if (entry.component != nullptr && entry.component.getComponent() == component)
            return &entry;
    return nullptr;
}

void ModulationManager::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (const auto* select = SelectMatch(component))
    {
        mHoveredSrc = static_cast<int64_t>(select->srcIndex);
        startTimer(kSourceFocusTimer, kHoverMs);
        return;
    }
    if (const auto* amount = AmountMatch(component))
    {
        if (mCurrentDest == -1)
            return;
        mHoveredSrc = static_cast<int64_t>(amount->srcIndex);
        mHoveredDest = mCurrentDest;
        startTimer(kSourceOnDestTimer, kHoverMs);
        return;
    }
    if (mCurrentDest != -1)
        return;
    if (const auto* entry = DestEntryOf(component))
        mHoveredDest = static_cast<int64_t>(entry->destIndex);
    else if (const auto* select = DestSelectOf(component))
        mHoveredDest = static_cast<int64_t>(select->destIndex);
    else
        return;
    startTimer(kDestinationTimer, kHoverMs);
}

void ModulationManager::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent&)
{
    if (SelectMatch(component) != nullptr)
    {
        if (mHoveredSrc == -1)
            return;
        mHoveredSrc = -1;
        startTimer(kSourceFocusTimer, kHoverMs);
        return;
    }
    if (AmountMatch(component) != nullptr)
    {
        mHoveredSrc = -1;
        mHoveredDest = -1;
        startTimer(kSourceFocusTimer, kHoverMs);
        startTimer(kDestinationTimer, kHoverMs);
        return;
    }
    if (mCurrentDest != -1 || (DestEntryOf(component) == nullptr && DestSelectOf(component) == nullptr) || mHoveredDest == -1)
        return;
    mHoveredDest = -1;
    startTimer(kDestinationTimer, kHoverMs);
}

void ModulationManager::timerCallback(int timerId)
{
    stopTimer(timerId);
    if (timerId == kSourceOnDestTimer)
    {
        if (mHoveredSrc != -1 && mHoveredDest != -1)
        {
            mFocusedSrc(static_cast<int>(mHoveredSrc + 1));
            ApplySourceToDestinations(mHoveredSrc, mHoveredDest);
        }
    }
    else if (timerId == kDestinationTimer)
        ShowDestination(mCurrentDest != -1 ? mCurrentDest : mHoveredDest);
    else if (timerId == kSourceFocusTimer)
    {
        if (mHoveredSrc != -1)
        {
            mFocusedSrc(static_cast<int>(mHoveredSrc + 1));
            ApplySourceToDestinations(mHoveredSrc, -1);
        }
        else if (mExternalHoveredSrc != -1)
        {
            mFocusedSrc(static_cast<int>(mExternalHoveredSrc + 1));
            ApplySourceToDestinations(mExternalHoveredSrc, -1);
        }
        else
        {
            mFocusedSrc(static_cast<int>(mCurrentSrc + 1));
            UpdateViewFromModel(mParamIds[kCurrentModSrc]);
        }
    }
}

// ----- Clicks and the removal menu -----

void ModulationManager::WritePair(int entry, uint32_t first, int64_t source, int64_t dest, float value)
{
    const int32_t id = GetPairParamId(first, source, dest);
    if (id < 0 || std::isnan(value))
        return;
    SetParamIdForIndex(entry, static_cast<uint32_t>(id), true);
    if (auto* controller = GetEntries()[static_cast<std::size_t>(entry)].controller.get())
    {
        // Each write is one host gesture, reported to the host as the user's edit.
        controller->BeginEdit();
        controller->SetValue(false, std::clamp(value, 0.0f, 1.0f));
        controller->EndEdit();
    }
}

std::vector<int64_t> ModulationManager::ListedSources(int64_t dest)
{
    const float neutral = NeutralOf(dest);
    std::vector<int64_t> listed;
    for (const auto& source : mSources)
    {
        const auto s = static_cast<int64_t>(source.srcIndex);
        if (std::find(listed.begin(), listed.end(), s) == listed.end() && GetAmountValue(s, dest) != neutral)
            listed.push_back(s);
    }
    return listed;
}

juce::PopupMenu ModulationManager::BuildRemovalMenu(int64_t dest, const std::vector<int64_t>& listed)
{
    juce::PopupMenu menu;
    if (listed.empty())
    {
        menu.addItem(1, "No modulation assigned", false);
        return menu;
    }
    const auto* current = GetEntries()[kCurrentModSrc].controller.get();
    const std::vector<std::string> items = current != nullptr ? current->GetItemList() : std::vector<std::string>();
    menu.addSectionHeader("Modulators");
    for (std::size_t i = 0; i < listed.size(); ++i)
    {
        const auto item = static_cast<std::size_t>(listed[i] + 1);
        menu.addItem(static_cast<int>(i + 1), "Remove " + (item < items.size() ? items[item] : std::string()));
    }
    menu.addSeparator();
    const int g = static_cast<int>(listed.size()) + 1;
    menu.addItem(g, "Mute All");
    menu.addItem(g + 1, "Unmute All");
    if (listed.size() >= 2)
        menu.addItem(g + 2, "Remove All");
    (void)dest;
    return menu;
}

void ModulationManager::RemoveSource(int64_t source, int64_t dest)
{
    const float neutral = NeutralOf(dest);
    WritePair(kFirstAmount, mFirstAmount, source, dest, neutral);
    if (mFirstActivated != kNoParam)
        WritePair(kFirstActivated, mFirstActivated, source, dest, 1.0f);
    if (mFirstSidechain != kNoParam)
        WritePair(kFirstSidechain, mFirstSidechain, source, dest, 0.0f);
    if (mFirstSidechainAmount != kNoParam)
        WritePair(kFirstSidechainAmount, mFirstSidechainAmount, source, dest, neutral);
}

void ModulationManager::ApplyRemovalChoice(int64_t dest, const std::vector<int64_t>& listed, int chosen)
{
    const int count = static_cast<int>(listed.size());
    if (chosen <= 0 || count == 0)
        return;
    const int g = count + 1;
    if (chosen <= count)
        RemoveSource(listed[static_cast<std::size_t>(chosen - 1)], dest);
    else if (chosen == g || chosen == g + 1)
    {
        if (mFirstActivated != kNoParam)
            for (int64_t s : listed)
                WritePair(kFirstActivated, mFirstActivated, s, dest, chosen == g ? 0.0f : 1.0f);
    }
    else if (chosen == g + 2 && count >= 2)
        for (int64_t s : listed)
            RemoveSource(s, dest);
    else
        return;
    ShowDestination(dest);
}

void ModulationManager::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (const auto* entry = DestEntryOf(component))
    {
        if (!entry->onlyOneSrc || mCurrentSrc == -1)
            return;
        const auto d = static_cast<int64_t>(entry->destIndex);
        auto* dest = FindModulationDisplay(component);
        const float neutral = dest != nullptr ? dest->GetNeutralAmount() : NeutralOf(d);
        for (uint64_t i = 0; i < mNbSrc; ++i)
            if (static_cast<int64_t>(i) != mCurrentSrc)
                WritePair(kFirstAmount, mFirstAmount, static_cast<int64_t>(i), d, neutral);
        return;
    }
    const auto* select = DestSelectOf(component);
    if (select == nullptr || !mAllowRmPopup || !event.mods.isPopupMenu())
        return;
    const auto d = static_cast<int64_t>(select->destIndex);
    const std::vector<int64_t> listed = ListedSources(d);
    juce::PopupMenu menu = BuildRemovalMenu(d, listed);
    menu.setLookAndFeel(&component->getLookAndFeel());
    auto options = juce::PopupMenu::Options().withTargetComponent(component);
    std::weak_ptr<bool> alive = mAlive;
    // No modal loop: the choice arrives later; the manager may be gone by then.
    ShowPopupMenuAsync(menu, options, [this, alive, d, listed](int chosen) {
        if (alive.expired() || !*alive.lock())
            return;
        ApplyRemovalChoice(d, listed, chosen);
    });
}

void ModulationManager::onSmartComponentDeleted(SmartComponent* component)
{
    const auto dest = std::find_if(mDestEntries.begin(), mDestEntries.end(),
                                   [component](const DestEntry& e) { return e.component.getComponent() == component; });
    const auto select = std::find_if(mDestSelectEntries.begin(), mDestSelectEntries.end(),
                                     [component](const DestSelectEntry& e) { return e.component.getComponent() == component; });
    if (dest != mDestEntries.end())
    {
        // Another widget of the same destination, when there is one, stands for it from now on.
        mDestEntries.erase(dest);
        std::fill(mDestByIndex.begin(), mDestByIndex.end(), -1);
        for (std::size_t j = 0; j < mDestEntries.size(); ++j)
            if (mDestEntries[j].destIndex < mDestByIndex.size())
                mDestByIndex[static_cast<std::size_t>(mDestEntries[j].destIndex)] = static_cast<int>(j);
    }
    else if (select != mDestSelectEntries.end())
        mDestSelectEntries.erase(select);
    // A component may also be one of the source controls (a modulable button as a select button).
    for (std::size_t i = 0; i < mSources.size(); ++i)
        if (mSources[i].select != nullptr && static_cast<SmartComponent*>(mSources[i].select.getComponent()) == component)
        {
            mSources.erase(mSources.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    for (auto& source : mSources)
        if (source.amount.getComponent() == component)
        {
            source.amount = nullptr;
            break;
        }
}
} // namespace Korvane::JuceKorvaneLib
