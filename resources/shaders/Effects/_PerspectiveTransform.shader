// Perspective transform: every output position goes back into the layer through
// "_invHomography_mat" (row by row, a positive multiple of the inverse); positions that fall
// outside the layer, or behind the projection (third coordinate not above 0), stay transparent.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _invHomography_mat[9];
void main() {
    float u = v_uv.x, v = v_uv.y;
    vec3 q = vec3(_invHomography_mat[0] * u + _invHomography_mat[1] * v + _invHomography_mat[2],
                  _invHomography_mat[3] * u + _invHomography_mat[4] * v + _invHomography_mat[5],
                  _invHomography_mat[6] * u + _invHomography_mat[7] * v + _invHomography_mat[8]);
    vec4 c = q.z > 1e-12 ? qvSourceClamped(q.xy / q.z) : vec4(0.0);
    qv_FragColor = qvEffectOut(c, v_uv);
}
