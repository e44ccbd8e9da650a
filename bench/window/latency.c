// SPDX-License-Identifier: MIT
// The editor's latency as a user sees it: an input event injected into the
// X server with XTest, timed to the first changed pixel on the screen, read
// back with XShmGetImage in a tight loop. It knows nothing of the editor's
// code: it talks to the running window through the X server only.
//
//   latency make walk|circle N FILE
//       writes a point file of N points: a random walk with whole-pixel
//       steps, or a dense circle of radius 180 around the canvas's centre,
//       both 20 pixels clear of the canvas's edges; the last point is moved
//       to the nearest pixel no other point holds, so that a press there
//       picks it (the nearest point wins, the first of equals). Prints the
//       last point as "last X Y".
//   latency measure WINDOW ACTION REPEATS [X Y]
//       WINDOW is the main window's X id; ACTION one of
//         drag    press on the canvas pixel (X, Y), then moves between
//                 (X + 3, Y + 2) and (X, Y) with the button held
//         grid    clicks on the grid button (timed from the release)
//         reverse clicks on the sp3 "Rev" button, each followed (untimed)
//                 by a click on "sp3" that brings the size back
//         sp4     after one untimed sp3 "Rev", clicks on "sp4", each followed
//                 (untimed) by a click on sp4's "Rev" that brings it back
//       Each action is done once untimed, then REPEATS times timed.
//       Prints one line per repetition ("sample MS") and a summary line
//       ("ACTION: median M ms, min A, max B, n N").
#define _POSIX_C_SOURCE 200809L

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

enum { kCanvasW = 500, kCanvasH = 400, kMargin = 20 };

// Toolbar buttons, by their index in the bar from the left (separators not
// counted), and the bar's geometry inside the window: see find_toolbar.
enum { kGridButton = 3, kSp3Button = 4, kSp3ReverseButton = 5, kSp4Button = 6, kSp4ReverseButton = 7 };

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static void sleep_ms(double ms) {
    struct timespec t;
    t.tv_sec = (time_t)(ms / 1e3);
    t.tv_nsec = (long)((ms - (double)t.tv_sec * 1e3) * 1e6);
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

static _Noreturn void die(const char* what) {
    fprintf(stderr, "latency: %s\n", what);
    exit(1);
}

// --- point files -------------------------------------------------------

static uint64_t g_rng = 0x9e3779b97f4a7c15u;

static uint32_t next_random(void) {
    // xorshift64*: plenty for a reproducible walk.
    g_rng ^= g_rng >> 12;
    g_rng ^= g_rng << 25;
    g_rng ^= g_rng >> 27;
    return (uint32_t)((g_rng * 2685821657736338717u) >> 32);
}

static int make_points(const char* kind, long n, const char* path) {
    if (n < 2 || n > 1000000)
        die("N must lie in 2..1000000");
    int* xs = malloc(sizeof(int) * (size_t)n);
    int* ys = malloc(sizeof(int) * (size_t)n);
    unsigned char* held = calloc(kCanvasW * kCanvasH, 1);
    if (!xs || !ys || !held)
        die("out of memory");
    const int lo = kMargin, hix = kCanvasW - kMargin - 1, hiy = kCanvasH - kMargin - 1;
    if (strcmp(kind, "walk") == 0) {
        int x = kCanvasW / 2, y = kCanvasH / 2;
        for (long i = 0; i < n; ++i) {
            x += (int)(next_random() % 5u) - 2;
            y += (int)(next_random() % 5u) - 2;
            // Reflected at the edges of the inner box.
            if (x < lo)
                x = 2 * lo - x;
            if (x > hix)
                x = 2 * hix - x;
            if (y < lo)
                y = 2 * lo - y;
            if (y > hiy)
                y = 2 * hiy - y;
            xs[i] = x;
            ys[i] = y;
        }
    } else if (strcmp(kind, "circle") == 0) {
        const double pi = 3.14159265358979323846;
        for (long i = 0; i < n; ++i) {
            const double a = 2.0 * pi * (double)i / (double)n;
            xs[i] = (int)(kCanvasW / 2 + 180.0 * cos(a));
            ys[i] = (int)(kCanvasH / 2 + 180.0 * sin(a));
        }
    } else {
        die("the scene is walk or circle");
    }
    for (long i = 0; i + 1 < n; ++i)
        held[ys[i] * kCanvasW + xs[i]] = 1;
    // The nearest free pixel to the last point, in growing square rings.
    const int lx = xs[n - 1], ly = ys[n - 1];
    int found = 0;
    for (int r = 0; r < kCanvasW && !found; ++r)
        for (int dy = -r; dy <= r && !found; ++dy)
            for (int dx = -r; dx <= r && !found; ++dx) {
                if (abs(dx) != r && abs(dy) != r)
                    continue;
                const int x = lx + dx, y = ly + dy;
                if (x < lo || x > hix || y < lo || y > hiy || held[y * kCanvasW + x])
                    continue;
                xs[n - 1] = x;
                ys[n - 1] = y;
                found = 1;
            }
    if (!found)
        die("no free pixel for the last point");
    FILE* f = fopen(path, "wb");
    if (!f)
        die("cannot write the point file");
    fputs("[velkmarin.eilute.BUTINAI.turi.buti.faile]", f);
    for (long i = 0; i < n; ++i)
        fprintf(f, "\r\n%d:%d", xs[i], ys[i]);
    if (fclose(f) != 0)
        die("cannot write the point file");
    printf("last %d %d\n", xs[n - 1], ys[n - 1]);
    free(xs);
    free(ys);
    free(held);
    return 0;
}

// --- the screen ----------------------------------------------------------

typedef struct {
    int x, y, w, h; // on the root window
    XImage* image;
    XShmSegmentInfo shm;
    unsigned char* last; // the region's pixels as last seen
    size_t bytes;
} Watch;

static Display* g_dpy;

static void region_open(Watch* r, int x, int y, int w, int h) {
    r->x = x;
    r->y = y;
    r->w = w;
    r->h = h;
    const int screen = DefaultScreen(g_dpy);
    r->image =
        XShmCreateImage(g_dpy, DefaultVisual(g_dpy, screen), (unsigned)DefaultDepth(g_dpy, screen),
                        ZPixmap, NULL, &r->shm, (unsigned)w, (unsigned)h);
    if (!r->image)
        die("XShmCreateImage failed");
    r->bytes = (size_t)r->image->bytes_per_line * (size_t)h;
    r->shm.shmid = shmget(IPC_PRIVATE, r->bytes, IPC_CREAT | 0600);
    if (r->shm.shmid < 0)
        die("shmget failed");
    r->shm.shmaddr = r->image->data = shmat(r->shm.shmid, NULL, 0);
    r->shm.readOnly = False;
    if (!XShmAttach(g_dpy, &r->shm))
        die("XShmAttach failed");
    XSync(g_dpy, False);
    shmctl(r->shm.shmid, IPC_RMID, NULL); // gone once both sides detach
    r->last = malloc(r->bytes);
    if (!r->last)
        die("out of memory");
}

static void region_close(Watch* r) {
    XShmDetach(g_dpy, &r->shm);
    XSync(g_dpy, False);
    shmdt(r->shm.shmaddr);
    r->image->data = NULL;
    XDestroyImage(r->image);
    free(r->last);
}

static void region_grab(Watch* r) {
    if (!XShmGetImage(g_dpy, DefaultRootWindow(g_dpy), r->image, r->x, r->y, AllPlanes))
        die("XShmGetImage failed");
}

// Remembers what the region shows now.
static void region_remember(Watch* r) {
    region_grab(r);
    memcpy(r->last, r->image->data, r->bytes);
}

// Whether the region shows something else than it did when remembered.
static int region_changed(Watch* r) {
    region_grab(r);
    return memcmp(r->last, r->image->data, r->bytes) != 0;
}

static unsigned long pixel_at(int x, int y) {
    XImage* im = XGetImage(g_dpy, DefaultRootWindow(g_dpy), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!im)
        die("XGetImage failed");
    const unsigned long p = XGetPixel(im, 0, 0) & 0xffffffu;
    XDestroyImage(im);
    return p;
}

// Polls until the region differs from what it remembered; the time of the
// first difference, or a negative number after `timeout` ms.
static double wait_change(Watch* r, double timeout) {
    const double start = now_ms();
    for (;;) {
        if (region_changed(r))
            return now_ms();
        if (now_ms() - start > timeout)
            return -1.0;
    }
}

// Waits until the region has shown the same pixels for `quiet` ms.
static void wait_quiet(Watch* r, double quiet, double timeout) {
    const double start = now_ms();
    region_remember(r);
    double since = now_ms();
    while (now_ms() - since < quiet) {
        if (now_ms() - start > timeout)
            die("the window does not settle");
        sleep_ms(5);
        if (region_changed(r)) {
            memcpy(r->last, r->image->data, r->bytes);
            since = now_ms();
        }
    }
}

// --- input -----------------------------------------------------------------

static void move_to(int x, int y) {
    XTestFakeMotionEvent(g_dpy, DefaultScreen(g_dpy), x, y, CurrentTime);
    XFlush(g_dpy);
}

static void button(unsigned b, Bool down) {
    XTestFakeButtonEvent(g_dpy, b, down, CurrentTime);
    XFlush(g_dpy);
}

// --- the window's layout ---------------------------------------------------

typedef struct {
    int x, y;        // the client area's top-left corner on the root window
    int w, h;        // its size
    int canvasY;     // the canvas's top row on the root window
    int barY;        // a row through the middle of the toolbar's buttons
    int buttonX[20]; // the buttons' centres on the root window
    int buttons;
} Layout;

static int is_grid_grey(unsigned long p) {
    const unsigned long r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    return (r == 0x19 || r == 0x1a) && (g == 0x19 || g == 0x1a) && (b == 0x19 || b == 0x1a);
}

// The canvas starts with a grid line (its row 0), below the bars and the
// white log pane; the walk and the circle keep clear of its left edge.
static void find_canvas(Layout* l) {
    for (int y = l->y; y < l->y + l->h; ++y)
        if (is_grid_grey(pixel_at(l->x + 5, y)) && is_grid_grey(pixel_at(l->x + 5, y + 10))) {
            l->canvasY = y;
            return;
        }
    die("no canvas grid found");
}

// The toolbar's buttons: in the band of rows between the menu bar and the
// log pane, the columns where some pixel differs from the bar's background
// (taken at the band's left edge), split into runs at gaps of 4 or more
// columns. The separators are 2 columns wide, the grip at the left 5, the
// narrowest icons 6: runs of fewer than 6 columns are passed over.
static void find_toolbar(Layout* l) {
    const int top = 20, bottom = l->canvasY - l->y - 85; // client rows
    if (bottom <= top)
        die("no room for a toolbar above the canvas");
    const int w = l->w;
    XImage* im = XGetImage(g_dpy, DefaultRootWindow(g_dpy), l->x, l->y + top, (unsigned)w,
                           (unsigned)(bottom - top), AllPlanes, ZPixmap);
    if (!im)
        die("XGetImage failed");
    int first = -1, last = -1;
    l->buttons = 0;
    int start = -1, gap = 0;
    for (int x = 0; x <= w; ++x) {
        int ink = 0;
        for (int y = 0; x < w && y < bottom - top; ++y)
            if ((XGetPixel(im, x, y) & 0xffffffu) != (XGetPixel(im, 1, y) & 0xffffffu)) {
                ink = 1;
                if (first < 0 || y < first)
                    first = y;
                if (y > last)
                    last = y;
            }
        if (ink) {
            if (start < 0)
                start = x;
            gap = 0;
        } else if (start >= 0 && ++gap >= 4) {
            const int end = x - gap;
            if (end - start + 1 >= 6 && l->buttons < 20)
                l->buttonX[l->buttons++] = l->x + (start + end) / 2;
            start = -1;
        }
    }
    XDestroyImage(im);
    l->barY = l->y + top + (first + last) / 2;
}

static void find_layout(Window win, Layout* l) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(g_dpy, win, &a))
        die("no such window");
    Window child;
    if (!XTranslateCoordinates(g_dpy, win, DefaultRootWindow(g_dpy), 0, 0, &l->x, &l->y, &child))
        die("cannot place the window");
    l->w = a.width;
    l->h = a.height;
    find_canvas(l);
    find_toolbar(l);
}

// --- measuring -------------------------------------------------------------

static int compare_doubles(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static void report(const char* action, double* samples, int n) {
    qsort(samples, (size_t)n, sizeof(double), compare_doubles);
    const double median = n % 2 ? samples[n / 2] : 0.5 * (samples[n / 2 - 1] + samples[n / 2]);
    printf("%s: median %.1f ms, min %.1f, max %.1f, n %d\n", action, median, samples[0],
           samples[n - 1], n);
}

// An untimed click on (x, y) that must change `r`: returns once the change
// has shown and the window is quiet again.
static void click_and_settle(Watch* r, int x, int y) {
    move_to(x, y);
    sleep_ms(50);
    region_remember(r);
    button(1, True);
    sleep_ms(20);
    button(1, False);
    if (wait_change(r, 60000) < 0)
        die("the click changed nothing on the canvas");
    wait_quiet(r, 300, 60000);
}

// Timed: the release of a click on (x, y) to the first change in `r`.
static double timed_click(Watch* r, int x, int y) {
    move_to(x, y);
    sleep_ms(50);
    button(1, True);
    sleep_ms(20);
    region_remember(r);
    const double t0 = now_ms();
    button(1, False);
    const double t1 = wait_change(r, 60000);
    if (t1 < 0)
        die("the click changed nothing on the canvas");
    return t1 - t0;
}

static int measure(Window win, const char* action, int repeats, int px, int py) {
    Layout l;
    find_layout(win, &l);
    fprintf(stderr, "client %d,%d %dx%d, canvas top %d, %d toolbar buttons at row %d\n", l.x, l.y,
            l.w, l.h, l.canvasY, l.buttons, l.barY);
    if (l.buttons != 16)
        die("not 16 toolbar buttons found");
    double* samples = calloc((size_t)repeats, sizeof(double));
    if (!samples)
        die("out of memory");
    Watch canvas;
    region_open(&canvas, l.x, l.canvasY, kCanvasW, kCanvasH);
    wait_quiet(&canvas, 1000, 60000);

    if (strcmp(action, "drag") == 0) {
        // A box around both positions of the point, its marker and its
        // segments' ends.
        Watch box;
        region_open(&box, l.x + px - 20, l.canvasY + py - 20, 43, 42);
        move_to(l.x + px, l.canvasY + py);
        sleep_ms(100);
        button(1, True);
        sleep_ms(200);
        // The first move (i = -1) is not timed: the first frame after a
        // full one may build what the later ones reuse.
        for (int i = -1; i < repeats; ++i) {
            const int dx = i % 2 == 0 ? 0 : 3, dy = i % 2 == 0 ? 0 : 2;
            region_remember(&box);
            const double t0 = now_ms();
            move_to(l.x + px + dx, l.canvasY + py + dy);
            const double t1 = wait_change(&box, 60000);
            if (t1 < 0)
                die("the drag changed nothing around the point");
            if (i >= 0) {
                samples[i] = t1 - t0;
                printf("sample %.2f\n", samples[i]);
                fflush(stdout);
            }
            wait_quiet(&canvas, 150, 60000);
        }
        button(1, False);
        wait_quiet(&canvas, 300, 60000);
        region_close(&box);
    } else if (strcmp(action, "grid") == 0) {
        // The canvas's margin, where only the grid is drawn.
        Watch corner;
        region_open(&corner, l.x, l.canvasY, kMargin - 5, kMargin - 5);
        // One untimed toggle first, and one more at the end when needed,
        // so that the grid is shown again afterwards.
        const int clicks = 1 + repeats + (1 + repeats) % 2;
        for (int i = 0; i < clicks; ++i) {
            const double t = timed_click(&corner, l.buttonX[kGridButton], l.barY);
            if (i >= 1 && i <= repeats) {
                samples[i - 1] = t;
                printf("sample %.2f\n", t);
                fflush(stdout);
            }
            wait_quiet(&canvas, 150, 60000);
        }
        region_close(&corner);
    } else if (strcmp(action, "reverse") == 0) {
        // The first pair is not timed: it turns the generated polygon into
        // one that the reverse step and sp3 then alternate between.
        for (int i = -1; i < repeats; ++i) {
            const double t = timed_click(&canvas, l.buttonX[kSp3ReverseButton], l.barY);
            if (i >= 0) {
                samples[i] = t;
                printf("sample %.2f\n", t);
                fflush(stdout);
            }
            wait_quiet(&canvas, 150, 60000);
            click_and_settle(&canvas, l.buttonX[kSp3Button], l.barY);
        }
    } else if (strcmp(action, "sp4") == 0) {
        // sp3's reverse step (untimed) halves the generated polygon; then
        // sp4 doubles it again, each press followed (untimed) by sp4's
        // reverse step that brings the size back.
        click_and_settle(&canvas, l.buttonX[kSp3ReverseButton], l.barY);
        for (int i = -1; i < repeats; ++i) {
            const double t = timed_click(&canvas, l.buttonX[kSp4Button], l.barY);
            if (i >= 0) {
                samples[i] = t;
                printf("sample %.2f\n", t);
                fflush(stdout);
            }
            wait_quiet(&canvas, 150, 60000);
            click_and_settle(&canvas, l.buttonX[kSp4ReverseButton], l.barY);
        }
    } else {
        die("the action is drag, grid, reverse or sp4");
    }
    region_close(&canvas);
    report(action, samples, repeats);
    free(samples);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], "make") == 0)
        return make_points(argv[2], strtol(argv[3], NULL, 10), argv[4]);
    if ((argc == 5 || argc == 7) && strcmp(argv[1], "measure") == 0) {
        g_dpy = XOpenDisplay(NULL);
        if (!g_dpy)
            die("cannot open the display");
        int event, error, major, minor;
        if (!XTestQueryExtension(g_dpy, &event, &error, &major, &minor))
            die("the X server has no XTEST");
        if (!XShmQueryExtension(g_dpy))
            die("the X server has no MIT-SHM");
        const Window win = (Window)strtoul(argv[2], NULL, 0);
        const int repeats = (int)strtol(argv[4], NULL, 10);
        if (repeats < 1)
            die("REPEATS must be positive");
        const int px = argc == 7 ? (int)strtol(argv[5], NULL, 10) : 0;
        const int py = argc == 7 ? (int)strtol(argv[6], NULL, 10) : 0;
        const int status = measure(win, argv[3], repeats, px, py);
        XCloseDisplay(g_dpy);
        return status;
    }
    fprintf(stderr, "usage: latency make walk|circle N FILE\n"
                    "       latency measure WINDOW drag|grid|reverse|sp4 REPEATS [X Y]\n");
    return 2;
}
