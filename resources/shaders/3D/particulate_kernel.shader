// The particle simulation: one texel per particle slot in four float targets (position with the
// life left in w, texture coordinate with the particle's own random number in z, velocity with
// its ageing rate per second in w, rotation as a quaternion). Passes 0 to 3 write the first state,
// passes 4 to 7 one step of "_Config".z seconds from the previous state ("_PositionBuffer" holds
// the new positions in passes 5 to 7). Slot i of the first "_pool" slots is born in a step when it
// is among the "_emit_count" slots from "_emit_first" on (counted round the pool); its random
// numbers come from the slot and the step number "_step", so a step repeats exactly. Positions
// are in the layer's plane: x -0.5 .. 0.5 across its width, y up, in the same unit.
#state blend off
#pass 0
#fragment
#include "Include/ParticleKernel.glsl"
void main() { qv_FragColor = NewPosition(Slot()); }
#pass 1
#fragment
#include "Include/ParticleKernel.glsl"
void main() { qv_FragColor = NewUV(texelFetch(_PositionBuffer, Texel(), 0)); }
#pass 2
#fragment
#include "Include/ParticleKernel.glsl"
void main() { qv_FragColor = Fresh() ? NewVelocity() : vec4(0.0); }
#pass 3
#fragment
#include "Include/ParticleKernel.glsl"
void main() { qv_FragColor = Fresh() ? NewRotation() : vec4(0.0, 0.0, 0.0, 1.0); }
#pass 4
#fragment
#include "Include/ParticleKernel.glsl"
void main() {
    int slot = Slot();
    if (Fresh()) {
        qv_FragColor = NewPosition(slot);
        return;
    }
    vec4 p = texelFetch(_PositionBuffer, Texel(), 0);
    if (p.w <= 0.0) {
        qv_FragColor = p;
        return;
    }
    vec4 v = texelFetch(_VelocityBuffer, Texel(), 0);
    float dt = _Config.z;
    vec3 drift = _NoiseParams.y > 0.0 ? Turbulence(p.xyz) * _NoiseParams.y * dt : vec3(0.0);
    // A life that ends within a hair of a step ends at that step.
    float life = p.w - v.w * dt;
    qv_FragColor = vec4(p.xyz + v.xyz * dt + drift, life > 1e-4 ? life : -1.0);
}
#pass 5
#fragment
#include "Include/ParticleKernel.glsl"
void main() {
    if (Fresh()) {
        qv_FragColor = NewUV(texelFetch(_PositionBuffer, Texel(), 0));
        return;
    }
    qv_FragColor = texelFetch(_UVBuffer, Texel(), 0);
}
#pass 6
#fragment
#include "Include/ParticleKernel.glsl"
void main() {
    if (Fresh()) {
        qv_FragColor = NewVelocity();
        return;
    }
    vec4 v = texelFetch(_VelocityBuffer, Texel(), 0);
    if (texelFetch(_PositionBuffer, Texel(), 0).w <= 0.0) {
        qv_FragColor = v;
        return;
    }
    qv_FragColor = vec4(v.xyz * _Acceleration.w + _Acceleration.xyz * _Config.z, v.w);
}
#pass 7
#fragment
#include "Include/ParticleKernel.glsl"
void main() {
    if (Fresh()) {
        qv_FragColor = NewRotation();
        return;
    }
    vec4 q = texelFetch(_RotationBuffer, Texel(), 0);
    if (texelFetch(_PositionBuffer, Texel(), 0).w <= 0.0) {
        qv_FragColor = q;
        return;
    }
    float r = texelFetch(_UVBuffer, Texel(), 0).z;
    float rate = _SpinParams.y * (1.0 - clamp(_SpinParams.z, 0.0, 1.0) * r);
    qv_FragColor = normalize(QuatMul(QuatZ(rate * _Config.z), q));
}
