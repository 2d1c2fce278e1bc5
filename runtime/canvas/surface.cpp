// Surfaces in the browser: onto the page's canvas where it shows the pixels, else into memory.
#include "runtime/canvas/surface_native.h"

#include "runtime/canvas/text_js.h"

namespace rt {

Surface::Surface(const PixelBuffer& buffer)
    : buffer_(Drawable(buffer)), native_(std::make_unique<Native>()) {
  native_->on_canvas = tarvel_canvas_find(buffer_.pixels, buffer_.width, buffer_.height) != 0;
}

Surface::~Surface() = default;

bool Surface::FillNatively(const PixelRect& area, Color color) {
  if (!native_->on_canvas) {
    return false;
  }
  tarvel_canvas_fill(buffer_.pixels, area.x, area.y, area.width, area.height, Xrgb(color));
  return true;
}

}  // namespace rt
