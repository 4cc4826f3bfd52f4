#pragma once
// The editor processor's morph between the A and B layers of a panel parameter, and the
// processor's encoding of a layer. One place for the processor library and for the plug-in,
// which derives the same current values where no processor runs.

namespace Korvane::Processor::QuartonyxEditor
{
/// The processor holds a layer as half of the plug-in's layer value plus a quarter: its A and B
/// span twice the parameter's range, centred on it, so that 2A - 0.5 is the current value (0..1)
/// that layer A stands for. The plug-in's layer value is that current value itself.
constexpr float kLayerScale = 0.5f;
constexpr float kLayerOffset = 0.25f;

/// The processor's value of a plug-in layer value.
inline float LayerToProcessor(float layer)
{
    return layer * kLayerScale + kLayerOffset;
}

/// The morphed value of processor layers a and b at the morph position m:
/// clamp((2b - 2a) m + 2a - 0.5) to 0..1, in single precision and in this order (2a and 2b are
/// sums of the value with itself); a not-a-number result becomes 1.0.
inline float Morph(float a, float b, float m)
{
    const float twoA = a + a;
    const float twoB = b + b;
    float r = (twoB - twoA) * m;
    r = r + (twoA - 0.5f);
    r = (r < 1.0f) ? r : 1.0f; // also turns a not-a-number into 1.0
    r = (r > 0.0f) ? r : 0.0f;
    return r;
}

/// The morphed value of two plug-in layer values, bit for bit the processor's.
inline float MorphLayers(float a, float b, float m)
{
    return Morph(LayerToProcessor(a), LayerToProcessor(b), m);
}
} // namespace Korvane::Processor::QuartonyxEditor
