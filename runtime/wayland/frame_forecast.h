// When a compositor's next frame callback will come, learnt from when its callbacks came.
//
// A compositor paces an animating window with frame callbacks, one per repaint. Watching the
// connection for the callback also wakes the client for whatever comes before it, such as the
// release of the buffer shown before, which weston sends just after each commit: two wake-ups
// a frame. Knowing the compositor's period and phase, the client can instead sleep until just
// after the callback is due and read everything at once.
//
// The forecast learns from sightings: a callback that came while the connection was watched
// came just then, and gives the phase exactly; one found on looking gives only an upper bound.
// The period is measured between exact sightings. Misses (a callback later than forecast) are
// watched for, so they give an exact sighting at once; drift the other way would go unseen, so
// every so often the forecast looks early on purpose and watches from there.
//
// Its errors must never feed themselves. A frame drawn for a callback read late can miss the
// repaint after it, and its callback then comes a repaint later: measured over such frames, a
// period believed too long looks right. So a longer period is learnt only from two callbacks in
// a row each seen as it came; a shorter one (which only makes the client look too soon, and
// see) from any two exact sightings, and a far shorter one again from callbacks in a row. While the
// client reads callbacks late on purpose (paced by its clock) it learns nothing, and it forgets
// their phase.
#pragma once

#include <optional>

#include "runtime/clock.h"

namespace rt::wayland {

class FrameForecast {
 public:
  // `nominal_period`: what the output says its refresh is, the first guess.
  explicit FrameForecast(Duration nominal_period);

  // A frame was committed; its callback is awaited from now on.
  void Committed() { awaiting_ = true; }
  // The awaited callback was read at `now`. `watched`: the connection was being watched, so it
  // came just then; otherwise it came some time before `now`. Returns when to pass it on: a
  // callback seen on an early look sooner than it is usually read waits until then (by no more
  // than the margin after its coming), so frames keep a steady period; not held when the
  // compositor's callbacks have lately strayed further than the margin.
  TimePoint CalledBack(TimePoint now, bool watched);
  // Whether the client reads callbacks with frames of its own clock, late on purpose.
  void PacedByClock(bool by_clock);
  // The window is now on an output that refreshes every `nominal`: learnt afresh from there.
  void Restart(Duration nominal);

  // When to read the connection for the awaited callback, not watching it until then: just
  // after the callback is due, by a margin for the jitter seen (or, now and then, a little before).
  // Nothing when there is no forecast to go by: no callback awaited, no sighting yet, or the
  // callback is later than the forecast (the window may be hidden); the connection is then watched.
  std::optional<TimePoint> LookAt(TimePoint now) const;

  // The compositor's period as learnt so far.
  Duration Period() const { return period_; }

 private:
  // The awaited callback's forecast time.
  TimePoint Due() const;
  // How long after the due time to read: room for the jitter seen lately.
  Duration Margin() const;
  // Learns from `interval` between exact sightings, `callbacks` apart; false when the period it
  // gives is too far off the one believed to be taken at once.
  bool LearnPeriod(Duration interval, int callbacks);
  void Learn(Duration interval, int callbacks);
  void ForgetPhase();

  Duration period_;
  std::optional<TimePoint> anchor_;  // when a callback was last seen to come
  int since_anchor_ = 0;             // callbacks read after the anchor's
  bool awaiting_ = false;
  bool by_clock_ = false;
  bool watch_next_ = false;  // the next callback is watched for from the commit on
  int stretch_ = 1;          // callbacks from an anchor to the early look that makes the next
  int measured_ = 0;         // callbacks the period is the mean of, as far as remembered
  Duration jitter_room_;     // how far sightings were off the forecast lately, doubled
  Duration outlier_{};       // a period far from the one believed, seen last
  int outliers_seen_ = 0;    // how many times in a row it was seen
};

}  // namespace rt::wayland
