// The water caustics fill: the generated pattern "_WaterCausticsTex" over the layer, by "_opacity".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform sampler2D _WaterCausticsTex;
uniform float _opacity;
void main() {
    vec4 src = qvSource(v_uv);
    vec4 c = texture(_WaterCausticsTex, v_uv);
    qv_FragColor = qvEffectOut(qvOver(vec4(c.rgb, clamp(_opacity, 0.0, 1.0)), src), v_uv);
}
