/*
 * Runs the configuration loader on throwaway folders and compares the records it fills. Loading
 * has two passes: the first reads the shipped files, the second lays the user's copies over them;
 * loadShipped stops after the first and loadBoth runs both. The tests cover the built-in values,
 * the conversion of odd input, which parts a user copy may replace, and the window state written
 * at the end of a run and read at the next start. A result of 1 means that the load succeeded,
 * even on damaged files.
 */
#include "config_test_support.h"

#include "app/config_loader.h"
#include "app/config_readers.h"
#include "app/review_study_table.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>

#include <functional>
#include <map>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Names of the files the first pass reads, in its order.
const char *const kShippedFiles[] = {
    "application.ini", "display_config.ini", "worklist.ini", "search_cond_info.ini", "viewer.ini", "misc.ini",
    "default_layout.ini", "image_interpolation.ini", "default_study_view_mode.ini", "dicom_local.ini",
    "dicom_options.ini", "display_image_info_layout.ini", "print_image_info_layout.ini", "style_info.ini",
    "default_view_options.ini", "anno_default_data.ini", "misc_options.ini", "annotation_template.ini",
    "window_level_presets.ini"};

// Every file of a folder tree with a hash of its content.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // The key is the full path, so two snapshots are equal only if no file was added, removed or
    // changed in content. A file rewritten with the same bytes does not show.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(path, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
    }
    return files;
}

} // namespace

TEST(ConfigLoader, RefusesMissingRecordOrFolder)
{
    // 0 is the refusal. It is given for a null record and for a fresh one whose folder nobody has
    // set, in both passes.
    EXPECT_EQ(ReadConfigFiles(nullptr), 0);
    EXPECT_EQ(ReadUserConfigFiles(nullptr), 0);
    _USER_PARAM_ param;
    EXPECT_EQ(ReadConfigFiles(&param), 0);
    EXPECT_EQ(ReadUserConfigFiles(&param), 0);
}

TEST(ConfigLoader, ShippedFolderGivesTheBuiltInRecord)
{
    // A folder without files makes the readers fall back on their built-in values, which serve as
    // the reference for the shipped ones.
    ConfigFolderFixture empty;
    int emptyResult = 0;
    const _USER_PARAM_ builtIn = empty.loadBoth(&emptyResult);
    ASSERT_EQ(emptyResult, 1);

    ConfigFolderFixture shipped;
    shipped.copyRepositoryConfig();
    // A file missing from the repository would silently load as built-in values and the comparison
    // below would pass without having tested it.
    for (const char *name : kShippedFiles)
        ASSERT_TRUE(QFileInfo::exists(shipped.config() + QLatin1String(name))) << name;
    int shippedResult = 0;
    const _USER_PARAM_ loaded = shipped.loadBoth(&shippedResult);
    ASSERT_EQ(shippedResult, 1);

    // Compared member by member so that a difference names the file that holds it.
    const _USER_CONFIG_DATA_ &a = builtIn.Config;
    const _USER_CONFIG_DATA_ &b = loaded.Config;
    EXPECT_EQ(a.FontSizeRatio, b.FontSizeRatio);
    EXPECT_EQ(a.FontName, b.FontName);
    EXPECT_TRUE(a.DisplayConfig == b.DisplayConfig) << "display_config.ini";
    EXPECT_TRUE(a.Worklist == b.Worklist) << "worklist.ini / search_cond_info.ini";
    EXPECT_TRUE(a.ViewerSuperFrame == b.ViewerSuperFrame) << "viewer.ini";
    // All four viewer frames are compared, each under its own index, as they share one file.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(a.ViewerFrames[i] == b.ViewerFrames[i]) << "viewer.ini frame " << i;
    EXPECT_TRUE(a.Misc == b.Misc) << "misc.ini";
    // Except the grids and view modes a study opens with: the shipped files give every modality
    // the grid that holds the study (0 x 0) and the multi-image modalities the series view.
    ASSERT_EQ(a.DefaultModalityLayouts.size(), b.DefaultModalityLayouts.size());
    for (size_t i = 0; i < a.DefaultModalityLayouts.size(); ++i) {
        // A copy of the loaded entry; inside this loop the name hides the fixture called shipped.
        _DEFAULT_MODALITY_LAYOUT_ shipped = b.DefaultModalityLayouts[i];
        SCOPED_TRACE(shipped.Modality.toStdString());
        EXPECT_EQ(std::vector<int>({shipped.Row, shipped.Col, shipped.SeriesRow, shipped.SeriesCol, shipped.CineRow,
                                    shipped.CineCol, shipped.CrossRow, shipped.CrossCol}),
                  std::vector<int>(8, 0));
        // The eight grid numbers are set to 0 in a copy of the built-in entry, which must then
        // equal the shipped one. So the grids may differ from the built-in ones, but no other
        // member of the entry may.
        _DEFAULT_MODALITY_LAYOUT_ builtInGrid = a.DefaultModalityLayouts[i];
        builtInGrid.Row = builtInGrid.Col = builtInGrid.SeriesRow = builtInGrid.SeriesCol = 0;
        builtInGrid.CineRow = builtInGrid.CineCol = builtInGrid.CrossRow = builtInGrid.CrossCol = 0;
        EXPECT_TRUE(builtInGrid == shipped) << "default_layout.ini";
    }
    EXPECT_TRUE(a.CommonImageLayouts == b.CommonImageLayouts) << "default_layout.ini";
    EXPECT_TRUE(a.ImageInterpolation == b.ImageInterpolation) << "image_interpolation.ini";
    // The six modalities in the list must have mode 10, whatever the built-in table says. Any
    // other one, such as CT, must keep its built-in mode.
    for (const auto &[modality, mode] : b.DefaultStudyViewModes.Lookup) {
        SCOPED_TRACE(modality.toStdString());
        const bool series = QStringList({"ES", "NM", "PT", "RF", "US", "XA"}).contains(modality);
        const auto builtInMode = a.DefaultStudyViewModes.Lookup.find(modality);
        ASSERT_NE(builtInMode, a.DefaultStudyViewModes.Lookup.end());
        EXPECT_EQ(mode.ViewMode, series ? 10 : builtInMode->second.ViewMode);
    }
    // The built-in record with the two permitted differences taken over. Comparing it as a whole
    // at the end also catches a member that the single checks do not name.
    _USER_CONFIG_DATA_ expected = a;
    expected.DefaultModalityLayouts = b.DefaultModalityLayouts;
    expected.DefaultStudyViewModes = b.DefaultStudyViewModes;
    EXPECT_TRUE(a.LocalScu == b.LocalScu) << "dicom_local.ini";
    EXPECT_TRUE(a.DicomOptions == b.DicomOptions) << "dicom_options.ini";
    EXPECT_TRUE(a.DisplayImageInfoLayouts == b.DisplayImageInfoLayouts) << "display_image_info_layout.ini";
    EXPECT_TRUE(a.PrintImageInfoLayouts == b.PrintImageInfoLayouts) << "print_image_info_layout.ini";
    EXPECT_TRUE(a.StyleInfo == b.StyleInfo) << "style_info.ini";
    EXPECT_TRUE(a.DefaultViewOptions == b.DefaultViewOptions) << "default_view_options.ini";
    EXPECT_TRUE(a.AnnoDefaultData == b.AnnoDefaultData) << "anno_default_data.ini";
    EXPECT_TRUE(a.MiscOptions == b.MiscOptions) << "misc_options.ini";
    EXPECT_TRUE(a.AnnotationTemplates == b.AnnotationTemplates) << "annotation_template.ini";
    EXPECT_TRUE(a.WindowLevelPresets == b.WindowLevelPresets) << "window_level_presets.ini";
    EXPECT_TRUE(expected == b);
}

TEST(ConfigLoader, EmptyFolderKeepsResetValuesWhereReadersPassThem)
{
    ConfigFolderFixture fixture;
    int result = 0;
    // Only the first pass runs here, so the values come from the readers of the shipped files,
    // with no user copy involved.
    const _USER_PARAM_ loaded = fixture.loadShipped(&result);
    ASSERT_EQ(result, 1);
    const _USER_PARAM_ fresh;
    // Members whose readers keep the current value end as the reset left them.
    EXPECT_TRUE(loaded.Config.DefaultViewOptions == fresh.Config.DefaultViewOptions);
    EXPECT_TRUE(loaded.Config.AnnoDefaultData == fresh.Config.AnnoDefaultData);
    EXPECT_TRUE(loaded.Config.MiscOptions == fresh.Config.MiscOptions);
    EXPECT_TRUE(loaded.Config.DicomOptions == fresh.Config.DicomOptions);
    EXPECT_EQ(loaded.Config.FontSizeRatio, 1.0f);
    EXPECT_EQ(loaded.Config.StyleInfo.ScaleValue, 1.0f);
    // Where the file stays silent, built-in tables take over.
    EXPECT_EQ(loaded.Config.DefaultModalityLayouts.size(), 31u);
    EXPECT_EQ(loaded.Config.WindowLevelPresets.Presets.size(), 15u);
    EXPECT_EQ(loaded.Config.AnnotationTemplates.size(), 7u);
    EXPECT_EQ(loaded.Config.Misc.ModalityList.size(), 9);
    EXPECT_EQ(loaded.Config.LocalScu.AETitle, QStringLiteral("ZVRView"));
}

TEST(ConfigLoader, FontSizeRatioIsAPositiveScaleWithinBounds)
{
    struct Case {
        const char *name;
        QByteArray line;
        float expected;
    };
    // Positive values outside the range are pulled to its ends, so 10 gives 3 and 0.1 gives 0.5.
    // Zero, negative values and nan are not scales at all and give 1, not the lower end: -2
    // becomes 1, not 0.5. Reading stops at the first character that does not belong to a number,
    // so "1,5" gives 1 and "1.5x" gives 1.5.
    const Case cases[] = {
        {"missing key", "", 1.0f},
        {"plain value", "FontSizeRatio=1.25\n", 1.25f},
        {"word", "FontSizeRatio=large\n", 1.0f},
        {"empty", "FontSizeRatio=\n", 1.0f},
        {"zero", "FontSizeRatio=0\n", 1.0f},
        {"negative", "FontSizeRatio=-2\n", 1.0f},
        {"too large", "FontSizeRatio=10\n", 3.0f},
        {"too small", "FontSizeRatio=0.1\n", 0.5f},
        {"comma decimal reads its whole part", "FontSizeRatio=1,5\n", 1.0f},
        {"trailing text", "FontSizeRatio=1.5x\n", 1.5f},
        {"not a number", "FontSizeRatio=nan\n", 1.0f},
    };
    // Numbers in files never follow the user's locale.
    const QLocale saved;
    // German writes the decimal sign as a comma, so a reader that followed the locale would not
    // take "1.25" as 1.25. The default locale holds for the whole process and has to be put back
    // after the loop; the checks inside are EXPECTs, which do not leave the test early.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that no file of the case before is read again.
        ConfigFolderFixture fixture;
        fixture.writeShipped(QStringLiteral("application.ini"), "[APPLICATION_PARAM]\n" + c.line);
        // This copy makes the second pass rebuild the style record, which is where a scale set by
        // the first pass could get lost.
        fixture.writeUserCopy(QStringLiteral("style_info.ini"), "[ViewerStyle]\nFontSize=9\n");
        const _USER_PARAM_ loaded = fixture.loadBoth();
        EXPECT_FLOAT_EQ(loaded.Config.FontSizeRatio, c.expected);
        // The user style copy replaced the style record; the scale still follows application.ini.
        EXPECT_FLOAT_EQ(loaded.Config.StyleInfo.ScaleValue, c.expected);
    }
    QLocale::setDefault(saved);
}

TEST(ConfigLoader, ApplicationKeysKeepResetValuesWhenEmptyAndConvertOtherwise)
{
    ConfigFolderFixture fixture;
    // Two ways lead to a 0 below: the empty DateFormat keeps its reset value, while TimeFormat=abc
    // is converted and gives 0 for want of digits. A flag also takes a word, as "yes" reads as 1.
    fixture.writeShipped(QStringLiteral("application.ini"),
                         "[APPLICATION_PARAM]\nFontName=DejaVu Sans\nUseLargeToolbar=yes\nEnableTooltips=\n"
                         "DateFormat=\nTimeFormat=abc\nUseLargeRibbonIcon=0\n");
    const _USER_PARAM_ loaded = fixture.loadShipped();
    EXPECT_EQ(loaded.Config.FontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(loaded.Config.UseLargeToolbar, 1);
    EXPECT_EQ(loaded.Config.EnableTooltips, 1);  // empty: the reset value
    EXPECT_EQ(loaded.Config.DateFormat, 0);      // empty number: the reset value
    EXPECT_EQ(loaded.Config.TimeFormat, 0);      // no number: 0
    EXPECT_EQ(loaded.Config.UseLargeRibbonIcon, 0);
}

TEST(ConfigLoader, UserCopiesReplaceTheShippedValues)
{
    ConfigFolderFixture fixture;
    fixture.copyRepositoryConfig();
    // These shipped files replace those just copied from the repository. Their values are chosen
    // to be recognisable, so that any of them left in the final record shows that a user copy did
    // not replace it.
    fixture.writeShipped(QStringLiteral("style_info.ini"), "[ViewerStyle]\nFontSize=20\n[StudyListStyle]\nFontSize=30\n");
    fixture.writeShipped(QStringLiteral("misc.ini"), "[REPORT_COLOR_PARAM]\nRecentTextColorList=255;65280\n");
    fixture.writeShipped(QStringLiteral("display_image_info_layout.ini"), "[CT|Shipped]\nLeftTop=1048592;\n");
    fixture.writeShipped(QStringLiteral("window_level_presets.ini"), "[a]\nModality=CT\nTitle=Shipped\nWindowWidth=10\n");

    fixture.writeUserCopy(QStringLiteral("style_info.ini"), "[ViewerStyle]\nFontSize=9\n");
    // The same list as in the shipped file: a second pass that appended to the first would end
    // with four entries, 255, 65280, 255, 65280.
    fixture.writeUserCopy(QStringLiteral("misc.ini"), "[REPORT_COLOR_PARAM]\nRecentTextColorList=255;65280\n");
    fixture.writeUserCopy(QStringLiteral("display_image_info_layout.ini"), "[CT|Mine]\nLeftTop=1048608;\n");
    // An empty file still counts as a user copy, so the shipped preset has to go.
    fixture.writeUserCopy(QStringLiteral("window_level_presets.ini"), "");
    fixture.writeUserCopy(QStringLiteral("default_layout.ini"), "[US]\nRow=1\nCol=2\n");
    fixture.writeUserCopy(QStringLiteral("image_interpolation.ini"), "[DX]\nMode=2\n");
    fixture.writeUserCopy(QStringLiteral("anno_default_data.ini"), "[AnchorPoint]\nSize=12\n");
    // The frames' files: only their window state is taken from a user copy.
    fixture.writeUserCopy(QStringLiteral("viewer.ini"),
                          "[VIEWER_MAINFRAME_PARAM_0]\nShowCmd=1\n[THUMB_VIEWER_PARAM_1]\nRefLayout=3\n"
                          "[STUDY_BASE_MANAGER_PARAM_0]\nShowGuide_0=1\n");
    // The section is not window state, so its 0 must not reach the record.
    fixture.writeUserCopy(QStringLiteral("worklist.ini"), "[WORKLIST_MISC]\nShowAllThumbs=0\n");
    // Files without an overlay: a user copy is ignored.
    fixture.writeUserCopy(QStringLiteral("application.ini"), "[APPLICATION_PARAM]\nFontSizeRatio=2\n");

    int result = 0;
    const _USER_PARAM_ loaded = fixture.loadBoth(&result);
    ASSERT_EQ(result, 1);
    const _USER_CONFIG_DATA_ &c = loaded.Config;
    const _STYLE_INFO_ defaults;
    EXPECT_EQ(c.StyleInfo.ViewerStyle.FontSize, 9);
    // The user's style file replaces the whole record, not just the sections it has.
    // StudyListStyle is missing from it and so goes back to the default of a fresh record.
    EXPECT_EQ(c.StyleInfo.StudyListStyle.FontSize, defaults.StudyListStyle.FontSize); // not the shipped 30
    EXPECT_EQ(c.Misc.RecentTextColorList, (std::vector<std::uint32_t>{255, 65280}));   // not doubled
    ASSERT_FALSE(c.DisplayImageInfoLayouts.Layouts().empty());
    EXPECT_EQ(c.DisplayImageInfoLayouts.Layouts().front().LayoutName, QStringLiteral("Mine"));
    // Checking the front entry is not enough, as a merge could have left the shipped layout
    // further down.
    for (const _IMAGE_INFO_LAYOUT_ &layout : c.DisplayImageInfoLayouts.Layouts())
        EXPECT_NE(layout.LayoutName, QStringLiteral("Shipped"));
    EXPECT_EQ(c.DisplayImageInfoLayouts.FindModality(QStringLiteral("CT"))->LeftTop, (std::vector<std::uint32_t>{1048608}));
    EXPECT_EQ(c.WindowLevelPresets.Presets.size(), 15u); // an empty copy brings the built-in presets back
    // The copy names US alone, and the shipped rows are gone. MG stands in the table nevertheless,
    // as a second entry that the file does not have.
    ASSERT_EQ(c.DefaultModalityLayouts.size(), 2u);
    EXPECT_EQ(c.DefaultModalityLayouts[0].Modality, QStringLiteral("US"));
    EXPECT_EQ(c.DefaultModalityLayouts[1].Modality, QStringLiteral("MG"));
    EXPECT_EQ(c.CommonImageLayouts.size(), 10u);
    ASSERT_EQ(c.ImageInterpolation.Entries.size(), 1u);
    EXPECT_EQ(c.ImageInterpolation.Entries.front().Mode, 2);
    EXPECT_EQ(c.AnnoDefaultData.AnchorSize, 12);
    EXPECT_EQ(c.ViewerFrames[0].Placement.ShowCmd, 1);
    // The number at the end of a section name is the index of the frame. Unlike the style record,
    // a frame keeps the shipped values for sections that the copy lacks, as the next check shows.
    EXPECT_EQ(c.ViewerFrames[1].RefLayout, 3);
    EXPECT_EQ(c.ViewerFrames[1].Placement.ShowCmd, 3);                 // no section: the shipped value
    EXPECT_EQ(c.ViewerFrames[0].StudyBaseManagers[0].ShowGuide, 0);   // not window state
    // The copy said 0, but for this file only the window state is taken from the user's folder.
    EXPECT_EQ(c.Worklist.ShowAllThumbs, 1);
    EXPECT_EQ(c.Worklist.Ribbon.MinimizedRB, 0);
    // The user's application.ini asked for 2 and was not read.
    EXPECT_EQ(c.FontSizeRatio, 1.0f);
}

// What the end of a run writes of its windows comes back at the next start: the user copies hold
// the window-state sections beside the lines they had, and a frame the run did not have keeps
// the shipped values.
TEST(ConfigLoader, TheWindowStateWrittenAtTheEndComesBackAtTheNextStart)
{
    ConfigFolderFixture fixture;
    fixture.copyRepositoryConfig();
    // A comment line and a section that is not window state, put there first so that the test can
    // see whether the writer keeps them.
    fixture.writeUserCopy(QStringLiteral("worklist.ini"), "; mine\n[WORKLIST_MISC]\nShowAllThumbs=0\n");
    int result = 0;
    _USER_PARAM_ first = fixture.loadBoth(&result);
    ASSERT_EQ(result, 1);
    // Copied before the changes below, since c refers into first and would change the reference
    // along with it.
    const _USER_PARAM_ shipped = first;
    _USER_CONFIG_DATA_ &c = first.Config;
    c.Worklist.Placement = {0, 3, 100, 50, 1100, 850, 0, 0, 1920, 1040, 1};
    c.Worklist.Ribbon = {0, 1, {14010, 10100}};
    c.ViewerSuperFrame = {0, 1, 2020, 10, 3000, 900, 1920, 0, 3840, 1040, 1};
    c.ViewerFrames[0].Placement = {2, 5, 0, 0, 1280, 1000, 0, 0, 1920, 1040, 1};
    c.ViewerFrames[0].Ribbon = {0, 1, {14651, 14652}, {14910}, {}};
    c.ViewerFrames[0].ThumbPane.IsFloating = 1;
    c.ViewerFrames[0].ThumbPane.RecentFloatLeft = 300;
    c.ViewerFrames[0].ThumbPane.RecentFloatRight = 620;
    c.ViewerFrames[0].ThumbPane.RecentFrameAlignment = 0x1000;
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end: three bytes and the six letters make 9. The state has to survive the text file
    // byte for byte.
    c.ViewerFrames[0].PaneLayout.Data = QByteArray("\x00\xff\x10layout", 9);
    c.ViewerFrames[0].RefLayout = 2;
    // The second frame differs from the shipped state in this one value, unlike the first, where
    // nearly every part is changed.
    c.ViewerFrames[1].Ribbon.QATOnTop = 0;
    c.ViewerFrames[2].RefLayout = 3; // no third frame this run
    // The last argument is the number of frames in this run: 2 writes the frames 0 and 1, and the
    // change to frame 2 above must not reach the file.
    ASSERT_TRUE(WriteWindowStates(fixture.base(), c, 2));

    const _USER_PARAM_ next = fixture.loadBoth(&result);
    ASSERT_EQ(result, 1);
    const _USER_CONFIG_DATA_ &n = next.Config;
    EXPECT_EQ(n.Worklist.Placement, c.Worklist.Placement);
    EXPECT_EQ(n.Worklist.Ribbon, c.Worklist.Ribbon);
    EXPECT_EQ(n.ViewerSuperFrame, c.ViewerSuperFrame);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(n.ViewerFrames[i].Placement, c.ViewerFrames[i].Placement) << i;
        EXPECT_EQ(n.ViewerFrames[i].Ribbon, c.ViewerFrames[i].Ribbon) << i;
        EXPECT_EQ(n.ViewerFrames[i].ThumbPane, c.ViewerFrames[i].ThumbPane) << i;
        EXPECT_EQ(n.ViewerFrames[i].PaneLayout, c.ViewerFrames[i].PaneLayout) << i;
        EXPECT_EQ(n.ViewerFrames[i].RefLayout, c.ViewerFrames[i].RefLayout) << i;
    }
    // Equal to the shipped frame, so the RefLayout of 3 set above was not written.
    EXPECT_EQ(n.ViewerFrames[2], shipped.Config.ViewerFrames[2]);
    EXPECT_EQ(n.Worklist.ShowAllThumbs, 1); // the copy's other sections stay the user's business

    QFile copy(fixture.base() + QStringLiteral("worklist.ini"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray text = copy.readAll();
    // The old lines have to stay at the top, unchanged and in order, with the window state written
    // after them.
    EXPECT_TRUE(text.startsWith("; mine\n[WORKLIST_MISC]\nShowAllThumbs=0\n")) << text.constData();
    EXPECT_TRUE(text.contains("QATCommands=14010|10100")) << text.constData();

    // An empty quick-access toolbar is written as the shipped "Default" and reads back empty.
    c.Worklist.Ribbon.QATCommands.clear();
    // This second write meets a file that already holds the two commands, so it has to replace the
    // line and not just add to the file.
    ASSERT_TRUE(WriteWindowStates(fixture.base(), c, 2));
    EXPECT_TRUE(fixture.loadBoth().Config.Worklist.Ribbon.QATCommands.empty());
}

// The end of a run replaces each window-state file once with all it changed, and leaves a file
// that already holds every value as it was (each replace waits for the disk).
TEST(ConfigLoader, TheWindowStateIsOneReplacePerFileAndNoneWhenNothingChanged)
{
    // The user's folder has no copies yet, so the first write creates both files and the later
    // ones find them in place.
    ConfigFolderFixture fixture;
    fixture.copyRepositoryConfig();
    _USER_PARAM_ param = fixture.loadBoth();
    _USER_CONFIG_DATA_ &c = param.Config;
    c.Worklist.Placement = {0, 3, 100, 50, 1100, 850, 0, 0, 1920, 1040, 1};
    c.ViewerFrames[0].Placement = {2, 5, 0, 0, 1280, 1000, 0, 0, 1920, 1040, 1};
    c.ViewerFrames[1].ThumbPane.RecentFloatLeft = 300;

    // Each replace puts a finished file in the old one's place (renamed over it, or linked in
    // where there was none).
    const int watcher = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watcher, 0);
    // The watch starts after the files are set up and loaded, so the preparation is not counted.
    // It covers the base folder itself and not the folders below it.
    ASSERT_GE(inotify_add_watch(watcher, QFile::encodeName(fixture.base()).constData(), IN_MOVED_TO | IN_CREATE), 0);
    // Counts the finished files by name and empties the queue while doing so; each call therefore
    // sees just what happened since the one before.
    const auto replaces = [watcher] {
        std::map<std::string, int> count;
        // The bytes are read as inotify_event records, so the buffer needs their alignment. A read
        // returns whole events, never a part of one.
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = read(watcher, buffer, sizeof buffer)) > 0;)
            for (char *at = buffer; at < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                // Not the temporaries the replaces write first.
                if (event->len > 0 && (event->mask & (IN_MOVED_TO | IN_CREATE)) && std::string(event->name).ends_with(".ini"))
                    ++count[event->name];
                // Events differ in length: a fixed header is followed by a name padded with zero
                // bytes. For viewer.ini, 11 bytes with the final zero are padded to 16, and with
                // the 16 of the header the next event starts 32 bytes on.
                at += sizeof(inotify_event) + event->len;
            }
        return count;
    };
    // The steps build on each other, as each one finds the files that the last one left. The first
    // needs no change of its own because the values were set above. Three of those values lie in
    // two files, and viewer.ini must still be replaced just once although two frames changed.
    const struct Step {
        const char *what;
        std::function<void()> change;
        std::map<std::string, int> replaced;
    } steps[] = {
        {"the first end", [] {}, {{"viewer.ini", 1}, {"worklist.ini", 1}}},
        {"an end that changed nothing", [] {}, {}},
        {"an end that moved a viewer frame", [&] { c.ViewerFrames[0].Placement.NormalLeft = 40; }, {{"viewer.ini", 1}}},
    };
    for (const Step &step : steps) {
        step.change();
        ASSERT_TRUE(WriteWindowStates(fixture.base(), c, 2)) << step.what;
        // The maps are compared whole, so a replace of a file that should have been left alone
        // fails the step as well as a missing one. No waiting is needed, since the events are
        // queued by the time the write returns.
        EXPECT_EQ(replaces(), step.replaced) << step.what;
    }
    close(watcher);
    // Fewer replaces must not cost any data: the position changed in the last step has to be on
    // the disk.
    EXPECT_EQ(fixture.loadBoth().Config.ViewerFrames[0].Placement, c.ViewerFrames[0].Placement);
}

TEST(ConfigLoader, DamagedFilesKeepDefaultsAndNeverStopTheStart)
{
    static const char binary[] = "\x00\xff\xfe[\x01\x02=\x03\n\x80\x81garbage";
    const QByteArray junk[] = {
        QByteArray(binary, sizeof binary - 1), // with its embedded NUL, without the final one
        QByteArray("[APPLICATION_PARAM\nFontSizeRatio"), // truncated: a header without ']' is no header
    };
    // No files at all, so this record holds the built-in values that the damaged folders have to
    // match.
    ConfigFolderFixture reference;
    const _USER_PARAM_ defaults = reference.loadBoth();
    for (const QByteArray &text : junk) {
        ConfigFolderFixture fixture;
        for (const char *name : kShippedFiles) {
            // The same bytes go in as shipped file and as user copy, so that both passes have to
            // cope with them.
            fixture.writeShipped(QLatin1String(name), text);
            fixture.writeUserCopy(QLatin1String(name), text);
        }
        // Written separately because the review file is not in the list of shipped files above.
        fixture.writeShipped(QStringLiteral("review_study.ini"), text);
        int result = 0;
        const _USER_PARAM_ loaded = fixture.loadBoth(&result);
        // Damage is not reported as a failed load: the result is 1, as for intact files, and the
        // record equals the one of an empty folder.
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(loaded.Config == defaults.Config);
    }
}

TEST(ConfigLoader, LoadingWritesNothing)
{
    ConfigFolderFixture fixture;
    fixture.copyRepositoryConfig();
    // Gives the second pass a file to read as well, so that both passes are tested for writing.
    fixture.writeUserCopy(QStringLiteral("style_info.ini"), "[ViewerStyle]\nFontSize=9\n");
    // Taken after the last file is set up, so that any difference later comes from the load.
    const QMap<QString, QByteArray> before = snapshot(fixture.base());
    int result = 0;
    fixture.loadBoth(&result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(snapshot(fixture.base()), before);
}

TEST(ConfigLoader, ReviewFileIsReadFromWhereSavesWriteItElseTheShippedOne)
{
    ConfigFolderFixture fixture;
    fixture.writeShipped(QStringLiteral("review_study.ini"), "[7]\nStudyStatus=shipped\n");
    int result = 0;
    _USER_PARAM_ loaded = fixture.loadBoth(&result);
    ASSERT_EQ(result, 1);
    // The study is looked up by its number, which is the section name in the file.
    const _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&loaded.Config.ReviewStudyTable, 7);
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->StudyStatus, QStringLiteral("shipped"));

    // Once a save has written the user's file, it wins over the shipped one.
    fixture.writeUserCopy(QStringLiteral("review_study.ini"), "[9]\nStudyStatus=saved\n");
    loaded = fixture.loadBoth(&result);
    ASSERT_EQ(result, 1);
    // Study 7 is gone, so the user's file is read in place of the shipped one and not merged with
    // it.
    EXPECT_EQ(FindReviewStudyInfo(&loaded.Config.ReviewStudyTable, 7), nullptr);
    // Looked up again, since the earlier pointer was found in the table that the second load
    // replaced.
    study = FindReviewStudyInfo(&loaded.Config.ReviewStudyTable, 9);
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->StudyStatus, QStringLiteral("saved"));
}
