#include "widgets/windows/WindowResizer.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "Utils/XMLUtils.h"
#include "widgets/windows/WindowNames.h"

#include <xml/xml_tools.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace GenNames = GeneralWidgetNames;

ResizerAttributes ResizerAttributes::Read(const rapidxml::xml_node<char>& node, const SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    ResizerAttributes attributes;
    attributes.widthResize =
        XMLUtils::ReadIntAttribute(GenNames::kWidthResize, &node, style, 0, shared.mNumericConstants, INT_MAX);
    attributes.heightResize =
        XMLUtils::ReadIntAttribute(GenNames::kHeightResize, &node, style, 0, shared.mNumericConstants, INT_MAX);
    return attributes;
}

void IWindowResizer::SyncWindowSize()
{
    const bool wanted = IsResizerOn();
    if (wanted == mApplied)
    {
        mResizePending = false;
        return;
    }
    KorvaneContext* context = ResizerComponent().GetContext();
    if (context == nullptr)
        return;
    // The context names its view once OpenGL draws it; a view drawn without OpenGL is the
    // component's ViewComp ancestor.
    auto* view = dynamic_cast<ViewComp*>(context->mView);
    if (view == nullptr && context->mView == nullptr)
        view = ResizerComponent().findParentComponentOfClass<ViewComp>();
    if (view == nullptr)
    {
        mResizePending = true;
        if (!isTimerRunning())
            startTimer(kRetryMs);
        return;
    }
    const float zoom = context->mZoomFactor;
    const float sign = wanted ? 1.0f : -1.0f;
    const float dw = std::floor(static_cast<float>(widthResize) * zoom);
    const float dh = std::floor(static_cast<float>(heightResize) * zoom);
    const auto width = static_cast<int>(static_cast<float>(view->getWidth()) + sign * dw);
    const auto height = static_cast<int>(static_cast<float>(std::max(0, view->GetRequestedHeight())) + sign * dh);
    mApplied = wanted;
    mResizePending = false;
    view->SetSize(width, height);
}

void IWindowResizer::timerCallback()
{
    if (mResizePending)
        SyncWindowSize();
    if (!mResizePending)
        stopTimer();
}

std::unique_ptr<WindowResizerButton> WindowResizerButton::Create(const rapidxml::xml_node<char>& node,
                                                                 const std::string& name, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const ToggleAttribute toggle = GetToggleAttribute(node, shared);
    const ResizerAttributes resize = ResizerAttributes::Read(node, shared);
    auto button = std::make_unique<WindowResizerButton>(name, toggle.toggle ? 1 : 0, resize);
    SetToggleAttributes(*button, toggle);
    const auto* isIcon = XMLUtils::FindAttributeWithFallback("is-icon", &node, style);
    if (XMLUtils::NodeName(node) == "icon-button" ||
        (isIcon != nullptr && XmlTools::GetBoolAttribute(isIcon, XMLUtils::NodeName(node), shared.mNumericConstants)))
        SetIconAttributes(*button, GetIconAttribute(node, shared));
    return button;
}

WindowResizerButton::WindowResizerButton(const std::string& name, uint8_t mode, const ResizerAttributes& resize)
    : Button(name, mode), ISmartComponentListener(name)
{
    static_cast<ResizerAttributes&>(*this) = resize;
}

WindowResizerButton::~WindowResizerButton() { stopTimer(); }

void WindowResizerButton::InitAfterAllGUILoaded()
{
    Button::InitAfterAllGUILoaded();
    AddListener(this);
    ResizeWindow();
}

void WindowResizerButton::onSmartComponentStateChanged(SmartComponent* component)
{
    if (component == this)
        SyncWindowSize();
}
} // namespace Korvane::JuceKorvaneLib
