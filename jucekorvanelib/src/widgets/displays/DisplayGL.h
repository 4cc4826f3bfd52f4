#pragma once
// Immediate-mode drawing helpers of the display widgets (render thread, context current).

#include "graphics/OpenGLGraphicalUtility.h"

#include <juce_opengl/juce_opengl.h>

#include <vector>

namespace Korvane::JuceKorvaneLib::Displays
{

/// Keeps the walk's matrices, colour and enable state as the widget found them, and sets an
/// orthographic projection over the widget: x 0 … width, y `bottom` … `top`.
class ScopedWidgetProjection
{
public:
    ScopedWidgetProjection(float width, float bottom, float top, float nearPlane = -1.0f, float farPlane = 1.0f);
    ~ScopedWidgetProjection();
    ScopedWidgetProjection(const ScopedWidgetProjection&) = delete;
    ScopedWidgetProjection& operator=(const ScopedWidgetProjection&) = delete;
    /// Replaces the projection (the widget's matrices stay saved).
    static void Set(float width, float bottom, float top, float nearPlane = -1.0f, float farPlane = 1.0f);

private:
    int mProgram = 0;
};

using OpenGLGraphicalUtility::SetColour;
/// A filled axis-aligned rectangle in the current colour.
void FillRect(float x0, float y0, float x1, float y1);
/// A triangle strip of (x, y) pairs in the current colour.
void DrawStrip(const std::vector<float>& vertices);

} // namespace Korvane::JuceKorvaneLib::Displays
