// A run of sibling layers composited into their parent by one draw (render/tasks/LayerRun): layer
// i is placed as the plain transform pass places it ("_run_trans" columns 4i..4i+3 its
// "_trans_mat", "_run_ratio"[i] its "_viewport_ratio" as qvRatioOf gives it, "_run_alpha"[i] its
// "_trans_alpha"), over the pixels of "_run_area"[i] only (x, y, width, height: the scissor of its
// own draw), blended at "_run_opacity"[i]; a one-colour picture comes as "_run_colour"[i], the
// pixel its placed picture gives as stored to 8 bits ("_run_alpha"[i] then 1 where its scaled
// alpha is positive, else 0). The parent is rounded to 8 bits between layers as its target stores it.
// A group taken into the run has a slot of its own (its area), its layers the slots after it.
#include "Include/Transform2D.glsl"
#include "Include/LayerComposite.glsl"
uniform vec4 _run_trans[64];
uniform vec4 _run_ratio[16];
uniform float _run_alpha[16];
uniform float _run_opacity[16];
uniform vec4 _run_area[16];
uniform vec4 _run_colour[16];

bool qvRunCovers(int i) {
    vec2 p = floor(gl_FragCoord.xy);
    vec4 a = _run_area[i];
    return p.x >= a.x && p.y >= a.y && p.x < a.x + a.z && p.y < a.y + a.w;
}

mat4 qvRunTrans(int i) {
    return mat4(_run_trans[4 * i], _run_trans[4 * i + 1], _run_trans[4 * i + 2], _run_trans[4 * i + 3]);
}

// Whether layer i's picture covers uv.
bool qvRunInside(int i, vec2 uv) { return qvInside(qvPlaceAt(qvRunTrans(i), _run_ratio[i].xy, uv)); }

// Layer i's one-colour picture placed at uv, stored to 8 bits (every filtered sample of a
// one-pixel picture is its colour).
vec4 qvRunColour(int i, vec2 uv) { return qvRunInside(i, uv) ? _run_colour[i] : vec4(0.0); }

// Layer i's placed picture at uv, as qvTransform2D gives it without keywords.
vec4 qvRunPlaced(sampler2D picture, int i, vec2 uv) {
    vec2 p = qvPlaceAt(qvRunTrans(i), _run_ratio[i].xy, uv);
    vec4 c = vec4(0.0);
    if (qvInside(p)) c = texture(picture, p);
    c.a *= clamp(_run_alpha[i], 0.0, 1.0);
    return c;
}
