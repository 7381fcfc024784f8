// std
#include <limits>
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QFont>
#include <QPalette>
// Local
#include "app/zavrix_clinic_global.h"
#include "ui/my_global_data.h"

namespace {

// Leaves the shared look as the other tests expect it.
struct LookScope {
    // Runs at scope exit, also when an ASSERT leaves the test early. The family list is reset
    // before the fonts are rebuilt, since UpdateFonts picks its face from that list; the other way
    // round the test's list would still decide the face.
    ~LookScope()
    {
        GetGlobalData().SetFontFamilies(std::nullopt);
        GetGlobalData().UpdateFonts(QStringLiteral("Segoe UI"), 1.0f);
        GetGlobalData().UpdateSysColors();
    }
};

} // namespace

// Checks sizes for several scales, including values outside the accepted range. ComputeFonts gets
// its inputs as arguments and returns a set, so this test compares the returned values without
// going through the shared look.
TEST(GlobalData, FontsGrowWithTheScale)
{
    const QStringList families = {QStringLiteral("DejaVu Sans")};
    struct Case {
        const char *name;
        float scale;
        // The expected values in the table keep D = 3 x d; both are 0 at scale 1.
        int d, D;
        // In the table the caption is 22 + D, the menu 19 + d, the scroll bar 17 + d and the small
        // caption font -12 - d / 2. At scale 1.5 that gives 22 + 18 = 40, 19 + 6 = 25, 17 + 6 = 23
        // and -12 - 3 = -15.
        int captionHeight, menuHeight, scrollWidth, smCaptionFont;
        int regular, small;
    };
    // The last row traces the upper limit: 50 becomes 4, d = 12 x 3 = 36 and D = 108, so the
    // caption is 22 + 108 = 130. The menu font is -48, which gives regular 47 and small 48 x 2 / 3
    // = 32.
    const Case cases[] = {
        // Menu font -12: the regular font is 11 (12 or less gives 11), small (11 + 1) x 2 / 3.
        {"1.0", 1.0f, 0, 0, 22, 19, 17, -12, 11, 8},
        // d = 12 x 0.5 = 6, D = 18, h = 3; menu -18 gives 17.
        {"1.5", 1.5f, 6, 18, 40, 25, 23, -15, 17, 12},
        {"2.0", 2.0f, 12, 36, 58, 31, 29, -18, 23, 16},
        {"0 is raised to 1", 0.0f, 0, 0, 22, 19, 17, -12, 11, 8},
        {"NaN counts as 1", std::numeric_limits<float>::quiet_NaN(), 0, 0, 22, 19, 17, -12, 11, 8},
        {"50 is held to 4: d 36", 50.0f, 36, 108, 130, 55, 53, -30, 47, 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CMyGlobalData::FontSet set
            = CMyGlobalData::ComputeFonts(QStringLiteral("DejaVu Sans"), c.scale, families);
        EXPECT_EQ(set.d, c.d);
        EXPECT_EQ(set.D, c.D);
        EXPECT_EQ(set.metrics.iCaptionHeight, c.captionHeight);
        EXPECT_EQ(set.metrics.iMenuHeight, c.menuHeight);
        EXPECT_EQ(set.metrics.iScrollWidth, c.scrollWidth);
        EXPECT_EQ(set.metrics.lfSmCaptionFont.height, c.smCaptionFont);
        EXPECT_EQ(set.metrics.lfCaptionFont.height, -12 - c.D);
        // Font heights are negative, the Windows way of giving the character height; the table
        // holds the positive size.
        EXPECT_EQ(set.fontRegular.height, -c.regular);
        EXPECT_EQ(set.fontBold.height, -c.regular);
        EXPECT_EQ(set.fontBold.weight, 700);
        EXPECT_EQ(set.fontSmall.height, -c.small);
        EXPECT_TRUE(set.fontUnderline.underline);
        // Escapement counts tenths of a degree, so 2700 is 270 degrees and 900 is 90.
        EXPECT_EQ(set.fontVert.escapement, 2700);
        EXPECT_EQ(set.fontVertCaption.escapement, 900);
    }
}

// The wanted face is tried first, then Segoe UI, then Tahoma. MS Sans Serif is the last resort and
// is returned even if it is not in the installed list.
TEST(GlobalData, FaceFallsBackThroughTheKnownFaces)
{
    struct Case {
        const char *name;
        QString wanted;
        QStringList installed;
        QString chosen;
    };
    // Matching ignores case, and the result keeps the spelling that was searched for: "dejavu
    // sans" as wanted, but "Segoe UI" although the list holds "segoe ui".
    const Case cases[] = {
        {"installed, any case",
         QStringLiteral("dejavu sans"),
         {QStringLiteral("DejaVu Sans")},
         QStringLiteral("dejavu sans")},
        {"missing: Segoe UI",
         QStringLiteral("Nowhere Sans"),
         {QStringLiteral("segoe ui"), QStringLiteral("Tahoma")},
         QStringLiteral("Segoe UI")},
        {"missing: Tahoma", QStringLiteral("Nowhere Sans"), {QStringLiteral("Tahoma")}, QStringLiteral("Tahoma")},
        {"none of them",
         QStringLiteral("Nowhere Sans"),
         {QStringLiteral("DejaVu Sans")},
         QStringLiteral("MS Sans Serif")},
        {"empty name", QString(), {}, QStringLiteral("MS Sans Serif")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMyGlobalData::ChooseFace(c.wanted, c.installed), c.chosen);
    }

    // The chosen name stays a name; drawing resolves a face that is not installed here.
    LookScope restore;
    CMyGlobalData &look = GetGlobalData();
    // Must come before UpdateFonts, which chooses among these names. With Tahoma alone in the list
    // the outcome does not depend on the fonts of the machine.
    look.SetFontFamilies(QStringList {QStringLiteral("Tahoma")});
    look.UpdateFonts(QStringLiteral("Nowhere Sans"), 1.0f);
    EXPECT_EQ(look.faceName, QStringLiteral("Tahoma"));
    EXPECT_EQ(look.fontRegular.face, QStringLiteral("Tahoma"));
    EXPECT_EQ(look.fontRegular.toQFont().pixelSize(), 11);
    // The family that Qt ends up with varies by machine, so the test asks just for a name that is
    // not empty.
    EXPECT_FALSE(look.fontRegular.toQFont().family().isEmpty());
    // UpdateFonts also sets the application font, so plain Qt widgets follow the same size.
    EXPECT_EQ(QApplication::font().pixelSize(), 11);
    EXPECT_EQ(WindowRegularFont().pixelSize(), 11);
    EXPECT_TRUE(WindowBoldFont().bold());
}

TEST(GlobalData, DarkColoursAndSystemColours)
{
    LookScope restore;
    CMyGlobalData &look = GetGlobalData();
    // Starts from a default palette, so the palette colours checked at the end must come from
    // UpdateSysColors.
    QApplication::setPalette(QPalette());
    look.UpdateSysColors();
    EXPECT_EQ(look.clrBarFace, QColor(51, 51, 51));
    EXPECT_EQ(look.clrBtnText, QColor(255, 255, 255));
    EXPECT_EQ(look.clrHilite, QColor(46, 46, 46));
    EXPECT_EQ(look.clrWindowText, QColor(230, 230, 230));
    EXPECT_EQ(look.clrInactiveCaption, QColor(89, 89, 89));
    EXPECT_EQ(look.clrInactiveCaptionText, QColor(118, 118, 118));
    // Kept from the standard scheme.
    EXPECT_EQ(CMyGlobalData::GetSysColor(COLOR_HIGHLIGHT), QColor(51, 153, 255));
    EXPECT_EQ(CMyGlobalData::GetSysColor(COLOR_WINDOWFRAME), QColor(100, 100, 100));
    // The member holds the same colour that GetSysColor returns for the window frame.
    EXPECT_EQ(look.clrWindowFrame, QColor(100, 100, 100));
    EXPECT_EQ(look.clrBarHilite, QColor(255, 255, 255));
    EXPECT_EQ(look.clrBarDkShadow, QColor(105, 105, 105));
    EXPECT_EQ(look.clrHotLinkHoveredText, QColor(0, 0, 255));
    // Halfway between face 51 and highlight 255 in integer halves.
    EXPECT_EQ(look.brLight, QColor(153, 153, 153));
    // The palette follows.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(51, 51, 51));
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), QColor(230, 230, 230));
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor(51, 153, 255));
    // Tool tips have their own background, darker than the face colour 51.
    EXPECT_EQ(QApplication::palette().color(QPalette::ToolTipBase), QColor(41, 41, 41));
}

TEST(GlobalData, SystemMetricsAndImageScale)
{
    const CMyGlobalData &look = GetGlobalData();
    EXPECT_EQ(look.GetSystemMetrics(SM_CYCAPTION), 23);
    EXPECT_EQ(look.GetSystemMetrics(SM_CXDLGFRAME), 3);
    EXPECT_EQ(look.GetSystemMetrics(SM_CXFRAME), 8);
    EXPECT_EQ(look.GetSystemMetrics(SM_CXCURSOR), 32);
    // An index without a known metric gives 0.
    EXPECT_EQ(look.GetSystemMetrics(9999), 0);
    // One less than the 23 of SM_CYCAPTION above; the two values must not be swapped.
    EXPECT_EQ(CMyGlobalData::GetNonClientMetrics().iCaptionHeight, 22);
    EXPECT_DOUBLE_EQ(CMyGlobalData::RibbonImageScaleFor(96), 1.0);
    EXPECT_DOUBLE_EQ(CMyGlobalData::RibbonImageScaleFor(100), 1.0); // 1.04: just above one counts as one
    // 120 / 96 = 1.25 is far enough above one to be kept as it is.
    EXPECT_DOUBLE_EQ(CMyGlobalData::RibbonImageScaleFor(120), 1.25);
}

TEST(GlobalData, EditionOptions)
{
    // The checks below count on the words that are not set here starting at zero.
    _EDITION_FLAGS_ flags;
    // Portable mode does not count as an edition option, so the first check still finds none.
    flags.PortableMode = 1;
    flags.Reserved[0] = 7; // word two is no option
    EXPECT_TRUE(CMyGlobalData::HasNoEditionOption(flags));
    EXPECT_FALSE(CMyGlobalData::HasOnlyFirstEditionOption(flags));
    // This word is the first option: it alone makes one check fail and the other pass.
    flags.Reserved[1] = 1;
    EXPECT_FALSE(CMyGlobalData::HasNoEditionOption(flags));
    EXPECT_TRUE(CMyGlobalData::HasOnlyFirstEditionOption(flags));
    // A second option beside the first ends the "only first" state.
    flags.Reserved[4] = 1;
    EXPECT_FALSE(CMyGlobalData::HasOnlyFirstEditionOption(flags));
    // Clears portable mode as well as the option words.
    CMyGlobalData::ClearEditionFlags(flags);
    EXPECT_EQ(flags.PortableMode, 0u);
    EXPECT_TRUE(CMyGlobalData::HasNoEditionOption(flags));
}
