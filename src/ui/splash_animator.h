#pragma once

// std
#include <array>

// The turning, growing and shrinking sectors of the splash, one step at a time. A growing phase
// runs until every sector is a full circle, a shrinking one until every sector is gone; each
// sector follows the one before it once that is past half. Plain data: the window drives it.
struct SplashAnimator {
    static constexpr int kSectors = 3;
    std::array<float, kSectors> start {270, 270, 270}; // degrees, clockwise from +x
    std::array<float, kSectors> sweep {0, 0, 0};
    std::array<float, kSectors> grow {0.5f, 1.0f, 1.5f};    // (k + 1) x 0.5
    std::array<float, kSectors> shrink {3.5f, 7.0f, 10.5f}; // (k + 1) x 3.5
    std::array<float, kSectors> accel {1, 1, 1};
    bool growing = true;
    bool growRaised = false;   // grow speeds x 5 once stopping
    bool shrinkRaised = false; // shrink speeds x 5 once stopping

    // One step; running false hurries the phase (five times the speed). True when the step
    // ended a phase.
    bool Step(bool running);
    // Milliseconds to wait after a step of the phase it was in: 10 growing, 20 shrinking.
    static int DelayAfter(bool growingStep) { return growingStep ? 10 : 20; }
};
