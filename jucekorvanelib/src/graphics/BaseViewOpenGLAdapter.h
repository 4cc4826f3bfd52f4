#pragma once
// The holder of one slot's GUI view in the plug-in editor.

#include "DeclarativeUI/SmartComponent.h"

#include <atomic>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// Makes sure its children learn of the OpenGL context before they are first drawn: the first
/// context notification, or else the first render, passes the notification on, once. The
/// children themselves are drawn by the render context's tree walk.
class BaseViewOpenGLAdapter : public DeclarativeUI::SmartComponent
{
public:
    explicit BaseViewOpenGLAdapter(const std::string& name);

    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;
    void OpenGLContextCreated() override;

    bool IsContextNotified() const { return mContextNotified.load(); }

private:
    std::atomic<bool> mContextNotified {false};
};

} // namespace Korvane::JuceKorvaneLib
