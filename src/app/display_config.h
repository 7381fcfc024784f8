#pragma once

#include <QString>

#include <vector>

// How the viewer frames are laid out over the monitors, and the named screen layouts.

struct DisplayRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    bool operator==(const DisplayRect &) const = default;
};

struct _DISPLAY_CONFIG_ {
    int DisplayLayoutType = 1;
    int DefaultHangingProtocol = 0;
    int EnableCustomLayout = 0;
    DisplayRect CustomizedDisplays[4];
    int Spare = 0;
    int ScreenCount = 1;

    _DISPLAY_CONFIG_() { Reset(true); }

    void Reset(bool clearRects)
    {
        SetLayoutType(1);
        DefaultHangingProtocol = 0;
        EnableCustomLayout = 0;
        if (clearRects)
            for (DisplayRect &rect : CustomizedDisplays)
                rect = DisplayRect();
        Spare = 0;
        ScreenCount = 1;
    }
    // Types 1 to 4 are that many screens side by side; the combined types 5 to 7 use type / 2.
    void SetLayoutType(int type)
    {
        DisplayLayoutType = type;
        UpdateScreenCount();
    }
    void UpdateScreenCount() { ScreenCount = DisplayLayoutType <= 4 ? DisplayLayoutType : DisplayLayoutType >> 1; }

    bool operator==(const _DISPLAY_CONFIG_ &) const = default;
};

// How thick the thumbnail pane of a screen is docked until the user sizes it, in pixels. The
// pane's caption and toolbar take about 44 of them: 150 leaves the thumbnails about 100 pixels
// high, where 70 or 80 left them 26 to 36 and unrecognisable.
inline constexpr short kDefaultThumbnailPaneSize = 150;

// The layout of one screen; each field is a configuration key with "_%d" for the screen.
struct _VIEWER_FRAME_LAYOUT_ {
    short StudyLayoutRow = 1;
    short StudyLayoutCol = 1;
    int ApplyDefaultImageLayoutOfModality = 1;
    short ImageLayoutRow = 1;
    short ImageLayoutCol = 1;
    short MagnificationType = 0;
    short SortType = 0;
    int ShowThumbnail = 1;
    short ThumbnailPosition = 1; // 0 left, 1 top, 2 right, 3 bottom
    short ThumbnailSize = kDefaultThumbnailPaneSize;

    bool operator==(const _VIEWER_FRAME_LAYOUT_ &) const = default;
};

struct _HANGING_PROTOCOL_CONFIG_DATA_ {
    QString Name;
    int Values[6] = {1, 3, 1, 10, 20, 30};
    _VIEWER_FRAME_LAYOUT_ Screens[4];

    bool operator==(const _HANGING_PROTOCOL_CONFIG_DATA_ &) const = default;
};

struct _HANGING_PROTOCOL_LIST_ {
    int SelectedIndex = -1;
    std::vector<_HANGING_PROTOCOL_CONFIG_DATA_> Protocols;

    void Reset()
    {
        SelectedIndex = -1;
        Protocols.clear();
    }
    // The selected index may come from a file; a value outside the list selects nothing.
    const _HANGING_PROTOCOL_CONFIG_DATA_ *Selected() const
    {
        return SelectedIndex >= 0 && SelectedIndex < static_cast<int>(Protocols.size()) ? &Protocols[SelectedIndex]
                                                                                         : nullptr;
    }
    bool operator==(const _HANGING_PROTOCOL_LIST_ &) const = default;
};
