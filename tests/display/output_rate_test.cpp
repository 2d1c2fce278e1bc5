// The built program on X11 while its output changes mode: it makes its frames at the new rate
// (on X11 a frame is one wake-up, so the wake-ups a second are the frames a second), and the
// label keeps moving.
#include <xcb/randr.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "display/harness.h"

namespace display_test {
namespace {

template <class T>
std::unique_ptr<T, decltype(&std::free)> Take(T* reply) {
  return {reply, &std::free};
}

// Sets the first CRTC of X display `name` to a mode of its size refreshing `hz` times a second,
// as a display settings tool would. False where the server refuses.
bool SetRefresh(const std::string& name, int hz) {
  xcb_connection_t* c = xcb_connect(name.c_str(), nullptr);
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owned(c, &xcb_disconnect);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const auto resources = Take(xcb_randr_get_screen_resources_current_reply(
      c, xcb_randr_get_screen_resources_current(c, root), nullptr));
  if (!resources || xcb_randr_get_screen_resources_current_crtcs_length(resources.get()) < 1) {
    return false;
  }
  const xcb_randr_crtc_t crtc = xcb_randr_get_screen_resources_current_crtcs(resources.get())[0];
  xcb_randr_output_t* output = xcb_randr_get_screen_resources_current_outputs(resources.get());
  const auto info = Take(xcb_randr_get_crtc_info_reply(
      c, xcb_randr_get_crtc_info(c, crtc, resources->config_timestamp), nullptr));
  if (!info) {
    return false;
  }
  const std::string mode_name = "tarvel-" + std::to_string(hz);
  xcb_randr_mode_info_t mode{};
  mode.width = info->width;
  mode.height = info->height;
  mode.htotal = 1000;
  mode.vtotal = 1000;
  mode.dot_clock = static_cast<std::uint32_t>(hz) * 1'000'000;
  mode.name_len = static_cast<std::uint16_t>(mode_name.size());
  const auto made = Take(xcb_randr_create_mode_reply(
      c, xcb_randr_create_mode(c, root, mode, mode.name_len, mode_name.c_str()), nullptr));
  if (!made) {
    return false;
  }
  std::free(xcb_request_check(c, xcb_randr_add_output_mode_checked(c, *output, made->mode)));
  const auto set = Take(xcb_randr_set_crtc_config_reply(
      c,
      xcb_randr_set_crtc_config(c, crtc, XCB_CURRENT_TIME, resources->config_timestamp, info->x,
                                info->y, made->mode, XCB_RANDR_ROTATION_ROTATE_0, 1, output),
      nullptr));
  return set && set->status == XCB_RANDR_SET_CONFIG_SUCCESS;
}

// Whether process `pid` comes, within kPatience, to between `low` and `high` wake-ups a second
// over a span of two seconds; the last rate seen goes to `rate`.
bool WakesBetween(pid_t pid, double low, double high, double& rate) {
  for (const auto end = std::chrono::steady_clock::now() + kPatience;
       std::chrono::steady_clock::now() < end;) {
    const long before = VoluntarySwitches(pid);
    const auto from = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(2s);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    rate = static_cast<double>(VoluntarySwitches(pid) - before) / seconds;
    if (rate >= low && rate <= high) {
      return true;
    }
  }
  return false;
}

TEST(OutputRate, X11FramesFollowTheOutputsNewModeAndTheLabelMovesOn) {
  const VirtualScreen screen(800, 600);
  ASSERT_TRUE(screen.ok()) << "Xvfb did not start: " << screen.Log();
  const std::string err = TempPath("err");
  Child tarvel({TARVEL_EXE}, X11Env(screen.name()), err);
  const Window form = screen.FindWindow("Form1", kPatience);
  ASSERT_NE(form, 0U) << ReadFile(err);
  double rate = 0;
  // Xvfb tells no rate of its own: 60 Hz is taken.
  EXPECT_TRUE(WakesBetween(tarvel.pid(), 50, 70, rate)) << rate << " wake-ups a second";
  for (const int hz : {30, 45}) {
    ASSERT_TRUE(SetRefresh(screen.name(), hz)) << hz << " Hz refused";
    EXPECT_TRUE(WakesBetween(tarvel.pid(), hz * 0.85, hz * 1.15, rate))
        << "at " << hz << " Hz: " << rate << " wake-ups a second";
  }
  const Box before = BoundsOf(screen.Capture(form), IsRed);
  const Image moved = CaptureUntil([&] { return screen.Capture(form); },
                                   [&before](const Image& shot) {
                                     const Box red = BoundsOf(shot, IsRed);
                                     return !red.empty() && red.left != before.left;
                                   });
  EXPECT_NE(BoundsOf(moved, IsRed).left, before.left) << SaveScreenshot(moved, "x11-new-rate");
  screen.SendDeleteWindow(form);
  EXPECT_EQ(tarvel.WaitFor(2s), std::optional<int>(0)) << ReadFile(err);
  EXPECT_EQ(ReadFile(err), "");
}

}  // namespace
}  // namespace display_test
