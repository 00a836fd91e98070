// Screen of code: the picture as cells "_cell_size" pixels wide filled with blocky glyphs of
// "_color", brightness from the picture, glyphs changing with "_cur_time".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _cell_size;
uniform vec4 _color;
uniform float _cur_time;
void main() {
    vec2 cells = qvRenderSize() / max(_cell_size, 4.0);
    vec2 cell = floor(v_uv * cells);
    vec2 in_cell = fract(v_uv * cells);
    float l = qvLuma(qvSource((cell + 0.5) / cells).rgb);
    // A 3 x 5 glyph of random bits, changing every half second per column.
    vec2 g = floor(in_cell * vec2(3.0, 5.0));
    float bit = step(0.5, qvHash(cell * 7.0 + g + floor(_cur_time * 2.0 + qvHash(vec2(cell.x, 1.0)) * 10.0)));
    float on = bit * step(0.15, in_cell.x) * step(in_cell.x, 0.85) * step(0.1, in_cell.y) * step(in_cell.y, 0.9);
    qv_FragColor = qvEffectOut(vec4(_color.rgb * on * (0.25 + l), 1.0), v_uv);
}
