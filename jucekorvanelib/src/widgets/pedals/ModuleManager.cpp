#include "widgets/pedals/ModuleManager.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"
#include "widgets/pedals/PedalNames.h"
#include "widgets/pedals/PedalSupport.h"

#include <CException.h>
#include <CLog.h>

#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace MmNames = PedalNames::Module;

std::unique_ptr<ModuleManager> ModuleManager::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     SShared& shared)
{
    int emptyIndex = 0;
    if (const auto* empty = node.first_attribute(MmNames::kEmptyIndex.data(), MmNames::kEmptyIndex.size()))
        emptyIndex = static_cast<int>(std::strtol(XMLUtils::AttributeText(empty).c_str(), nullptr, 10));
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    if (params.ids.size() < 2)
        KORVANE_THROW("Module Manager - This component must contain at least two modules");
    return std::make_unique<ModuleManager>(name, shared.mGenerator, params.ids, emptyIndex, shared.mPresetManager);
}

ModuleManager::ModuleManager(const std::string& name, IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& paramIds, int emptyIndex, IPresetManager* presets)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mEmptyIndex(emptyIndex), mPositions(paramIds),
      mPrevious(paramIds.size(), emptyIndex), mPresets(presets)
{
}

ModuleManager::~ModuleManager()
{
    ReleaseLifeToken();
    DisconnectAll();
}

bool ModuleManager::RegisterSignalImpl(const std::string& name)
{
    if (name == MmNames::kModuleChanged)
    {
        if (mModuleChanged == nullptr)
            mModuleChanged = std::make_unique<SignalOf<e_void_int_int>>();
        RegisterSignal(name, e_void_int_int, mModuleChanged.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(name);
}

void ModuleManager::Announce(int module, bool shown)
{
    if (mModuleChanged != nullptr)
        (*mModuleChanged)(module, shown ? 1 : 0);
}

bool ModuleManager::Selected(int module)
{
    for (uint32_t id : mPositions)
        if (PedalSupport::DiscreteIndex(*this, id) == module)
            return true;
    return false;
}

void ModuleManager::UpdateAfterChildrenLoading()
{
    for (const auto& entry : GetChildEntries())
        if (entry.child != nullptr)
        {
            mModules.push_back(entry.child.get());
            entry.child->setAlwaysOnTop(true);
        }
    if (mModules.size() < 2)
        KORVANE_THROW("Module Manager " + GetComponentName() + ": needs at least two modules, has " +
                      std::to_string(mModules.size()));
    mFraction = 1.0f / static_cast<float>(mPositions.size());
    for (uint32_t id : mPositions)
        UpdateViewFromModel(id);
    for (std::size_t i = 0; i < mModules.size(); ++i)
        if (!Selected(static_cast<int>(i)))
        {
            mModules[i]->setVisible(false);
            Announce(static_cast<int>(i), false);
        }
}

void ModuleManager::InitAfterAllGUILoaded()
{
    for (std::size_t i = 0; i < mModules.size(); ++i)
        Announce(static_cast<int>(i), Selected(static_cast<int>(i)));
}

void ModuleManager::UpdateViewFromModel(uint32_t paramId)
{
    // The writes below come back here through the parameters: this pass shows the result.
    if (mUpdating || mModules.size() < 2)
        return;
    const auto position = std::find(mPositions.begin(), mPositions.end(), paramId);
    const int count = static_cast<int>(mModules.size());
    const int a = position != mPositions.end() ? PedalSupport::DiscreteIndex(*this, paramId) : -1;
    if (position == mPositions.end() || (a > count - 1 && a != mEmptyIndex) || a < 0)
    {
        KLOG("parameters", kLogError, KORVANE_FILE, ":", __LINE__, " [", "UpdateViewFromModel", "] ",
             "Module Manager - Incorrect index value");
        return;
    }
    mUpdating = true;
    const auto p = static_cast<std::size_t>(position - mPositions.begin());
    const int old = mPrevious[p];
    mPrevious[p] = a;
    if (a != mEmptyIndex && a != old && !PedalSupport::IsPresetLoading(mPresets))
        for (std::size_t other = 0; other < mPositions.size(); ++other)
            if (other != p && PedalSupport::DiscreteIndex(*this, mPositions[other]) == a)
            {
                // The module moves here: the other position is empty now and keeps nothing to hide.
                PedalSupport::Write(*this, mPositions[other],
                                    static_cast<float>(mEmptyIndex) / static_cast<float>(count - 1));
                mPrevious[other] = mEmptyIndex;
            }
    if (a != old && old != mEmptyIndex && old >= 0 && old < count)
    {
        mModules[static_cast<std::size_t>(old)]->setVisible(false);
        Announce(old, false);
    }
    const float width = static_cast<float>(getWidth());
    for (std::size_t i = 0; i < mPositions.size(); ++i)
    {
        const int m = PedalSupport::DiscreteIndex(*this, mPositions[i]);
        if (m == mEmptyIndex || m < 0 || m >= count)
            continue;
        SmartComponent* module = mModules[static_cast<std::size_t>(m)];
        module->setTopLeftPosition(static_cast<int>(static_cast<float>(i) * mFraction * width), module->getY());
        module->UpdateRelativeBounds();
        module->setVisible(true);
        Announce(m, true);
    }
    repaint();
    mUpdating = false;
}

} // namespace Korvane::JuceKorvaneLib
