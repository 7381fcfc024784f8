#pragma once

// The toolkit-wide large-icon choice: the application copies the user's "Use Large Ribbon Icon"
// setting here once at start-up (a change takes effect at the next start). Ribbon elements and
// the menu items of a toolbar's overflow menu size their images by it. User-interface thread only.
void SetUseLargeRibbonIcon(bool large);
bool UseLargeRibbonIcon();
