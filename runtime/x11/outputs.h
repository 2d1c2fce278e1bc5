// The outputs of an X server as RandR tells them: which part of the screen each shows and how
// often it refreshes, to the nanosecond (from its mode's dot clock and totals). Asked again
// whenever RandR says they changed, so that a window's frames follow the output it is on.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "runtime/backend.h"

namespace rt::x11 {

class Outputs {
 public:
  // Reads the outputs in use and asks RandR to tell of their changes. Without RandR there are
  // none.
  Outputs(xcb_connection_t* connection, xcb_window_t root);

  // Whether an event of `type` is RandR's word that the outputs changed.
  bool IsChange(std::uint8_t type) const;
  // Reads them again.
  void Query();
  // The refresh period of the output showing `point` of the screen (or of the first in use,
  // where none does); zero where it is not told (a virtual server tells none).
  Duration PeriodAt(PixelPoint point) const;

 private:
  struct Crtc {
    PixelRect area;
    Duration period;
  };

  xcb_connection_t* connection_;
  xcb_window_t root_;
  std::uint8_t first_event_ = 0;  // 0 without RandR
  std::vector<Crtc> crtcs_;
};

// Where the middle of `window` is on the screen (one round trip).
PixelPoint CentreOf(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window);

}  // namespace rt::x11
