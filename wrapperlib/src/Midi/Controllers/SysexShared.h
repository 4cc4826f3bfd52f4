#pragma once
// The table that the SysEx UI builder fills and the actions of a description use to find
// components and actions by name: the description's constants, the components, the actions and
// the holders of their signals and slots, the actions it owns, and the objects the components
// are handed (the hardware output manager, the plug-in controller, the root component).

#include <DeclarativeUI/Builder/BasicShared.h>

#include <rapidxml.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
class BaseController;
class ISysexAction;
class OutputHWManager;
class SysexComponent;

class SysexShared : public JuceKorvaneLib::DeclarativeUI::BasicShared
{
public:
    SysexShared(OutputHWManager& manager, BaseController* controller, SysexComponent& root);
    ~SysexShared() override;

    /// The signals (slots) registered under the name; throws CException
    /// "[SYXML] '<name>' not found in components and actions." for an unknown name.
    JuceKorvaneLib::DeclarativeUI::Signals* GetSignalsOwner(const std::string& name) override;
    JuceKorvaneLib::DeclarativeUI::Slots* GetSlotsOwner(const std::string& name) override;
    JuceKorvaneLib::DeclarativeUI::Signals& FindSignals(const std::string& name) { return *GetSignalsOwner(name); }
    JuceKorvaneLib::DeclarativeUI::Slots& FindSlots(const std::string& name) { return *GetSlotsOwner(name); }

    std::map<std::string, SysexComponent*> mComponents;
    std::map<std::string, ISysexAction*> mActions;
    std::map<std::string, JuceKorvaneLib::DeclarativeUI::Signals*> mSignalHolders;
    std::map<std::string, JuceKorvaneLib::DeclarativeUI::Slots*> mSlotHolders;
    std::vector<std::unique_ptr<ISysexAction>> mOwnedActions;
    OutputHWManager& mManager;
    BaseController* mController;
    SysexComponent* mRoot;
};

/// Makes the component of one element (title already read); the builder applies the common
/// attributes and registers it.
using SysexComponentCreator =
    std::function<std::unique_ptr<SysexComponent>(const rapidxml::xml_node<char>& node, const std::string& title,
                                                  SysexShared& shared)>;

/// The component elements of the descriptions, by element name. Each family of components
/// enters its own elements.
class SysexComponentFactory
{
public:
    /// The factory with every family's elements.
    static const SysexComponentFactory& Get();
    void Register(const std::string& element, SysexComponentCreator creator);
    /// Null for an element no family entered.
    const SysexComponentCreator* Find(const std::string& element) const;

private:
    std::map<std::string, SysexComponentCreator> mCreators;
};

/// The elements of the third-generation keyboard (its browser, buttons, screens and lists).
void RegisterCX3Components(SysexComponentFactory& factory);
} // namespace Korvane::WrapperLib
