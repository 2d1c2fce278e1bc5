// The connection to a Wayland compositor: connecting, binding the globals Tarvel needs as the
// registry offers them, the outputs and what they say about themselves, and why it was lost.
// The seat's input is in seat.cpp.
#include "runtime/wayland/connection.h"

#include <wayland-cursor.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "runtime/native/error_text.h"
#include "runtime/wayland/listeners.h"

namespace rt::wayland {

namespace {

// Binds a global at the lowest of three versions: the one the compositor offers, the one wanted,
// and the one the linked interface description knows. For example, offered 6, wanted 4 and known 5
// binds version 4.
template <class T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
  return static_cast<T*>(
      wl_registry_bind(registry, name, interface, VersionToBind(*interface, offered, wanted)));
}

}  // namespace

// Throws PlatformError when no compositor answers or a required global is missing. A failed round
// trip goes to Lost, which always throws as well.
Connection::Connection(std::vector<WindowEvent>& events) : events_(events) {
  display_ = wl_display_connect(nullptr);
  if (!display_) {
    // The program has one thread and never changes its environment.
    const char* name = std::getenv("WAYLAND_DISPLAY");  // NOLINT(concurrency-mt-unsafe)
    // The message names WAYLAND_DISPLAY where it is set and not empty, else wayland-0, followed by
    // the text of errno from the failed connect.
    throw PlatformError(std::string("cannot open a display: no Wayland compositor at ") +
                        (name && *name ? name : "wayland-0") + " (" + ErrorText(errno) + ")");
  }
  // The listener gets `this`, so AddGlobal and RemoveGlobal run on this connection during the
  // round trips below, and later whenever events are dispatched.
  registry_.reset(wl_display_get_registry(display_));
  wl_registry_add_listener(registry_.get(), &kRegistryListener, this);
  // Two round trips: the globals, then what the outputs and the seat say about themselves.
  if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
    Lost();
  }
  // Reports the first one missing, checked in this order. Viewporter, fractional scale,
  // decorations, seat and outputs are optional. A compositor below version 4 is never bound, so it
  // counts as missing.
  const char* missing = !compositor_ ? "wl_compositor 4"
                        : !shm_      ? "wl_shm"
                        : !shell_    ? "xdg_wm_base"
                                     : nullptr;
  if (missing) {
    throw PlatformError(std::string("cannot open a display: the Wayland compositor has no ") +
                        missing);
  }
}

// The cursor theme and every proxy are destroyed before the display is disconnected, with the
// registry last, because proxies cannot outlive their display.
Connection::~Connection() {
  if (cursor_theme_) {
    wl_cursor_theme_destroy(cursor_theme_);
  }
  cursor_surface_.reset();
  pointer_.reset();
  keyboard_.reset();
  seat_.reset();
  outputs_.clear();
  decorations_.reset();
  fractional_scale_.reset();
  viewporter_.reset();
  shell_.reset();
  shm_.reset();
  compositor_.reset();
  registry_.reset();
  wl_display_disconnect(display_);
}

// Called once per global announced by the registry; interfaces not named here are ignored. A
// compositor offering only wl_compositor 3 leaves compositor_ null, and the constructor then
// throws.
void Connection::AddGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                           std::uint32_t version) {
  const std::string_view is(interface);
  if (is == wl_compositor_interface.name && version >= 4) {
    // Version 4 has damage_buffer, in buffer pixels whatever the scale.
    compositor_.reset(Bind<wl_compositor>(registry, name, &wl_compositor_interface, version,
                                          Versions::kCompositor));
  } else if (is == wl_shm_interface.name) {
    shm_.reset(Bind<wl_shm>(registry, name, &wl_shm_interface, version, Versions::kShm));
  } else if (is == xdg_wm_base_interface.name) {
    shell_.reset(
        Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, Versions::kShell));
    xdg_wm_base_add_listener(shell_.get(), &kShellListener, this);
  } else if (is == wp_viewporter_interface.name) {
    viewporter_.reset(Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version,
                                          Versions::kViewporter));
  } else if (is == wp_fractional_scale_manager_v1_interface.name) {
    fractional_scale_.reset(Bind<wp_fractional_scale_manager_v1>(
        registry, name, &wp_fractional_scale_manager_v1_interface, version,
        Versions::kFractionalScale));
  } else if (is == zxdg_decoration_manager_v1_interface.name) {
    decorations_.reset(Bind<zxdg_decoration_manager_v1>(
        registry, name, &zxdg_decoration_manager_v1_interface, version, Versions::kDecorations));
  } else if (is == wl_seat_interface.name && version >= 3 && !seat_) {
    // Version 3 lets a keyboard or pointer be released when the seat loses it.
    seat_.reset(Bind<wl_seat>(registry, name, &wl_seat_interface, version, Versions::kSeat));
    // Only the first seat at version 3 or more is bound. Any later seat finds seat_ set and is
    // ignored.
    ListenToSeat();
  } else if (is == wl_output_interface.name && version >= 2) {
    // The Output is the listener's data, so it lives on the heap and keeps its address when
    // outputs_ grows. Its registry name lets RemoveGlobal find it.
    auto output = std::make_unique<Output>();
    output->connection = this;
    output->name = name;
    output->output.reset(
        Bind<wl_output>(registry, name, &wl_output_interface, version, Versions::kOutput));
    wl_output_add_listener(output->output.get(), &kOutputListener, output.get());
    outputs_.push_back(std::move(output));
  }
}

// Only outputs are dropped when a global goes away. Erasing one destroys its Output and the
// wl_output it owns.
void Connection::RemoveGlobal(std::uint32_t name) {
  std::erase_if(outputs_,
                [name](const std::unique_ptr<Output>& output) { return output->name == name; });
}

int Connection::LargestScale() const {
  // Starting at 1 gives scale 1 while no output is known.
  int scale = 1;
  for (const auto& output : outputs_) {
    scale = std::max(scale, output->scale);
  }
  return scale;
}

const Output* Connection::FindOutput(const wl_output* output) const {
  for (const auto& each : outputs_) {
    if (each->output.get() == output) {
      return each.get();
    }
  }
  return nullptr;
}

int Connection::RefreshMilliHz(const wl_output* output) const {
  if (const Output* found = FindOutput(output)) {
    return found->refresh_mhz;
  }
  // An unknown output falls back to the first one's current refresh. The value is in millihertz,
  // so 60 Hz is 60000. With no outputs at all it gives 0.
  return outputs_.empty() ? 0 : outputs_.front()->refresh_mhz;
}

// Always throws. A protocol error names the interface and its error code; anything else is
// reported as the server closing the connection.
void Connection::Lost() const {
  if (wl_display_get_error(display_) == EPROTO) {
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
    throw PlatformError(std::string("the display server refused a request (") +
                        (interface ? interface->name : "unknown") + " error " +
                        std::to_string(code) + ")");
  }
  throw PlatformError("lost the display: the display server closed the connection");
}

}  // namespace rt::wayland
