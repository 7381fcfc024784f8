/* How long a wheel notch over a window takes to reach the X server's screen.
 *
 * The notch is sent through XTest (button 5 down the stack, 4 back up) with the pointer at a
 * point of the window; the watcher then takes the window's XDamage reports (rectangles of the
 * window whose pixels the client changed) until the window has been quiet for a while. Per
 * step it prints the time from the notch to the first report that touches the watched
 * rectangle (the image cell), the time to the last report of the step (the whole frame: cell,
 * thumbnails, anything else the step repainted), and whether the watched rectangle's pixels
 * differ from before the step (read back with XGetImage), so that a step that changed nothing
 * is not counted as fast. Times are CLOCK_MONOTONIC in the watcher, the request round trips
 * to the server included.
 *
 * Usage: wheel-to-screen WINDOW X Y W H STEPS [QUIET_MS]
 *   WINDOW      the window id (decimal or 0x hex), e.g. from xdotool search
 *   X Y W H     the rectangle watched, in the window's coordinates; the pointer goes to its centre
 *   STEPS       notches down, then as many back up
 *   QUIET_MS    how long without a report ends a step (default 150)
 * Output: one line per step "down|up ms_to_cell ms_to_last changed", then medians per direction.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int compare(const void *a, const void *b)
{
    const double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

static double median(double *v, int n)
{
    if (n == 0)
        return 0;
    qsort(v, (size_t)n, sizeof *v, compare);
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/* A checksum of the watched rectangle's pixels. */
static unsigned long long picture(Display *d, Window w, int x, int y, int width, int height)
{
    XImage *image = XGetImage(d, w, x, y, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    unsigned long long sum = 1469598103934665603ULL;
    if (!image)
        return 0;
    for (int row = 0; row < height; row += 3)
        for (int col = 0; col < width; col += 3)
            sum = (sum ^ XGetPixel(image, col, row)) * 1099511628211ULL;
    XDestroyImage(image);
    return sum;
}

int main(int argc, char **argv)
{
    if (argc < 7) {
        fprintf(stderr, "usage: %s WINDOW X Y W H STEPS [QUIET_MS]\n", argv[0]);
        return 2;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const int rx = atoi(argv[2]), ry = atoi(argv[3]), rw = atoi(argv[4]), rh = atoi(argv[5]);
    const int steps = atoi(argv[6]);
    const double quiet = argc > 7 ? atof(argv[7]) : 150;
    if (rw <= 0 || rh <= 0 || steps <= 0 || steps > 1000) {
        fprintf(stderr, "wheel-to-screen: bad rectangle or step count\n");
        return 2;
    }
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "wheel-to-screen: no display\n");
        return 2;
    }
    int damageEvent, damageError, xtestEvent, xtestError, major, minor;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError)
        || !XTestQueryExtension(d, &xtestEvent, &xtestError, &major, &minor)) {
        fprintf(stderr, "wheel-to-screen: the server lacks DAMAGE or XTEST\n");
        return 2;
    }
    Window child;
    int rootX, rootY;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), rx + rw / 2, ry + rh / 2, &rootX, &rootY, &child);
    XTestFakeMotionEvent(d, -1, rootX, rootY, CurrentTime);
    const Damage damage = XDamageCreate(d, window, XDamageReportRawRectangles);
    XSync(d, False);

    double *toCell[2], *toLast[2];
    int counted[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        toCell[k] = calloc((size_t)steps, sizeof(double));
        toLast[k] = calloc((size_t)steps, sizeof(double));
    }
    const int fd = ConnectionNumber(d);
    for (int i = 0; i < 2 * steps; ++i) {
        const int up = i >= steps;
        /* Whatever came before this step is drained first. */
        for (double end = now_ms() + quiet; now_ms() < end;) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
            }
            struct pollfd p = {fd, POLLIN, 0};
            poll(&p, 1, 10);
        }
        XDamageSubtract(d, damage, None, None);
        const unsigned long long before = picture(d, window, rx, ry, rw, rh);
        const double start = now_ms();
        XTestFakeButtonEvent(d, up ? 4 : 5, True, CurrentTime);
        XTestFakeButtonEvent(d, up ? 4 : 5, False, CurrentTime);
        XFlush(d);
        double cell = -1, last = -1, lastSeen = start;
        while (now_ms() - lastSeen < quiet && now_ms() - start < 5000) {
            if (!XPending(d)) {
                struct pollfd p = {fd, POLLIN, 0};
                poll(&p, 1, 1);
                continue;
            }
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != damageEvent + XDamageNotify)
                continue;
            const XDamageNotifyEvent *n = (const XDamageNotifyEvent *)&e;
            const double t = now_ms();
            lastSeen = t;
            last = t - start;
            const XRectangle *a = &n->area;
            if (cell < 0 && a->x < rx + rw && a->x + a->width > rx && a->y < ry + rh && a->y + a->height > ry)
                cell = t - start;
        }
        const int changed = picture(d, window, rx, ry, rw, rh) != before;
        printf("%s %.2f %.2f %d\n", up ? "up" : "down", cell, last, changed);
        if (changed && cell >= 0) {
            toCell[up][counted[up]] = cell;
            toLast[up][counted[up]] = last;
            ++counted[up];
        }
    }
    for (int k = 0; k < 2; ++k)
        printf("median %s: to cell %.2f ms, to last %.2f ms (%d of %d steps changed the cell)\n", k ? "up" : "down",
               median(toCell[k], counted[k]), median(toLast[k], counted[k]), counted[k], steps);
    XDamageDestroy(d, damage);
    XCloseDisplay(d);
    return 0;
}
