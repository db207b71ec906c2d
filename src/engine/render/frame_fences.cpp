#include "engine/render/frame_fences.h"

#include <algorithm>

#include "engine/render/gl_api.h"

namespace sky {

namespace {

// A frame the driver takes longer than this for is not waited for any longer: the loop goes on
// rather than hang on a driver that lost its fence.
constexpr GLuint64 kWaitNanoseconds = 2'000'000'000;

GLsync AsSync(void* fence) {
  return static_cast<GLsync>(fence);
}

}  // namespace

FrameFences::FrameFences(int inFlight) : inFlight_(std::clamp(inFlight, 1, kMostInFlight)) {}

FrameFences::~FrameFences() {
  for (int i = 0; i < count_; ++i) glDeleteSync(AsSync(ring_[(oldest_ + i) % ring_.size()]));
}

void FrameFences::EndFrame() {
  GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (!fence) return;  // no fence to be had (a lost context): nothing to bound by
  ring_[(oldest_ + count_) % ring_.size()] = fence;
  ++count_;
  // Sends the frame on to be drawn while the next one is made, which a pbuffer's swap never did.
  glFlush();
  while (count_ > inFlight_) {
    GLsync wait = AsSync(ring_[oldest_]);
    glClientWaitSync(wait, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNanoseconds);
    glDeleteSync(wait);
    ring_[oldest_] = nullptr;
    oldest_ = (oldest_ + 1) % ring_.size();
    --count_;
  }
}

}  // namespace sky
