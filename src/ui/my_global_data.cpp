/*
 * Holds the colours, metrics and fonts of the dark look in one shared object. UpdateSysColors
 * mixes fixed dark colours with entries of a constant table and hands the resulting palette to the
 * application. UpdateFonts has ComputeFonts build a complete set from a face and a scale, and
 * applyFontSet stores it in the members. The steps that need an application object are skipped
 * while there is none, so the data can be made earlier, but the palette and application font are
 * then set only by a later call of the two update methods.
 */
#include "ui/my_global_data.h"

// std
#include <algorithm>
#include <cmath>
// Qt
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QScreen>
// Local
#include "app/zavrix_clinic_global.h"

namespace {

struct SysColorEntry {
    int index;
    QRgb rgb;
};
// The standard scheme the dark look was designed over.
constexpr SysColorEntry kSysColors[] = {
    {COLOR_SCROLLBAR, qRgb(200, 200, 200)},
    {COLOR_BACKGROUND, qRgb(0, 0, 0)},
    {COLOR_ACTIVECAPTION, qRgb(153, 180, 209)},
    {COLOR_INACTIVECAPTION, qRgb(191, 205, 219)},
    {COLOR_MENU, qRgb(240, 240, 240)},
    {COLOR_WINDOW, qRgb(255, 255, 255)},
    {COLOR_WINDOWFRAME, qRgb(100, 100, 100)},
    {COLOR_MENUTEXT, qRgb(0, 0, 0)},
    {COLOR_WINDOWTEXT, qRgb(0, 0, 0)},
    {COLOR_CAPTIONTEXT, qRgb(0, 0, 0)},
    {COLOR_ACTIVEBORDER, qRgb(180, 180, 180)},
    {COLOR_INACTIVEBORDER, qRgb(244, 247, 252)},
    {COLOR_APPWORKSPACE, qRgb(171, 171, 171)},
    {COLOR_HIGHLIGHT, qRgb(51, 153, 255)},
    {COLOR_HIGHLIGHTTEXT, qRgb(255, 255, 255)},
    {COLOR_BTNFACE, qRgb(240, 240, 240)},
    {COLOR_BTNSHADOW, qRgb(160, 160, 160)},
    {COLOR_GRAYTEXT, qRgb(109, 109, 109)},
    {COLOR_BTNTEXT, qRgb(0, 0, 0)},
    {COLOR_INACTIVECAPTIONTEXT, qRgb(67, 78, 84)},
    {COLOR_BTNHIGHLIGHT, qRgb(255, 255, 255)},
    {COLOR_3DDKSHADOW, qRgb(105, 105, 105)},
    {COLOR_3DLIGHT, qRgb(227, 227, 227)},
    {COLOR_INFOTEXT, qRgb(0, 0, 0)},
    {COLOR_INFOBK, qRgb(255, 255, 225)},
    {COLOR_HOTLIGHT, qRgb(0, 102, 204)},
    {COLOR_GRADIENTACTIVECAPTION, qRgb(185, 209, 234)},
    {COLOR_GRADIENTINACTIVECAPTION, qRgb(215, 228, 242)},
    {COLOR_MENUHILIGHT, qRgb(51, 153, 255)},
    {COLOR_MENUBAR, qRgb(240, 240, 240)},
};

// The stock font of dialogs that the two default GUI fonts derive from.
LogFont defaultGuiFont()
{
    // The negative height follows the LOGFONT convention: it gives the character height, here 11
    // pixels, rather than the cell height.
    LogFont f;
    f.face = QStringLiteral("MS Shell Dlg");
    f.height = -11;
    return f;
}

// A magnitude grown by `by`, keeping the sign of the height.
int grown(int height, int by)
{
    // Growing by 3 turns -12 into -15 and 12 into 15; a height of zero counts as positive.
    return height < 0 ? height - by : height + by;
}

} // namespace

// QFont refuses a pixel size of zero or less, hence the floor of 1. Weights collapse to two steps
// at 700, so 600 comes out normal. The escapement is not carried over.
QFont LogFont::toQFont() const
{
    QFont font(platform::resolveFontFamily(face));
    font.setPixelSize(std::max(1, pixelSize()));
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

platform::Font LogFont::toFont() const
{
    platform::Font font = platform::Font::of(face, float(std::max(1, pixelSize())), weight >= 700);
    font.italic = italic;
    font.underline = underline;
    return font;
}

// The face is offered as the only installed family, so a non-empty faceName matches itself and no
// font database is asked. That lets the object be built before the application exists.
CMyGlobalData::CMyGlobalData()
{
    UpdateSysColors();
    applyFontSet(ComputeFonts(faceName, 1.0f, {faceName}));
}

// Built on the first call and shared from then on. Changes made through the reference are seen by
// every caller, with no locking.
CMyGlobalData &GetGlobalData()
{
    static CMyGlobalData data;
    return data;
}

// An index that is not in the table gives black.
QColor CMyGlobalData::GetSysColor(int index)
{
    for (const SysColorEntry &e : kSysColors)
        if (e.index == index)
            return QColor::fromRgb(e.rgb);
    return QColor(0, 0, 0);
}

int CMyGlobalData::GetSystemMetrics(int index) const
{
    switch (index) {
    case SM_CYCAPTION:
        return metrics.cyCaption;
    case SM_CXDLGFRAME:
        return metrics.cxDlgFrame;
    case SM_CYDLGFRAME:
        return metrics.cyDlgFrame;
    case SM_CXCURSOR:
        return metrics.cxCursor;
    case SM_CYCURSOR:
        return metrics.cyCursor;
    case SM_CXFRAME:
        return metrics.cxFrame;
    case SM_CYFRAME:
        return metrics.cyFrame;
    case SM_CYMENUCHECK:
        return metrics.cyMenuCheck;
    default:
        return 0;
    }
}

// The base colours must be set before the values derived from them. brLight, for instance, lies
// halfway between button face and highlight: 51 + (255 - 51) / 2 = 153 on each channel.
void CMyGlobalData::UpdateSysColors()
{
    m_bIsBlackHighContrast
        = GetSysColor(COLOR_3DLIGHT) == QColor(Qt::white) && GetSysColor(COLOR_BTNFACE) == QColor(Qt::black);
    m_bIsWhiteHighContrast
        = GetSysColor(COLOR_3DDKSHADOW) == QColor(Qt::black) && GetSysColor(COLOR_BTNFACE) == QColor(Qt::white);
    m_nBitsPerPixel = 32;

    clrBtnFace = clrBarFace = QColor(51, 51, 51);
    clrBtnText = clrBarText = QColor(255, 255, 255);
    clrHilite = QColor(46, 46, 46);
    clrTextHilite = QColor(255, 255, 255);
    clrWindowText = QColor(230, 230, 230);
    clrCaptionText = QColor(255, 255, 255);
    clrActiveCaption = QColor(51, 51, 51);
    clrInactiveCaption = QColor(89, 89, 89);
    clrInactiveCaptionText = QColor(118, 118, 118);

    clrBtnShadow = clrBarShadow = GetSysColor(COLOR_BTNSHADOW);
    clrBtnDkShadow = clrBarDkShadow = GetSysColor(COLOR_3DDKSHADOW);
    clrBtnLight = clrBarLight = GetSysColor(COLOR_3DLIGHT);
    clrBtnHilite = clrBarHilite = GetSysColor(COLOR_BTNHIGHLIGHT);
    clrGrayedText = GetSysColor(COLOR_GRAYTEXT);
    clrWindowFrame = GetSysColor(COLOR_WINDOWFRAME);
    clrWindow = clrBarWindow = GetSysColor(COLOR_WINDOW);
    clrMenuText = GetSysColor(COLOR_MENUTEXT);
    clrActiveCaptionGradient = GetSysColor(COLOR_GRADIENTACTIVECAPTION);
    clrInactiveCaptionGradient = GetSysColor(COLOR_GRADIENTINACTIVECAPTION);
    clrActiveBorder = GetSysColor(COLOR_ACTIVEBORDER);
    clrInactiveBorder = GetSysColor(COLOR_INACTIVEBORDER);

    if (m_bIsBlackHighContrast) {
        clrHotLinkNormalText = clrHotLinkHoveredText = clrHotLinkVisitedText = clrWindowText;
    } else {
        clrHotLinkNormalText = GetSysColor(COLOR_HOTLIGHT);
        clrHotLinkHoveredText = QColor(0, 0, 255);
        clrHotLinkVisitedText = QColor(128, 0, 128);
    }
    // Integer halves per channel, as the light brush has always been mixed.
    brLight = QColor(clrBtnFace.red() + (clrBtnHilite.red() - clrBtnFace.red()) / 2,
                     clrBtnFace.green() + (clrBtnHilite.green() - clrBtnFace.green()) / 2,
                     clrBtnFace.blue() + (clrBtnHilite.blue() - clrBtnFace.blue()) / 2);

    // Comes last because Palette() reads the members filled above. The cast gives null when there
    // is no application or only one without widgets.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setPalette(Palette());
}

QPalette CMyGlobalData::Palette() const
{
    QPalette p;
    // Windows, dialogs and buttons are dark; edit fields keep the light system colours, as the
    // dark look never recoloured them.
    p.setColor(QPalette::Window, clrBarFace);
    p.setColor(QPalette::WindowText, clrWindowText);
    p.setColor(QPalette::Base, clrWindow);
    p.setColor(QPalette::AlternateBase, clrBtnLight);
    p.setColor(QPalette::Text, GetSysColor(COLOR_WINDOWTEXT));
    p.setColor(QPalette::Button, clrBtnFace);
    p.setColor(QPalette::ButtonText, clrBtnText);
    p.setColor(QPalette::BrightText, clrTextHilite);
    p.setColor(QPalette::Highlight, GetSysColor(COLOR_HIGHLIGHT));
    p.setColor(QPalette::HighlightedText, GetSysColor(COLOR_HIGHLIGHTTEXT));
    p.setColor(QPalette::Light, clrBtnHilite);
    p.setColor(QPalette::Midlight, clrBtnLight);
    p.setColor(QPalette::Mid, clrBtnShadow);
    p.setColor(QPalette::Dark, clrBtnDkShadow);
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Link, clrHotLinkNormalText);
    p.setColor(QPalette::LinkVisited, clrHotLinkVisitedText);
    p.setColor(QPalette::ToolTipBase, QColor(41, 41, 41));
    p.setColor(QPalette::ToolTipText, clrWindowText);
    p.setColor(QPalette::PlaceholderText, clrGrayedText);
    // setColor without a group writes all groups, so the greyed disabled texts have to follow the
    // general roles or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, clrGrayedText);
    return p;
}

// Scales below 1 become 1 and those above 4 become 4. Infinity and NaN are caught first, since
// std::clamp would let NaN through.
float CMyGlobalData::ClampScale(float scale)
{
    if (!std::isfinite(scale))
        return 1.0f;
    return std::clamp(scale, 1.0f, 4.0f);
}

// Works on a copy and never shrinks: at a scale of 1 or less the metrics come back as given and
// both outputs are 0. Either output pointer may be null.
NonClientMetrics CMyGlobalData::GrowMetrics(const NonClientMetrics &fixed, float scale, int *dOut, int *DOut)
{
    NonClientMetrics m = fixed;
    int d = 0;
    if (scale > 1.0f) {
        // Single precision, truncated, as the metrics have always been grown.
        d = std::max(0, int(float(fixed.lfMenuFont.pixelSize()) * (scale - 1.0f)));
        // A menu font of 12 pixels at scale 1.5 gives d = 6, D = 18 and h = 3: the caption grows
        // by three steps, its small font by half a step and the rest by one. At scale 1.05 the 0.6
        // truncates to 0 and nothing grows.
        const int D = 3 * d;
        const int h = int(float(d) * 0.5f);
        m.iScrollWidth += d;
        m.iScrollHeight += d;
        m.iCaptionWidth += D;
        m.iCaptionHeight += D;
        m.lfCaptionFont.height = grown(m.lfCaptionFont.height, D);
        m.iSmCaptionWidth += d;
        m.iSmCaptionHeight += d;
        m.lfSmCaptionFont.height = grown(m.lfSmCaptionFont.height, h);
        m.iMenuWidth += d;
        m.iMenuHeight += d;
        m.lfMenuFont.height = grown(m.lfMenuFont.height, d);
        m.lfStatusFont.height = grown(m.lfStatusFont.height, d);
        m.lfMessageFont.height = grown(m.lfMessageFont.height, d);
    }
    if (dOut)
        *dOut = d;
    if (DOut)
        *DOut = 3 * d;
    return m;
}

// Tries the wanted face, then the two fallbacks, in that order and without regard to case. The
// result keeps the spelling asked for, not the one in the list. The last resort is returned
// without checking that it is installed.
QString CMyGlobalData::ChooseFace(const QString &faceName, const QStringList &families)
{
    for (const QString &wanted : {faceName, QStringLiteral("Segoe UI"), QStringLiteral("Tahoma")}) {
        if (wanted.isEmpty())
            continue;
        for (const QString &family : families)
            if (family.compare(wanted, Qt::CaseInsensitive) == 0)
                return wanted;
    }
    return QStringLiteral("MS Sans Serif");
}

CMyGlobalData::FontSet CMyGlobalData::ComputeFonts(const QString &faceName, float scale, const QStringList &families)
{
    FontSet set;
    set.metrics = GrowMetrics(GetNonClientMetrics(), ClampScale(scale), &set.d, &set.D);
    set.face = ChooseFace(faceName, families);

    LogFont base = set.metrics.lfMenuFont;
    const int m = base.pixelSize();
    // Menu fonts up to 12 pixels give 11, larger ones lose a pixel: 18 becomes 17. The sign of the
    // height is kept.
    const int magnitude = m <= 12 ? 11 : m - 1;
    base.height = base.height < 0 ? -magnitude : magnitude;
    base.face = set.face;

    set.fontRegular = base;
    // Two thirds in integers: 11 gives 12 * 2 / 3 = 8, and 17 gives 12.
    const int small = (base.pixelSize() + 1) * 2 / 3;
    set.fontSmall = base.withHeight(base.height < 0 ? -small : small);
    // Only slant and weight are taken from the status font, so it does not matter that these
    // metrics are not grown; the tooltip's size comes from base.
    const LogFont status = GetNonClientMetrics().lfStatusFont;
    set.fontTooltip = base;
    set.fontTooltip.italic = status.italic;
    set.fontTooltip.weight = status.weight;
    set.fontUnderline = base;
    set.fontUnderline.underline = true;
    set.fontBold = base.withWeight(700);

    // The vertical fonts start from the grown menu font, not from base, so they miss the size
    // adjustment above. Escapement counts tenths of a degree: 2700 is 270 degrees and 900 is 90.
    LogFont vert = set.metrics.lfMenuFont;
    vert.face = QStringLiteral("Arial");
    vert.escapement = 2700;
    set.fontVert = vert;
    vert.escapement = 900;
    set.fontVertCaption = vert;
    // These two stay at 11 pixels whatever the scale.
    set.fontDefaultGUIUnderline = defaultGuiFont();
    set.fontDefaultGUIUnderline.underline = true;
    set.fontDefaultGUIBold = defaultGuiFont().withWeight(700);

    set.fontCaption = set.metrics.lfCaptionFont;
    set.fontCaption.face = set.face;
    return set;
}

// Scales just above 1 snap to 1, so 100 dpi (about 1.04) leaves images unscaled, while 120 dpi
// gives 1.25. Values below 1 pass unchanged.
double CMyGlobalData::RibbonImageScaleFor(double dpiX)
{
    const double scale = dpiX / 96.0;
    return scale > 1.0 && scale < 1.1 ? 1.0 : scale;
}

// A list set in m_families takes precedence over the installed fonts. QFontDatabase needs a
// QGuiApplication, so without one the list is empty and ChooseFace ends at its last resort.
QStringList CMyGlobalData::FontFamilies() const
{
    if (m_families)
        return *m_families;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    return QFontDatabase::families();
}

// The image scale follows the primary screen and keeps its earlier value when there is none. The
// application font is set after applyFontSet because it is read from the new fontRegular.
void CMyGlobalData::UpdateFonts(const QString &face, float scale)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            m_dblRibbonImageScale = RibbonImageScaleFor(screen->logicalDotsPerInchX());
    applyFontSet(ComputeFonts(face, scale, FontFamilies()));
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setFont(fontRegular.toQFont());
}

// A font added to FontSet must be copied here too, or the members keep the old one. The growth
// steps d and D are not stored.
void CMyGlobalData::applyFontSet(const FontSet &set)
{
    metrics.nonClient = set.metrics;
    faceName = set.face;
    fontRegular = set.fontRegular;
    fontSmall = set.fontSmall;
    fontTooltip = set.fontTooltip;
    fontUnderline = set.fontUnderline;
    fontBold = set.fontBold;
    fontVert = set.fontVert;
    fontVertCaption = set.fontVertCaption;
    fontDefaultGUIUnderline = set.fontDefaultGUIUnderline;
    fontDefaultGUIBold = set.fontDefaultGUIBold;
    fontCaption = set.fontCaption;
}

void CMyGlobalData::ClearEditionFlags(_EDITION_FLAGS_ &flags)
{
    flags.Clear();
}

// Words three to six of the record are Reserved[1] ... Reserved[4].
bool CMyGlobalData::HasNoEditionOption(const _EDITION_FLAGS_ &flags)
{
    // Reserved[0] is not looked at, so a record with only that word set still counts as having no
    // option.
    return !flags.Reserved[1] && !flags.Reserved[2] && !flags.Reserved[3] && !flags.Reserved[4];
}

bool CMyGlobalData::HasOnlyFirstEditionOption(const _EDITION_FLAGS_ &flags)
{
    return flags.Reserved[1] && !flags.Reserved[2] && !flags.Reserved[3] && !flags.Reserved[4];
}

// Takes face and style from the current regular font but fixes the height, so text in these
// windows stays at 11 pixels when the interface scale grows fontRegular.
QFont WindowRegularFont()
{
    return GetGlobalData().fontRegular.withHeight(-11).toQFont();
}

QFont WindowBoldFont()
{
    return GetGlobalData().fontBold.withHeight(-11).toQFont();
}
