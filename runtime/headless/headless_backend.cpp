/*
 * Implements a backend with no display: each window is a block of 32-bit pixels in memory, and the
 * clock moves only when WaitUntil advances it. Windows sit in a vector indexed by WindowId and are
 * never removed, so an id stays valid after its window closes. Presenting window 0 counts the
 * frame, records when a modelled display shows it and sets call_back_at_, which blocks the next
 * present until WaitUntil delivers kFrameReady. The scripting methods only append to script_, so
 * they may be called in any order; WaitUntil delivers entries by time.
 */
#include "runtime/headless/headless_backend.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rt {

HeadlessBackend::HeadlessBackend(Duration frame_period, float scale)
    : frame_period_(frame_period), scale_(scale) {}

HeadlessBackend::Opened& HeadlessBackend::At(WindowId window) {
  // The id is an index into windows_, and at() throws std::out_of_range for any id that OpenWindow
  // never returned.
  return windows_.at(static_cast<std::size_t>(window));
}

const HeadlessBackend::Opened& HeadlessBackend::At(WindowId window) const {
  return windows_.at(static_cast<std::size_t>(window));
}

WindowId HeadlessBackend::OpenWindow(const WindowSpec& window) {
  Opened made{window, {}, true};
  // The client size is clamped to at least 1×1, so a window always has pixels; a requested 0×300
  // becomes 1×300, with a buffer of 300 pixels.
  made.wanted.client = {std::max(window.client.width, 1), std::max(window.client.height, 1)};
  made.pixels.assign(static_cast<std::size_t>(made.wanted.client.width) *
                         static_cast<std::size_t>(made.wanted.client.height),
                     0);
  // Every dialog is recorded for ErrorBoxes when it opens, whether or not it is closed later.
  if (window.role == WindowSpec::Role::kDialog) {
    error_boxes_.push_back(window.title + ": " + window.text);
  }
  windows_.push_back(std::move(made));
  // Because windows are never erased, the id equals the number of windows opened before; the first
  // window opened is 0, and only window 0 is paced.
  return static_cast<WindowId>(windows_.size() - 1);
}

void HeadlessBackend::CloseWindow(WindowId window) {
  At(window).open = false;  // its pixels stay, for a test to look at
}

bool HeadlessBackend::IsOpen(WindowId window) const {
  return At(window).open;
}

const WindowSpec& HeadlessBackend::Window(WindowId window) const {
  return At(window).wanted;
}

bool HeadlessBackend::CanPresent(WindowId window) const {
  // While a call back is pending, only window 0 is kept from presenting; any other open window can
  // present at any time.
  return At(window).open && (window != 0 || !call_back_at_);
}

PixelBuffer HeadlessBackend::Buffer(WindowId window) {
  Opened& w = At(window);
  // The stride is in bytes: four per 32-bit pixel.
  return {w.pixels.data(), w.wanted.client.width, w.wanted.client.height,
          w.wanted.client.width * 4};
}

void HeadlessBackend::Present(WindowId window, std::span<const PixelRect> /*damage*/) {
  // Painting already writes straight into the window's pixels, so presents of other windows are
  // neither counted nor paced.
  if (window != 0) {
    return;
  }
  ++presents_;
  if (display_) {
    shown_at_.push_back(display_->ShowsAt(now_));
  }
  // With no refresh and no display that calls back, call_back_at_ stays empty and CanPresent never
  // blocks window 0.
  if (refresh_ > Duration::zero() || (display_ && display_->CallsBack())) {
    call_back_at_ = CallBackFor(now_);
  }
  if (on_present_) {
    on_present_();
  }
}

WindowId HeadlessBackend::Topmost() const {
  // Scans from the last opened window down, so the newest open window is topmost; with window 0
  // open and window 1 closed it returns 0.
  for (auto i = static_cast<WindowId>(windows_.size()) - 1; i >= 0; --i) {
    if (At(i).open) {
      return i;
    }
  }
  return kNoWindow;
}

// Each call moves now_ forward only, because every assignment takes a max, and adds at most one
// event.
void HeadlessBackend::WaitUntil(TimePoint deadline, std::vector<WindowEvent>& events) {
  ++waits_;
  const WindowId top = Topmost();
  // The close request is returned without moving the clock. A test that scripts KeyAt or ClickAt
  // keeps the dialog open until those inputs are delivered.
  if (top != kNoWindow && At(top).wanted.role == WindowSpec::Role::kDialog &&
      std::none_of(script_.begin(), script_.end(), [](const Scripted& s) { return s.to_top; })) {
    events.push_back({.kind = WindowEvent::Kind::kCloseRequested, .window = top});
    return;
  }
  // min_element returns the first of equal times, so entries due together come in the order they
  // were scripted. This keeps ClickAt's press ahead of its release.
  auto first =
      std::min_element(script_.begin(), script_.end(),
                       [](const Scripted& a, const Scripted& b) { return a.when < b.when; });
  // The display's call back comes like any other event, in time order.
  const bool calls_back = call_back_at_ && !hidden_ && *call_back_at_ <= deadline &&
                          (first == script_.end() || *call_back_at_ <= first->when);
  // A call back wins a tie with a scripted event at the same moment, and it is held back entirely
  // while the window is hidden.
  if (calls_back) {
    // Paced by the clock, the call is read when the wait ends: at its deadline, or at the
    // next scripted event.
    const TimePoint read = first == script_.end() ? deadline : std::min(deadline, first->when);
    // For example, with a call back due at 16 ms, a deadline of 20 ms and nothing scripted, the
    // clock goes to 20 ms when paced by the clock and to 16 ms otherwise.
    now_ = std::max(now_, by_clock_ ? read : *call_back_at_);
    // Clearing the pending call back lets window 0 present again.
    call_back_at_.reset();
    events.push_back({.kind = WindowEvent::Kind::kFrameReady, .window = 0});
    return;
  }
  if (first == script_.end() || first->when > deadline) {
    // The virtual clock can only jump to a moment, so an endless wait with nothing due would hang;
    // it throws instead.
    if (deadline == kNoDeadline) {
      throw std::logic_error("headless: waiting for an event that nothing will send");
    }
    now_ = std::max(now_, deadline);
    return;
  }
  // A visibility entry only changes hidden_; it becomes an event only when `told` is set.
  if (first->visibility != 0) {
    now_ = std::max(now_, first->when);
    hidden_ = first->visibility < 0;
    if (!hidden_ && call_back_at_) {
      // A call back suspended while hidden is moved to at least what a frame committed now would
      // get, so it never fires in the past; a call back due at 16 ms, hidden from 10 ms and shown
      // at 100 ms, comes at CallBackFor(100 ms).
      call_back_at_ = std::max(*call_back_at_, CallBackFor(now_));
    }
    if (first->told) {
      events.push_back(
          {.kind = WindowEvent::Kind::kVisibilityChanged, .window = 0, .visible = !hidden_});
    }
    script_.erase(first);
    return;
  }
  now_ = std::max(now_, first->when);
  WindowEvent event = first->event;
  if (first->to_top) {
    // The target is the topmost window found at the start of this wait.
    event.window = top;
  }
  script_.erase(first);
  // A rescale keeps the window's physical size: 800×600 going from scale 1.0 to 1.5 becomes
  // 1200×900, and 101 pixels going to 1.25 rounds from 126.25 to 126.
  if (event.kind == WindowEvent::Kind::kScaleChanged) {
    const PixelSize old = At(event.window).wanted.client;
    const float factor = event.scale / scale_;
    event.size = {static_cast<int>(std::lround(static_cast<float>(old.width) * factor)),
                  static_cast<int>(std::lround(static_cast<float>(old.height) * factor))};
    scale_ = event.scale;
  }
  if (event.kind == WindowEvent::Kind::kPeriodChanged) {
    frame_period_ = event.period;
  }
  if ((event.kind == WindowEvent::Kind::kResized ||
       event.kind == WindowEvent::Kind::kScaleChanged) &&
      event.window != kNoWindow) {
    Opened& w = At(event.window);
    w.wanted.client = event.size;
    // The pixels are reallocated and zeroed at the new size, so the old frame is gone until the
    // program paints again.
    w.pixels.assign(
        static_cast<std::size_t>(event.size.width) * static_cast<std::size_t>(event.size.height),
        0);
  }
  events.push_back(event);
}

void HeadlessBackend::Script(TimePoint when, WindowEvent event, bool to_top) {
  script_.push_back({when, event, to_top});
}

void HeadlessBackend::HideAt(TimePoint when, bool told) {
  // Visibility entries carry an empty event, which WaitUntil never delivers.
  script_.push_back({.when = when, .event = {}, .visibility = -1, .told = told});
}

void HeadlessBackend::ShowAt(TimePoint when, bool told) {
  script_.push_back({.when = when, .event = {}, .visibility = 1, .told = told});
}

void HeadlessBackend::PaceLikeACompositor(const Compositor& compositor) {
  // Emplacing replaces any earlier model, starting its runs, stalls and jitter sequence afresh.
  display_.emplace(compositor);
}

ModelDisplay& HeadlessBackend::Display() {
  if (!display_) {
    throw std::logic_error("the display is scripted before PaceLikeACompositor");
  }
  return *display_;
}

const ModelDisplay& HeadlessBackend::Display() const {
  if (!display_) {
    throw std::logic_error("the display is scripted before PaceLikeACompositor");
  }
  return *display_;
}

void HeadlessBackend::RetimeAt(TimePoint from, Duration period) {
  Display().Retime(from, period);
}

void HeadlessBackend::StallAt(TimePoint from, Duration length) {
  Display().Stall(from, length);
}

void HeadlessBackend::PeriodChangeAt(TimePoint when, Duration period) {
  Script(when, {.kind = WindowEvent::Kind::kPeriodChanged, .window = 0, .period = period}, false);
}

TimePoint HeadlessBackend::CallBackFor(TimePoint now) {
  // Without a model, the call back comes refresh_ after the commit; a commit at 0 with a 16 ms
  // refresh is called back at 16 ms.
  return display_ ? display_->CallBackFor(now) : now + refresh_;
}

void HeadlessBackend::CloseAt(TimePoint when) {
  Script(when, {.kind = WindowEvent::Kind::kCloseRequested, .window = 0}, false);
}

void HeadlessBackend::ResizeAt(TimePoint when, PixelSize client) {
  Script(when, {.kind = WindowEvent::Kind::kResized, .window = 0, .size = client}, false);
}

void HeadlessBackend::RescaleAt(TimePoint when, float scale) {
  Script(when, {.kind = WindowEvent::Kind::kScaleChanged, .window = 0, .scale = scale}, false);
}

void HeadlessBackend::KeyAt(TimePoint when, Key key) {
  // The window is left unset here; delivery fills it in with the topmost window.
  Script(when, {.kind = WindowEvent::Kind::kKeyPressed, .key = key}, true);
}

void HeadlessBackend::PressAt(TimePoint when, PixelPoint point) {
  Script(when, {.kind = WindowEvent::Kind::kButtonPressed, .point = point}, true);
}

void HeadlessBackend::ReleaseAt(TimePoint when, PixelPoint point) {
  Script(when, {.kind = WindowEvent::Kind::kButtonReleased, .point = point}, true);
}

void HeadlessBackend::ClickAt(TimePoint when, PixelPoint point) {
  // Both entries share one time, so it takes two waits to deliver them, the press first.
  PressAt(when, point);
  ReleaseAt(when, point);
}

void HeadlessBackend::CloseTopAt(TimePoint when) {
  Script(when, {.kind = WindowEvent::Kind::kCloseRequested}, true);
}

Color HeadlessBackend::PixelAt(WindowId window, int x, int y) const {
  const Opened& w = At(window);
  const std::uint32_t pixel =
      w.pixels.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(w.wanted.client.width) +
                  static_cast<std::size_t>(x));
  // The three bytes below the top byte, from high to low, become the color's three components in
  // order; the top byte is ignored.
  return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
          static_cast<std::uint8_t>(pixel)};
}

}  // namespace rt
