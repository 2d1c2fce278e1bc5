// Surfaces for GDI's text engine, which draws its text into a scratch bitmap of its own: plain
// memory, so a surface keeps nothing more.
#include "runtime/surface.h"

namespace rt {

struct Surface::Native {};

Surface::Surface(const PixelBuffer& buffer)
    : buffer_(Drawable(buffer)), native_(std::make_unique<Native>()) {}

Surface::~Surface() = default;

bool Surface::FillNatively(const PixelRect& /*area*/, Color /*color*/) {
  return false;
}

}  // namespace rt
