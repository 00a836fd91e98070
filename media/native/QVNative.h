#pragma once
// QVNative: the native media library's C entry points (FFmpeg underneath).
//
// Conventions
// - Every handle is an opaque pointer; a null handle (0) means failure, and the reason has been
//   logged through the library log (qv_log_init). Passing a null handle to any call is harmless.
// - A handle keeps all of its own state: different handles may be used from different threads at
//   the same time; one handle must be used by one thread at a time.
// - Buffers returned by the library (decoded frames, images, tables) stay owned by the library and
//   stay valid until the next call on the same handle that produces a new one, or until it is closed.
// - Pixel rows run top to bottom (row 0 = top of the picture), with no padding between rows.
// - Times are seconds (double). Frame k of a constant-rate clip has the time k / fps.
#include <stddef.h>
#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Log -------------------------------------------------------------------------------------
// Levels are FFmpeg's: QUIET -8, PANIC 0, FATAL 8, ERROR 16, WARNING 24, INFO 32, VERBOSE 40,
// DEBUG 48, TRACE 56. Lines above `level` are dropped.
enum {
    QV_LOG_QUIET = -8,
    QV_LOG_PANIC = 0,
    QV_LOG_FATAL = 8,
    QV_LOG_ERROR = 16,
    QV_LOG_WARNING = 24,
    QV_LOG_INFO = 32,
    QV_LOG_VERBOSE = 40,
    QV_LOG_DEBUG = 48,
    QV_LOG_TRACE = 56,
};

// Receives one whole line (no trailing newline) with its level. May be called from any thread,
// including FFmpeg's worker threads.
typedef void (*qv_log_callback)(int level, const char* line, void* user);

// Sets the level and installs `cb` (null restores FFmpeg's default stderr output). Lines from this
// library and from FFmpeg go through the same callback.
void qv_log_init(int level, qv_log_callback cb, void* user);

// ---- File access (frame caches: byte ranges at 64-bit offsets) --------------------------------
typedef struct qv_file qv_file;

// Opens `path` for reading and writing, creating it when missing (read-only when it cannot be
// written).
qv_file* qv_file_open(const char* path);
// Writes `size` bytes at `offset`; returns the bytes written, < 0 on failure.
int64_t qv_file_write(qv_file* f, int64_t offset, const void* data, int64_t size);
// Reads up to `len` bytes at `offset`; returns the bytes read (less than `len` only at the end of
// the file, 0 past it), < 0 on failure.
int64_t qv_file_read(qv_file* f, int64_t offset, void* buffer, int64_t len);
void qv_file_close(qv_file* f);

// ---- Media description ------------------------------------------------------------------------
// Writes a one-line description of a media file ("Format: mp4|Duration: 10.000|Video: h264 ...")
// into `buffer` (always terminated when size > 0). Returns the full length of the text, 0 when
// the file cannot be opened.
int qv_media_info(const char* path, char* buffer, int size);

// ---- Video decoding -----------------------------------------------------------------------------
typedef struct qv_vdec qv_vdec;

typedef struct qv_video_info {
    int width; // decoded frame size (source size x res, rounded to even, at least 2)
    int height;
    int source_width; // coded picture size of the stream
    int source_height;
    double duration; // seconds: the longer of the video and its sound
    double fps;      // average frame rate
    int fps_num;     // the same as an exact fraction (30000/1001 for 29.97)
    int fps_den;
    int rotation;        // clockwise display rotation in degrees: 0, 90, 180 or 270; frames are not rotated
    int64_t frame_count; // estimate from duration and rate
    int has_audio;       // the file also holds an audio stream
} qv_video_info;

// Opens the first video stream of `path`, decoding at `res` (0 < res <= 1) of the source size.
// `hw` asks for hardware decoding where the platform has it; software decoding is used otherwise.
qv_vdec* qv_vdec_open(const char* path, float res, int hw);
// Fills `info`; returns 1, 0 on a null handle or argument.
int qv_vdec_info(qv_vdec* d, qv_video_info* info);
// Decodes the frame shown at `time` (the last frame starting at or before it, a time up to 1/16
// frame early counting as that frame; the first frame for times before the start, the last one for
// times past the end) and returns its RGB24 pixels (width x height x 3), writing its time (seconds
// from the stream's start) to `frame_time` when given. `backward` says the target lies before the
// current position; forward targets up to 2 s ahead are reached by decoding on without a seek.
// Null on error or when the stream holds no frame.
const uint8_t* qv_vdec_seek(qv_vdec* d, double time, int backward, double* frame_time);
// Decodes the next frame in order; null at the end of the stream or on error.
const uint8_t* qv_vdec_next(qv_vdec* d, double* frame_time);
void qv_vdec_close(qv_vdec* d);

// ---- Audio decoding -----------------------------------------------------------------------------
typedef struct qv_adec qv_adec;

typedef struct qv_audio_info {
    double duration; // seconds: the longer of the video and its sound
    int source_rate;
    int source_channels;
    int rate; // output format chosen at open
    int channels;
    int64_t frame_count; // estimated output sample frames (duration x rate)
} qv_audio_info;

// Opens the first audio stream of `path` (an audio file or a video with sound) and converts it to
// interleaved float at `rate` Hz with `channels` channels (1 or 2; mono is copied to both sides,
// more channels are mixed down).
qv_adec* qv_adec_open(const char* path, int rate, int channels);
int qv_adec_info(qv_adec* d, qv_audio_info* info);
// Decodes up to `max_frames` sample frames into `out` (max_frames x channels floats). Returns the
// frames written, 0 at the end of the stream, < 0 on error. Call repeatedly to stream the track.
int64_t qv_adec_read(qv_adec* d, float* out, int64_t max_frames);
// Fraction 0..1 of the track decoded so far.
float qv_adec_progress(qv_adec* d);
void qv_adec_close(qv_adec* d);

// ---- Image loading ------------------------------------------------------------------------------
typedef struct qv_image qv_image;

// Loads a still image (PNG, JPEG, BMP, WebP, TIFF, ...) as RGBA8, upright as its EXIF orientation
// says. With max_side > 0 the image is scaled down, keeping its aspect, so that its longer side is
// at most max_side.
qv_image* qv_image_load(const char* path, int max_side);
int qv_image_width(qv_image* img);
int qv_image_height(qv_image* img);
const uint8_t* qv_image_rgba(qv_image* img); // width x height x 4 bytes
void qv_image_free(qv_image* img);

// ---- Video encoding (MP4: H.264 or HEVC video, AAC audio) --------------------------------------
typedef struct qv_enc qv_enc;

enum { QV_CODEC_H264 = 0, QV_CODEC_HEVC = 1 };
enum { QV_PIXEL_RGBA = 0, QV_PIXEL_BGRA = 1, QV_PIXEL_RGB24 = 2 };

typedef struct qv_enc_params {
    const char* path;    // final file name; written as path + ".part" until qv_enc_close
    int width;           // even
    int height;          // even
    double fps;          // frame rate; 23.976, 29.97, 59.94 ... map to exact n x 1000/1001 rates
    int codec;           // QV_CODEC_H264 or QV_CODEC_HEVC
    int crf;             // constant rate factor (quality); <= 0 uses the codec default
    double bitrate_mbps; // > 0 caps the rate (VBV maximum, buffer twice that); 0 = no cap
    const char* preset;  // encoder preset ("medium"); null or "" = default
    const char* profile; // "baseline", "main", "high"; HEVC only knows "main"; null = default
    int pixel_format;    // layout of the frames handed to qv_enc_frame
    int audio_rate;      // 0 = no audio track
    int audio_channels;  // 1 or 2
    int audio_bitrate;   // bits per second; 0 = 128000
    int hw;              // hardware encoding where the platform has it (software otherwise)
    int bottom_up;       // 1: the frames' rows come bottom first (as read back from the GPU)
} qv_enc_params;

// Opens the encoder and the temporary output file. Null (logged) when a setting is invalid or
// the codec is missing.
qv_enc* qv_enc_open(const qv_enc_params* params);
// Encodes one picture as frame number `frame` (its time is frame / fps; numbers must increase and
// may leave gaps), and appends `count` interleaved audio values (count need not be a multiple
// of the channel count: the remainder is kept for the next call). `pixels` may be null to pass
// audio only; `audio` may be null. Returns 1, 0 on failure.
int qv_enc_frame(qv_enc* e, int64_t frame, const uint8_t* pixels, const float* audio, int count);
// As qv_enc_frame with a picture already in the video's 4:2:0 planes: width x height bytes of Y,
// then (width / 2) x (height / 2) of U and of V, rows top first, whatever the pixel format and
// row order the encoder was opened with. Nothing is converted. Returns 1, 0 on failure.
int qv_enc_frame_planes(qv_enc* e, int64_t frame, const uint8_t* planes, const float* audio, int count);
// As qv_enc_frame with the picture of the frame encoded last, not converted again (a frame that
// shows what the one before it showed). 0 when no picture was encoded yet.
int qv_enc_repeat(qv_enc* e, int64_t frame, const float* audio, int count);
// Flushes both encoders, writes the trailer and renames the temporary file to the final name.
// Returns 1 on success; on failure the temporary file is removed and 0 returned. Frees `e`.
int qv_enc_close(qv_enc* e);
// Stops without a result: the temporary file is removed. Frees `e`.
void qv_enc_abort(qv_enc* e);

// ---- Audio filters (libavfilter) ----------------------------------------------------------------
typedef struct qv_afilter qv_afilter;

// A filter chain in libavfilter's syntax ("lowpass=f=800,volume=0.5"; "" passes audio through)
// over an interleaved float stream of `rate` Hz and `channels` channels.
qv_afilter* qv_afilter_create(const char* chain, int rate, int channels);
// Replaces the chain (kept as it is when unchanged). Returns 1; 0 when the new chain is invalid,
// in which case the old one stays.
int qv_afilter_set(qv_afilter* f, const char* chain);
// Filters `count` interleaved values (any count; the stream position carries over between calls,
// so channels stay in place when a pack ends in the middle of a sample frame). The output is
// delayed by one sample frame. Returns count, < 0 on error (out is then silent).
int qv_afilter_process(qv_afilter* f, const float* in, float* out, int count);
void qv_afilter_free(qv_afilter* f);

// ---- Spectrum (FFT) -------------------------------------------------------------------------------
typedef struct qv_spectrum qv_spectrum;

// A spectrum analyser over 2^bits samples (bits 4..16) of `channels` interleaved channels (mixed to
// mono), windowed by `window` (0 rectangle, 1 Hann, 2 Hamming, 3 Blackman), for a stream of `rate`
// Hz, reporting the band fmin..fmax Hz.
qv_spectrum* qv_spectrum_init(int bits, int channels, int window, int rate, float fmin, float fmax);
// Number of output values (2^bits).
int qv_spectrum_size(qv_spectrum* s);
// Analyses 2^bits x channels input values. out[i] is the magnitude at the frequency
// fmin + i x (fmax - fmin) / (size - 1), a full-scale sine giving about 1. Returns 1, 0 on error.
int qv_spectrum_run(qv_spectrum* s, const float* in, float* out);
void qv_spectrum_free(qv_spectrum* s);

// ---- Cube look-up tables ----------------------------------------------------------------------------
typedef struct qv_cube qv_cube;

// Parses a ".cube" 3D LUT (LUT_3D_SIZE 2 to 256). Null (logged with the line) when the file is
// missing, malformed, 1D only, or its row count does not match its size.
qv_cube* qv_cube_parse(const char* path);
// The same, with why a file was refused in *why (QV_CUBE_OK for a table).
enum { QV_CUBE_OK = 0, QV_CUBE_DAMAGED = 1, QV_CUBE_ONE_DIMENSIONAL = 2, QV_CUBE_EMPTY_DOMAIN = 3 };
qv_cube* qv_cube_parse_why(const char* path, int* why);
int qv_cube_size(qv_cube* c);           // entries per axis
const float* qv_cube_table(qv_cube* c); // size^3 rows of r, g, b in file order (red fastest)
// The input domain (DOMAIN_MIN / DOMAIN_MAX, default 0 and 1) per channel.
void qv_cube_domain(qv_cube* c, float min_rgb[3], float max_rgb[3]);
void qv_cube_free(qv_cube* c);

// ---- Frame difference ---------------------------------------------------------------------------------
// Mean absolute difference of two RGB24 frames of w x h pixels, over all bytes, on the 0..255
// scale: 0 for equal frames, 255 for black against white. -1 for a missing buffer or size.
float qv_get_diff(const uint8_t* a, const uint8_t* b, int w, int h);

// ---- Pixel sorting -------------------------------------------------------------------------------------
// Sorts the pixels of every row of `pixels` (w x h RGBA, 4 bytes each, rows one after the other) in
// place, by a key of `type`: 0 luma, 1 hue, 2 saturation, 3 red, 4 green, 5 blue. Only spans of
// pixels whose luma is at least `threshold` move; a span also takes in neighbours down to
// `threshold` - `falloff`. With `random` spans are cut at lengths drawn from a hash of the row (the
// same picture always sorts the same); `reverse` sorts from high to low. `angle` is the direction
// the caller rotated the picture by to make its lines rows; the sort itself does not read it.
void qv_cpu_eft_pixelsort(uint8_t* pixels, int w, int h, int type, float threshold, float falloff, bool random,
                          bool reverse, float angle);

#ifdef __cplusplus
}
#endif
