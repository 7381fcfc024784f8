#pragma once

// Qt
#include <QString>
// std
#include <functional>

// The splash the program shows while it starts: a black cover over the start-up screens
// (GetStartupScreensRect) with the animated splash and its text ("Starting Portable Program",
// given once the language is known, before the splash first paints). ShowSplash does nothing
// while one shows; HideSplash lets its animation end and removes it without blocking.
// User-interface thread only.
void ShowSplash();
void SetSplashText(const QString &text);
void HideSplash();
// Calls handler once the cover is off the screens, at once when none is up: what lay under it
// is then in the user's sight.
void WhenSplashGone(std::function<void()> handler);
