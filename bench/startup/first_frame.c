/* Loaded with LD_PRELOAD into a program under X: stamps the first image it
 * sends to the X server, which is when a window's first frame leaves the
 * program (Qt's backing store flushes through xcb_shm_put_image with MIT-SHM,
 * else through xcb_image_put, which calls xcb_put_image). Bitmaps (depth 1,
 * such as cursors) do not count.
 *
 * MORVANE_FRAME_STAMP names the file that receives one line:
 *   <steady-clock ns> <resident bytes> <call> <width>x<height>
 * MORVANE_FRAME_LOG=1 also lists every call on stderr (to see which one a
 * program uses). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct xcb_connection_t xcb_connection_t;
typedef struct
{
    unsigned int sequence;
} xcb_void_cookie_t;

static int stamped;

static long resident_bytes(void)
{
    long size = 0, resident = 0;
    FILE *statm = fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    if (fscanf(statm, "%ld %ld", &size, &resident) != 2)
        resident = -1;
    fclose(statm);
    return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

static void seen(const char *call, unsigned width, unsigned height, unsigned depth)
{
    if (getenv("MORVANE_FRAME_LOG"))
        fprintf(stderr, "first_frame: %s %ux%u depth %u\n", call, width, height, depth);
    if (depth <= 1 || __atomic_exchange_n(&stamped, 1, __ATOMIC_SEQ_CST))
        return;
    /* std::chrono::steady_clock is CLOCK_MONOTONIC on Linux. */
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long rss = resident_bytes();
    const char *file = getenv("MORVANE_FRAME_STAMP");
    FILE *out = file ? fopen(file, "w") : NULL;
    if (!out)
        return;
    fprintf(out, "%lld %ld %s %ux%u\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec, rss, call, width, height);
    fclose(out);
}

/* The real function. Qt's xcb plugin is loaded with dlopen, and with it
 * libxcb-shm, out of RTLD_NEXT's reach: then it is asked by name. */
static void *next(const char *name, const char *library)
{
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) {
        void *handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
        f = handle ? dlsym(handle, name) : NULL;
    }
    if (!f) {
        fprintf(stderr, "first_frame: no %s\n", name);
        abort();
    }
    return f;
}

xcb_void_cookie_t xcb_put_image(xcb_connection_t *c, uint8_t format, uint32_t drawable, uint32_t gc, uint16_t width,
                                uint16_t height, int16_t dst_x, int16_t dst_y, uint8_t left_pad, uint8_t depth,
                                uint32_t data_len, const uint8_t *data)
{
    static xcb_void_cookie_t (*real)(xcb_connection_t *, uint8_t, uint32_t, uint32_t, uint16_t, uint16_t, int16_t,
                                     int16_t, uint8_t, uint8_t, uint32_t, const uint8_t *);
    if (!real)
        *(void **)&real = next("xcb_put_image", "libxcb.so.1");
    seen("xcb_put_image", width, height, depth);
    return real(c, format, drawable, gc, width, height, dst_x, dst_y, left_pad, depth, data_len, data);
}

xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t *c, uint32_t drawable, uint32_t gc, uint16_t total_width,
                                    uint16_t total_height, uint16_t src_x, uint16_t src_y, uint16_t src_width,
                                    uint16_t src_height, int16_t dst_x, int16_t dst_y, uint8_t depth, uint8_t format,
                                    uint8_t send_event, uint32_t shmseg, uint32_t offset)
{
    static xcb_void_cookie_t (*real)(xcb_connection_t *, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t,
                                     uint16_t, uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t, uint32_t,
                                     uint32_t);
    if (!real)
        *(void **)&real = next("xcb_shm_put_image", "libxcb-shm.so.0");
    seen("xcb_shm_put_image", src_width, src_height, depth);
    return real(c, drawable, gc, total_width, total_height, src_x, src_y, src_width, src_height, dst_x, dst_y, depth,
                format, send_event, shmseg, offset);
}
