/*
 * Tracks the RandR CRTCs in use, each with the screen rectangle it shows and a refresh period
 * worked out from its mode timings, and answers which period applies at a given screen point. The
 * constructor subscribes the root window to RandR's screen, CRTC and output change events and then
 * queries; IsChange recognises those events so that the owner can call Query again. A first_event_
 * of zero marks RandR as absent, and the list then stays empty. CentreOf finds a window's middle
 * in root coordinates.
 */
#include "runtime/x11/outputs.h"

#include <xcb/randr.h>

#include <cstdlib>
#include <memory>

#include "runtime/x11/reply.h"

namespace rt::x11 {

namespace {

// Period is htotal × vtotal / dot_clock, in nanoseconds: 2200 × 1125 = 2,475,000 dots at
// 148,500,000 Hz gives 16,666,666 ns, about 60 Hz.
Duration PeriodOf(const xcb_randr_mode_info_t& mode) {
  std::uint64_t lines = mode.vtotal;
  // Double scan sends each line twice; interlace sends half the lines per field.
  if ((mode.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN) != 0) {
    lines *= 2;
  }
  if ((mode.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE) != 0) {
    lines /= 2;
  }
  const std::uint64_t dots = lines * mode.htotal;
  // Guards the division below against zero.
  if (mode.dot_clock == 0 || dots == 0) {
    return Duration::zero();
  }
  return Duration(static_cast<Duration::rep>(dots * 1'000'000'000ULL / mode.dot_clock));
}

}  // namespace

Outputs::Outputs(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection), root_(root) {
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
  if (!randr || !randr->present) {
    return;
  }
  // RandR's event codes are offsets from this base, which the server assigns.
  first_event_ = randr->first_event;
  xcb_randr_select_input(connection, root,
                         XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                             XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
  Query();
}

bool Outputs::IsChange(std::uint8_t type) const {
  // CRTC and output changes both arrive as XCB_RANDR_NOTIFY, told apart only by a subcode, which
  // is not needed here.
  return first_event_ != 0 && (type == first_event_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                               type == first_event_ + XCB_RANDR_NOTIFY);
}

void Outputs::Query() {
  // Cleared first, so any failed step leaves no outputs rather than stale ones.
  crtcs_.clear();
  if (first_event_ == 0) {
    return;
  }
  const auto resources = Take(xcb_randr_get_screen_resources_current_reply(
      connection_, xcb_randr_get_screen_resources_current(connection_, root_), nullptr));
  if (!resources) {
    return;
  }
  const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
  const int count = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
  const xcb_randr_mode_info_t* modes =
      xcb_randr_get_screen_resources_current_modes(resources.get());
  const int mode_count = xcb_randr_get_screen_resources_current_modes_length(resources.get());
  // Every question at once, then every answer: one round trip.
  std::vector<xcb_randr_get_crtc_info_cookie_t> cookies;
  cookies.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    cookies.push_back(xcb_randr_get_crtc_info(connection_, crtcs[i], resources->config_timestamp));
  }
  for (const auto cookie : cookies) {
    const auto info = Take(xcb_randr_get_crtc_info_reply(connection_, cookie, nullptr));
    if (!info || info->mode == XCB_NONE) {
      continue;  // not in use
    }
    Duration period{};
    // A mode not found in the list leaves the period zero.
    for (int m = 0; m < mode_count; ++m) {
      if (modes[m].id == info->mode) {
        period = PeriodOf(modes[m]);
      }
    }
    crtcs_.push_back({{info->x, info->y, info->width, info->height}, period});
  }
}

Duration Outputs::PeriodAt(PixelPoint point) const {
  for (const Crtc& crtc : crtcs_) {
    if (crtc.area.Contains(point)) {
      return crtc.period;
    }
  }
  // A point outside every CRTC takes the first one's period, in the server's order; an empty list
  // gives zero.
  return crtcs_.empty() ? Duration::zero() : crtcs_.front().period;
}

PixelPoint CentreOf(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window) {
  const auto geometry_cookie = xcb_get_geometry(connection, window);
  const auto place_cookie = xcb_translate_coordinates(connection, window, root, 0, 0);
  const auto geometry = Take(xcb_get_geometry_reply(connection, geometry_cookie, nullptr));
  const auto place = Take(xcb_translate_coordinates_reply(connection, place_cookie, nullptr));
  if (!geometry || !place) {
    return {};
  }
  // dst_x and dst_y are the window's top-left in root coordinates; a failed request yields the
  // default point.
  return {place->dst_x + geometry->width / 2, place->dst_y + geometry->height / 2};
}

}  // namespace rt::x11
