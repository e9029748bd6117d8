// Counts the frames a program shows under Xvfb with software OpenGL, from outside it: there every frame
// shown reaches the window as one image put (Mesa's software rasteriser hands its back buffer to the X
// server with XShmPutImage, or XPutImage without shared memory), whatever toolkit drew it. Loaded with
// LD_PRELOAD, this stands in front of both, counts each call and makes the real one. The count lives in the
// file SHAPEFALL_FRAMES_FILE names, mapped: 8 bytes, the frames so far, which the process benchmark reads
// while the program runs, for the CPU time per frame of the game and of a packaged peer, alike.
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

volatile std::uint64_t* g_Frames = nullptr;

__attribute__((constructor)) void Open_Count() {
    const char* path = std::getenv("SHAPEFALL_FRAMES_FILE");
    if (!path) return;
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (ftruncate(fd, sizeof(std::uint64_t)) == 0) {
        void* p = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) g_Frames = static_cast<volatile std::uint64_t*>(p);
    }
    close(fd);
}

template <class F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int XShmPutImage(void* d, unsigned long w, void* gc, void* im, int sx, int sy, int dx, int dy, unsigned wd,
                 unsigned ht, int send_event) {
    using F = int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned, int);
    static const F real = Real<F>("XShmPutImage");
    if (g_Frames) *g_Frames = *g_Frames + 1;
    return real ? real(d, w, gc, im, sx, sy, dx, dy, wd, ht, send_event) : 0;
}

int XPutImage(void* d, unsigned long w, void* gc, void* im, int sx, int sy, int dx, int dy, unsigned wd,
              unsigned ht) {
    using F = int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned);
    static const F real = Real<F>("XPutImage");
    if (g_Frames) *g_Frames = *g_Frames + 1;
    return real ? real(d, w, gc, im, sx, sy, dx, dy, wd, ht) : 0;
}
}
