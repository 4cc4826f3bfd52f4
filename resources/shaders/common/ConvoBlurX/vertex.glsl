// Hands the quad's texture coordinates on; positions go through the fixed-function matrices the
// drawing code sets (glOrtho). The loader turns this into GLSL 1.50 on newer contexts, where the
// compatibility extension keeps the fixed-function inputs available.
#extension GL_ARB_compatibility : enable

varying vec2 texCoord;

void main()
{
    texCoord = gl_MultiTexCoord0.xy;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
