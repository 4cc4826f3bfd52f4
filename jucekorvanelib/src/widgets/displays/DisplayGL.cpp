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
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, bottom, top, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void FillRect(float x0, float y0, float x1, float y1)
{
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

void DrawStrip(const std::vector<float>& vertices)
{
    if (vertices.size() < 6)
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(vertices.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}

} // namespace Korvane::JuceKorvaneLib::Displays
