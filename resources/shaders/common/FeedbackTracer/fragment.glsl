// Draws one chunk of a feedback trace: a line through up to 64 points given as (x, y) pairs in
// pixels (y up), with a glow around it and an optional fill towards the base line (the bottom,
// or the middle when bipolar). The quad covers offset_x ... offset_x + width of a trace
// total_width pixels wide and height pixels high.
uniform float segments[128];
uniform int nb_segments;
uniform float width;
uniform float total_width;
uniform float offset_x;
uniform float height;
uniform int iter;

uniform float time;
uniform float thickness;
uniform float glow_size;
uniform int white_right;
uniform int curve_gradient_opacity;
uniform int fill_with_alpha;
uniform int fill_gradient_opacity;
uniform int pulse;
uniform int bipolar;
uniform vec4 color;

varying vec2 texCoord;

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

    float across = total_width > 0.0 ? clamp(p.x / total_width, 0.0, 1.0) : 1.0;
    float halfLine = max(thickness, 1.0) * 0.5;
    float line = 1.0 - smoothstep(halfLine - 0.5, halfLine + 0.5, nearest);
    if (curve_gradient_opacity != 0)
        line *= smoothstep(0.0, 0.35, across);

    float glow = 0.0;
    if (glow_size > 0.0)
    {
        float spread = glow_size * 0.5;
        glow = 0.55 * exp(-0.5 * nearest * nearest / (spread * spread));
        if (pulse != 0)
            glow *= 0.7 + 0.3 * sin(time * 6.2831855);
        if (curve_gradient_opacity != 0)
            glow *= smoothstep(0.0, 0.35, across);
    }

    float fill = 0.0;
    if (fill_with_alpha != 0 && under)
    {
        float base = bipolar != 0 ? height * 0.5 : 0.0;
        float low = min(base, curveY);
        float high = max(base, curveY);
        if (p.y >= low && p.y <= high)
        {
            fill = 0.25;
            if (fill_gradient_opacity != 0 && high > low)
                fill *= abs(p.y - base) / (high - low);
        }
    }

    vec3 rgb = color.rgb;
    if (white_right != 0)
        rgb = mix(rgb, vec3(1.0), 0.6 * smoothstep(0.75, 1.0, across) * line);
    float alpha = max(line, max(glow, fill));
    gl_FragColor = vec4(rgb, clamp(alpha, 0.0, 1.0) * color.a);
}
