#include "widgets/displays/DisplayGL.h"

namespace Korvane::JuceKorvaneLib::Displays
{
using namespace juce::gl;

ScopedWidgetProjection::ScopedWidgetProjection(float width, float bottom, float top, float nearPlane, float farPlane)
{
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    // Plain coloured geometry: no shader and no texture of an earlier pass may colour it.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    mProgram = program;
    glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    Set(width, bottom, top, nearPlane, farPlane);
}

ScopedWidgetProjection::~ScopedWidgetProjection()
{
    glDisableClientState(GL_VERTEX_ARRAY);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
    glUseProgram(static_cast<GLuint>(mProgram));
}

void ScopedWidgetProjection::Set(float width, float bottom, float top, float nearPlane, float farPlane)
{
    OpenGLGraphicalUtility::GLScreenPainter(nearPlane, farPlane).SetProjection(width, bottom, top);
}

void FillRect(float x0, float y0, float x1, float y1) { OpenGLGraphicalUtility::GLScreenPainter().FillRect(x0, y0, x1, y1); }

void DrawStrip(const std::vector<float>& vertices) { OpenGLGraphicalUtility::GLScreenPainter().DrawStrip(vertices); }

} // namespace Korvane::JuceKorvaneLib::Displays
