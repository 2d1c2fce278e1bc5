// How a Wayland window's frames reach the compositor: drawing into its buffers, presenting
// them with their damage, and the pacing that follows (a frame callback and buffers' release,
// a callback read early held back to its usual time, and the period of the outputs it is on).
#include "runtime/wayland/window.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "runtime/wayland/listeners.h"
#include "runtime/wayland/window_buffers.h"

namespace rt::wayland {

// One shared-memory allocation holds both buffers back to back, slot i starting at i times
// Bytes(size), with a row stride of width × 4 for XRGB8888: a 100-pixel-wide buffer has a 400-byte
// stride. Each slot is its own release listener's data and carries the set number, so Released can
// tell a replaced set from the current one.
Window::Buffers::Buffers(Window& window, wl_shm* shm, PixelSize buffer_size, int set_number)
    : size(buffer_size), set(set_number), memory(2 * Bytes(buffer_size)), pair(Half(0), Half(1)) {
  pool.reset(wl_shm_create_pool(shm, memory.fd(), static_cast<std::int32_t>(memory.size())));
  for (int i = 0; i < 2; ++i) {
    Slot& slot = slots[static_cast<std::size_t>(i)];
    slot.window = &window;
    slot.set = set_number;
    slot.index = i;
    slot.buffer.reset(
        wl_shm_pool_create_buffer(pool.get(), static_cast<std::int32_t>(Bytes(size)) * i,
                                  size.width, size.height, size.width * 4, WL_SHM_FORMAT_XRGB8888));
    wl_buffer_add_listener(slot.buffer.get(), &kReleaseListener, &slot);
  }
}

// A missing or wrongly sized set counts as free because Buffer will replace it. Presenting also
// needs the first configure, no awaited frame callback and no held one.
bool Window::CanPresent() const {
  const bool buffer_free = !buffers_ || buffers_->size != DeviceSize() || buffers_->pair.AnyFree();
  return configured_ && !frame_callback_ && !held_until_ && buffer_free;
}

PixelBuffer Window::Buffer() {
  const PixelSize size = DeviceSize();
  // A resize replaces the set. The old set is kept in retired_ only while the compositor still
  // holds one of its buffers; otherwise assigning the new set destroys it. The new set number
  // routes later releases correctly, and the scale is sent again with the new buffers.
  if (!buffers_ || buffers_->size != size) {
    if (buffers_ && buffers_->pair.AnyBusy()) {
      retired_.push_back(std::move(buffers_));
    }
    buffers_ = std::make_unique<Buffers>(*this, connection_.shm(), size, next_set_++);
    scale_sent_to_surface_ = false;
  }
  acquired_ = buffers_->pair.Acquire();
  if (acquired_ < 0) {
    throw PlatformError("drawing while the compositor holds both buffers");
  }
  return buffers_->pair.At(acquired_);
}

// Present without a prior Buffer call does nothing. With a fractional scale the buffer is attached
// at scale 1, and the viewport shows it at the logical size.
void Window::Present(std::span<const PixelRect> damage) {
  if (acquired_ < 0) {
    return;
  }
  wl_surface* surface = surface_.get();
  if (!scale_sent_to_surface_) {
    if (viewport_ && fractional_120ths_ != 0) {
      wl_surface_set_buffer_scale(surface, 1);
      wp_viewport_set_destination(viewport_.get(), logical_.width, logical_.height);
    } else {
      wl_surface_set_buffer_scale(surface, integer_scale_);
    }
    scale_sent_to_surface_ = true;
  }
  auto& slot = buffers_->slots[static_cast<std::size_t>(acquired_)];
  wl_surface_attach(surface, slot.buffer.get(), 0, 0);
  const PixelRect whole{0, 0, buffers_->size.width, buffers_->size.height};
  // The first frame damages the whole buffer, whatever damage is given; later frames damage only
  // the given rects, in buffer pixels.
  if (!shown_) {
    wl_surface_damage_buffer(surface, 0, 0, whole.width, whole.height);
  }
  for (const PixelRect& rect : damage) {
    wl_surface_damage_buffer(surface, rect.x, rect.y, rect.width, rect.height);
  }
  // Painting waits for this: it comes back once the compositor has shown the frame, and not
  // while the window is hidden.
  frame_callback_.reset(wl_surface_frame(surface));
  wl_callback_add_listener(frame_callback_.get(), &kFrameListener, this);
  wl_surface_commit(surface);
  forecast_.Committed();
  if (!shown_) {
    const PixelRect all[] = {whole};
    buffers_->pair.Presented(acquired_, all);
  } else {
    buffers_->pair.Presented(acquired_, damage);
  }
  acquired_ = -1;
  // Clearing ready_sent_ lets MaybeReady announce the next frame once this one's pacing is done.
  shown_ = true;
  ready_sent_ = false;
}

// The count is 10^12 / mHz, the period in nanoseconds: 60 000 mHz gives 16 666 666.
Duration PeriodOf(int refresh_mhz) {
  return Duration(1'000'000'000'000LL / (refresh_mhz > 0 ? refresh_mhz : 60'000));
}

// Outputs that are unknown or report 0 mHz leave the period as it was. On 60 Hz and 144 Hz outputs
// at once, 144 000 mHz wins, giving 6 944 444.
void Window::PeriodMayHaveChanged() {
  // On several outputs at once, the compositor calls back at least as often as the fastest.
  int mhz = 0;
  for (const wl_output* output : outputs_) {
    if (const Output* known = connection_.FindOutput(output)) {
      mhz = std::max(mhz, known->refresh_mhz);
    }
  }
  if (mhz <= 0 || PeriodOf(mhz) == period_) {
    return;
  }
  period_ = PeriodOf(mhz);
  forecast_.Restart(period_);
  connection_.events().push_back(
      {.kind = WindowEvent::Kind::kPeriodChanged, .window = id_, .period = period_});
}

void Window::SuspendedIs(bool suspended) {
  if (suspended != suspended_) {
    suspended_ = suspended;
    connection_.events().push_back(
        {.kind = WindowEvent::Kind::kVisibilityChanged, .window = id_, .visible = !suspended});
  }
}

std::optional<TimePoint> Window::LookForCallbackAt(TimePoint now) const {
  return frame_callback_ ? forecast_.LookAt(now) : std::nullopt;
}

// The forecast picks when to pass the callback on, from when the connection was read and whether
// it was watched. A later time is held, which keeps CanPresent false until ReleaseHeld passes it
// on; clock pacing never holds.
void Window::FrameDone() {
  frame_callback_.reset();
  const Connection::Reading& reading = connection_.LastReading();
  const TimePoint pass_on = forecast_.CalledBack(reading.at, reading.watched);
  if (pass_on > reading.at && !by_clock_) {
    held_until_ = pass_on;
    return;
  }
  MaybeReady();
}

void Window::PaceByClock(bool by_clock) {
  by_clock_ = by_clock;
  forecast_.PacedByClock(by_clock);
}

void Window::ReleaseHeld(TimePoint now) {
  if (held_until_ && now >= *held_until_) {
    held_until_.reset();
    MaybeReady();
  }
}

// A release of the current set may free the next frame. A release of a retired set only frees that
// set, and each retired set left with nothing busy is destroyed.
void Window::Released(int set, int index) {
  if (buffers_ && buffers_->set == set) {
    buffers_->pair.Release(index);
    MaybeReady();
    return;
  }
  for (const auto& old : retired_) {
    if (old->set == set) {
      old->pair.Release(index);
    }
  }
  DropIdleBuffers();
}

void Window::DropIdleBuffers() {
  std::erase_if(retired_, [](const std::unique_ptr<Buffers>& old) { return !old->pair.AnyBusy(); });
}

void Window::MaybeReady() {
  // ready_sent_ keeps this to one kFrameReady per presented frame, however many releases and
  // callbacks arrive.
  if (!ready_sent_ && shown_ && CanPresent()) {
    connection_.events().push_back({.kind = WindowEvent::Kind::kFrameReady, .window = id_});
    ready_sent_ = true;
  }
}

}  // namespace rt::wayland
