#include "graphics/BaseViewOpenGLAdapter.h"

namespace Korvane::JuceKorvaneLib
{

BaseViewOpenGLAdapter::BaseViewOpenGLAdapter(const std::string& name) : SmartComponent(name)
{
    mOpenGLRendered = true;
}

void BaseViewOpenGLAdapter::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    if (!mContextNotified.load())
        OpenGLContextCreated();
}

void BaseViewOpenGLAdapter::OpenGLContextCreated()
{
    mContextNotified = true;
    SmartComponent::OpenGLContextCreated();
}

} // namespace Korvane::JuceKorvaneLib
