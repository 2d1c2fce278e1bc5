// The seat a Wayland connection listens to: keyboard and pointer input for Tarvel's windows
// (the keys and clicks an error box answers to), and the pointer's image over them.
#include "runtime/wayland/connection.h"

#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-cursor.h>

#include "runtime/wayland/listeners.h"
#include "runtime/wayland/window.h"

namespace rt::wayland {

void Connection::ListenToSeat() {
  wl_seat_add_listener(seat_.get(), &kSeatListener, this);
}

// Takes the seat's whole capability mask each time it changes. A device is made only when its bit
// is set and none is held, and dropped only when its bit is clear and one is held, so a repeated
// mask changes nothing. Focus is cleared with its device, so Key and PointerButton find no window
// afterwards.
void Connection::SeatCapabilities(std::uint32_t capabilities) {
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (keyboard && !keyboard_) {
    keyboard_.reset(wl_seat_get_keyboard(seat_.get()));
    wl_keyboard_add_listener(keyboard_.get(), &kKeyboardListener, this);
  } else if (!keyboard && keyboard_) {
    keyboard_.reset();
    keyboard_focus_ = nullptr;
  }
  if (pointer && !pointer_) {
    pointer_.reset(wl_seat_get_pointer(seat_.get()));
    wl_pointer_add_listener(pointer_.get(), &kPointerListener, this);
  } else if (!pointer && pointer_) {
    pointer_.reset();
    pointer_focus_ = nullptr;
  }
}

// Each Window registers itself as its surface's listener data, which becomes the surface's user
// data, so this recovers the Window. A null focus gives null, and every caller then returns early.
Window* Connection::WindowOf(wl_surface* surface) {
  return surface ? static_cast<Window*>(wl_surface_get_user_data(surface)) : nullptr;
}

// Only presses reach the queue; releases are dropped. Enter and keypad Enter both give kEnter, and
// any code other than the four checked gives kOther, so each press on a focused window queues one
// kKeyPressed.
void Connection::Key(std::uint32_t key, std::uint32_t state) {
  const Window* window = WindowOf(keyboard_focus_);
  if (!window || state != WL_KEYBOARD_KEY_STATE_PRESSED) {
    return;
  }
  rt::Key pressed = rt::Key::kOther;
  if (key == KEY_ENTER || key == KEY_KPENTER) {
    pressed = rt::Key::kEnter;
  } else if (key == KEY_ESC) {
    pressed = rt::Key::kEscape;
  } else if (key == KEY_SPACE) {
    pressed = rt::Key::kSpace;
  }
  events_.push_back(
      {.kind = WindowEvent::Kind::kKeyPressed, .window = window->id(), .key = pressed});
}

// The cursor is set here because wl_pointer_set_cursor needs the enter serial. The entry position
// is kept so that a click with no motion after entering still has a point.
void Connection::PointerEnter(std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                              wl_fixed_t y) {
  pointer_focus_ = surface;
  pointer_x_ = x;
  pointer_y_ = y;
  if (const Window* window = WindowOf(surface)) {
    ShowCursor(serial, *window);
  }
}

// Coordinates stay in wl_fixed_t until a button needs them.
void Connection::PointerMotion(wl_fixed_t x, wl_fixed_t y) {
  pointer_x_ = x;
  pointer_y_ = y;
}

// Only the left button counts, and both press and release are queued at the last known position.
void Connection::PointerButton(std::uint32_t button, std::uint32_t state) {
  const Window* window = WindowOf(pointer_focus_);
  if (!window || button != BTN_LEFT) {
    return;
  }
  // Surface coordinates are logical; the runtime thinks in the window's device pixels.
  const double scale = window->Scale();
  const PixelPoint point{static_cast<int>(wl_fixed_to_double(pointer_x_) * scale),
                         static_cast<int>(wl_fixed_to_double(pointer_y_) * scale)};
  events_.push_back({.kind = state == WL_POINTER_BUTTON_STATE_PRESSED
                                 ? WindowEvent::Kind::kButtonPressed
                                 : WindowEvent::Kind::kButtonReleased,
                     .window = window->id(),
                     .point = point});
}

// The theme is reloaded only when the window's integer scale differs from the one it was loaded
// at; at scale 2 it loads at size 48.
void Connection::ShowCursor(std::uint32_t serial, const Window& window) {
  const int scale = window.IntegerScale();
  if (!cursor_theme_ || cursor_scale_ != scale) {
    if (cursor_theme_) {
      wl_cursor_theme_destroy(cursor_theme_);
    }
    // The user's theme, or libwayland-cursor's own arrow where there is none.
    cursor_theme_ = wl_cursor_theme_load(nullptr, 24 * scale, shm_.get());
    cursor_scale_ = scale;
  }
  wl_cursor* cursor =
      cursor_theme_ ? wl_cursor_theme_get_cursor(cursor_theme_, "left_ptr") : nullptr;
  // With no theme, no "left_ptr" cursor or no image, nothing is set at all.
  if (!cursor || cursor->image_count == 0) {
    return;
  }
  wl_cursor_image* image = cursor->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (!buffer) {
    return;
  }
  // One cursor surface is made on first use and reused for every window.
  if (!cursor_surface_) {
    cursor_surface_.reset(wl_compositor_create_surface(compositor_.get()));
  }
  // The image is sized for the scaled theme, so the buffer scale shows it at logical size.
  // wl_pointer_set_cursor takes surface-local coordinates, so the hotspot is divided by the scale:
  // a hotspot of 8 at scale 2 becomes 4.
  wl_surface_set_buffer_scale(cursor_surface_.get(), scale);
  wl_surface_attach(cursor_surface_.get(), buffer, 0, 0);
  wl_surface_damage_buffer(cursor_surface_.get(), 0, 0, static_cast<std::int32_t>(image->width),
                           static_cast<std::int32_t>(image->height));
  wl_surface_commit(cursor_surface_.get());
  wl_pointer_set_cursor(pointer_.get(), serial, cursor_surface_.get(),
                        static_cast<std::int32_t>(image->hotspot_x) / scale,
                        static_cast<std::int32_t>(image->hotspot_y) / scale);
}

}  // namespace rt::wayland
