/*
 * Advances the splash's three sectors by one step per call, alternating between a growing and a
 * shrinking phase. The phase, angles and speeds stay in the object between calls, and the step
 * that ends a phase also sets up the next one.
 */
#include "ui/splash_animator.h"

// std
#include <algorithm>

bool SplashAnimator::Step(bool running)
{
    bool ended = false;
    if (growing) {
        sweep[0] += grow[0];
        if (sweep[0] > 180)
            for (int k = 1; k < kSectors; ++k)
                if (sweep[size_t(k - 1)] > 180)
                    sweep[size_t(k)] += grow[size_t(k)];
        // From 15 to 180 degrees the extra speed builds up by a tenth each step, and from 180 to
        // 345 it dies down again. It comes on top of the plain growth added above.
        for (int k = 0; k < kSectors; ++k) {
            float &s = sweep[size_t(k)];
            float &a = accel[size_t(k)];
            if (s > 15 && s < 180) {
                a *= 1.1f;
                s += grow[size_t(k)] * a;
            } else if (s > 180 && s < 345) {
                a /= 1.1f;
                s += grow[size_t(k)] * a;
            }
            if (s > 360)
                s = 360;
        }
        // Done after the moves, so the higher speed counts from the next step. The flag keeps the
        // factor from being applied again on each further step.
        if (!running && !growRaised) {
            for (float &g : grow)
                g *= 5;
            growRaised = true;
        }
        if (std::all_of(sweep.begin(), sweep.end(), [](float s) { return s >= 360; })) {
            growing = false;
            ended = true;
            sweep.fill(360);
            accel.fill(1);
        }
    } else {
        // Start and sweep change by the same amount, so the sector's far edge stands still while
        // its near edge advances. At the initial speed, the second sector joins at step 52: 360 -
        // 52 x 3.5 = 178.
        start[0] += shrink[0];
        sweep[0] -= shrink[0];
        if (sweep[0] < 180)
            for (int k = 1; k < kSectors; ++k)
                if (sweep[size_t(k - 1)] < 180) {
                    start[size_t(k)] += shrink[size_t(k)];
                    sweep[size_t(k)] -= shrink[size_t(k)];
                }
        for (float &a : start)
            if (a > 360)
                a -= 360;
        if (!running && !shrinkRaised) {
            for (float &s : shrink)
                s *= 5;
            shrinkRaised = true;
        }
        // Tests for zero or less because sweeps overshoot: 360 is not a multiple of 3.5.
        if (std::all_of(sweep.begin(), sweep.end(), [](float s) { return s <= 0; })) {
            growing = true;
            ended = true;
            start.fill(270);
            sweep.fill(0);
            accel.fill(1);
        }
    }
    return ended;
}
