// Convolves sourceTexture along x with a Gaussian of standard deviation sigma (in pixels of a
// texture width pixels across, up to three deviations and at most 64 texels to either side)
// and scales the result's opacity by glowMultiplier.
uniform sampler2D sourceTexture;
uniform float sigma;
uniform float glowMultiplier;
uniform float width;

varying vec2 texCoord;

const int kMaxReach = 64;

void main()
{
    float spread = max(sigma, 0.01);
    float reach = min(ceil(spread * 3.0), float(kMaxReach));
    vec2 texel = vec2(1.0, 0.0) / max(width, 1.0);
    vec4 sum = texture2D(sourceTexture, texCoord);
    float total = 1.0;
    for (int i = 1; i <= kMaxReach; ++i)
    {
        float offset = float(i);
        if (offset > reach)
            break;
        float weight = exp(-0.5 * offset * offset / (spread * spread));
        sum += (texture2D(sourceTexture, texCoord + texel * offset) + texture2D(sourceTexture, texCoord - texel * offset)) * weight;
        total += 2.0 * weight;
    }
    // The frame buffers hold colours multiplied by their alpha; the passes blend straight
    // colours over their target.
    vec4 average = sum / total;
    vec3 colour = average.a > 0.0 ? average.rgb / average.a : vec3(0.0);
    gl_FragColor = vec4(min(colour, vec3(1.0)), min(average.a * glowMultiplier, 1.0));
}
