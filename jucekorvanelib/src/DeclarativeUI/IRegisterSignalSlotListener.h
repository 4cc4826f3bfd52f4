#pragma once
// Hook through which an object attached to a component adds signals and slots to its tables.

#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

class SmartComponent;

/// Asked by a component for names its own tables do not know; registers the entry in the
/// component's table and answers true, or answers false.
class IRegisterSignalSlotListener
{
public:
    virtual bool onSmartComponentSignalRegistered(SmartComponent* component, const std::string& name) = 0;
    virtual bool onSmartComponentSlotRegistered(SmartComponent* component, const std::string& name) = 0;

protected:
    virtual ~IRegisterSignalSlotListener() = default;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
