/*
 * Runs the program's windows inside a browser page. Each window is a canvas opened through the
 * page's functions, with a pixel vector whose data the page is handed at open and again at resize.
 * The page's driver calls FrameArrived, then the loop, then FrameDone. FrameArrived fixes the
 * clock at the frame's stamp, lets the form present once and feeds the period estimate. It also
 * follows pixel-ratio changes and queues events, which WaitUntil hands over with pending input and
 * never waits. The form is window 0, the first one opened.
 */
#include "runtime/web/web_backend.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

#include "runtime/rect.h"
#include "runtime/web/page_js.h"

namespace rt::web {

namespace {

// Ids are positions in windows_, so the first window opened is the form, and only that first
// opening records a CSS size.
constexpr WindowId kForm = 0;

// Pixels of a length of CSS pixels at `ratio`.
int DevicePixels(double css, float ratio) {
  // Rounds to nearest: 100.5 CSS pixels at ratio 1.5 is 150.75, so 151 device pixels.
  return static_cast<int>(std::lround(css * ratio));
}

// A time on the page's clock, in milliseconds.
TimePoint PageTime(double milliseconds) {
  // Milliseconds to nanoseconds, truncated: 1.5 ms becomes 1'500'000 ns past the page clock's
  // zero.
  return TimePoint{} + Duration(static_cast<Duration::rep>(milliseconds * 1e6));
}

}  // namespace

TimePoint WebBackend::Now() const {
  // frame_time_ of 0 means outside a frame, so the live clock is read; the max keeps readings from
  // going back, e.g. a frame stamped 1000.0 after a reading of 1000.4 still gives 1000.4.
  last_now_ = std::max(last_now_, frame_time_ > 0 ? frame_time_ : emscripten_get_now());
  return PageTime(last_now_);
}

float WebBackend::Scale() const {
  // Until the form is open its size is not known: the page's ratio alone.
  return static_cast<float>(windows_.empty() ? tarvel_page_ratio()
                                             : tarvel_page_scale(css_width_, css_height_));
}

WebBackend::Window& WebBackend::At(WindowId window) {
  return windows_.at(static_cast<std::size_t>(window));
}

const WebBackend::Window& WebBackend::At(WindowId window) const {
  return windows_.at(static_cast<std::size_t>(window));
}

WindowId WebBackend::OpenWindow(const WindowSpec& wanted) {
  Window window;
  window.dialog = wanted.role == WindowSpec::Role::kDialog;
  window.size = wanted.client;
  window.pixels.assign(static_cast<std::size_t>(wanted.client.width) *
                           static_cast<std::size_t>(wanted.client.height),
                       0);
  // The page keeps the pixel vector's data pointer, so the vector must not be reallocated without
  // telling the page again, as Follow does.
  window.page_id =
      tarvel_page_open(window.dialog ? 1 : 0, wanted.client.width, wanted.client.height,
                       wanted.title.c_str(), wanted.text.c_str(), window.pixels.data(),
                       wanted.button.x, wanted.button.y, wanted.button.width, wanted.button.height);
  if (window.page_id < 0) {
    throw PlatformError("this browser gives no 2D canvas to draw on");
  }
  window.open = true;
  // Only for the first window: its size in device pixels over the ratio gives the CSS size that
  // zoom keeps, e.g. 800 pixels at ratio 2 is 400 CSS pixels.
  if (windows_.empty()) {
    ratio_ = Scale();
    css_width_ = wanted.client.width / static_cast<double>(ratio_);
    css_height_ = wanted.client.height / static_cast<double>(ratio_);
  }
  windows_.push_back(std::move(window));
  return static_cast<WindowId>(windows_.size() - 1);
}

// A closed window keeps its slot, so later ids stay valid; closing it again does nothing.
void WebBackend::CloseWindow(WindowId window) {
  Window& closing = At(window);
  if (closing.open) {
    tarvel_page_close(closing.page_id);
    closing.open = false;
    closing.pixels = {};
  }
}

bool WebBackend::CanPresent(WindowId window) const {
  // The form may present only once per animation frame; other windows whenever they are open.
  return At(window).open && (window != kForm || presentable_);
}

PixelBuffer WebBackend::Buffer(WindowId window) {
  Window& drawn = At(window);
  // Rows are width times 4 bytes: one 32-bit pixel each.
  return {drawn.pixels.data(), drawn.size.width, drawn.size.height, drawn.size.width * 4};
}

void WebBackend::Present(WindowId window, std::span<const PixelRect> /*damage*/) {
  // The frame is on the canvas already: its surfaces drew straight onto it.
  const Window& shown = At(window);
  tarvel_page_presented(shown.page_id);
  // Presenting the form uses up its frame until the next FrameArrived.
  if (window == kForm) {
    presentable_ = false;
  }
}

void WebBackend::WaitUntil(TimePoint /*deadline*/, std::vector<WindowEvent>& events) {
  events.insert(events.end(), arrived_.begin(), arrived_.end());
  arrived_.clear();
  // Each input record holds its kind, the page id, x, y and a key code.
  std::int32_t input[5] = {};
  while (tarvel_page_take_input(input) != 0) {
    WindowId window = kNoWindow;
    // Input on a closed or unknown page finds no window and is dropped below.
    for (std::size_t id = 0; id < windows_.size(); ++id) {
      if (windows_[id].open && windows_[id].page_id == input[1]) {
        window = static_cast<WindowId>(id);
      }
    }
    WindowEvent event{.window = window, .point = {input[2], input[3]}};
    switch (input[0]) {
      case 1:
        event.kind = WindowEvent::Kind::kKeyPressed;
        event.key = input[4] == 1   ? Key::kEnter
                    : input[4] == 2 ? Key::kEscape
                    : input[4] == 3 ? Key::kSpace
                                    : Key::kOther;
        break;
      case 2:
        event.kind = WindowEvent::Kind::kButtonPressed;
        break;
      // Any kind but 1 or 2 is taken for a release.
      default:
        event.kind = WindowEvent::Kind::kButtonReleased;
        break;
    }
    if (window != kNoWindow) {
      events.push_back(event);
    }
  }
}

void WebBackend::FrameArrived(double time) {
  // Frames before the form opens or after it closes leave even the clock alone.
  if (windows_.empty() || !At(kForm).open) {
    return;
  }
  // Set before the hidden check, so the clock reads this frame's stamp until FrameDone even when
  // hidden.
  frame_time_ = time;
  if (hidden_) {
    return;  // a frame asked for before the page was hidden: nobody sees what it would show
  }
  presentable_ = true;
  if (period_estimate_.Frame(PageTime(time))) {
    arrived_.push_back({.kind = WindowEvent::Kind::kPeriodChanged,
                        .window = kForm,
                        .period = period_estimate_.Period()});
  }
  const float ratio = Scale();
  // A ratio of 0 or less is not followed.
  if (ratio != ratio_ && ratio > 0) {
    Follow(ratio);
  }
  arrived_.push_back({.kind = WindowEvent::Kind::kFrameReady, .window = kForm});
}

void WebBackend::Follow(float ratio) {
  ratio_ = ratio;
  Window& form = At(kForm);
  // From the CSS size kept at opening: 400 CSS pixels at ratio 1.25 become 500; the pixels restart
  // zeroed.
  form.size = {DevicePixels(css_width_, ratio), DevicePixels(css_height_, ratio)};
  form.pixels.assign(
      static_cast<std::size_t>(form.size.width) * static_cast<std::size_t>(form.size.height), 0);
  tarvel_page_resize(form.page_id, form.size.width, form.size.height, form.pixels.data());
  arrived_.push_back({.kind = WindowEvent::Kind::kScaleChanged,
                      .window = kForm,
                      .size = form.size,
                      .scale = ratio});
}

void WebBackend::VisibilityChanged(bool visible) {
  // Nothing is drawn for a hidden page; once shown, the next animation frame draws.
  hidden_ = !visible;
  // Hiding takes the frame away; showing gives none back, the next FrameArrived does.
  presentable_ = presentable_ && visible;
  period_estimate_.Pause();  // the gap across a hidden spell is no period
  arrived_.push_back(
      {.kind = WindowEvent::Kind::kVisibilityChanged, .window = kForm, .visible = visible});
}

}  // namespace rt::web
