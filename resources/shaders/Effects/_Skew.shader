// Skew: samples the layer (mirrored beyond its edges) at positions sheared and scaled by
// "_skew_mat" about "_skew_pivot", in frame-height units so that the shear keeps its angle on any
// aspect. Eight steps towards the previous frame's transform blur the picture along the motion;
// a still transform gives the sharp picture.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform sampler2D _SourceTexMirror;
uniform mat4 _skew_mat;
uniform mat4 _skew_mat_prev;
uniform vec2 _skew_pivot;
uniform vec2 _skew_pivot_prev;

vec2 qvMirror(vec2 u) {
    vec2 f = mod(u, 2.0);
    return mix(f, 2.0 - f, step(1.0, f));
}

vec4 qvSkewed(mat4 m, vec2 pivot) {
    vec2 aspect = vec2(qvAspect(), 1.0);
    vec2 d = (m * vec4((v_uv - pivot) * aspect, 0.0, 1.0)).xy;
    return texture(_SourceTexMirror, qvMirror(pivot + d / aspect));
}

void main() {
    vec4 c = vec4(0.0);
    for (int k = 0; k < 8; ++k) {
        float f = float(k) / 8.0;
        mat4 m = _skew_mat * (1.0 - f) + _skew_mat_prev * f;
        c += qvSkewed(m, mix(_skew_pivot, _skew_pivot_prev, f));
    }
    qv_FragColor = qvEffectOut(c / 8.0, v_uv);
}
