// Waiting in a test for what it means (a spike gone, a group landed) rather than for a number of
// frames that today's tuning happens to need: retuning the game then breaks no test.
#pragma once

namespace sky::testing_support {

// A minute of play at 60 frames a second: far above any wait of the game, so a test that reaches
// it has found a fault, not a slow retune.
inline constexpr int kWaitCap = 60 * 60;

// Calls `step` until `done` holds, at most `cap` times; whether it holds.
template <class Step, class Done>
bool StepUntil(Step&& step, Done&& done, int cap = kWaitCap) {
  for (int frame = 0; frame < cap && !done(); ++frame) step();
  return done();
}

}  // namespace sky::testing_support
