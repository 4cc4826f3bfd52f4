// Draws one chunk of a function's curve: a line through up to 64 points given as (x, y) pairs in
// pixels (y up), a glow around it, an optional fill between the curve and its base line
// (margin_bottom, or the middle when bipolar) and, while a voice plays the function, a brighter
// trail of feedback_width pixels ending at feedback_x0 (and at feedback_x1 in stereo) that wraps
// round the edges when the function is looped.
uniform float segments[128];
uniform int nb_segments;
uniform float width;
uniform float total_width;
uniform float offset_x;
uniform float height;
uniform int iter;

uniform float time;
uniform int looped;
uniform float thickness;
uniform float glow_size;
uniform int fill_under_curve;
uniform int alpha_fill;
uniform int bipolar;
uniform vec4 color;
uniform int curve_feedback;
uniform int fill_feedback;
uniform float feedback_width;
uniform float feedback_x0;
uniform float feedback_x1;
uniform int stereo;
uniform float margin_bottom;

varying vec2 texCoord;

// How far x lies inside the trail that ends at `head`: 1 at the head, falling to 0 at its tail.
float Trail(float x, float head)
{
    if (feedback_width <= 0.0)
        return 0.0;
    float behind = head - x;
    if (looped != 0 && behind < 0.0)
        behind += total_width;
    if (behind < 0.0 || behind > feedback_width)
        return 0.0;
    return 1.0 - behind / feedback_width;
}

void main()
{
    vec2 p = vec2(offset_x + texCoord.x * width, texCoord.y * height);
    float nearest = 1.0e6;
    float curveY = 0.0;
    bool under = false;
    for (int i = 0; i < 63; ++i)
    {
        if (i + 1 >= nb_segments)
            break;
        vec2 a = vec2(segments[2 * i], segments[2 * i + 1]);
        vec2 b = vec2(segments[2 * i + 2], segments[2 * i + 3]);
        vec2 ab = b - a;
        float lengthSquared = dot(ab, ab);
        float t = lengthSquared > 0.0 ? clamp(dot(p - a, ab) / lengthSquared, 0.0, 1.0) : 0.0;
        nearest = min(nearest, length(p - (a + ab * t)));
        if (b.x > a.x && p.x >= a.x && p.x <= b.x)
        {
            curveY = mix(a.y, b.y, (p.x - a.x) / (b.x - a.x));
            under = true;
        }
    }

    float trail = 0.0;
    if (curve_feedback != 0 || fill_feedback != 0)
    {
        trail = Trail(p.x, feedback_x0);
        if (stereo != 0)
            trail = max(trail, Trail(p.x, feedback_x1));
        // The trail shimmers a little while it runs.
        trail *= 0.9 + 0.1 * sin(time * 12.566371);
    }

    float halfLine = max(thickness, 1.0) * 0.5;
    float line = 1.0 - smoothstep(halfLine - 0.5, halfLine + 0.5, nearest);

    float glow = 0.0;
    if (glow_size > 0.0)
    {
        float spread = glow_size * 0.5;
        glow = 0.45 * exp(-0.5 * nearest * nearest / (spread * spread));
        if (curve_feedback != 0)
            glow = min(glow * (1.0 + trail), 1.0);
    }

    float fill = 0.0;
    if (fill_under_curve != 0 && under)
    {
        float base = bipolar != 0 ? height * 0.5 : margin_bottom;
        float low = min(base, curveY);
        float high = max(base, curveY);
        if (p.y >= low && p.y <= high)
        {
            fill = 0.2;
            if (alpha_fill != 0 && high > low)
                fill *= 0.35 + 0.65 * abs(p.y - base) / (high - low);
            if (fill_feedback != 0)
                fill = min(fill + 0.35 * trail, 1.0);
        }
    }

    vec3 rgb = color.rgb;
    if (curve_feedback != 0)
        rgb = mix(rgb, vec3(1.0), 0.5 * trail * line);
    float alpha = max(line, max(glow, fill));
    gl_FragColor = vec4(rgb, clamp(alpha, 0.0, 1.0) * color.a);
}
