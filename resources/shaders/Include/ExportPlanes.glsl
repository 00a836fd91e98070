// The export picture's pixels as the video stores them (see RenderCommand/_export_planes.shader).
#include "Include/BlendModes.glsl"
uniform sampler2D _g_SrcTex;

// The 8-bit colour of picture pixel (x, y), y counted from the top.
vec3 qvShown(int x, int y) {
    ivec2 size = textureSize(_g_SrcTex, 0);
    vec4 c = qvOver(texelFetch(_g_SrcTex, ivec2(x, size.y - 1 - y), 0), vec4(0.0, 0.0, 0.0, 1.0));
    return floor(clamp(c.rgb, 0.0, 1.0) * 255.0 + 0.5);
}

float qvLuma(vec3 c) { return floor(16.0 + (219.0 / 255.0) * dot(c, vec3(0.2126, 0.7152, 0.0722)) + 0.5); }

// U (v = false) or V of the chroma sample (cx, cy), from the mean of its four pixels.
float qvChroma(int cx, int cy, bool v) {
    vec3 c = 0.25 * (qvShown(2 * cx, 2 * cy) + qvShown(2 * cx + 1, 2 * cy) + qvShown(2 * cx, 2 * cy + 1) +
                     qvShown(2 * cx + 1, 2 * cy + 1));
    vec3 k = v ? vec3(0.5, -0.7152 / 1.5748, -0.0722 / 1.5748) : vec3(-0.2126 / 1.8556, -0.7152 / 1.8556, 0.5);
    return floor(128.0 + (224.0 / 255.0) * dot(c, k) + 0.5);
}
