#include "actions/params/ParamLinkActions.h"

#include "actions/params/ABComparison.h"
#include "actions/params/ExclusiveComboboxValue.h"
#include "actions/params/GroupVoiceManager.h"
#include "actions/params/LinkedComponentParamDispatcher.h"
#include "actions/params/ParamBlockSelector.h"
#include "actions/params/ParamCopier.h"
#include "actions/params/UnisonPolyConstrainer.h"
#include "actions/params/ViewLinked.h"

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
