// The export picture as the video stores it: "_g_SrcTex" (straight colour, row 0 at the bottom)
// over opaque black, rounded to 8 bits as an 8-bit target keeps it, then BT.709 limited-range
// 4:2:0 planes, packed four bytes to an RGBA8 texel so that a read-back of the target, rows in
// memory order, is the Y plane, then U, then V, rows top first. Y takes the first height rows;
// each packed row of U and V holds two chroma rows. A chroma sample is the mean of its 2 x 2
// pixels. The width must be a multiple of 8 and the height of 4. Pass 0 draws the Y rows, pass 1
// the U and V rows (separate draws: a software rasterizer would run both sides of a branch).
#pass 0 luma
#fragment
#include "Include/ExportPlanes.glsl"
void main() {
    int col = int(gl_FragCoord.x), row = int(gl_FragCoord.y);
    vec4 bytes;
    for (int i = 0; i < 4; ++i) bytes[i] = qvLuma(qvShown(4 * col + i, row));
    qv_FragColor = bytes / 255.0;
}

#pass 1 chroma
#fragment
#include "Include/ExportPlanes.glsl"
void main() {
    ivec2 size = textureSize(_g_SrcTex, 0);
    int col = int(gl_FragCoord.x);
    int r = int(gl_FragCoord.y) - size.y;
    bool v = r >= size.y / 4;
    if (v) r -= size.y / 4;
    int across = size.x / 8; // texels of one chroma row
    bool second = col >= across;
    int cy = 2 * r + (second ? 1 : 0);
    int cx = 4 * (second ? col - across : col);
    vec4 bytes;
    for (int i = 0; i < 4; ++i) bytes[i] = qvChroma(cx + i, cy, v);
    qv_FragColor = bytes / 255.0;
}
