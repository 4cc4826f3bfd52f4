#pragma once
// The frame of the sample widgets' OpenGL drawing inside the view's rendering walk.

#include <juce_opengl/juce_opengl.h>

namespace Korvane::JuceKorvaneLib
{
/// Runs `draw` with the walk's matrices and colour, line and enable state saved and given back as
/// found; nothing without a current OpenGL context. OpenGL render thread.
template <typename Draw>
void DrawWithSavedGLState(Draw&& draw)
{
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    using namespace juce::gl;
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_ENABLE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    draw();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}
} // namespace Korvane::JuceKorvaneLib
