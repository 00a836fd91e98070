// Glow scan: the glow's pyramid (Effects/Glow.glsl, thresholded on "_channel") revealed by a band
// that sweeps across the layer along "_angle" every 1 / "_speed" seconds of "_cur_time", "_width"
// of the picture wide. Pass 3 adds the band's glow to the layer; pass 4 (smoothing on) adds it to
// the unblurred layer "_OriTex", the glow itself coming from the blurred copy.
#common
#define QV_GLOW_CHANNEL
#include "Effects/Glow.glsl"
uniform sampler2D _OriTex;
uniform float _cur_time;
uniform float _speed;
uniform float _width;
uniform float _angle;
float qvScanBand() {
    float a = radians(_angle);
    float along = dot(v_uv - 0.5, vec2(cos(a), sin(a))) + 0.5;  // 0..1 across the picture
    float head = fract(max(_cur_time, 0.0) * max(_speed, 0.0)) * 1.6 - 0.3;
    float w = max(_width, 1e-3);
    return 1.0 - smoothstep(0.0, w, abs(along - head));
}
vec4 qvScanOver(vec4 base) {
    vec3 glow = texture(_BloomTex, v_uv).rgb * _color.rgb * max(_BloomIntensity, 0.0) * qvScanBand();
    vec3 pre = base.rgb * base.a + glow;
    float a = clamp(max(base.a, max(max(pre.r, pre.g), pre.b)), 0.0, 1.0);
    return qvEffectOut(a > 0.0 ? vec4(clamp(pre / a, 0.0, 1.0), a) : vec4(0.0), v_uv);
}
#pass 0 presample
#fragment
void main() { qv_FragColor = qvGlowPresample(); }
#pass 1 downsample
#fragment
void main() { qv_FragColor = qvGlowDownsample(); }
#pass 2 upsample
#fragment
void main() { qv_FragColor = qvGlowUpsample(); }
#pass 3 composite
#fragment
void main() { qv_FragColor = qvScanOver(texture(_MainTex, v_uv)); }
#pass 4 composite over the sharp layer
#fragment
void main() { qv_FragColor = qvScanOver(texture(_OriTex, v_uv)); }
