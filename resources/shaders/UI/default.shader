// The UI's one batched shader. Per vertex, the normal carries how to shade: x 0 samples the colour
// texture "_MainTex", 1 reads the signed-distance atlas "_FontTex" (y: its spread in atlas pixels,
// z: extra weight), 2 is a plain colour. The tangent is the clip rectangle in screen pixels
// (xmin, ymin, xmax, ymax). Colours are straight alpha. A batch without text (_NO_TEXT), without
// colour textures (_NO_TEXTURE) or whose quads all lie inside their clips (_NO_CLIP) leaves that
// work out: the rasterizer runs every branch for every pixel.
#keywords _NO_TEXT _NO_TEXTURE _NO_CLIP
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#state ztest Always
#state zwrite off
#state cull off
#pass 0
#vertex
out vec2 v_uv;
out vec4 v_color;
out vec3 v_mode;
out vec4 v_clip;
out vec2 v_screen;
void main() {
    v_uv = qv_UV;
    v_color = qv_Color;
    v_mode = qv_Normal;
    v_clip = qv_Tangent;
    v_screen = qv_Vertex.xy;
    gl_Position = qv_MatrixVP * qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
}
#fragment
in vec2 v_uv;
in vec4 v_color;
in vec3 v_mode;
in vec4 v_clip;
in vec2 v_screen;
uniform sampler2D _MainTex;
uniform sampler2D _FontTex;
void main() {
#ifndef _NO_CLIP
    if (v_screen.x < v_clip.x || v_screen.y < v_clip.y || v_screen.x > v_clip.z || v_screen.y > v_clip.w) discard;
#endif
    vec4 c = v_color;
#if defined(_NO_TEXT) && !defined(_NO_TEXTURE)
    if (v_mode.x < 0.5) c *= texture(_MainTex, v_uv);
#elif !defined(_NO_TEXT)
    if (v_mode.x < 0.5) {
#ifndef _NO_TEXTURE
        c *= texture(_MainTex, v_uv);
#endif
    } else if (v_mode.x < 1.5) {
        float spread = max(v_mode.y, 1.0);
        float d = (texture(_FontTex, v_uv).r - 0.5) * 2.0 * spread + v_mode.z * spread;
        float aa = max(fwidth(d), 1e-3);
        c.a *= clamp(d / aa + 0.5, 0.0, 1.0);
    }
#endif
    if (c.a <= 0.0) discard;
    qv_FragColor = c;
}
