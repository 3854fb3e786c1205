#include "platform/sdl/offscreen_frame.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/sdl/raster_format.hpp"

namespace gf::sdl {

namespace {

// SDL_image writes through an SDL_RWops; this one grows a byte vector, so that the file itself
// is written by us and every error of the write (a full disk, /dev/full) is seen.
SDL_RWops* memoryWriter(std::vector<unsigned char>& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return Sint64(static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t n) -> size_t {
        auto* out = static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1);
        const auto* from = static_cast<const unsigned char*>(data);
        out->insert(out->end(), from, from + size * n);
        return n;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    rw->type = SDL_RWOPS_UNKNOWN;
    return rw;
}

// Writes the bytes, flushed and closed; false with errno set when any of it failed.
// Writes the picture; answers why not, or nothing. A screenshot replaces only a picture: never
// through a link, never a device or a FIFO, never a file that does not start as a JPEG does, so
// that a name planted in the screenshots folder (or given by a scenario) changes nothing else.
std::string writeFile(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
    const int fd =
        ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return errno == ELOOP ? "it is a link" : std::strerror(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return "it is not a regular file";
    }
    unsigned char head[3] = {};
    if (st.st_size > 0 &&
        (::pread(fd, head, 3, 0) != 3 || head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF)) {
        ::close(fd);
        return "a file that is not a picture is there";
    }
    std::string why;
    if (::ftruncate(fd, 0) != 0) why = std::strerror(errno);
    for (size_t done = 0; why.empty() && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            why = std::strerror(errno);
        else
            done += size_t(n);
    }
    if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
    return why;
}

}  // namespace

std::unique_ptr<OffscreenFrame> OffscreenFrame::create(int w, int h,
                                                       raster::SpriteImages::Options sprites) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kRasterFormat);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "render: cannot make a %d x %d offscreen picture (%s).\n", w, h,
                     SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<OffscreenFrame>(new OffscreenFrame(surface, renderer, sprites));
}

OffscreenFrame::OffscreenFrame(SDL_Surface* surface, SDL_Renderer* renderer,
                               raster::SpriteImages::Options sprites)
    : surface_(surface), renderer_(renderer) {
    drawer_ = std::make_unique<ScreenDrawer>(renderer_, RendererKind::Software, sprites);
    drawer_->setDirectTarget([surface] { return surface; });
}

OffscreenFrame::~OffscreenFrame() {
    drawer_.reset();  // its textures belong to the renderer
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

Vec2 OffscreenFrame::size() const {
    return {float(surface_->w), float(surface_->h)};
}

void OffscreenFrame::draw(World& world) {
    drawer_->draw(world, size());
    drawer_->finish();
    SDL_RenderFlush(renderer_);
    drawer_->endFrame();
}

bool OffscreenFrame::saveJpeg(World& world, const std::filesystem::path& file) const {
    return saveRendererJpeg(world, renderer_, size(), file);
}

uint32_t OffscreenFrame::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    Uint32 raw = static_cast<const Uint32*>(surface_->pixels)[y * (surface_->pitch / 4) + x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(raw, surface_->format, &r, &g, &b, &a);
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | a;
}

const uint32_t* OffscreenFrame::row(int y) const {
    if (y < 0 || y >= surface_->h) return nullptr;
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) +
                                             size_t(y) * size_t(surface_->pitch));
}

bool saveRendererJpeg(World& world, SDL_Renderer* renderer, Vec2 size,
                      const std::filesystem::path& file) {
    static const bool jpegReady = (IMG_Init(IMG_INIT_JPG) & IMG_INIT_JPG) != 0;
    (void)jpegReady;  // SDL_image falls back to its own encoder when libjpeg is missing
    int w = int(size.x), h = int(size.y);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        world.log().error(std::string("screenshot: no memory for the picture: ") + SDL_GetError());
        return false;
    }
    SDL_RenderFlush(renderer);
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                   shot->pitch) == 0;
    std::vector<unsigned char> jpeg;
    SDL_RWops* rw = ok ? memoryWriter(jpeg) : nullptr;
    ok = rw && IMG_SaveJPG_RW(shot, rw, 1, 90) == 0 && !jpeg.empty();
    if (!ok) {
        world.log().error(std::string("screenshot: could not encode the picture (") +
                          SDL_GetError() + ").");
    } else if (const std::string why = writeFile(file, jpeg); !why.empty()) {
        ok = false;
        world.log().error("screenshot: could not write " + file.string() + " (" + why +
                          "); check that the folder exists, is writable and has space, and "
                          "that only pictures are kept under that name.");
    }
    SDL_FreeSurface(shot);
    return ok;
}

}  // namespace gf::sdl
