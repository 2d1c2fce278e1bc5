// What a surface keeps in the browser: whether its pixels are the ones a canvas of the page
// shows (web/page.js says which). Such a surface is drawn straight onto that canvas with the
// browser's own fills and text, and its memory is never written; any other is plain memory.
#pragma once

#include "runtime/surface.h"

namespace rt {

struct Surface::Native {
  bool on_canvas = false;
};

}  // namespace rt
