// Draws texture0 as it is: no tint, no change of alpha.
uniform sampler2D texture0;

varying vec2 texCoord;

void main()
{
    gl_FragColor = texture2D(texture0, texCoord);
}
