#pragma once

// Qt
#include <QColor>
#include <QString>
#include <QStringList>
// std
#include <optional>
// Local
#include "platform/graphics.h"

class QFont;
class QPalette;
struct _EDITION_FLAGS_;

// A font as the toolkit describes one. The height is a logical height in pixels: negative for
// the character height, as the metrics store it; either sign draws at |height| pixels. The face
// is the name chosen; drawing resolves it to an installed family (platform::resolveFontFamily).
struct LogFont {
    QString face = QStringLiteral("Segoe UI");
    int height = -12;
    int weight = 400; // 400 regular, 700 bold
    bool italic = false;
    bool underline = false;
    int escapement = 0; // tenths of a degree, counter-clockwise

    int pixelSize() const { return height < 0 ? -height : height; }
    LogFont withHeight(int h) const
    {
        LogFont f = *this;
        f.height = h;
        return f;
    }
    LogFont withWeight(int w) const
    {
        LogFont f = *this;
        f.weight = w;
        return f;
    }
    QFont toQFont() const;
    platform::Font toFont() const;
    bool operator==(const LogFont &) const = default;
};

// The fixed sizes of windows' non-client parts and their fonts, in pixels.
struct NonClientMetrics {
    int iBorderWidth = 5;
    int iScrollWidth = 17;
    int iScrollHeight = 17;
    int iCaptionWidth = 36;
    int iCaptionHeight = 22;
    LogFont lfCaptionFont;
    int iSmCaptionWidth = 22;
    int iSmCaptionHeight = 22;
    LogFont lfSmCaptionFont;
    int iMenuWidth = 19;
    int iMenuHeight = 19;
    LogFont lfMenuFont;
    LogFont lfStatusFont;
    LogFont lfMessageFont;
    bool operator==(const NonClientMetrics &) const = default;
};

// Indices of the system colours the toolkit keeps, numbered as the colour scheme numbers them.
enum SysColorIndex : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29,
    COLOR_MENUBAR = 30,
};

// Indices of the system metrics the toolkit reads.
enum SystemMetricIndex : int {
    SM_CYCAPTION = 4,
    SM_CXDLGFRAME = 7,
    SM_CYDLGFRAME = 8,
    SM_CXCURSOR = 13,
    SM_CYCURSOR = 14,
    SM_CXFRAME = 32,
    SM_CYFRAME = 33,
    SM_CYMENUCHECK = 72,
};

// The toolkit's shared look: the dark colours, the metrics and the interface fonts that every
// window, dialog and control of the program draws with. One instance (GetGlobalData()); its
// members are read freely and set only by the three operations below. User-interface thread
// only.
//
// The program calls UpdateSysColors and UpdateFonts once before any window exists (and
// UpdateFonts again when the user picks another interface font or scale); windows copy the
// fonts when they are made.
class CMyGlobalData {
public:
    // The one instance, in its default state until the operations run.
    friend CMyGlobalData &GetGlobalData();

    // The system colours the toolkit keeps: the standard scheme of the desktop the program was
    // designed on, one fixed table whatever the desktop's own scheme. An unknown index is black.
    static QColor GetSysColor(int index);
    // SM_* values; 0 for an index the toolkit does not read.
    int GetSystemMetrics(int index) const;

    // Sets the colours below and the application's palette (when a QApplication exists).
    void UpdateSysColors();
    // The fixed non-client metrics.
    static NonClientMetrics GetNonClientMetrics() { return NonClientMetrics(); }
    // Rebuilds the metrics and fonts for a face and a scale, and sets the application's font to
    // the regular one (when a QApplication exists). The scale is clamped to 1 ... 4 (a value that
    // is no number counts as 1); a face that is not installed falls back (ChooseFace).
    void UpdateFonts(const QString &faceName, float scale);

    // The families faces are looked up in: the installed ones, or a given list (tests; nullopt
    // returns to the installed ones).
    void SetFontFamilies(std::optional<QStringList> families) { m_families = std::move(families); }
    QStringList FontFamilies() const;

    // What UpdateFonts computes, as a function of its inputs.
    struct FontSet {
        NonClientMetrics metrics; // grown by the scale
        QString face;             // the face chosen
        LogFont fontRegular, fontSmall, fontTooltip, fontUnderline, fontBold;
        LogFont fontVert, fontVertCaption, fontDefaultGUIUnderline, fontDefaultGUIBold;
        LogFont fontCaption; // the caption font of own-drawn captions
        int d = 0;           // what the scale added to menu-sized parts
        int D = 0;           // what it added to caption-sized parts (3 d)
    };
    static float ClampScale(float scale);
    static NonClientMetrics GrowMetrics(const NonClientMetrics &fixed, float scale, int *d = nullptr, int *D = nullptr);
    // The first of faceName, "Segoe UI", "Tahoma" found in families (compared without regard to
    // case), else "MS Sans Serif".
    static QString ChooseFace(const QString &faceName, const QStringList &families);
    static FontSet ComputeFonts(const QString &faceName, float scale, const QStringList &families);
    // Horizontal logical dots per inch / 96, where a value just above 1 (below 1.1) counts as 1.
    static double RibbonImageScaleFor(double dpiX);

    // Edition options of the global state's edition record: its words three to six.
    static void ClearEditionFlags(_EDITION_FLAGS_ &flags);
    static bool HasNoEditionOption(const _EDITION_FLAGS_ &flags);
    static bool HasOnlyFirstEditionOption(const _EDITION_FLAGS_ &flags);

    // The palette UpdateSysColors applies, from the colours below.
    QPalette Palette() const;

    // Fixed colours of the dark look.
    QColor clrBtnFace {51, 51, 51}, clrBarFace {51, 51, 51};
    QColor clrBtnText {255, 255, 255}, clrBarText {255, 255, 255};
    QColor clrHilite {46, 46, 46}, clrTextHilite {255, 255, 255};
    QColor clrWindowText {230, 230, 230};
    QColor clrCaptionText {255, 255, 255};
    QColor clrActiveCaption {51, 51, 51}, clrInactiveCaption {89, 89, 89}, clrInactiveCaptionText {118, 118, 118};
    // Kept from the system colours (GetSysColor).
    QColor clrBtnShadow, clrBarShadow, clrBtnDkShadow, clrBarDkShadow, clrBtnLight, clrBarLight;
    QColor clrBtnHilite, clrBarHilite, clrGrayedText, clrWindowFrame, clrWindow, clrBarWindow, clrMenuText;
    QColor clrActiveCaptionGradient, clrInactiveCaptionGradient, clrActiveBorder, clrInactiveBorder;
    QColor clrHotLinkNormalText, clrHotLinkHoveredText, clrHotLinkVisitedText;
    QColor brLight; // colour of the light brush: halfway between the button face and its highlight
    bool m_bIsBlackHighContrast = false;
    bool m_bIsWhiteHighContrast = false;
    int m_nBitsPerPixel = 32;

    // The metrics in one record: the fixed ones grown by UpdateFonts, and the system metrics
    // the toolkit reads (GetSystemMetrics), as the standard desktop at 96 dots per inch has them.
    struct Metrics {
        NonClientMetrics nonClient;
        int systemCaptionButtonSize = 22; // the system's own caption height: caption buttons size by it
        int cyCaption = 23;
        int cxDlgFrame = 3, cyDlgFrame = 3;
        int cxFrame = 8, cyFrame = 8;
        int cxCursor = 32, cyCursor = 32;
        int cyMenuCheck = 15;
    };
    Metrics metrics;
    double m_dblRibbonImageScale = 1.0;

    // Fonts, rebuilt by UpdateFonts.
    QString faceName = QStringLiteral("Segoe UI");
    LogFont fontRegular, fontSmall, fontTooltip, fontUnderline, fontBold;
    LogFont fontVert, fontVertCaption, fontDefaultGUIUnderline, fontDefaultGUIBold;
    LogFont fontCaption;

private:
    CMyGlobalData();
    void applyFontSet(const FontSet &set);
    std::optional<QStringList> m_families;
};

CMyGlobalData &GetGlobalData();

// The regular and bold fonts that windows and dialogs of the toolkit copy at creation: the
// global ones at 11 pixels.
QFont WindowRegularFont();
QFont WindowBoldFont();
