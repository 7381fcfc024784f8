/*
 * Tests the complete user settings record as one unit: resetting, copying, default values and the
 * handling of stored indexes. The reset tests fill the record with foreign values, call Reset()
 * and compare the result with a newly built record and with literal counts. Some members are meant
 * to outlive a reset and have a test of their own. The copy test changes the copy and then looks
 * for traces in the source. The last tests check index lookups against short lists and the screen
 * count of each layout type.
 */
#include "app/user_param.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fills every list a reset refills or empties, so a reset that appends instead of replacing shows.
void scribble(_USER_PARAM_ &param)
{
    // A reference into the record, so each assignment below changes the caller's object.
    _USER_CONFIG_DATA_ &c = param.Config;
    param.ConfigFolder = QStringLiteral("/somewhere/");
    param.UserName = QStringLiteral("PortableViewer");
    c.FontSizeRatio = 2.0f;
    c.Language = QStringLiteral("German");
    c.HangingProtocolList.Protocols.emplace_back();
    c.Worklist.SearchCond.DicomDir.Values[2] << QStringLiteral("CT");
    c.Worklist.PaneLayout.Data = QByteArray("layout");
    c.ViewerFrames[3].GuidePane.IsVisible = 1;
    c.PrintFrame.PaperSizes.push_back({QStringLiteral("Letter"), 216, 279, 816, 1056});
    c.PrinterConfigSet.CustomDisplayFormats.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>());
    c.PrintScpList.emplace_back();
    // Points at the printer just added, so a reset has to clear the list and put the selection
    // back to -1 as well.
    c.SelectedPrintScp = 0;
    c.StorageScpList.Add(_DICOM_SCP_());
    c.DicomOptions.Default = 5;
    c.DicomOptions.GetDefaultCode();
    c.DefaultModalityLayouts.emplace_back();
    c.DisplayImageInfoLayouts.AddTail(_IMAGE_INFO_LAYOUT_());
    c.ImageInterpolation.Entries.push_back({QStringLiteral("CT"), 2});
    c.StyleInfo.ArrowStyle.Thickness = 5;
    // Adds a name to a list that a fresh record already fills with two, so a reset must replace
    // the content, not merely top it up.
    c.AnnoDefaultData.ShapeNames << QStringLiteral("Star");
    c.MiscOptions.SignOutIndex = 3;
    c.EmailOptions.Servers.emplace_back();
    AddAnnotationTemplate(c.AnnotationTemplates, 17001, QStringLiteral("record"));
    c.WindowLevelPresets.AddUnique({QStringLiteral("CT"), QStringLiteral("Lung"), 0, 1500, -600, 0, 0});
}

} // namespace

TEST(UserParam, ResetRestoresTheFreshRecordAndNeverDoublesALists)
{
    // Built separately and never changed, this is the reference for both comparisons.
    const _USER_PARAM_ fresh;
    _USER_PARAM_ param;
    scribble(param);
    param.Reset();
    EXPECT_EQ(param, fresh);
    // The second reset starts from a clean record, so it catches code that appends defaults to
    // lists that are already filled.
    param.Reset();
    EXPECT_EQ(param, fresh);

    const _USER_CONFIG_DATA_ &c = param.Config;
    // Literal counts back up the comparison above: if construction and Reset() filled a list twice
    // in the same way, the two records would still be equal. Sizes are cast to qsizetype because
    // the standard containers return an unsigned type and the Qt ones a signed one. A default
    // added to one of these lists needs its count changed here.
    struct Count {
        const char *name;
        qsizetype actual;
        qsizetype expected;
    } counts[] = {
        {"sign-out minutes", qsizetype(c.MiscOptions.SignOutMinutes.size()), 16},
        {"sign-out labels", c.MiscOptions.SignOutTexts.size(), 16},
        {"stitch methods", c.StitchOptions.MethodNames.size(), 3},
        {"mail export formats", c.EmailOptions.ExportFormats.size(), 5},
        {"mail compressions", c.EmailOptions.Compressions.size(), 10},
        {"study-list export formats", c.Worklist.Export.FormatNames.size(), 5},
        {"transfer syntaxes", c.StorageScpList.TransferSyntaxNames.size(), 10},
        {"standard display formats", qsizetype(c.PrinterConfigSet.StandardDisplayFormats.size()), 10},
        {"film sizes", c.PrinterConfigSet.FilmSizeIds.size(), 15},
        {"default printable areas", qsizetype(c.FilmPrintableAreas.DefaultPrintableAreas.size()), 15},
        {"paper sizes", qsizetype(c.PrintFrame.PaperSizes.size()), 14},
        {"header tags", qsizetype(c.PrintFrame.HeaderTags.size()), 32},
        {"character sets", c.DicomOptions.CharSetNames.size(), 18},
        {"character-set codes", qsizetype(c.DicomOptions.CharSetCodes.size()), 18},
        {"anchor shapes", c.AnnoDefaultData.ShapeNames.size(), 2},
        {"length units", c.AnnoDefaultData.UnitNames.size(), 3},
        {"search periods", c.Worklist.StudyListOptions.SearchPeriods.size(), 4},
        {"interpolation modes", c.ImageInterpolation.ModeNames.size(), 3},
        {"study view modes", c.DefaultStudyViewModes.ViewModeNames.size(), 6},
    };
    for (const Count &count : counts) {
        SCOPED_TRACE(count.name);
        EXPECT_EQ(count.actual, count.expected);
    }
}

TEST(UserParam, ResetKeepsTheMiscListsAndTheOuterViewerPlacement)
{
    _USER_PARAM_ param;
    param.UserName = QStringLiteral("PortableViewer");
    // The marks, the free lines and the outer viewer placement are set to values that must still
    // be there after the reset, while the user name set above must go back to "service". Replacing
    // the whole record with a new one in Reset() would therefore break this test.
    param.Config.Misc.UserMarks << QStringLiteral("L") << QStringLiteral("R");
    param.Config.Misc.UserFreeLines.Add(QStringLiteral("Red"), 0x1814FF, 2);
    param.Config.ViewerSuperFrame.ShowCmd = 3;
    param.Reset();
    EXPECT_EQ(param.UserName, QStringLiteral("service"));
    EXPECT_EQ(param.Config.Misc.UserMarks, (QStringList{QStringLiteral("L"), QStringLiteral("R")}));
    EXPECT_EQ(param.Config.Misc.UserFreeLines.GetUserItemListCount(), 1);
    EXPECT_EQ(param.Config.ViewerSuperFrame.ShowCmd, 3);
}

TEST(UserParam, ACopySharesNothingWithItsSource)
{
    _USER_PARAM_ source;
    // The custom formats are held by unique_ptr, which cannot be copied, so copying the record has
    // to create a new layout object for each entry.
    auto layout = std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>();
    layout->Alias = QStringLiteral("Two by three");
    source.Config.PrinterConfigSet.CustomDisplayFormats.push_back(std::move(layout));
    source.Config.Worklist.PaneLayout.Data = QByteArray("dock");

    _USER_PARAM_ copy = source;
    EXPECT_EQ(copy, source);
    // The records compare equal although the layouts live at different addresses, so equality must
    // not depend on the pointer values.
    EXPECT_NE(copy.Config.PrinterConfigSet.CustomDisplayFormats[0].get(),
              source.Config.PrinterConfigSet.CustomDisplayFormats[0].get());

    copy.Config.PrinterConfigSet.CustomDisplayFormats[0]->Alias = QStringLiteral("changed");
    copy.Config.StyleInfo.DistanceStyle.FontName = QStringLiteral("DejaVu Sans");
    // QByteArray shares its buffer between copies until one is written to; the non-const index
    // operator detaches it first, so the source keeps "dock".
    copy.Config.Worklist.PaneLayout.Data[0] = 'X';
    copy.Config.StyleInfo.KeepingAnnotationTools.push_back(300);

    EXPECT_EQ(source.Config.PrinterConfigSet.CustomDisplayFormats[0]->Alias, QStringLiteral("Two by three"));
    EXPECT_EQ(source.Config.StyleInfo.DistanceStyle.FontName, QStringLiteral("Segoe UI"));
    EXPECT_EQ(source.Config.Worklist.PaneLayout.Data, QByteArray("dock"));
    EXPECT_TRUE(source.Config.StyleInfo.KeepingAnnotationTools.empty());
    // Guards the equality operator too: after these changes it has to report a difference.
    EXPECT_NE(copy, source);
}

TEST(UserParam, ScalarDefaults)
{
    const _USER_CONFIG_DATA_ c;
    EXPECT_EQ(c.MinTrackSize.Width, 640);
    EXPECT_EQ(c.MinTrackSize.Height, 480);
    EXPECT_EQ(c.FontName, QStringLiteral("Segoe UI"));
    EXPECT_EQ(c.EnableTooltips, 1);
    EXPECT_EQ(c.Language, QStringLiteral("English"));
    EXPECT_EQ(c.DisplayConfig.ScreenCount, 1);
    // Here and for the printer below, -1 stands for no selection; 0 would already mean the first
    // entry.
    EXPECT_EQ(c.HangingProtocolList.SelectedIndex, -1);
    EXPECT_EQ(c.SelectedPrintScp, -1);
    EXPECT_EQ(c.WindowLevelPresets.CurrentModality, QStringLiteral("DX"));
    EXPECT_EQ(c.DefaultViewOptions.DefaultFPS, 10);
    EXPECT_EQ(c.DefaultViewOptions.AutomaticPlay, 1);
    EXPECT_EQ(c.MiscOptions.Duration, 5);
    EXPECT_EQ(c.StitchOptions.Height, 512);
    EXPECT_EQ(c.StitchOptions.Percentage, 20);
    EXPECT_EQ(c.Misc.LastSpecifiedImageHeight, 900);
    EXPECT_EQ(c.Misc.RecentStudies.MaxCount, 15);
    EXPECT_EQ(c.ReportFrame.FontSize, 10);
    EXPECT_EQ(c.LocalScu.StudyRoot, 1);
    EXPECT_EQ(c.LocalScu.ResponseTimeout, 30);
}

// Indexes read from files are checked where they are used.
TEST(UserParam, StoredIndexesOutsideTheirListsSelectNothing)
{
    _USER_CONFIG_DATA_ c;
    // Each of the three lists gets a single entry, which makes 0 the only valid index for them.
    c.PrintScpList.emplace_back();
    c.HangingProtocolList.Protocols.emplace_back();
    c.Misc.SourceAETitleList << QStringLiteral("STORESCU");
    // Each row gives one stored index and what the four lookups make of it. The printer and
    // protocol lookups return null outside their list and the AE title index becomes -1, but the
    // sign-out index falls back to 0. Its list has 16 entries, so 1 is still valid there while 16
    // is one too many.
    struct Case {
        int index;
        bool printer, protocol;
        int aeTitle, signOut;
    } cases[] = {
        {-1, false, false, -1, 0},
        {0, true, true, 0, 0},
        {1, false, false, -1, 1},
        {16, false, false, -1, 0},
        {1000000, false, false, -1, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.index);
        c.SelectedPrintScp = k.index;
        c.HangingProtocolList.SelectedIndex = k.index;
        c.Misc.SelectedAETitleIndex = k.index;
        c.MiscOptions.SignOutIndex = k.index;
        EXPECT_EQ(c.SelectedPrinter() != nullptr, k.printer);
        EXPECT_EQ(c.HangingProtocolList.Selected() != nullptr, k.protocol);
        EXPECT_EQ(c.Misc.ClampedSelectedAETitleIndex(), k.aeTitle);
        EXPECT_EQ(c.MiscOptions.ClampedSignOutIndex(), k.signOut);
    }
}

TEST(DisplayConfig, ScreenCountFollowsTheLayoutType)
{
    // Layout types start at 1 and array positions at 0, hence the minus one below. The count does
    // not simply grow with the type: type 4 has four screens, type 5 has two again.
    const int expected[] = {1, 2, 3, 4, 2, 3, 3};
    _DISPLAY_CONFIG_ config;
    for (int type = 1; type <= 7; ++type) {
        SCOPED_TRACE(type);
        config.SetLayoutType(type);
        EXPECT_EQ(config.ScreenCount, expected[type - 1]);
    }
}
