// Blurs texture0 along x: a Gaussian reaching blurSize texels to either side of a texture
// that is width pixels across, its colour brightened by bloom (1 leaves it as it is).
uniform sampler2D texture0;
uniform float blurSize;
uniform float width;
uniform float bloom;

varying vec2 texCoord;

const int kTaps = 12;

void main()
{
    float reach = max(blurSize, 1.0);
    float spread = reach * 0.5;
    vec2 texel = vec2(1.0, 0.0) / max(width, 1.0);
    vec4 sum = texture2D(texture0, texCoord);
    float total = 1.0;
    for (int i = 1; i <= kTaps; ++i)
    {
        float offset = reach * float(i) / float(kTaps);
        float weight = exp(-0.5 * offset * offset / (spread * spread));
        sum += (texture2D(texture0, texCoord + texel * offset) + texture2D(texture0, texCoord - texel * offset)) * weight;
        total += 2.0 * weight;
    }
    // Snapshots hold colours multiplied by their alpha; the result is blended as a straight
    // colour over the target.
    vec4 average = sum / total;
    vec3 colour = average.a > 0.0 ? average.rgb / average.a : vec3(0.0);
    gl_FragColor = vec4(min(colour * bloom, vec3(1.0)), average.a);
}
