#include "actions/ParamLinkActions.h"

#include "actions/ABComparison.h"
#include "actions/ExclusiveComboboxValue.h"
#include "actions/GroupVoiceManager.h"
#include "actions/LinkedComponentParamDispatcher.h"
#include "actions/ParamBlockSelector.h"
#include "actions/ParamCopier.h"
#include "actions/UnisonPolyConstrainer.h"
#include "actions/ViewLinked.h"

namespace Korvane::JuceKorvaneLib
{
void RegisterParamLinkActions()
{
    ABComparison::Register();
    LinkedComponentParamDispatcher::Register();
    ParamCopier::Register();
    ExclusiveComboboxValue::Register();
    ViewLinked::Register();
    UnisonPolyConstrainer::Register();
    ParamBlockSelector::Register();
    GroupVoiceManager::Register();
}
} // namespace Korvane::JuceKorvaneLib
