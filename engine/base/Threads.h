#pragma once
// The render thread and the queue that carries work to it from any thread.

#include <functional>

namespace ze {

// Marks the calling thread as the render thread (the director does this at start).
void setRenderThread();
bool isRenderThread();

// Any thread: queues fn to run on the render thread at step 2 of the next frame,
// in the order of queuing; also while the director is paused.
void runOnRenderThread(std::function<void()> fn);

// Render thread: runs everything queued so far (tasks queued while draining run
// at the next drain). Answers the number of tasks run.
int drainRenderThreadTasks();

// Drops every queued task without running it (engine shutdown).
void discardRenderThreadTasks();

} // namespace ze
