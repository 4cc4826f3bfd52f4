#include "widgets/sliders/OpenGLSlider.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/sliders/plain/PlainSliderNames.h"

#include <juce_opengl/juce_opengl.h>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace KbNames = KeyboardWidgetNames;

std::unique_ptr<OpenGLSlider> OpenGLSlider::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string element(XMLUtils::NodeName(node));
    const uint32_t id = ParametersAttributes::GetBoundParameterId(node, element, name, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    SSliderAttribute attributes;
    GetSliderAttributes(attributes, node, shared);
    SOpenGLSliderAttribute look;
    if (const auto* disc = XMLUtils::FindAttributeWithFallback(KbNames::kDiscColor, &node, style))
        look.mDiscColour = AColour::GetColourFromAttribute(disc, shared);
    look.mBipolar =
        XMLUtils::ReadDoubleAttribute(KbNames::kBipolar, &node, style, shared.mNumericConstants, 0.0, 3.4028235e38) != 0.0;
    auto slider = std::make_unique<OpenGLSlider>(name, attributes, look, shared.mGenerator, id);
    // The assignment overlay of the entry is attached with its controller (IViewControlled).
    slider->InitFromNode(&node, name, shared, parameters, false);
    slider->RefreshPlan();
    return slider;
}

OpenGLSlider::OpenGLSlider(const std::string& name, const SSliderAttribute& attributes, const SOpenGLSliderAttribute& look,
                           IParameterControllerGenerator* generator, uint32_t paramId)
    : Slider(name, attributes, generator, paramId), SOpenGLSliderAttribute(look)
{
    mOpenGLRendered = true;
    RefreshPlan();
}

OpenGLSliderSnapshot OpenGLSlider::TakeSnapshot()
{
    OpenGLSliderSnapshot s;
    s.width = static_cast<float>(getWidth());
    s.height = static_cast<float>(getHeight());
    auto* controller = Controller();
    s.value = controller->GetValue();
    s.nbDiscreteValues = controller->IsDiscrete() ? controller->GetNbDiscreteValues() : 0;
    s.styleReverse = mReverse;
    s.bipolar = mBipolar;
    s.discColour = mDiscColour;
    if (!mEntries.empty())
    {
        const MidiAssignable& overlay = GetMidiAssignable(kNoParam);
        s.overlayColour = juce::Colour(overlay.GetOverlayColour());
        s.outline = IsInAssignMode() && IsEnabledWithAncestors();
    }
    return s;
}

void OpenGLSlider::RefreshPlan()
{
    RunGuarded("plan", [&] {
        const OpenGLSliderSnapshot snapshot = TakeSnapshot();
        OpenGLSliderPlan plan = PlanOpenGLSlider(snapshot);
        std::lock_guard<std::mutex> lock(mPlanLock);
        mPlan = std::move(plan);
        mPlanWidth = snapshot.width;
        mPlanHeight = snapshot.height;
    });
}

OpenGLSliderPlan OpenGLSlider::GetPlan() const
{
    std::lock_guard<std::mutex> lock(mPlanLock);
    return mPlan;
}

void OpenGLSlider::UpdateViewFromModel(uint32_t paramId)
{
    Slider::UpdateViewFromModel(paramId);
    if (!juce::MessageManager::existsAndIsCurrentThread())
        return; // the slider posted its refresh to the message thread, which comes back here
    RefreshPlan();
    repaint();
    TriggerGLRepaint();
}

OpenGLSliderPlan OpenGLSlider::TakePlan(float& width, float& height) const
{
    std::lock_guard<std::mutex> lock(mPlanLock);
    width = mPlanWidth;
    height = mPlanHeight;
    return mPlan;
}

void OpenGLSlider::PaintContent(juce::Graphics& g)
{
    // A paint pass (message thread, or under the message manager's lock) brings the plan up to
    // date, the assignment overlay included; without an OpenGL context it also draws it.
    RefreshPlan();
    if (HasAttachedOpenGLContext())
        return;
    float width = 0.0f;
    float height = 0.0f;
    const OpenGLSliderPlan plan = TakePlan(width, height);
    if (width <= 0.0f || height <= 0.0f)
        return;
    GraphicsScreenPainter painter(g, getLocalBounds().toFloat());
    DrawOpenGLSliderPlan(painter, plan, width, height);
}

void OpenGLSlider::resized()
{
    Slider::resized();
    RefreshPlan();
}

void OpenGLSlider::enablementChanged()
{
    Slider::enablementChanged();
    RefreshPlan();
}

void OpenGLSlider::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    float width = 0.0f;
    float height = 0.0f;
    const OpenGLSliderPlan plan = TakePlan(width, height);
    if (width <= 0.0f || height <= 0.0f)
        return;
    using namespace juce::gl;
    // The walk's matrices and line state are the parent's: they are given back as found.
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    RenderOpenGLSliderPlan(plan, width, height);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

} // namespace Korvane::JuceKorvaneLib
