#pragma once

// The splash the program shows while it starts: a black cover over the start-up screens
// (GetStartupScreensRect) with the animated splash and "Starting Portable Program". ShowSplash
// does nothing while one shows; HideSplash lets its animation end and removes it without
// blocking. User-interface thread only.
void ShowSplash();
void HideSplash();
