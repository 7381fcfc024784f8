// The two configuration passes. The readers they call live in the
// config_readers_*.cpp files, one per ini file, so that each file's keys can be read in one place.
#include "app/config_loader.h"

#include "app/config_ini_reads.h"
#include "app/config_readers.h"
#include "app/ini.h"
#include "app/path_utils.h"
#include "app/review_study_file.h"
#include "app/utilities.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace configread;

Q_LOGGING_CATEGORY(lcConfigLoader, "zavrix.app.config")

namespace {

const QString kApplicationSection = QStringLiteral("APPLICATION_PARAM");

void readApplicationIni(const CIni &ini, _USER_CONFIG_DATA_ &config)
{
    // The ratio and the font name fall back to fixed values, not to the current members as the
    // reads below do. Reading again without these keys therefore returns them to 1.0 and Segoe UI.
    config.FontSizeRatio = FontSizeRatioFromText(readText(ini, kApplicationSection, QStringLiteral("FontSizeRatio"), QStringLiteral("1.0")));
    config.FontName = readText(ini, kApplicationSection, QStringLiteral("FontName"), QStringLiteral("Segoe UI"));
    readBoolInto(ini, kApplicationSection, QStringLiteral("UseLargeToolbar"), config.UseLargeToolbar);
    readBoolInto(ini, kApplicationSection, QStringLiteral("UseLargeQuickAccessToolbar"), config.UseLargeQuickAccessToolbar);
    readBoolInto(ini, kApplicationSection, QStringLiteral("UseLargeRibbonIcon"), config.UseLargeRibbonIcon);
    readBoolInto(ini, kApplicationSection, QStringLiteral("EnableTooltips"), config.EnableTooltips);
    readInto(ini, kApplicationSection, QStringLiteral("DateFormat"), config.DateFormat);
    readInto(ini, kApplicationSection, QStringLiteral("TimeFormat"), config.TimeFormat);
}

} // namespace


float FontSizeRatioFromText(const QString &text)
{
    // Zero, negative, infinite and NaN values give 1.0 instead of the nearest limit. NaN needs the
    // isfinite test, because it compares false with everything and would pass both the <= 0.0 test
    // and the clamp.
    const double value = StringToDouble(text);
    if (!std::isfinite(value) || value <= 0.0)
        return 1.0f;
    // Usable ratios are held between 0.5 and 3.0: 0.2 becomes 0.5, 1.25 stays, 5 becomes 3.0.
    return static_cast<float>(std::clamp(value, 0.5, 3.0));
}

// The save folder is the parent of the configuration folder. absolutePath() drops the trailing
// slash first, so "/data/Config/" gives "/data"; with the slash kept, path() would return the
// "Config" folder itself.
void ReadConfigReviewFile(const QString &configFolder, _REVIEW_STUDY_TABLE_ &table)
{
    // Saves write beside "Config", so the file there is the newest the user has.
    const QString saveFolder = QFileInfo(QDir(configFolder).absolutePath()).path();
    // A failed read is logged and not returned, so the caller goes on with whatever records the
    // table received.
    if (!loadReviewStudyFile(saveFolder, configFolder, table))
        qCWarning(lcConfigLoader) << "review file could not be read; starting with the records read so far";
}

// Fills the whole configuration from one folder, file by file. The first reader that fails ends
// the pass with 0, and the members filled up to then keep their new values, so after a 0 the
// configuration is a mix and should not be used as complete.
int ReadConfigFiles(_USER_PARAM_ *param, bool withReviewFile)
{
    if (!param || param->ConfigFolder.isEmpty())
        return 0;
    _USER_CONFIG_DATA_ &config = param->Config;
    const QString folder = param->ConfigFolder;
    // The name is joined without a separator, so ConfigFolder has to end with a slash.
    auto open = [&folder](const char *name) { return CIni(folder + QLatin1String(name)); };

    readApplicationIni(open("application.ini"), config);

    const CIni display = open("display_config.ini");
    if (!ReadDisplayConfig(&display, &config.DisplayConfig))
        return 0;
    const CIni worklist = open("worklist.ini");
    if (!ReadWorklistParam(&worklist, &config.Worklist))
        return 0;
    // SearchCond is a member of the Worklist filled just above but has its own file. It is read
    // second, so its values are the ones that stay.
    const CIni search = open("search_cond_info.ini");
    if (!ReadSearchCondInfo(&search, &config.Worklist.SearchCond))
        return 0;
    const CIni viewer = open("viewer.ini");
    if (!ReadViewerSuperFrame(&viewer, &config.ViewerSuperFrame) || !ReadViewerFrames(&viewer, config.ViewerFrames))
        return 0;
    const CIni misc = open("misc.ini");
    if (!ReadMiscParam(&misc, &config.Misc))
        return 0;
    const CIni layouts = open("default_layout.ini");
    // Both lists come from the same file; the common layouts are read only if the modality layouts
    // succeeded.
    if (!ReadDefaultModalityLayouts(&layouts, &config.DefaultModalityLayouts)
        || !ReadCommonImageLayouts(&layouts, &config.CommonImageLayouts))
        return 0;
    const CIni interpolation = open("image_interpolation.ini");
    if (!ReadImageInterpolation(&interpolation, &config.ImageInterpolation))
        return 0;
    const CIni viewModes = open("default_study_view_mode.ini");
    if (!ReadDefaultStudyViewModes(&viewModes, &config.DefaultStudyViewModes))
        return 0;
    const CIni local = open("dicom_local.ini");
    if (!ReadDicomLocal(&local, &config.LocalScu))
        return 0;
    const CIni options = open("dicom_options.ini");
    if (!ReadDicomOptions(&options, &config.DicomOptions))
        return 0;
    const CIni displayInfo = open("display_image_info_layout.ini");
    // One reader serves screen and print layouts; the last argument tells them apart, 1 here and 0
    // for print. The user pass must give 1 for the display file too.
    if (!ReadImageInfoLayouts(&displayInfo, &config.DisplayImageInfoLayouts, 1))
        return 0;
    const CIni printInfo = open("print_image_info_layout.ini");
    if (!ReadImageInfoLayouts(&printInfo, &config.PrintImageInfoLayouts, 0))
        return 0;
    const CIni style = open("style_info.ini");
    if (!ReadStyleInfo(&style, &config.StyleInfo))
        return 0;
    // The && makes migration run only when the options file cannot be read. It gets the same
    // DefaultViewOptions that the read below fills, so it has to come first.
    if (!IsFileReadable(folder + QStringLiteral("default_view_options.ini"))
        && !MigrateViewOptions(param, &config.DefaultViewOptions))
        return 0;
    const CIni viewOptions = open("default_view_options.ini");
    if (!ReadDefaultViewOptions(&viewOptions, &config.DefaultViewOptions))
        return 0;
    const CIni annoDefaults = open("anno_default_data.ini");
    if (!ReadAnnoDefaultData(&annoDefaults, &config.AnnoDefaultData))
        return 0;
    const CIni miscOptions = open("misc_options.ini");
    if (!ReadMiscOptions(&miscOptions, &config.MiscOptions))
        return 0;
    const CIni templates = open("annotation_template.ini");
    if (!ReadAnnotationTemplates(&templates, &config.AnnotationTemplates))
        return 0;
    const CIni presets = open("window_level_presets.ini");
    if (!ReadWindowLevelPresets(&presets, &config.WindowLevelPresets))
        return 0;
    // This step cannot change the result: an unreadable review file still lets the pass return 1.
    if (withReviewFile)
        ReadConfigReviewFile(folder, config.ReviewStudyTable);

    // The scale follows the ratio from application.ini. Setting it after ReadStyleInfo means that
    // nothing read from the style file can leave a different scale.
    config.StyleInfo.ScaleValue = config.FontSizeRatio;
    return 1;
}

// Lays the user's files over a configuration that ReadConfigFiles has already filled. It looks in
// param->ConfigFolder as well, so the caller has to point that at the folder of the user copies
// before the call. As in the first pass, a failing reader returns 0 and the overlays applied
// before it stay.
int ReadUserConfigFiles(_USER_PARAM_ *param)
{
    if (!param || param->ConfigFolder.isEmpty())
        return 0;
    _USER_CONFIG_DATA_ &config = param->Config;
    const QString folder = param->ConfigFolder;
    // Only a user copy that exists replaces the shipped values: the members it fills are reset
    // first, so that keys the copy lacks take their defaults, not the shipped file's values.
    auto userCopy = [&folder](const char *name) -> std::optional<CIni> {
        // A file that is missing or unreadable gives nullopt, which skips its block below and is
        // not an error; the shipped values stay.
        const QString path = folder + QLatin1String(name);
        if (!IsFileReadable(path))
            return std::nullopt;
        return CIni(path);
    };

    if (auto ini = userCopy("misc.ini")) {
        config.Misc.Reset();
        if (!ReadMiscParam(&*ini, &config.Misc))
            return 0;
    }
    // The file carries two lists, so both are replaced. The second is emptied only after the first
    // was read, and a failure there leaves the shipped common layouts in place.
    if (auto ini = userCopy("default_layout.ini")) {
        config.DefaultModalityLayouts.clear();
        if (!ReadDefaultModalityLayouts(&*ini, &config.DefaultModalityLayouts))
            return 0;
        config.CommonImageLayouts.clear();
        if (!ReadCommonImageLayouts(&*ini, &config.CommonImageLayouts))
            return 0;
    }
    if (auto ini = userCopy("image_interpolation.ini")) {
        config.ImageInterpolation.Reset();
        if (!ReadImageInterpolation(&*ini, &config.ImageInterpolation))
            return 0;
    }
    if (auto ini = userCopy("display_image_info_layout.ini")) {
        // Emptied like every other overlay: appended after the shipped layouts, the user's
        // layouts would never be found by a first-match lookup.
        config.DisplayImageInfoLayouts.RemoveAll();
        if (!ReadImageInfoLayouts(&*ini, &config.DisplayImageInfoLayouts, 1))
            return 0;
    }
    if (auto ini = userCopy("style_info.ini")) {
        config.StyleInfo.Reset();
        if (!ReadStyleInfo(&*ini, &config.StyleInfo))
            return 0;
    }
    if (auto ini = userCopy("anno_default_data.ini")) {
        config.AnnoDefaultData.Reset();
        if (!ReadAnnoDefaultData(&*ini, &config.AnnoDefaultData))
            return 0;
    }
    // Save Template writes every template into the user copy, so a copy holds the whole list.
    if (auto ini = userCopy("annotation_template.ini")) {
        config.AnnotationTemplates.clear();
        if (!ReadAnnotationTemplates(&*ini, &config.AnnotationTemplates))
            return 0;
    }
    if (auto ini = userCopy("window_level_presets.ini")) {
        config.WindowLevelPresets.Reset();
        if (!ReadWindowLevelPresets(&*ini, &config.WindowLevelPresets))
            return 0;
    }
    // Of the frames' files only the window state the last run's end wrote (WriteWindowStates) is
    // the user's; a section the copy lacks keeps the shipped values.
    if (auto ini = userCopy("worklist.ini")) {
        // There is no Reset before this read: Worklist also holds settings such as SearchCond that
        // the window state does not cover, and they must survive this pass.
        if (!ReadWorklistWindowState(&*ini, &config.Worklist, true))
            return 0;
    }
    if (auto ini = userCopy("viewer.ini")) {
        // This reader fills the super frame as a whole, so it is called only when the copy has the
        // section, in whatever letter case. Its result is not checked, so unlike in the first pass
        // a failure here does not end the reading.
        if (sectionNames(*ini).contains(QStringLiteral("VIEWER_SUPER_MAIN_FRAME_PARAM"), Qt::CaseInsensitive))
            ReadViewerSuperFrame(&*ini, &config.ViewerSuperFrame);
        // Window states and toolbar buttons are two separate reads of the same copy, both laid
        // over the shipped frames without resetting them.
        if (!ReadViewerWindowStates(&*ini, config.ViewerFrames, true))
            return 0;
        if (!ReadViewerToolbarButtons(&*ini, config.ViewerFrames))
            return 0;
    }

    // Needed again because the style overlay above resets StyleInfo, the scale's owner.
    // FontSizeRatio still holds the value from the first pass, since application.ini has no user
    // copy here.
    config.StyleInfo.ScaleValue = config.FontSizeRatio;
    return 1;
}
