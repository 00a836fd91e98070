// The picture framed by a film strip whose sprocket holes run with "_cur_time" at "_speed", warmed
// by "_warmth".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _speed;
uniform float _warmth;
uniform float _cur_time;
void main() {
    // The film strip: picture in the middle, dark edges with sprocket holes.
    float edge = 0.08;
    vec4 c = qvSource(v_uv);
    if (v_uv.x < edge || v_uv.x > 1.0 - edge) {
        float hole = step(0.35, fract(v_uv.y * 9.0 + _cur_time * _speed)) * step(fract(v_uv.y * 9.0 + _cur_time * _speed), 0.75);
        float inner = step(abs((v_uv.x < 0.5 ? v_uv.x : 1.0 - v_uv.x) - edge * 0.5), edge * 0.22);
        c = vec4(mix(vec3(0.06), vec3(0.9), hole * inner), 1.0);
    }
    else c.rgb = mix(c.rgb, c.rgb * vec3(1.08, 0.98, 0.85), clamp(_warmth, 0.0, 1.0));
    qv_FragColor = qvEffectOut(c, v_uv);
}
