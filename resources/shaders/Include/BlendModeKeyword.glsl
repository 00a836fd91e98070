// The blend mode as a program variant: keyword _BLEND_MODE_n makes QV_BLEND_MODE the constant n
// (the mode's own program); without one it reads the uniform "_blend_mode".
uniform int _blend_mode;
#if defined(_BLEND_MODE_0)
#define QV_BLEND_MODE 0
#elif defined(_BLEND_MODE_1)
#define QV_BLEND_MODE 1
#elif defined(_BLEND_MODE_2)
#define QV_BLEND_MODE 2
#elif defined(_BLEND_MODE_3)
#define QV_BLEND_MODE 3
#elif defined(_BLEND_MODE_4)
#define QV_BLEND_MODE 4
#elif defined(_BLEND_MODE_5)
#define QV_BLEND_MODE 5
#elif defined(_BLEND_MODE_6)
#define QV_BLEND_MODE 6
#elif defined(_BLEND_MODE_7)
#define QV_BLEND_MODE 7
#elif defined(_BLEND_MODE_8)
#define QV_BLEND_MODE 8
#elif defined(_BLEND_MODE_9)
#define QV_BLEND_MODE 9
#elif defined(_BLEND_MODE_10)
#define QV_BLEND_MODE 10
#elif defined(_BLEND_MODE_11)
#define QV_BLEND_MODE 11
#elif defined(_BLEND_MODE_12)
#define QV_BLEND_MODE 12
#elif defined(_BLEND_MODE_13)
#define QV_BLEND_MODE 13
#elif defined(_BLEND_MODE_14)
#define QV_BLEND_MODE 14
#elif defined(_BLEND_MODE_15)
#define QV_BLEND_MODE 15
#elif defined(_BLEND_MODE_16)
#define QV_BLEND_MODE 16
#elif defined(_BLEND_MODE_17)
#define QV_BLEND_MODE 17
#elif defined(_BLEND_MODE_18)
#define QV_BLEND_MODE 18
#elif defined(_BLEND_MODE_19)
#define QV_BLEND_MODE 19
#elif defined(_BLEND_MODE_20)
#define QV_BLEND_MODE 20
#elif defined(_BLEND_MODE_21)
#define QV_BLEND_MODE 21
#elif defined(_BLEND_MODE_22)
#define QV_BLEND_MODE 22
#elif defined(_BLEND_MODE_23)
#define QV_BLEND_MODE 23
#elif defined(_BLEND_MODE_24)
#define QV_BLEND_MODE 24
#elif defined(_BLEND_MODE_25)
#define QV_BLEND_MODE 25
#elif defined(_BLEND_MODE_26)
#define QV_BLEND_MODE 26
#else
#define QV_BLEND_MODE _blend_mode
#endif
