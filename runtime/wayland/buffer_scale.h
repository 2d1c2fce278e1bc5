// The whole-number scale a Wayland window's buffers are drawn at, where the compositor offers
// no fractional scale.
#pragma once

#include <algorithm>
#include <span>

namespace rt::wayland {

// The compositor's own word where it gave one (`preferred`, from wl_surface's
// preferred_buffer_scale; 0 where it did not): it knows what it will show the window at, also
// when the window spans outputs or an output is about to change. Else the densest of the
// outputs the window is on, so the text is crisp there and scaled down, not up, on the others.
// 0 while neither is known.
inline int BufferScale(int preferred, std::span<const int> output_scales) {
  if (preferred > 0) {
    return preferred;
  }
  int densest = 0;
  for (const int scale : output_scales) {
    densest = std::max(densest, scale);
  }
  return densest;
}

}  // namespace rt::wayland
