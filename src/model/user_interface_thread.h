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
// block it on the worker (join, wait) during a load.
void RunOnUiThread(const std::function<void()> &step);
bool IsUiThread();
