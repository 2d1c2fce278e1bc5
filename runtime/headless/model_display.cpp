/*
 * Models repaint times as a time-ordered list of runs, each a start and a period, plus stalls that
 * push a repaint falling inside them to their end. Retime and Stall only edit these lists, and
 * RepaintAfter reads them. CallBackFor adds the delay, a jitter drawn from a generator seeded by
 * the model, and the release time, so the same seed gives the same call backs.
 */
#include "runtime/headless/model_display.h"

#include <algorithm>

namespace rt {

ModelDisplay::ModelDisplay(const DisplayModel& model)
    : model_(model), runs_{{TimePoint{} + model.phase, model.period}}, jitter_(model.seed) {}

void ModelDisplay::Retime(TimePoint from, Duration period) {
  // Every run left starts before `from`, so appending keeps runs_ in time order.
  std::erase_if(runs_, [from](const Run& run) { return run.from >= from; });
  runs_.push_back({from, period});
}

void ModelDisplay::Stall(TimePoint from, Duration length) {
  stalls_.push_back({from, from + length});
}

TimePoint ModelDisplay::RepaintAfter(TimePoint t) const {
  // The run in effect at `t` (or the first, before it starts), up to where the next begins.
  std::size_t r = 0;
  while (r + 1 < runs_.size() && runs_[r + 1].from <= t) {
    ++r;
  }
  const Run& run = runs_[r];
  TimePoint repaint = run.from;
  if (t >= run.from) {
    // With a run from 5 ms every 10 ms, t = 17 ms gives 5 + 10 × (1 + 1) = 25 ms; t = 15 ms also
    // gives 25 ms, so the result is strictly after t. Before the run starts, the result is its
    // start.
    repaint += run.period * ((t - run.from) / run.period + 1);
  }
  if (r + 1 < runs_.size()) {
    repaint = std::min(repaint, runs_[r + 1].from);
  }
  for (const Pause& stall : stalls_) {
    if (repaint >= stall.from && repaint < stall.to) {
      repaint = stall.to;
    }
  }
  return repaint;
}

TimePoint ModelDisplay::CallBackFor(TimePoint commit) {
  Duration late{};
  if (model_.jitter > Duration::zero()) {
    // The modulo gives a lateness from 0 up to and including `jitter`, in Duration ticks.
    late = Duration(static_cast<Duration::rep>(
        jitter_() % static_cast<unsigned long>(model_.jitter.count() + 1)));
  }
  // The window is ready only once both the call back and the buffer's release have come, so the
  // later of the two is taken.
  return std::max(ShowsAt(commit) + model_.delay + late, commit + model_.release);
}

}  // namespace rt
