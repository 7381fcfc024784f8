#pragma once

// std
#include <functional>

// Runs a step of the model that changes the open-study tree or calls a cell on the
// user-interface thread (the thread of the application object): directly when already
// there, otherwise handed over while the calling thread waits. An exception the step throws
// is thrown again on the calling thread. Without an application object the step runs on
// the calling thread.
//
// The user-interface thread must keep handling events while a worker waits here: never
// block it on the worker (join, wait) during a load; wait in RunUiStepsUntil instead.
void RunOnUiThread(const std::function<void()> &step);
bool IsUiThread();

// The user-interface thread's wait for a load: runs the steps workers hand over and the
// thread's own events until `finished` is true. A load crosses threads several times per
// file; through this wait a crossing costs no sleep and wake of either thread while steps
// keep coming. The first steps of a worker that has just started are waited for up to a display
// frame before any event, so that the first round of paints shows what they bring; from then on
// events are still handled every few milliseconds (painting, timers, Stop), and
// the thread sleeps in its event loop when neither steps nor events arrive. A step handed over
// while the thread is elsewhere (another event loop, a long event) still runs, as a posted
// event. `finished` is asked on the user-interface thread; one that a posted event makes true
// is seen at once, any other within a few milliseconds. Waits may nest. User-interface thread
// only.
void RunUiStepsUntil(const std::function<bool()> &finished);
