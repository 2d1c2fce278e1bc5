// What Tarvel binds on a Wayland compositor and listens to: every event a compositor may send
// at the versions bound has a slot filled, and the buffer scale follows the compositor's word.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "runtime/wayland/buffer_scale.h"
#include "runtime/wayland/listeners.h"

namespace {

using rt::wayland::ListenersInUse;
using rt::wayland::ListenerUse;

// The version an event came in: libwayland writes it at the head of the event's signature.
std::uint32_t Since(const wl_message& event) {
  std::uint32_t since = 0;
  for (const char* c = event.signature; std::isdigit(static_cast<unsigned char>(*c)) != 0; ++c) {
    since = since * 10 + static_cast<std::uint32_t>(*c - '0');
  }
  return since == 0 ? 1 : since;
}

// How many events an object of `use`'s interface can be sent at the version it is bound at.
std::size_t EventsAtBoundVersion(const ListenerUse& use) {
  const std::uint32_t version =
      rt::wayland::VersionToBind(*use.interface, use.version, use.version);
  std::size_t count = 0;
  for (int i = 0; i < use.interface->event_count; ++i) {
    if (Since(use.interface->events[i]) <= version) {
      count = static_cast<std::size_t>(i) + 1;
    }
  }
  return count;
}

TEST(WaylandProtocol, EveryEventOfTheBoundVersionsHasAFilledSlot) {
  ASSERT_FALSE(ListenersInUse().empty());
  for (const ListenerUse& use : ListenersInUse()) {
    const std::size_t events = EventsAtBoundVersion(use);
    EXPECT_GE(use.slots, events) << use.interface->name << " has events the listener lacks";
    // libwayland reads a listener as this array of functions, one per event.
    std::vector<void (*)()> slots(use.slots);
    std::memcpy(slots.data(), use.listener, use.slots * sizeof(void (*)()));
    for (std::size_t i = 0; i < std::min(events, use.slots); ++i) {
      EXPECT_NE(slots[i], nullptr)
          << use.interface->name << "." << use.interface->events[i].name << " has an empty slot";
    }
  }
}

TEST(WaylandProtocol, NoGlobalIsBoundAboveWhatTheHeadersOrTheCompositorKnow) {
  const int known = wl_surface_interface.version;
  EXPECT_EQ(rt::wayland::VersionToBind(wl_compositor_interface, 99, 99),
            static_cast<std::uint32_t>(wl_compositor_interface.version));
  EXPECT_EQ(rt::wayland::VersionToBind(wl_compositor_interface, 4, 6), 4U);
  // Where the headers know wl_surface's preferred buffer scale, Tarvel asks for it.
  EXPECT_EQ(rt::wayland::Versions::kCompositor >= 6, known >= 6);
}

TEST(WaylandProtocol, BufferScaleIsTheCompositorsWordElseTheDensestOutput) {
  const std::array<int, 2> outputs = {1, 2};
  EXPECT_EQ(rt::wayland::BufferScale(0, outputs), 2);
  // The compositor may know better than the outputs: the window shown mostly on the plain one.
  EXPECT_EQ(rt::wayland::BufferScale(1, outputs), 1);
  EXPECT_EQ(rt::wayland::BufferScale(3, outputs), 3);
  EXPECT_EQ(rt::wayland::BufferScale(0, {}), 0);
}

}  // namespace
