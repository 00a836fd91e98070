// The ground grid of the 3D transform tool: thin line quads in the horizontal plane in
// "_GridColor", fading out towards "_FadeDistance" from the camera (or, for an
// orthographic camera, by "_CameraSize"). "_ZTest" is the depth compare (4 less-or-equal, 8
// always). Each quad's u runs -1..1 across it: the line is drawn about a pixel wide inside it, so
// a quad passing right under the lens stays a line instead of widening into a wedge, and one
// thinner than a pixel is drawn fainter. The grid also fades where it is seen edge-on, where its
// lines would crowd into a solid band.
#state ztest [_ZTest]
#state zwrite off
#state cull off
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#pass 0
#vertex
out vec3 v_world;
out float v_across;
void main() {
    vec4 w = qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
    v_world = w.xyz;
    v_across = qv_UV.x;
    gl_Position = qv_MatrixVP * w;
}
#fragment
in vec3 v_world;
in float v_across;
uniform vec4 _GridColor;
uniform float _FadeDistance;
uniform float _CameraSize;
uniform vec4 _WorldSpaceCameraPos;
void main() {
    float d = length(v_world.xz - _WorldSpaceCameraPos.xz);
    float reach = max(_FadeDistance, max(_CameraSize * 4.0, 1e-3));
    float fade = clamp(1.0 - d / reach, 0.0, 1.0);
    // Pixels from the line's centre, and how many pixels wide the whole quad is on screen.
    float perPixel = max(fwidth(v_across), 1e-6);
    float fromCentre = abs(v_across) / perPixel;
    float quadWidth = 2.0 / perPixel;
    float coverage = clamp(1.5 - fromCentre, 0.0, 1.0) * min(quadWidth, 1.0);
    vec3 toPoint = v_world - _WorldSpaceCameraPos.xyz;
    float facing = abs(toPoint.y) / max(length(toPoint), 1e-6);
    float edgeOn = _CameraSize > 0.0 ? 1.0 : smoothstep(0.02, 0.12, facing);
    qv_FragColor = vec4(_GridColor.rgb, _GridColor.a * fade * coverage * edgeOn);
}
