// Where high-resolution timers are refused, the backend asks for a 1 ms system tick through
// winmm, looked up at run time (so that the program imports nothing more): the lookup finds it
// and the system grants it. Run in the headless suite under Wine (which grants high-resolution
// timers, so the backend itself never needs this there).
#include "runtime/windows/fine_system_timer.h"

#include <gtest/gtest.h>

namespace {

TEST(FineSystemTimer, IsFoundAndGrantedEachTimeItIsAsked) {
  for (int run = 0; run < 2; ++run) {
    const rt::windows::FineSystemTimer fine;
    EXPECT_TRUE(fine.granted()) << "run " << run;
  }
}

}  // namespace
