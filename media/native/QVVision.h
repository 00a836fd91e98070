#pragma once
// QVNative, vision entry points: the region tracker, optical flow between two frames and the
// structure-from-motion camera solve. The conventions of QVNative.h hold (opaque handles, null on
// failure, one thread per handle, RGB24 rows top to bottom).
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Region tracker ---------------------------------------------------------------------------
// Measures how a masked region of a reference frame moved into the next frame.
typedef struct qv_tracker qv_tracker;

// Motion models, the values of the tracking record's motion type.
enum { QV_MOTION_TRANSLATION = 0, QV_MOTION_EUCLIDEAN = 1, QV_MOTION_SIMILARITY = 2, QV_MOTION_SIMILARITY_NOROT = 3 };

// Frames of w x h; at most `max_iterations` refinement steps per frame; a fit whose correlation
// stays below `min_correlation` (0..1) counts as lost.
qv_tracker* qv_tracker_create(int w, int h, int max_iterations, float min_correlation);
// The reference frame (RGB24, w x h).
int qv_tracker_begin(qv_tracker* t, const uint8_t* rgb);
// Tracks the reference into `rgb`. `mask_rgba` (w x h x 4, may be null for the whole frame) marks
// the region in the reference frame as opaque white. Writes the motion from the reference to the
// current frame in pixels relative to the frame centre, y down: params[0..1] the translation, and
// for the other models params[2] the angle in radians (Euclidean) or params[2..3] = (a, b) with
// the linear part [[1 + a, -b], [b, 1 + a]] (similarity; without rotation b = 0 and 1 + a is
// the scale). Returns 1 on success, 0 when the region was lost or there is no reference.
int qv_tracker_track(qv_tracker* t, const uint8_t* rgb, const uint8_t* mask_rgba, int type, float params[4]);
void qv_tracker_free(qv_tracker* t);

// ---- Optical flow -----------------------------------------------------------------------------
typedef struct qv_of_params {
    float alpha;          // weight of the smoothness term (0.01 is the usual value)
    int outer_iterations; // refinement passes per pyramid level
    int cg_iterations;    // inner solver iterations per pass
    float ratio;          // pyramid scale between levels (0.5; the patch search sets its own)
    float smoothness;     // weight of the gradient-constancy term
    int min_width;        // the coarsest level is at least this wide (kept for stored settings)
    int inner_iterations; // fixed-point iterations inside a pass
    int gaussian;         // smoothing width of the final field in flow pixels (0: none)
    int w, h;             // size at which the flow is computed
} qv_of_params;

// Dense flow from frame a to frame b (RGB24, src_w x src_h), computed at params->w x params->h.
// `flow` receives w x h (dx, dy) pairs in flow pixels (a pixel p of a sits at p + flow(p) in b).
// Returns 1, 0 on bad arguments.
int qv_of_compute(const qv_of_params* params, const uint8_t* a, const uint8_t* b, int src_w, int src_h, float* flow);
// The frame at fraction t (0 = a, 1 = b) between a and b (RGB24, w x h), from the flow a -> b and
// the flow b -> a (each fw x fh pairs, as qv_of_compute writes them). Writes w x h x 3 bytes.
int qv_of_interpolate(const uint8_t* a, const uint8_t* b, int w, int h, const float* flow_ab, const float* flow_ba,
                      int fw, int fh, float t, uint8_t* out);

// ---- Camera solve (structure from motion) -----------------------------------------------------
typedef struct qv_sfm qv_sfm;

// One solved camera (32 bytes): the sampled frame index, the rotation quaternion (w, x, y, z)
// from world to camera and the camera position, in the engine's left-handed world with y up whose
// cameras look along +z (the 3D camera takes them as they are).
typedef struct qv_sfm_camera {
    int32_t frame;
    float rx, ry, rz, rw;
    float x, y, z;
} qv_sfm_camera;

// One solved point (20 bytes): the first frame that saw it, its position and its reprojection
// error in pixels.
typedef struct qv_sfm_point {
    int32_t frame;
    float x, y, z;
    float rmse;
} qv_sfm_point;

// A context for frames of w x h shown rotated by `rotation` degrees, with the focal length in
// pixels of the first guess.
qv_sfm* qv_sfm_init(int w, int h, int rotation, float focal);
// Adds a view: RGB24 pixels and, when has_mask, an RGBA mask of the same size whose opaque white
// pixels are left out (moving objects, overlays). Returns 1, 0 on bad arguments.
int qv_sfm_addview(qv_sfm* s, const uint8_t* rgb, const uint8_t* mask_rgba, int has_mask, int frame, int w, int h);
// Solves every camera from the views added: features matched over the next `overlap_count` views
// with the ratio test `match_dist`, geometric filtering at `filter_dist` pixels, an incremental
// reconstruction and a bundle adjustment that refines the focal length. Blocking; returns the
// mean reprojection error in pixels, < 0 on failure (-2 when cancelled). May run again after
// qv_sfm_remove_points. `mode` and `graph_simplification` are accepted for stored settings.
double qv_sfm_solve_camera(qv_sfm* s, float focal, int overlap_count, float match_dist, float filter_dist, int mode,
                           int graph_simplification);
// Asks a running solve to stop at its next stage (any thread); the context keeps its views.
void qv_sfm_cancel(qv_sfm* s);
// Fraction 0..1 of the running or last solve (any thread).
float qv_sfm_progress(qv_sfm* s);
// Counts of the last solve's results.
int qv_sfm_camera_count(qv_sfm* s);
int qv_sfm_point_count(qv_sfm* s);
// Copies up to `max` cameras sorted by frame, and the solved focal length and frame size.
int qv_sfm_retrieve_cameras(qv_sfm* s, qv_sfm_camera* out, int max, float* focal, int* w, int* h);
// Copies up to `max` points sorted by reprojection error, best first.
int qv_sfm_retrieve_points(qv_sfm* s, qv_sfm_point* out, int max);
// Drops the listed points (indices into the last retrieved list) from later solves, and with them
// every point whose error exceeds `threshold` pixels (threshold <= 0 keeps the others).
void qv_sfm_remove_points(qv_sfm* s, const int* indices, int count, float threshold);
void qv_sfm_free(qv_sfm* s);

#ifdef __cplusplus
}
#endif
