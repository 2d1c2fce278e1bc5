// The compositor's side of every Wayland object Tarvel makes: the version it binds each global
// at, and a listener for each interface with a slot for every event of that version.
//
// A compositor sends whatever events the bound version has, and libwayland calls the listener's
// slot for each without looking: an empty slot is a crash, and a slot past the listener's end
// reads whatever lies there. So each global is bound at no more than the version chosen here
// and no more than the headers Tarvel was built with describe, and every slot is filled.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <span>

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace rt::wayland {

// The highest version of each global Tarvel binds; a compositor that offers less is bound at
// what it offers (wl_compositor and wl_seat have a least version, in connection.cpp).
struct Versions {
  // 6 tells the buffer scale the compositor prefers (wl_surface.preferred_buffer_scale); 4 has
  // damage_buffer, which is all the rest needs.
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
  static constexpr std::uint32_t kCompositor = WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION;
#else
  static constexpr std::uint32_t kCompositor = 4;
#endif
  static constexpr std::uint32_t kShm = 1;
  // 6 adds the suspended state; every version up to it has the same events.
  static constexpr std::uint32_t kShell = 6;
  static constexpr std::uint32_t kOutput = 4;
  // 5 releases its keyboard and pointer; later ones add pointer events Tarvel has no use for.
  static constexpr std::uint32_t kSeat = 5;
  static constexpr std::uint32_t kViewporter = 1;
  static constexpr std::uint32_t kFractionalScale = 1;
  static constexpr std::uint32_t kDecorations = 1;
};

// The version to bind a global at: the one wanted, capped by what the compositor offers and by
// what the headers describe.
std::uint32_t VersionToBind(const wl_interface& interface, std::uint32_t offered,
                            std::uint32_t wanted);

// The listeners; `data` is the Connection for the registry, the shell and the seat's devices,
// the Output for an output, the Window for a window's objects, and the Slot for a buffer.
extern const wl_registry_listener kRegistryListener;
extern const xdg_wm_base_listener kShellListener;
extern const wl_output_listener kOutputListener;
extern const wl_seat_listener kSeatListener;
extern const wl_keyboard_listener kKeyboardListener;
extern const wl_pointer_listener kPointerListener;
extern const wl_surface_listener kSurfaceListener;
extern const xdg_surface_listener kXdgSurfaceListener;
extern const xdg_toplevel_listener kToplevelListener;
extern const wp_fractional_scale_v1_listener kFractionalScaleListener;
extern const zxdg_toplevel_decoration_v1_listener kDecorationListener;
extern const wl_callback_listener kFrameListener;
extern const wl_buffer_listener kReleaseListener;

// Each listener with the interface it listens to and the highest version that interface's
// objects can have: what a check of the slots goes through.
struct ListenerUse {
  const wl_interface* interface;
  std::uint32_t version;
  const void* listener;
  std::size_t slots;
};
std::span<const ListenerUse> ListenersInUse();

}  // namespace rt::wayland
