#pragma once

// Qt
#include <QString>

// The splash the program shows while it starts: a black cover over the start-up screens
// (GetStartupScreensRect) with the animated splash and its text ("Starting Portable Program",
// given once the language is known, before the splash first paints). ShowSplash does nothing
// while one shows; HideSplash lets its animation end and removes it without blocking.
// User-interface thread only.
void ShowSplash();
void SetSplashText(const QString &text);
void HideSplash();
