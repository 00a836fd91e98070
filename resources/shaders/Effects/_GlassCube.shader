// A glass cube at "_center", "_size" frame heights wide, turned by "_angle": three visible faces,
// each showing the picture shifted by its own refraction and shaded.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform vec2 _center;
uniform float _size;
uniform float _angle;
void main() {
    vec2 s = vec2(qvAspect(), 1.0);
    float a = radians(_angle);
    vec2 d = mat2(cos(a), -sin(a), sin(a), cos(a)) * ((v_uv - _center) * s) / max(_size, 1e-3);
    vec4 c = qvSource(v_uv);
    // An isometric cube: top face above, two side faces below, each a rhombus.
    vec2 e1 = vec2(0.866, 0.5), e2 = vec2(-0.866, 0.5), e3 = vec2(0.0, -1.0);
    mat2 top = inverse(mat2(e1, e2)), left = inverse(mat2(e2, e3)), right = inverse(mat2(e1, e3));
    vec2 qt = top * d, ql = left * d, qr = right * d;
    float shade = -1.0;
    vec2 shift = vec2(0.0);
    if (all(greaterThanEqual(qt, vec2(0.0))) && all(lessThanEqual(qt, vec2(0.5)))) { shade = 1.15; shift = vec2(0.0, 0.06); }
    else if (all(greaterThanEqual(ql, vec2(0.0))) && all(lessThanEqual(ql, vec2(0.5)))) { shade = 0.85; shift = vec2(-0.05, -0.02); }
    else if (all(greaterThanEqual(qr, vec2(0.0))) && all(lessThanEqual(qr, vec2(0.5)))) { shade = 0.7; shift = vec2(0.05, -0.02); }
    if (shade > 0.0) c = vec4(clamp(qvSourceClamped(v_uv + shift * _size).rgb * shade, 0.0, 1.0), 1.0);
    qv_FragColor = qvEffectOut(c, v_uv);
}
