#include "DeclarativeUI/Builder/SShared.h"

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

SShared::SShared() = default;

SShared::~SShared()
{
    // Actions may hold pointers into the component tree and to one another: release them in
    // name order while the tables they read still exist.
    for (auto& entry : mActions)
        entry.second.reset();
    mActions.clear();
}

SmartComponent* SShared::FindComponent(const std::string& name) const
{
    const auto found = mComponents.find(name);
    return found != mComponents.end() ? found->second : nullptr;
}

ISmartComponentListener* SShared::FindAction(const std::string& name) const
{
    const auto found = mActions.find(name);
    return found != mActions.end() ? found->second.get() : nullptr;
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
