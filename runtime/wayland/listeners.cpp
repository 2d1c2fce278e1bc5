// Every event Tarvel can be sent, handed to the object it is for. Events Tarvel has no use for
// get an empty function, never an empty slot.
#include "runtime/wayland/listeners.h"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "runtime/wayland/connection.h"
#include "runtime/wayland/window.h"
#include "runtime/wayland/window_buffers.h"

namespace rt::wayland {

namespace {

Connection& ConnectionOf(void* data) {
  return *static_cast<Connection*>(data);
}

Window& WindowOf(void* data) {
  return *static_cast<Window*>(data);
}

// Whether the compositor says nobody can see the toplevel (minimised, on another workspace, the
// screen locked): xdg-shell's suspended state, where the protocol built with has it.
bool Suspended([[maybe_unused]] const wl_array* states) {
#ifdef XDG_TOPLEVEL_STATE_SUSPENDED_SINCE_VERSION
  const auto* state = static_cast<const std::uint32_t*>(states->data);
  for (std::size_t i = 0; i < states->size / sizeof *state; ++i) {
    if (state[i] == XDG_TOPLEVEL_STATE_SUSPENDED) {
      return true;
    }
  }
#endif
  return false;
}

template <class Listener>
ListenerUse Use(const wl_interface& interface, std::uint32_t version, const Listener& listener) {
  return {&interface, version, &listener, sizeof(Listener) / sizeof(void (*)())};
}

}  // namespace

std::uint32_t VersionToBind(const wl_interface& interface, std::uint32_t offered,
                            std::uint32_t wanted) {
  return std::min({offered, wanted, static_cast<std::uint32_t>(interface.version)});
}

// The connection's.

constexpr wl_registry_listener kRegistryListener = {
    .global =
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
           std::uint32_t version) {
          ConnectionOf(data).AddGlobal(registry, name, interface, version);
        },
    .global_remove = [](void* data, wl_registry* /*registry*/,
                        std::uint32_t name) { ConnectionOf(data).RemoveGlobal(name); },
};

constexpr xdg_wm_base_listener kShellListener = {
    .ping = [](void* /*data*/, xdg_wm_base* shell,
               std::uint32_t serial) { xdg_wm_base_pong(shell, serial); },
};

// Outputs tell their scale and refresh rate; `done` closes each batch, and windows on them may
// then have a new scale.
constexpr wl_output_listener kOutputListener = {
    .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, const char*, const char*, std::int32_t) {},
    .mode =
        [](void* data, wl_output* /*output*/, std::uint32_t flags, std::int32_t /*width*/,
           std::int32_t /*height*/, std::int32_t refresh) {
          if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
            static_cast<Output*>(data)->refresh_mhz = refresh;
          }
        },
    .done = [](void* data, wl_output*) { static_cast<Output*>(data)->connection->OutputDone(); },
    .scale = [](void* data, wl_output* /*output*/,
                std::int32_t factor) { static_cast<Output*>(data)->scale = std::max(1, factor); },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

// The seat's.

constexpr wl_seat_listener kSeatListener = {
    .capabilities =
        [](void* data, wl_seat* /*seat*/, std::uint32_t capabilities) {
          ConnectionOf(data).SeatCapabilities(capabilities);
        },
    .name = [](void*, wl_seat*, const char*) {},
};

constexpr wl_keyboard_listener kKeyboardListener = {
    // Only a few keys matter and their evdev codes are enough: the keymap is not needed.
    .keymap = [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
    .enter = [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface,
                wl_array*) { ConnectionOf(data).KeyboardFocus(surface); },
    .leave = [](void* data, wl_keyboard*, std::uint32_t,
                wl_surface*) { ConnectionOf(data).KeyboardFocus(nullptr); },
    .key = [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
              std::uint32_t state) { ConnectionOf(data).Key(key, state); },
    .modifiers = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

// Slots past version 5 are filled too (the seat is bound at no more), so that headers that know
// more events still find every slot set.
constexpr wl_pointer_listener kPointerListener = {
    .enter = [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                wl_fixed_t y) { ConnectionOf(data).PointerEnter(serial, surface, x, y); },
    .leave = [](void* data, wl_pointer*, std::uint32_t,
                wl_surface*) { ConnectionOf(data).PointerLeave(); },
    .motion = [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x,
                 wl_fixed_t y) { ConnectionOf(data).PointerMotion(x, y); },
    .button = [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                 std::uint32_t state) { ConnectionOf(data).PointerButton(button, state); },
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
    .axis_relative_direction = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
#endif
};

// A window's.

constexpr wl_surface_listener kSurfaceListener = {
    .enter = [](void* data, wl_surface*, wl_output* output) { WindowOf(data).Entered(output); },
    .leave = [](void* data, wl_surface*, wl_output* output) { WindowOf(data).Left(output); },
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
    .preferred_buffer_scale =
        [](void* data, wl_surface*, std::int32_t factor) {
          WindowOf(data).PreferredBufferScale(factor);
        },
    // Tarvel draws upright and lets the compositor turn the picture for a turned output.
    .preferred_buffer_transform = [](void*, wl_surface*, std::uint32_t) {},
#endif
};

constexpr xdg_surface_listener kXdgSurfaceListener = {
    .configure = [](void* data, xdg_surface*,
                    std::uint32_t serial) { WindowOf(data).Configure(serial); },
};

constexpr xdg_toplevel_listener kToplevelListener = {
    .configure =
        [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
          WindowOf(data).ToplevelConfigure(width, height);
          WindowOf(data).SuspendedIs(Suspended(states));
        },
    .close = [](void* data, xdg_toplevel*) { WindowOf(data).CloseRequested(); },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

constexpr wp_fractional_scale_v1_listener kFractionalScaleListener = {
    .preferred_scale = [](void* data, wp_fractional_scale_v1*,
                          std::uint32_t scale) { WindowOf(data).PreferredScale(scale); },
};

constexpr zxdg_toplevel_decoration_v1_listener kDecorationListener = {
    .configure = [](void*, zxdg_toplevel_decoration_v1*, std::uint32_t) {},
};

constexpr wl_callback_listener kFrameListener = {
    .done = [](void* data, wl_callback*, std::uint32_t) { WindowOf(data).FrameDone(); },
};

constexpr wl_buffer_listener kReleaseListener = {
    .release =
        [](void* data, wl_buffer*) {
          const auto& slot = *static_cast<const Window::Buffers::Slot*>(data);
          slot.window->Released(slot.set, slot.index);
        },
};

std::span<const ListenerUse> ListenersInUse() {
  // Objects made by another take its version: surfaces the compositor's, a toplevel the
  // shell's, a keyboard the seat's; a frame callback and a buffer are always version 1.
  static const std::array uses = {
      Use(wl_registry_interface, 1, kRegistryListener),
      Use(xdg_wm_base_interface, Versions::kShell, kShellListener),
      Use(wl_output_interface, Versions::kOutput, kOutputListener),
      Use(wl_seat_interface, Versions::kSeat, kSeatListener),
      Use(wl_keyboard_interface, Versions::kSeat, kKeyboardListener),
      Use(wl_pointer_interface, Versions::kSeat, kPointerListener),
      Use(wl_surface_interface, Versions::kCompositor, kSurfaceListener),
      Use(xdg_surface_interface, Versions::kShell, kXdgSurfaceListener),
      Use(xdg_toplevel_interface, Versions::kShell, kToplevelListener),
      Use(wp_fractional_scale_v1_interface, Versions::kFractionalScale, kFractionalScaleListener),
      Use(zxdg_toplevel_decoration_v1_interface, Versions::kDecorations, kDecorationListener),
      Use(wl_callback_interface, 1, kFrameListener),
      Use(wl_buffer_interface, 1, kReleaseListener),
  };
  return uses;
}

}  // namespace rt::wayland
