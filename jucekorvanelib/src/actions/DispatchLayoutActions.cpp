#include "actions/DispatchLayoutActions.h"

#include "actions/AnimatedLayout.h"
#include "actions/ComponentFlasher.h"
#include "actions/CopySelector.h"
#include "actions/DataDispatcher.h"
#include "actions/EnvelopePanelManager.h"
#include "actions/Expression.h"
#include "actions/GroupDispatcher.h"
#include "actions/Layout.h"
#include "actions/MouseBoundsScroll.h"
#include "actions/MouseDispatcher.h"
#include "actions/MultiEnvAutoZoom.h"
#include "actions/Positionner.h"
#include "actions/RelativePositionner.h"
#include "actions/SignalDispatcher.h"

namespace Korvane::JuceKorvaneLib
{
void RegisterDispatchLayoutActions()
{
    Layout::Register();
    AnimatedLayout::Register();
    Positionner::Register();
    RelativePositionner::Register();
    SignalDispatcher::Register();
    DataDispatcher::Register();
    MouseDispatcher::Register();
    MultiComponentListener::Register();
    EnvelopePanelManager::Register();
    MsegPanelManager::Register();
    EnvelopeTabbedGroup::Register();
    GroupDispatcher::Register();
    ViewLinkedGroup::Register();
    ComponentFlasher::Register();
    CopySelector::Register();
    MouseBoundsScroll::Register();
    MultiEnvAutoZoom::Register();
    Expression::Register();
}
} // namespace Korvane::JuceKorvaneLib
