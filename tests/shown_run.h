// Form1 on a modelled display (model_display.h): what each frame carried and which of the
// display's repaints showed it, so a test can say whether every repaint moved the picture on by
// exactly one tick.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "run_headless.h"

namespace tarvel_test {

struct ShownRun {
  ShownRun(const rt::DisplayModel& model, rt::Duration duration,
           const std::function<void(rt::HeadlessBackend&)>& script) {
    backend.PaceLikeACompositor(model);
    script(backend);
    backend.CloseAt(At(duration));
    backend.OnPresent([this] {
      presents.push_back(backend.Elapsed());
      counts.push_back(handles.code->Counter);
    });
    status = rt::RunProject(Form1Project(handles), backend);
  }

  // When the picture failed to move on by exactly one tick, from the repaint that showed
  // present `from` on: a frame shown for more than one repaint, a frame never shown, or a
  // frame with more (or fewer) than one tick on it.
  std::vector<rt::Duration> Faults(std::size_t from = 1) const {
    const std::vector<rt::TimePoint>& shown = backend.ShownAt();
    std::vector<rt::Duration> faults;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < shown.size(); ++i) {
      if (shown[i] != backend.RepaintAfter(shown[i - 1]) || counts[i] != counts[i - 1] + 1) {
        faults.push_back(shown[i] - rt::TimePoint{});
      }
    }
    return faults;
  }

  double WaitsAFrame() const {
    return static_cast<double>(backend.Waits()) / static_cast<double>(backend.Presents());
  }

  rt::HeadlessBackend backend;
  Form1Handles handles;
  std::vector<rt::Duration> presents;
  std::vector<std::int64_t> counts;
  int status = -1;
};

}  // namespace tarvel_test
