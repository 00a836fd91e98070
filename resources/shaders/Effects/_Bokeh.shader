// Bokeh from directional blurs. Pass 0: a box blur of "_blur_source" along "_blur_dir" (render
// pixels per step, 24 steps over "_blur_radius" pixels), bright parts weighted up by
// "_highlights" so that they bloom into the aperture's shape. Pass 1: the hexagon, the mean of
// "_bufferB" and "_bufferC"; pass 2: the octagon, the brighter of "_bufferB" (square) and "_bufferD"
// (diamond) at each pixel, so the corners cut each other.
#common
#include "Effects/EffectCommon.glsl"
uniform sampler2D _blur_source;
uniform sampler2D _bufferB;
uniform sampler2D _bufferC;
uniform sampler2D _bufferD;
uniform vec4 _blur_dir;
uniform float _blur_radius;
uniform float _highlights;
#pass 0 directional
#fragment
void main() {
    vec2 step = normalize(_blur_dir.xy) * qvTexel() * max(_blur_radius, 0.0) / 24.0;
    vec4 sum = vec4(0.0);
    float wsum = 0.0;
    for (int i = 0; i <= 24; ++i) {
        vec4 c = texture(_blur_source, v_uv + step * float(i));
        float w = 1.0 + max(_highlights, 0.0) * smoothstep(0.7, 1.0, qvLuma(c.rgb));
        sum += c * w;
        wsum += w;
    }
    qv_FragColor = sum / wsum;
}
#pass 1 hexagon
#fragment
void main() { qv_FragColor = qvEffectOut((texture(_bufferB, v_uv) + texture(_bufferC, v_uv)) * 0.5, v_uv); }
#pass 2 octagon
#fragment
void main() { qv_FragColor = qvEffectOut(min(texture(_bufferB, v_uv), texture(_bufferD, v_uv)), v_uv); }
