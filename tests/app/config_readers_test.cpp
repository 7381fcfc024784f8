/*
 * Feeds small ini texts to the configuration readers and checks the values they leave in the
 * parameter structures. Most tests go the same way: IniFile writes the text to a temporary file, a
 * reader gets the CIni object and a target, returns 1, and the target's members are compared with
 * the expected numbers. The recurring questions are what a missing key, an empty value, a word in
 * place of a number, a duplicate or an out-of-range number turns into, and these answers differ
 * from reader to reader. Tests whose defaults depend on the screen or on the shipped files create
 * a ConfigFolderFixture first, so that the expected coordinates are fixed.
 */
#include "config_test_support.h"

#include "app/config_readers.h"
#include "app/ini.h"
#include "app/window_level_preset_use.h"

#include <gtest/gtest.h>

#include "german_locale_scope.h"

#include <QFile>
#include <QTemporaryDir>

#include <climits>

namespace {

// One ini file in a temporary folder, opened through CIni.
class IniFile
{
public:
    // The file is closed before its path is handed to m_ini, because buffered text might otherwise
    // not be on disk when the ini is read.
    explicit IniFile(const QByteArray &text)
    {
        QFile file(m_dir.filePath(QStringLiteral("file.ini")));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        file.close();
        m_ini.SetPath(file.fileName());
    }
    // Overloaded so that "&ini" in the tests yields the CIni pointer the readers take, not the
    // address of this wrapper. The pointer is valid only as long as the IniFile lives.
    const CIni *operator&() const { return &m_ini; }
    const CIni &ini() const { return m_ini; }

private:
    // Declared before m_ini and therefore destroyed after it: the folder and the file in it are
    // removed only once the CIni object is gone.
    QTemporaryDir m_dir;
    CIni m_ini;
};

// Lets a braced list stand inside EXPECT_EQ. The parentheses of the call keep the macro from
// splitting the list at its commas, and the result is a vector that can be compared with the
// readers' id and colour lists.
std::vector<std::uint32_t> ids(std::initializer_list<std::uint32_t> list) { return list; }

} // namespace

// Every reader refuses a missing file object or member and nothing else.
TEST(ConfigReaders, RefuseOnlyMissingArguments)
{
    // An existing file without a single key. It serves as the valid file argument here, and the
    // last two checks show that its emptiness is no reason to refuse.
    const IniFile ini("");
    _USER_PARAM_ p;
    _USER_CONFIG_DATA_ &c = p.Config;
    EXPECT_EQ(ReadDisplayConfig(nullptr, &c.DisplayConfig), 0);
    EXPECT_EQ(ReadDisplayConfig(&ini, nullptr), 0);
    EXPECT_EQ(ReadWorklistParam(&ini, nullptr), 0);
    // An empty section name counts as a missing argument too, although both the file and the
    // target are present.
    EXPECT_EQ(ReadRibbonParam(&ini, &c.Worklist.Ribbon, QString()), 0);
    EXPECT_EQ(ReadViewerRibbonParam(&ini, &c.ViewerFrames[0].Ribbon, QString()), 0);
    EXPECT_EQ(ReadPaneLayoutData(&ini, &c.ViewerFrames[0].PaneLayout, QString()), 0);
    EXPECT_EQ(ReadMiscParam(nullptr, &c.Misc), 0);
    EXPECT_EQ(ReadImageInfoLayouts(&ini, nullptr, 1), 0);
    EXPECT_EQ(ReadStyleInfo(&ini, nullptr), 0);
    EXPECT_EQ(ReadWindowLevelPresets(nullptr, &c.WindowLevelPresets), 0);
    EXPECT_EQ(MigrateViewOptions(nullptr, &c.DefaultViewOptions), 0);
    // The counterpart to the refusals above: the same empty file with a real target returns 1, so
    // a caller cannot take the result as a sign that keys were found.
    EXPECT_EQ(ReadStyleInfo(&ini, &c.StyleInfo), 1);
    EXPECT_EQ(ReadViewerFrames(&ini, c.ViewerFrames), 1);
}

TEST(DisplayConfigFile, RectanglesDefaultToTheMonitors)
{
    ConfigFolderFixture desktop; // two monitors, the second at x = 1920
    _DISPLAY_CONFIG_ config;
    // Gives the structure an earlier value, so that the check below can tell a reset to one screen
    // from a member that was left alone.
    config.SetLayoutType(4);
    // Section numbers start at 1 and array indexes at 0, so CUSTOMIZED_DISPLAY_2 fills
    // CustomizedDisplays[1]. The sections leave out most keys on purpose, to show which default
    // fills each gap.
    const IniFile ini("[DISPLAY_LAYOUT_CONFIG]\nDefaultHangingProtocol=2\n[CUSTOMIZED_DISPLAY_2]\nWidth=800\n"
                      "[CUSTOMIZED_DISPLAY_4]\nX=-10\nWidth=-5\n");
    ASSERT_EQ(ReadDisplayConfig(&ini, &config), 1);
    EXPECT_EQ(config.DisplayLayoutType, 1); // no key: one screen, not the earlier 4
    EXPECT_EQ(config.ScreenCount, 1);
    EXPECT_EQ(config.DefaultHangingProtocol, 2);
    EXPECT_TRUE((config.CustomizedDisplays[0] == DisplayRect{0, 0, 1920, 1080}));
    // X is missing and comes from the second monitor, 1920; the stored width of 800 gives the
    // right edge 1920 + 800 = 2720; the height stays that monitor's 1024.
    EXPECT_TRUE((config.CustomizedDisplays[1] == DisplayRect{1920, 0, 2720, 1024}));
    // There is no third monitor to take defaults from and no section either, so the rectangle
    // stays empty.
    EXPECT_TRUE((config.CustomizedDisplays[2] == DisplayRect{}));
    EXPECT_TRUE((config.CustomizedDisplays[3] == DisplayRect{-10, 0, -15, 0})); // taken as written

    // Types above 4 are not screen counts themselves: 6 stands for 6 >> 1 = 3 screens. The same
    // config object is read again, so the count of 1 from the first file has to be replaced.
    const IniFile six("[DISPLAY_LAYOUT_CONFIG]\nDisplayLayoutType=6\n");
    ASSERT_EQ(ReadDisplayConfig(&six, &config), 1);
    EXPECT_EQ(config.ScreenCount, 3);
}

// A layout type outside 1 to 7 (a word reads as 0) means one screen; custom displays that are
// empty or cover each other are not used, but stay as written.
TEST(DisplayConfigFile, RefusesValuesTheViewerCannotUse)
{
    ConfigFolderFixture desktop; // two monitors, the second at x = 1920
    // In each row, type and custom are the values expected after reading, not those stored. Two
    // displays that only touch, 0 to 960 and 960 to 1920, do not count as overlapping. A word such
    // as "tall" reads as 0 and so makes an empty display. Only displays within the screen count
    // matter: with type 2, a bad fourth display does not switch the custom layout off.
    const struct {
        const char *name;
        QByteArray text;
        int type;
        int custom;
    } rows[] = {
        {"type 0", "[DISPLAY_LAYOUT_CONFIG]\nDisplayLayoutType=0\n", 1, 0},
        {"type 8", "[DISPLAY_LAYOUT_CONFIG]\nDisplayLayoutType=8\n", 1, 0},
        {"negative type", "[DISPLAY_LAYOUT_CONFIG]\nDisplayLayoutType=-3\n", 1, 0},
        {"text for the type", "[DISPLAY_LAYOUT_CONFIG]\nDisplayLayoutType=two\n", 1, 0},
        {"type 7", "[DISPLAY_LAYOUT_CONFIG]\nDisplayLayoutType=7\n", 7, 0},
        {"custom displays side by side",
         "[DISPLAY_LAYOUT_CONFIG]\nDisplayLayoutType=2\n[CUSTOM_DISPLAY_LAYOUT]\nEnableCustomLayout=1\n"
         "[CUSTOMIZED_DISPLAY_1]\nWidth=960\n[CUSTOMIZED_DISPLAY_2]\nX=960\nY=0\nWidth=960\nHeight=1080\n",
         2, 1},
        {"overlapping custom displays",
         "[DISPLAY_LAYOUT_CONFIG]\nDisplayLayoutType=2\n[CUSTOM_DISPLAY_LAYOUT]\nEnableCustomLayout=1\n"
         "[CUSTOMIZED_DISPLAY_2]\nX=1900\n",
         2, 0},
        {"negative width in use",
         "[DISPLAY_LAYOUT_CONFIG]\nDisplayLayoutType=2\n[CUSTOM_DISPLAY_LAYOUT]\nEnableCustomLayout=1\n"
         "[CUSTOMIZED_DISPLAY_2]\nWidth=-5\n",
         2, 0},
        {"text for a height in use",
         "[DISPLAY_LAYOUT_CONFIG]\nDisplayLayoutType=1\n[CUSTOM_DISPLAY_LAYOUT]\nEnableCustomLayout=1\n"
         "[CUSTOMIZED_DISPLAY_1]\nHeight=tall\n",
         1, 0},
        {"a bad display beyond the screens in use",
         "[DISPLAY_LAYOUT_CONFIG]\nDisplayLayoutType=2\n[CUSTOM_DISPLAY_LAYOUT]\nEnableCustomLayout=1\n"
         "[CUSTOMIZED_DISPLAY_4]\nWidth=-5\n",
         2, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const IniFile ini(row.text);
        _DISPLAY_CONFIG_ config;
        // ASSERT leaves the whole test at the first refused file, so the remaining rows are not
        // run; the EXPECT lines below let the loop go on to the next row.
        ASSERT_EQ(ReadDisplayConfig(&ini, &config), 1);
        EXPECT_EQ(config.DisplayLayoutType, row.type);
        // Types 1 to 4 are the screen count itself, higher ones are halved with the remainder
        // dropped: 7 >> 1 = 3.
        EXPECT_EQ(config.ScreenCount, row.type <= 4 ? row.type : row.type >> 1);
        EXPECT_EQ(config.EnableCustomLayout, row.custom);
    }

    // Index 6 is the "overlapping custom displays" row, so a row inserted before it shifts what is
    // tested here. The layout is switched off for it, yet its rectangle must survive.
    const IniFile overlap(rows[6].text);
    _DISPLAY_CONFIG_ config;
    ASSERT_EQ(ReadDisplayConfig(&overlap, &config), 1);
    // Only X is stored. With the second monitor's width of 1280 the right edge is 1900 + 1280 =
    // 3180, and the left part, 1900 to 1920, lies on the first display.
    EXPECT_TRUE((config.CustomizedDisplays[1] == DisplayRect {1900, 0, 3180, 1024}));

    // Position and extent near the ends of the number range: no overflow.
    const IniFile huge("[CUSTOMIZED_DISPLAY_1]\nX=2147483647\nWidth=100\nY=-2147483647\nHeight=-100\n");
    ASSERT_EQ(ReadDisplayConfig(&huge, &config), 1);
    // The edges stop at the limits of int: 2147483647 + 100 stays at INT_MAX, and -2147483647 -
    // 100 stays at INT_MIN.
    EXPECT_TRUE((config.CustomizedDisplays[0] == DisplayRect {2147483647, -2147483647, 2147483647, INT_MIN}));
}

// Covers the study list's window placement, quick access ids, column table and search conditions,
// first with nothing stored, then with values that must be put in order or dropped.
TEST(WorklistFile, PlacementRibbonAndColumns)
{
    ConfigFolderFixture desktop; // work area 1920 x 1040
    _WORKLIST_PARAM_ missing;
    const IniFile none("");
    ASSERT_EQ(ReadWorklistParam(&none, &missing), 1);
    EXPECT_EQ(missing.Placement.ShowCmd, 3);
    // With no keys the rectangles come from the work area of 1920 x 1040, not from the full
    // monitor height of 1080.
    EXPECT_EQ(missing.Placement.NormalRight, 1920);
    EXPECT_EQ(missing.Placement.MaximumBottom, 1040);
    EXPECT_EQ(missing.Placement.TextMode, 1);
    EXPECT_TRUE(missing.Ribbon.QATCommands.empty());
    EXPECT_EQ(missing.DirHeader[0][0][3].Title, QStringLiteral("Sex"));
    EXPECT_EQ(missing.DirHeader[0][0][3].Width, 50);
    EXPECT_EQ(missing.DirHeader[0][2][15].Width, 150);
    // A column's default order is its own index, and -1 is the default for Sort. Default widths
    // vary by column: 50 for column 3 above, 150 for column 15.
    EXPECT_EQ(missing.DirHeader[0][1][7].Order, 7);
    EXPECT_EQ(missing.DirHeader[0][1][7].Sort, -1);
    EXPECT_EQ(missing.DirHeader[0][1][7].Mask, 1);

    _WORKLIST_PARAM_ param;
    // The indexes in keys such as Title[0][1][12] are the same zero-based ones as in DirHeader.
    // Only one member of each of two columns is stored, so their other members have to come from
    // the defaults.
    const IniFile ini("[WORKLIST_MAINFRAME_PARAM]\nShowCmd=2\nNormalLeft=900\nNormalRight=100\n"
                      "MaximumLeft=900\nMaximumRight=100\n[WORKLIST_RIBBON_PARAM]\nQATCommands=15300|17001||15301|17001\n"
                      "[DIR_HEADER_CTRL_PARAM]\nTitle[0][1][12]=Extra\nWidth[0][0][0]=\nDirSortType=2\n");
    ASSERT_EQ(ReadWorklistParam(&ini, &param), 1);
    // A stored 2 is not taken over as it stands but becomes 5, while a missing key gives 3.
    EXPECT_EQ(param.Placement.ShowCmd, 5);
    // Left 900 and right 100 are exchanged, so the normal rectangle has its edges in ascending
    // order.
    EXPECT_EQ(param.Placement.NormalLeft, 100);
    EXPECT_EQ(param.Placement.NormalRight, 900);
    EXPECT_EQ(param.Placement.MaximumLeft, 900); // the study list keeps its maximum rectangle as read
    // The empty item between the two bars is skipped, and 17001 is left out both times it occurs,
    // so two of the five fields remain.
    EXPECT_EQ(param.Ribbon.QATCommands, ids({15300, 15301}));
    EXPECT_EQ(param.DirHeader[0][1][12].Title, QStringLiteral("Extra"));
    EXPECT_EQ(param.DirHeader[0][1][12].Width, 150);
    EXPECT_EQ(param.DirHeader[0][0][0].Width, 150); // empty number: the column's default
    EXPECT_EQ(param.DirSortType, 2);

    // The word in lower case gives a list holding the single id 0, unlike a missing key, which
    // gives an empty list. The ids 15300 and 15301 from the previous read must be gone, as param
    // is reused.
    const IniFile lower("[WORKLIST_RIBBON_PARAM]\nQATCommands=default\n");
    ASSERT_EQ(ReadRibbonParam(&lower, &param.Ribbon, QStringLiteral("WORKLIST_RIBBON_PARAM")), 1);
    EXPECT_EQ(param.Ribbon.QATCommands, ids({0}));

    _SEARCH_COND_INFO_ cond;
    // The key suffix starts at 1, so SearchCondIndex2 fills CondIndex[1]. The empty
    // SearchCondIndex3 falls back to the default of its own slot, 4, whereas the missing first key
    // gives 0.
    const IniFile search("[DICOM_DIR]\nSearchCondIndex2=3\nSearchCondIndex3=\n");
    ASSERT_EQ(ReadSearchCondInfo(&search, &cond), 1);
    EXPECT_EQ(cond.DicomDir.CondIndex[0], 0);
    EXPECT_EQ(cond.DicomDir.CondIndex[1], 3);
    EXPECT_EQ(cond.DicomDir.CondIndex[2], 4);
}

// One file fills several frames. The number ending a section name picks the frame and starts at 0,
// so each frame can carry a different fault without disturbing the others.
TEST(ViewerFile, FramesPanesToolbarsAndLayouts)
{
    ConfigFolderFixture desktop; // W 1920, H 1040
    ViewerFrameArray frames;
    const IniFile ini("[VIEWER_MAINFRAME_PARAM_1]\nMaximumLeft=900\nMaximumRight=100\n"
                      "[VIEWER_RIBBON_PARAM_0]\nPrintAccessToolbarCommands=14800|14803|14900\n"
                      "ViewerAccessToolbarCommands=14800|14803|14900\n"
                      "[VIEWER_PANE_AND_DIVIDER_PARAM_0]\nDataSize=0\nData=0A0B\n"
                      "[VIEWER_PANE_AND_DIVIDER_PARAM_1]\nDataSize=4\nData=0A0B\n"
                      "[VIEWER_PANE_AND_DIVIDER_PARAM_2]\nDataSize=2000000000\nData=0A0B\n"
                      "[VIEWER_PANE_AND_DIVIDER_PARAM_3]\nDataSize=2\nData=zz\n"
                      "[STUDY_VIEWER_TOOLBAR_PARAM_0]\nStudyToolbarIDs=14780;17001;;14800\n"
                      "[STUDY_BASE_MANAGER_PARAM_2]\nStudyRow_1=2\nShowGuide_1=yes\n"
                      "[THUMB_VIEWER_PARAM_3]\nRefLayout=\n");
    ASSERT_EQ(ReadViewerFrames(&ini, frames), 1);
    const _VIEWER_FRAME_PARAM_ &f0 = frames[0];
    EXPECT_EQ(f0.Placement.ShowCmd, 3);
    // The same stored text is treated differently by the two keys: the print toolbar ends up with
    // 14910 in front and 14900 behind it, while the viewer toolbar keeps all three ids in their
    // order.
    EXPECT_EQ(f0.Ribbon.PrintAccessToolbarCommands, ids({14910, 14900}));
    EXPECT_EQ(f0.Ribbon.ViewerAccessToolbarCommands, ids({14800, 14803, 14900}));
    EXPECT_EQ(frames[1].Placement.MaximumLeft, 100); // normalised here
    // No pane keys are stored, so the positions are worked out from the work area: 520 is half of
    // the height 1040, and 1920 / 9 gives 213 because integer division drops the remainder.
    EXPECT_EQ(f0.ThumbPane.RecentDockedBottom, 520);
    EXPECT_EQ(f0.ThumbPane.RecentFloatRight, 1920 / 9);
    EXPECT_EQ(f0.GuidePane.RecentDockedLeft, 1680);
    EXPECT_EQ(f0.PrintPane.RecentFloatTop, 400);
    EXPECT_EQ(f0.ThumbPane.IsVisible, 1);
    EXPECT_EQ(f0.GuidePane.IsVisible, 0);
    EXPECT_EQ(f0.ThumbPane.MRUWidth, 32767);
    EXPECT_EQ(f0.ThumbPane.RecentFrameAlignment, 0x8000);

    // Docking layouts: none stored, a short one zero-filled, an absurd size refused, bad hex zeros.
    EXPECT_TRUE(f0.PaneLayout.Data.isEmpty());
    // DataSize, not the length of the hex text, fixes the size of the result: two bytes are
    // stored, four are asked for, and two zeros are added. The explicit 4 is needed here because a
    // plain C string would end at the first zero byte.
    EXPECT_EQ(frames[1].PaneLayout.Data, QByteArray("\x0A\x0B\x00\x00", 4));
    EXPECT_TRUE(frames[2].PaneLayout.Data.isEmpty());
    EXPECT_EQ(frames[3].PaneLayout.Data, QByteArray(2, '\0'));

    // Here the ids are separated by semicolons. The empty item and 17001 are dropped, leaving two
    // of four. The ASSERT keeps front() and back() from being called on an empty list.
    ASSERT_EQ(f0.StudyViewerToolbar.Buttons.size(), 2u);
    EXPECT_EQ(f0.StudyViewerToolbar.Buttons.front().CommandId, 14780u);
    EXPECT_EQ(f0.StudyViewerToolbar.Buttons.back().CommandId, 14800u);
    EXPECT_TRUE(frames[1].StudyViewerToolbar.Buttons.empty());
    for (const _VIEWER_FRAME_PARAM_ &frame : frames) {
        // The CommandIDs tables are the same size in all frames and do not follow the file: frame
        // 0 has StudyToolbarIDs stored, yet its table still has 330 entries. Only Buttons reflects
        // the stored ids.
        EXPECT_EQ(frame.Toolbar.CommandIDs.size(), 325u);
        EXPECT_EQ(frame.StudyViewerToolbar.CommandIDs.size(), 330u);
        EXPECT_EQ(frame.RealSizeViewerToolbar.CommandIDs.size(), 347u);
        EXPECT_EQ(frame.Toolbar.CommandIDs.back(), 16405u);
    }
    // Two numbers are resolved here: _2 in the section name gives the frame, and _1 in the key
    // gives the manager within that frame, both counted from 0.
    EXPECT_EQ(frames[2].StudyBaseManagers[1].StudyRow, 2);
    EXPECT_EQ(frames[2].StudyBaseManagers[1].ShowGuide, 1);
    EXPECT_EQ(frames[2].StudyBaseManagers[0].ShowScaleBar, 1);
    EXPECT_EQ(frames[3].RefLayout, 1);
}

TEST(MiscFile, ListsColoursAndRecentStudies)
{
    _MISC_PARAM_ missing;
    missing.SelectedAETitleIndex = 5; // a literal default: an earlier value is not kept
    missing.LastSpecifiedImageHeight = 700; // the current value is the default
    const IniFile none("");
    ASSERT_EQ(ReadMiscParam(&none, &missing), 1);
    EXPECT_EQ(missing.SelectedAETitleIndex, 0);
    EXPECT_EQ(missing.LastSpecifiedImageHeight, 700);
    EXPECT_EQ(missing.ModalityList.size(), 9);
    // value() returns an empty string for an index past the end, so a list that is too short shows
    // up as a failed comparison, not as an invalid access.
    EXPECT_EQ(missing.ModalityListInQR.value(2), QStringLiteral("DX+CR"));
    EXPECT_EQ(missing.UserMarks, (QStringList{QStringLiteral("L"), QStringLiteral("R")}));
    ASSERT_EQ(missing.UserFreeLines.Entries.size(), 4u);
    EXPECT_EQ(missing.UserFreeLines.Entries[2].Colour, 0x54AF00u);
    ASSERT_EQ(missing.UserClockFaces.Faces.size(), 2u);
    EXPECT_EQ(missing.UserClockFaces.Faces[1].Sectors.size(), 6u);
    EXPECT_EQ(missing.RecentStudies.ColumnWidth, ids({95, 80, 65, 105}));
    EXPECT_EQ(missing.RecentHighlightColor, 0xFFFFFFu);
    EXPECT_EQ(missing.AlwaysOnTop, 1);

    struct ColourCase {
        const char *value;
        COLORREF expected;
    };
    // An empty value and -1 both give 0xFFFFFF, the same colour as a missing key. A word is not
    // treated as missing: it reads as 0.
    const ColourCase colours[] = {{"-1", 0xFFFFFF}, {"255", 255}, {"red", 0}, {"", 0xFFFFFF}};
    for (const ColourCase &c : colours) {
        SCOPED_TRACE(c.value);
        _MISC_PARAM_ misc;
        const IniFile ini(QByteArray("[REPORT_COLOR_PARAM]\nRecentHighlightColor=") + c.value + "\n");
        ASSERT_EQ(ReadMiscParam(&ini, &misc), 1);
        EXPECT_EQ(misc.RecentHighlightColor, c.expected);
    }

    // Builds one study more than the list keeps. Each item ends in a semicolon, and that last
    // separator must not count as a further, empty study.
    QByteArray sixteen = "[RECENT_STUDY]\nStudyKey=";
    QByteArray times = "\nOpenDttm=";
    for (int i = 1; i <= 16; ++i) {
        sixteen += QByteArray::number(i) + ';';
        // The times count in days, so the fraction 0.0006944 is about 1/1440 of a day. A number
        // cut to a few decimals would lose it.
        times += "45000.0006944;";
    }
    _MISC_PARAM_ misc;
    const IniFile ini("[MODALITY_LIST]\nModalityList=CT;;MR;\n[MODALITY_LIST_IN_QR]\nModalityList= US\n"
                      "[USER_MARK_DATA]\nstrUserData=a;A;;ABCDEFGHIJKLMNOPQRST;\n"
                      "[USER_CLOCK_FACE_DATA]\nUserClockFaceData=Two|255|3|3|12|3|1|a|3|3|5|b|;Three|255|3|2|1|1|1|x|2|2|5|y|3|3|1|z|;|||;\n"
                      "[REPORT_COLOR_PARAM]\nRecentTextColorList=255;;65280\n"
                      + sixteen + times + "\n");
    ASSERT_EQ(ReadMiscParam(&ini, &misc), 1);
    EXPECT_EQ(misc.ModalityList, (QStringList{QStringLiteral("CT"), QStringLiteral("MR")}));
    EXPECT_EQ(misc.ModalityListInQR, QStringList{QStringLiteral("US")});
    // "A" is dropped as a repeat of "a", since case does not count and the first spelling wins.
    // The empty item is skipped, and the text of 20 letters is cut to 16, ending at P.
    EXPECT_EQ(misc.UserMarks, (QStringList{QStringLiteral("a"), QStringLiteral("ABCDEFGHIJKLMNOP")}));
    // The third record, "|||", has no name and is skipped.
    ASSERT_EQ(misc.UserClockFaces.Faces.size(), 2u);
    // The number of sectors is the smaller of the stored count and those really present: the first
    // face announces 3 but holds 2, the second announces 2 but holds 3. Both end with two.
    EXPECT_EQ(misc.UserClockFaces.Faces[0].Sectors.size(), 2u);
    EXPECT_EQ(misc.UserClockFaces.Faces[1].Sectors.size(), 2u);
    EXPECT_EQ(misc.RecentTextColorList, ids({255, 65280}));
    ASSERT_EQ(misc.RecentStudies.Studies.size(), 15u);
    // With 16 stored and room for 15, the entry at the start of the text is the one given up, so
    // the list begins with key 2.
    EXPECT_EQ(misc.RecentStudies.Studies.front().StudyKey, 2);
    EXPECT_DOUBLE_EQ(misc.RecentStudies.Studies.front().OpenDttm, 45000.0006944); // a minute, not rounded away

    _MISC_PARAM_ uneven;
    // Keys and times belong together by position. With three keys and two times the pairing is in
    // doubt, so no study is taken at all. The column widths are independent of that and keep just
    // the two stored values.
    const IniFile pairs("[RECENT_STUDY]\nStudyKey=1;2;3\nOpenDttm=1;2\nColumnWidth=10;20\n");
    ASSERT_EQ(ReadMiscParam(&pairs, &uneven), 1);
    EXPECT_TRUE(uneven.RecentStudies.Studies.empty());
    EXPECT_EQ(uneven.RecentStudies.ColumnWidth, ids({10, 20}));
}

// Guards the position of fields in records separated by bars. If empty fields were skipped while
// splitting, later values would slide forward, and "Red||3|" would give the colour 3 instead of
// colour 0 and thickness 3.
TEST(MiscFile, EmptyFieldsKeepTheirPlaceInLineStyleAndClockFaceRecords)
{
    struct LineCase {
        const char *value;
        // A null name means that the record must be skipped and no entry is expected.
        const char *name;
        COLORREF colour;
        int thickness;
    };
    const LineCase lines[] = {
        {"Red|255|3|;", "Red", 255, 3},
        {"|255|3|;", nullptr, 0, 0}, // no name: skipped
        {"Red||3|;", "Red", 0, 3},
        {"Red|255||;", "Red", 255, 0},
        {"Red|255;", "Red", 255, 0},
    };
    for (const LineCase &c : lines) {
        SCOPED_TRACE(c.value);
        // Free lines and curve lines have the same record format, so each row is run through both
        // sections and must give the same result.
        for (const char *section : {"USER_FREE_LINE_DATA", "USER_CURVE_LINE_DATA"}) {
            const char *key = QByteArray(section) == "USER_FREE_LINE_DATA" ? "UserFreeLineData" : "UserCurveLineData";
            _MISC_PARAM_ misc;
            const IniFile ini(QByteArray("[") + section + "]\n" + key + "=" + c.value + "\n");
            ASSERT_EQ(ReadMiscParam(&ini, &misc), 1);
            const auto &entries = QByteArray(section) == "USER_FREE_LINE_DATA" ? misc.UserFreeLines.Entries
                                                                                : misc.UserCurveLines.Entries;
            if (!c.name) {
                EXPECT_TRUE(entries.empty());
                // Goes on with the second section of the same row, not with the next row.
                continue;
            }
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].Name, QLatin1String(c.name));
            EXPECT_EQ(entries[0].Colour, c.colour);
            EXPECT_EQ(entries[0].Thickness, c.thickness);
        }
    }

    // A face: name, colour, thickness, sector count, then start hour, span, style, description
    // per sector. Each row empties one field of "Probe|255|2|2|12|3|1|First|3|3|5|Second|".
    struct Sector {
        short start, span, style;
        const char *description;
    };
    struct FaceCase {
        const char *value;
        const char *name;
        COLORREF colour;
        int thickness;
        std::vector<Sector> sectors;
    };
    // After the four leading fields, each sector takes four more. An empty span or style counts as
    // 0: "12||1|First" gives start 12, span 0, style 1. An empty start hour ends the list, even if
    // complete sectors follow: without the first one the face has none, without the second only
    // "First" is left. An empty count gives no sectors at all, but the face itself stays.
    const FaceCase faces[] = {
        {"Probe|255|2|2|12|3|1|First|3|3|5|Second|", "Probe", 255, 2, {{12, 3, 1, "First"}, {3, 3, 5, "Second"}}},
        {"|255|2|2|12|3|1|First|3|3|5|Second|", nullptr, 0, 0, {}},
        {"Probe||2|2|12|3|1|First|3|3|5|Second|", "Probe", 0, 2, {{12, 3, 1, "First"}, {3, 3, 5, "Second"}}},
        {"Probe|255||2|12|3|1|First|3|3|5|Second|", "Probe", 255, 0, {{12, 3, 1, "First"}, {3, 3, 5, "Second"}}},
        {"Probe|255|2||12|3|1|First|3|3|5|Second|", "Probe", 255, 2, {}}, // no count: no sector
        {"Probe|255|2|2||3|1|First|3|3|5|Second|", "Probe", 255, 2, {}},  // no start hour ends the sectors
        {"Probe|255|2|2|12||1|First|3|3|5|Second|", "Probe", 255, 2, {{12, 0, 1, "First"}, {3, 3, 5, "Second"}}},
        {"Probe|255|2|2|12|3||First|3|3|5|Second|", "Probe", 255, 2, {{12, 3, 0, "First"}, {3, 3, 5, "Second"}}},
        // The case found in a user's file: the first sector's text was "3" and the second vanished.
        {"Probe|255|2|2|12|3|1||3|3|5|Second|", "Probe", 255, 2, {{12, 3, 1, ""}, {3, 3, 5, "Second"}}},
        {"Probe|255|2|2|12|3|1|First||3|5|Second|", "Probe", 255, 2, {{12, 3, 1, "First"}}},
        {"Probe|255|2|2|12|3|1|First|3||5|Second|", "Probe", 255, 2, {{12, 3, 1, "First"}, {3, 0, 5, "Second"}}},
        {"Probe|255|2|2|12|3|1|First|3|3||Second|", "Probe", 255, 2, {{12, 3, 1, "First"}, {3, 3, 0, "Second"}}},
        {"Probe|255|2|2|12|3|1|First|3|3|5||", "Probe", 255, 2, {{12, 3, 1, "First"}, {3, 3, 5, ""}}},
    };
    for (const FaceCase &c : faces) {
        SCOPED_TRACE(c.value);
        _MISC_PARAM_ misc;
        const IniFile ini(QByteArray("[USER_CLOCK_FACE_DATA]\nUserClockFaceData=") + c.value + ";\n");
        ASSERT_EQ(ReadMiscParam(&ini, &misc), 1);
        if (!c.name) {
            EXPECT_TRUE(misc.UserClockFaces.Faces.empty());
            continue;
        }
        ASSERT_EQ(misc.UserClockFaces.Faces.size(), 1u);
        const _USER_CLOCK_FACE_PROPERTY_ &face = misc.UserClockFaces.Faces[0];
        EXPECT_EQ(face.Name, QLatin1String(c.name));
        EXPECT_EQ(face.Colour, c.colour);
        EXPECT_EQ(face.Thickness, c.thickness);
        // The sizes must agree before the loop, as it uses one index for both lists.
        ASSERT_EQ(face.Sectors.size(), c.sectors.size());
        for (size_t i = 0; i < c.sectors.size(); ++i) {
            EXPECT_EQ(face.Sectors[i].StartHour, c.sectors[i].start) << i;
            EXPECT_EQ(face.Sectors[i].HourSpan, c.sectors[i].span) << i;
            // The field called style in the table is stored in ArcWidthOffset.
            EXPECT_EQ(face.Sectors[i].ArcWidthOffset, c.sectors[i].style) << i;
            EXPECT_EQ(face.Sectors[i].Description, QLatin1String(c.sectors[i].description)) << i;
        }
    }
}

// Shows how the modality files combine stored sections with built-in entries. The rules differ per
// file, so a change to one reader cannot simply be copied to the next.
TEST(ModalityFiles, LayoutsInterpolationAndViewModes)
{
    std::vector<_DEFAULT_MODALITY_LAYOUT_> builtIn;
    const IniFile none("");
    ASSERT_EQ(ReadDefaultModalityLayouts(&none, &builtIn), 1);
    // Without any section the complete built-in table of 31 modalities is used. Most of them have
    // 2 rows; CT and MR have 3; CR, DR and DX have 1.
    ASSERT_EQ(builtIn.size(), 31u);
    for (const _DEFAULT_MODALITY_LAYOUT_ &l : builtIn) {
        SCOPED_TRACE(l.Modality.toStdString());
        const bool big = l.Modality == QLatin1String("CT") || l.Modality == QLatin1String("MR");
        const bool single = l.Modality == QLatin1String("CR") || l.Modality == QLatin1String("DR") || l.Modality == QLatin1String("DX");
        EXPECT_EQ(l.Row, big ? 3 : single ? 1 : 2);
        EXPECT_EQ(l.MammoCol, big ? 3 : 2);
        EXPECT_EQ(l.CineRow, big ? 3 : 2);
    }

    std::vector<_DEFAULT_MODALITY_LAYOUT_> layouts;
    const IniFile ini("[US]\nRow=1\nCol=2\n[CT]\nSeriesRow=4\n[ct]\nRow=9\n");
    ASSERT_EQ(ReadDefaultModalityLayouts(&ini, &layouts), 1);
    // Three entries come from the three sections, but not one for each: [ct] repeats [CT] without
    // regard to case and is ignored, and MG is added at the end because the file lacks it.
    ASSERT_EQ(layouts.size(), 3u);
    EXPECT_EQ(layouts[0].Col, 2);
    EXPECT_EQ(layouts[0].CrossCol, 2);
    EXPECT_EQ(layouts[1].SeriesRow, 4);
    EXPECT_EQ(layouts[1].SeriesCol, -1);
    EXPECT_EQ(layouts[1].MammoRow, 2);
    // Neither the 9 of the repeated section nor the 3 of the built-in CT entry: once a section
    // exists, its missing keys get plain defaults, not the built-in values of that modality.
    EXPECT_EQ(layouts[1].Row, 1);
    EXPECT_EQ(layouts[2].Modality, QStringLiteral("MG"));
    EXPECT_EQ(layouts[2].Value, 4);

    std::vector<_COMMON_IMAGE_LAYOUT_DATA_> formats(1);
    ASSERT_EQ(ReadCommonImageLayouts(&none, &formats), 1);
    EXPECT_EQ(formats.size(), 1u); // already filled: left alone

    _IMAGE_INTERPOLATION_SET_ options;
    // A file holding only options still gets the 31 built-in entries. The empty InterpolationMode
    // falls back to 1.
    const IniFile onlyOptions("[Options]\nApplyAll=1\nInterpolationMode=\n");
    ASSERT_EQ(ReadImageInterpolation(&onlyOptions, &options), 1);
    EXPECT_EQ(options.ApplyAll, 1);
    EXPECT_EQ(options.InterpolationMode, 1);
    EXPECT_EQ(options.Entries.size(), 31u);
    EXPECT_EQ(options.Lookup.at(QStringLiteral("MR")).Mode, 1);
    _IMAGE_INTERPOLATION_SET_ one;
    // The options section is recognised in lower case too and is not counted as a modality. Of the
    // two DX sections the first wins, so the mode is 2.
    const IniFile dx("[options]\n[DX]\nMode=2\n[DX]\nMode=1\n");
    ASSERT_EQ(ReadImageInterpolation(&dx, &one), 1);
    ASSERT_EQ(one.Entries.size(), 1u);
    EXPECT_EQ(one.Lookup.at(QStringLiteral("DX")).Mode, 2);

    _DEFAULT_STUDY_VIEW_MODE_SET_ modes;
    ASSERT_EQ(ReadDefaultStudyViewModes(&none, &modes), 1);
    EXPECT_EQ(modes.Lookup.at(QStringLiteral("IO")).ViewMode, 50);
    EXPECT_EQ(modes.Lookup.at(QStringLiteral("MG")).ViewMode, 60);
    _DEFAULT_STUDY_VIEW_MODE_SET_ optionsOnly;
    // Unlike in the interpolation file, the name Options has no special meaning here: it becomes a
    // modality like any other, and its presence keeps the built-in entries out.
    const IniFile named("[Options]\n");
    ASSERT_EQ(ReadDefaultStudyViewModes(&named, &optionsOnly), 1);
    ASSERT_EQ(optionsOnly.Entries.size(), 1u);
    EXPECT_EQ(optionsOnly.Entries.front().Modality, QStringLiteral("Options"));
}

TEST(DicomFiles, LocalEntityAndCharacterSet)
{
    _DICOM_SCP_ local;
    // Set beforehand to show that a missing key resets the port to 0 and does not keep the current
    // value.
    local.Port = 7;
    const IniFile none("");
    ASSERT_EQ(ReadDicomLocal(&none, &local), 1);
    EXPECT_EQ(local.AETitle, QStringLiteral("ZVRView"));
    EXPECT_EQ(local.Port, 0);
    _DICOM_OPTIONS_ options;
    const IniFile five("[SpecificCharSet]\nDefault=5\n");
    ASSERT_EQ(ReadDicomOptions(&five, &options), 1);
    // The stored 5 is not the code itself; it is translated, and the result for it is 9.
    EXPECT_EQ(options.GetDefaultCode(), 9);
}

TEST(ImageInfoLayoutFiles, BuiltInsAndSectionNames)
{
    CImageInfoLayoutList display;
    CImageInfoLayoutList print;
    const IniFile none("");
    ASSERT_EQ(ReadImageInfoLayouts(&none, &display, 1), 1);
    // The last argument chooses the built-in set. With 1 the CT layout ends in 0x11110003 at the
    // bottom right; with 0 it must not.
    ASSERT_EQ(ReadImageInfoLayouts(&none, &print, 0), 1);
    QStringList order;
    for (const _IMAGE_INFO_LAYOUT_ &l : display.Layouts())
        order << l.Modality;
    EXPECT_EQ(order, (QStringList{"Default", "MR", "CT", "MG"}));
    EXPECT_EQ(display.FindModality(QStringLiteral("CT"))->RightBottom.back(), 0x11110003u);
    EXPECT_NE(print.FindModality(QStringLiteral("CT"))->RightBottom.back(), 0x11110003u);

    CImageInfoLayoutList list;
    // A section name consists of parts separated by bars, and the first part that is not empty is
    // the modality: "ct|Mine" gives ct and "|US" gives US. "||" has no such part and is skipped.
    const IniFile ini("[ct|Mine]\nLeftTop=1048592;;x;\nOptions=1;5\n[||]\nLeftTop=1\n[|US]\n");
    ASSERT_EQ(ReadImageInfoLayouts(&ini, &list, 1), 1);
    order.clear();
    for (const _IMAGE_INFO_LAYOUT_ &l : list.Layouts())
        order << l.Modality;
    // Stored layouts come first, in file order, then MR and MG are added. CT is not, because "ct"
    // already covers it whatever the case, and no Default entry appears.
    EXPECT_EQ(order, (QStringList{"ct", "US", "MR", "MG"}));
    // The empty item is dropped, but "x" is kept as the number 0, so the list has two entries.
    EXPECT_EQ(list.Layouts().front().LeftTop, ids({1048592, 0}));
    EXPECT_EQ(list.Layouts().front().PrefixType, 1);
}

TEST(StyleFile, ColoursTextsAndKeptTools)
{
    struct ColourCase {
        const char *value;
        COLORREF expected;
    };
    // Here -1 and an empty value both mean the default 0x4B1EDC. A word still reads as 0, not as
    // the default.
    const ColourCase colours[] = {{"-1", 0x4B1EDC}, {"", 0x4B1EDC}, {"abc", 0}, {"255", 255}};
    for (const ColourCase &c : colours) {
        SCOPED_TRACE(c.value);
        _STYLE_INFO_ style;
        const IniFile ini(QByteArray("[ListStyleOption]\nListSelectedColor=") + c.value + "\n");
        ASSERT_EQ(ReadStyleInfo(&ini, &style), 1);
        EXPECT_EQ(style.ListSelectedColor, c.expected);
    }

    struct ToolsCase {
        const char *name;
        QByteArray text;
        std::vector<unsigned> expected;
    };
    // A missing key and an empty value are different: the first gives the defaults 300 and 353,
    // the second an empty list, so a user can keep no tool at all. The long item has 19 digits;
    // its first 16 are fifteen zeros and a 3, which gives 3.
    const ToolsCase tools[] = {
        {"missing key", "", {300, 353}},
        {"empty value", "[StyleOptions]\nKeepingAnnotationTools=\n", {}},
        {"empty items", "[StyleOptions]\nKeepingAnnotationTools=;;300;;5;\n", {300, 5}},
        {"long item cut to 16", "[StyleOptions]\nKeepingAnnotationTools=0000000000000003457;\n", {3}},
    };
    for (const ToolsCase &c : tools) {
        SCOPED_TRACE(c.name);
        _STYLE_INFO_ style;
        const IniFile ini(c.text);
        ASSERT_EQ(ReadStyleInfo(&ini, &style), 1);
        EXPECT_EQ(style.KeepingAnnotationTools, c.expected);
    }

    _STYLE_INFO_ style;
    const IniFile ini("[MarkStyle]\nUseMarkBackground=Yes\nLineColor=255\n[ViewerStyle]\nFontName=\nFontSize=\n"
                      "[4PointsRatioStyle]\nThickness=7\n[PointStyle]\nFontSize=30\nLineColor=65280\n"
                      "[GridLineStyle]\nSpacingInMM=25\n[SpineAnalysisStyle]\nShowCenterLine=no\n");
    ASSERT_EQ(ReadStyleInfo(&ini, &style), 1);
    // A freshly constructed structure supplies the expected defaults, so the checks below hold
    // even if those numbers change.
    const _STYLE_INFO_ defaults;
    EXPECT_EQ(style.UseMarkBackground, 1);
    EXPECT_EQ(style.MarkStyle.LineColor, defaults.MarkStyle.LineColor); // the mark has no line colour key
    EXPECT_EQ(style.ViewerStyle.FontName, QString());                   // an empty text empties the font
    // An empty number falls back to the default, in contrast to the empty text just above.
    EXPECT_EQ(style.ViewerStyle.FontSize, defaults.ViewerStyle.FontSize);
    EXPECT_EQ(style.FourPointsRatioStyle.Thickness, 7);
    EXPECT_EQ(style.PointStyle.FontSize, defaults.PointStyle.FontSize); // points have no font keys
    EXPECT_EQ(style.PointStyle.LineColor, 65280u);
    EXPECT_EQ(style.GridSpacingInMM, 25);
    EXPECT_EQ(style.SpineShowCenterLine, 0);
}

TEST(OptionFiles, ViewOptionsAnnotationDefaultsAndMessageBoxes)
{
    ConfigFolderFixture fixture;
    // There is no default_view_options.ini yet, so the options are collected from viewer.ini and
    // application.ini, where they used to be kept.
    fixture.writeShipped(QStringLiteral("viewer.ini"),
                         "[STUDY_BASE_MANAGER_PARAM_0]\nMouseEventRightButtonClick_0=2\nMouseEventLeftButtonDoubleClick_1=3\n");
    fixture.writeShipped(QStringLiteral("application.ini"), "[APPLICATION_PARAM]\nViewerWindowCloseOption=1\n");
    const _USER_PARAM_ migrated = fixture.loadShipped();
    EXPECT_EQ(migrated.Config.DefaultViewOptions.MouseEventRightButtonClick, 2);
    // The 3 was stored under the key ending in _1 and is not taken over; the right click above
    // came from a key ending in _0.
    EXPECT_EQ(migrated.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick, 0);
    EXPECT_EQ(migrated.Config.DefaultViewOptions.ViewerWindowCloseOption, 1);
    // Once this file exists it is the only source, even for options it does not mention: the right
    // click goes back from 2 to 0.
    fixture.writeShipped(QStringLiteral("default_view_options.ini"),
                         "[MultiframeOptions]\nDefaultFPS=25\n[MouseOptions]\nTemporaryPanModifier=Ctrl\n");
    const _USER_PARAM_ current = fixture.loadShipped();
    EXPECT_EQ(current.Config.DefaultViewOptions.MouseEventRightButtonClick, 0); // older places ignored
    EXPECT_EQ(current.Config.DefaultViewOptions.DefaultFPS, 25);
    EXPECT_EQ(current.Config.DefaultViewOptions.TemporaryPanModifier, QStringLiteral("Ctrl"));
    EXPECT_EQ(migrated.Config.DefaultViewOptions.TemporaryPanModifier, QStringLiteral("Alt"));

    struct DurationCase {
        const char *value;
        int expected;
    };
    // Durations from 1 to 15 are accepted. Anything outside, as well as an empty value or a word,
    // gives 5; the value is not moved to the nearer limit, since 16 gives 5 and not 15.
    const DurationCase durations[] = {{"0", 5}, {"16", 5}, {"15", 15}, {"1", 1}, {"", 5}, {"x", 5}};
    for (const DurationCase &c : durations) {
        SCOPED_TRACE(c.value);
        _MISC_OPTIONS_ options;
        const IniFile ini(QByteArray("[MessageBox]\nDuration=") + c.value + "\n");
        ASSERT_EQ(ReadMiscOptions(&ini, &options), 1);
        EXPECT_EQ(options.Duration, c.expected);
    }

    _ANNO_DEFAULT_DATA_ data;
    const IniFile anno("[AnchorPoint]\nShape=65537\nColor=-1\nSize=\n[CommonFontInfo]\nLineColor=255\n");
    ASSERT_EQ(ReadAnnoDefaultData(&anno, &data), 1);
    const _ANNO_DEFAULT_DATA_ defaults;
    // 65537 is 0x10001, and the 1 expected here is what its low 16 bits hold.
    EXPECT_EQ(data.AnchorShape, 1);
    EXPECT_EQ(data.AnchorColor, 0x4B1EDCu);
    EXPECT_EQ(data.AnchorSize, defaults.AnchorSize);
    EXPECT_EQ(data.CommonLineColor, 255u);
}

TEST(PresetFiles, TemplatesAndWindowLevels)
{
    std::vector<_ANNOTATION_TEMPLATE_DATA_> builtIn;
    const IniFile none("");
    ASSERT_EQ(ReadAnnotationTemplates(&none, &builtIn), 1);
    std::vector<int> commands;
    for (const _ANNOTATION_TEMPLATE_DATA_ &t : builtIn)
        commands.push_back(t.CommandId);
    // The comparison includes the order of the built-in templates, not just which commands are
    // present.
    EXPECT_EQ(commands, (std::vector<int>{17001, 17011, 17021, 17201, 17202, 17211, 17212}));

    std::vector<_ANNOTATION_TEMPLATE_DATA_> templates;
    // Keys are compared as numbers, so 017001 is the same command as 17001 and the first text
    // stays. The empty 17011 gives no template.
    const IniFile ini("[AnnotationTemplate]\n17011=\n17001=first\n017001=second\n");
    ASSERT_EQ(ReadAnnotationTemplates(&ini, &templates), 1);
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates[0].Template, QStringLiteral("first"));

    _WINDOW_LEVEL_PRESET_LIST_ presets;
    const IniFile wl("[a]\nModality=ct\nTitle=brain\nWindowWidth=80\n[b]\nModality=CT\nTitle=Brain\n"
                     "[c]\nModality=MR\nTitle=Brain\nWindowWidth=\nCurvate=x\n[d]\n");
    ASSERT_EQ(ReadWindowLevelPresets(&wl, &presets), 1);
    // Presets repeat each other when modality and title both match without regard to case, so [b]
    // is dropped and [a] keeps its width of 80. [c] has the same title but another modality and
    // stays, which with [d] makes three.
    ASSERT_EQ(presets.Presets.size(), 3u);
    EXPECT_EQ(presets.Presets[0].WindowWidth, 80);
    EXPECT_EQ(presets.Presets[1].WindowWidth, 0);
    EXPECT_TRUE(presets.Presets[2].Modality.isEmpty()); // a section without keys still counts

    _WINDOW_LEVEL_PRESET_LIST_ builtInPresets;
    ASSERT_EQ(ReadWindowLevelPresets(&none, &builtInPresets), 1);
    ASSERT_EQ(builtInPresets.Presets.size(), 15u);
    EXPECT_EQ(builtInPresets.Presets[3].Title, QStringLiteral("Lung"));
    EXPECT_EQ(builtInPresets.Presets[3].WindowCenter, -600);
}

TEST(PresetFiles, CurvateKeepsFractionsThroughARoundTrip)
{
    // Active for the whole test. German writes a decimal comma, so a conversion that followed the
    // user's locale would misread "0.5" or write "0,5".
    GermanLocaleScope german; // numbers in files are C-locale whatever the user's locale
    struct Case {
        const char *stored;
        double loaded;
    };
    const Case cases[] = {
        {"0.5", 0.5},       // shipped and user files hold fractions
        {"2", 2.0},         // an integer of an older version
        {"-1.25", -1.25},
        {"1e-1", 0.1},
        {"x", 0.0},         // no digits
        {"", 0.0},          // the default
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        _WINDOW_LEVEL_PRESET_LIST_ presets;
        const IniFile ini(QByteArray("[a]\nModality=CT\nTitle=T\nCurvate=") + c.stored + "\n");
        ASSERT_EQ(ReadWindowLevelPresets(&ini, &presets), 1);
        ASSERT_EQ(presets.Presets.size(), 1u);
        EXPECT_DOUBLE_EQ(presets.Presets[0].Curvate, c.loaded);

        // Written back as the program writes numbers, and read again.
        const QString written = QString::number(presets.Presets[0].Curvate);
        EXPECT_FALSE(written.contains(u',')) << written.toStdString();
        _WINDOW_LEVEL_PRESET_LIST_ again;
        const IniFile back("[a]\nModality=CT\nTitle=T\nCurvate=" + written.toUtf8() + "\n");
        ASSERT_EQ(ReadWindowLevelPresets(&back, &again), 1);
        // Compares the complete presets, so modality and title must survive the second reading as
        // well as the fraction.
        EXPECT_EQ(again.Presets, presets.Presets);
    }
}

// Reading and applying are separate decisions: the reader keeps a preset whose width is zero or
// negative, and CanApplyWindowLevelPreset turns it down when it is to be used. The smallest width
// tested that may be applied is 1.
TEST(PresetFiles, ZeroWidthPresetIsNotApplied)
{
    _WINDOW_LEVEL_PRESET_LIST_ presets;
    const IniFile wl("[a]\nModality=CT\nTitle=Flat\nWindowWidth=0\n[b]\nModality=CT\nTitle=Narrow\nWindowWidth=1\n"
                     "[c]\nModality=CT\nTitle=Negative\nWindowWidth=-40\n");
    ASSERT_EQ(ReadWindowLevelPresets(&wl, &presets), 1);
    ASSERT_EQ(presets.Presets.size(), 3u); // kept in the list for the editor
    EXPECT_FALSE(CanApplyWindowLevelPreset(presets.Presets[0]));
    EXPECT_TRUE(CanApplyWindowLevelPreset(presets.Presets[1]));
    EXPECT_FALSE(CanApplyWindowLevelPreset(presets.Presets[2]));
}
