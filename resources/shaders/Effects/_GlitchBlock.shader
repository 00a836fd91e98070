// Block glitch: a grid of "_block_size" pixel blocks, some of which ("_amount") show a block from
// elsewhere with a colour channel dropped, "_rate" times per second. "_scale" (0 to 5, 1 by default)
// multiplies the amount: at 0 the picture is left alone, so a beat can pulse the glitch.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform float _block_size;
uniform float _rate;
uniform float _scale;
uniform float _cur_time;
void main() {
    float f = floor(_cur_time * max(_rate, 0.0));
    vec2 cells = qvRenderSize() / max(_block_size, 2.0);
    vec2 cell = floor(v_uv * cells);
    vec4 c = qvSource(v_uv);
    if (qvHash(cell + f * 13.0) < clamp(_amount * max(_scale, 0.0), 0.0, 1.0) * 0.3) {
        vec2 from = (floor(vec2(qvHash(cell + f), qvHash(cell - f)) * cells) + fract(v_uv * cells)) / cells;
        c = qvSource(from);
        c.rgb *= vec3(qvHash(cell + 1.0) > 0.5 ? 1.0 : 0.0, 1.0, qvHash(cell + 2.0) > 0.5 ? 1.0 : 0.0);
    }
    qv_FragColor = qvEffectOut(c, v_uv);
}
