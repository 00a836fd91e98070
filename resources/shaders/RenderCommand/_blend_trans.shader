// "_g_SrcTex" placed by "_trans_mat" (a point of the target's space to the picture, column vectors,
// in the space where a normalised point c stands for (c - 0.5) x "_viewport_ratio"), alpha-blended
// over the target with its alpha scaled by "_blend_alpha". Outside the picture nothing is drawn.
// _PIXEL_FOR_PIXEL: a picture of the target's size, unmoved, read at the target's pixel.
#keywords _PIXEL_FOR_PIXEL
#pass 0
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#fragment
uniform sampler2D _g_SrcTex;
uniform mat4 _trans_mat;
uniform vec4 _viewport_ratio;
uniform float _blend_alpha;
void main() {
#ifdef _PIXEL_FOR_PIXEL
    vec4 c = texelFetch(_g_SrcTex, ivec2(gl_FragCoord.xy), 0);
#else
    vec2 ratio = vec2(_viewport_ratio.x > 0.0 ? _viewport_ratio.x : 1.0, _viewport_ratio.y > 0.0 ? _viewport_ratio.y : 1.0);
    vec4 p = _trans_mat * vec4((v_uv - 0.5) * ratio, 0.0, 1.0);
    vec2 uv = p.xy / ratio + 0.5;
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) discard;
    vec4 c = texture(_g_SrcTex, uv);
#endif
    qv_FragColor = vec4(c.rgb, c.a * clamp(_blend_alpha, 0.0, 1.0));
}
