// Starts a program on the X display and times its first rendered page: the moment its
// top-level window first shows text in the page's ink colour (the app's style sheet and
// the floor page both write #13202d), looked for at each X damage event. Then, after a settling pause, it sums the peak resident set (VmHWM) of the
// program and every process below it (the web and network processes), ends them all
// and prints one line: "<milliseconds> <KiB>".
//
// Usage: watch <settle-ms> <program> [arguments...]

#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// A heading at 32px leaves well over this many pixels of the ink colour. A window not yet
// painted is black and a page without its text shows only its background: neither has any.
enum { INK_PIXELS = 150, INK_TOLERANCE = 6, TIMEOUT_MS = 60000 };
static const int ink_rgb[3] = {0x13, 0x20, 0x2d};

static int near(int value, int target) { return abs(value - target) <= INK_TOLERANCE; }

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A window may vanish or be unmapped between an event and the image request.
static int ignore_x_error(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

static int shows_ink(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return 0;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return 0;
  int ink = 0;
  // Xvfb at depth 24 stores 32 bits per pixel, blue first; reading them directly keeps each look short.
  for (int y = 0; image->bits_per_pixel == 32 && y < image->height && ink < INK_PIXELS; y++) {
    const unsigned char* row = (const unsigned char*)image->data + (size_t)y * image->bytes_per_line;
    for (int x = 0; x < image->width; x++) {
      const unsigned char* pixel = row + 4 * x;
      if (near(pixel[2], ink_rgb[0]) && near(pixel[1], ink_rgb[1]) && near(pixel[0], ink_rgb[2])) ink++;
    }
  }
  XDestroyImage(image);
  return ink >= INK_PIXELS;
}

static pid_t parent_of(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
  FILE* file = fopen(path, "r");
  if (!file) return 0;
  char line[1024];
  pid_t parent = 0;
  if (fgets(line, sizeof line, file)) {
    // The command name may hold blanks and parentheses; the fields resume after the last ')'.
    const char* rest = strrchr(line, ')');
    if (rest) sscanf(rest + 1, " %*c %d", &parent);
  }
  fclose(file);
  return parent;
}

static long peak_rss_kib(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* file = fopen(path, "r");
  if (!file) return 0;
  char line[256];
  long kib = 0;
  while (fgets(line, sizeof line, file))
    if (sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  fclose(file);
  return kib;
}

static int descends_from(pid_t pid, pid_t root) {
  for (int depth = 0; pid > 1 && depth < 64; depth++, pid = parent_of(pid))
    if (pid == root) return 1;
  return 0;
}

enum { MAX_TREE = 64 };

// The program and every process below it, found before any of them is signalled,
// since a child whose parent has ended is no longer seen as below it.
static int process_tree(pid_t root, pid_t tree[MAX_TREE]) {
  int count = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  for (struct dirent* entry; count < MAX_TREE && (entry = readdir(proc));) {
    const pid_t pid = (pid_t)atoi(entry->d_name);
    if (pid > 0 && descends_from(pid, root)) tree[count++] = pid;
  }
  closedir(proc);
  return count;
}

static void signal_tree(const pid_t tree[], int count, int signal) {
  for (int i = 0; i < count; i++) kill(tree[i], signal);
}

static void end_tree(pid_t child) {
  pid_t tree[MAX_TREE];
  const int count = process_tree(child, tree);
  signal_tree(tree, count, SIGTERM);
  for (int i = 0; i < 100 && waitpid(child, NULL, WNOHANG) == 0; i++) usleep(20000);
  signal_tree(tree, count, SIGKILL);
  waitpid(child, NULL, 0);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s <settle-ms> <program> [arguments...]\n", argv[0]);
    return 2;
  }
  const int settle_ms = atoi(argv[1]);
  Display* display = XOpenDisplay(NULL);
  int damage_event = 0, damage_error = 0;
  if (!display || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
    fprintf(stderr, "watch: no X display with the DAMAGE extension\n");
    return 2;
  }
  XSetErrorHandler(ignore_x_error);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const double start = now_ms();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }

  Window window = None;
  double rendered = -1;
  while (rendered < 0 && now_ms() - start < TIMEOUT_MS) {
    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
      fprintf(stderr, "watch: %s ended before it rendered\n", argv[2]);
      return 1;
    }
    if (!XPending(display)) {
      const int fd = ConnectionNumber(display);
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(fd, &readable);
      struct timeval wait = {0, 20000};
      select(fd + 1, &readable, NULL, NULL, &wait);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && window == None && event.xmap.event == root && !event.xmap.override_redirect) {
      window = event.xmap.window;
      XDamageCreate(display, window, XDamageReportNonEmpty);
      if (shows_ink(display, window)) rendered = now_ms();
    } else if (event.type == damage_event + XDamageNotify) {
      XDamageSubtract(display, ((XDamageNotifyEvent*)&event)->damage, None, None);
      if (shows_ink(display, window)) rendered = now_ms();
    }
  }
  if (rendered < 0) {
    fprintf(stderr, "watch: %s showed no page within %d ms\n", argv[2], TIMEOUT_MS);
    end_tree(child);
    return 1;
  }

  usleep((useconds_t)settle_ms * 1000);
  pid_t tree[MAX_TREE];
  const int count = process_tree(child, tree);
  long rss = 0;
  for (int i = 0; i < count; i++) rss += peak_rss_kib(tree[i]);
  end_tree(child);
  printf("%.1f %ld\n", rendered - start, rss);
  XCloseDisplay(display);
  return 0;
}
