#include "actions/dispatch/DispatchLayoutActions.h"

#include "actions/animation/AnimatedLayout.h"
#include "actions/animation/ComponentFlasher.h"
#include "actions/params/CopySelector.h"
#include "actions/dispatch/DataDispatcher.h"
#include "actions/layout/EnvelopePanelManager.h"
#include "actions/dispatch/Expression.h"
#include "actions/dispatch/GroupDispatcher.h"
#include "actions/layout/Layout.h"
#include "actions/layout/MouseBoundsScroll.h"
#include "actions/dispatch/MouseDispatcher.h"
#include "actions/layout/MultiEnvAutoZoom.h"
#include "actions/layout/Positionner.h"
#include "actions/layout/RelativePositionner.h"
#include "actions/dispatch/SignalDispatcher.h"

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
