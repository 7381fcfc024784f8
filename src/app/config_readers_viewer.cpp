#include "app/config_readers.h"

#include "app/config_ini_reads.h"
#include "app/desktop_geometry.h"
#include "app/display_config.h"
#include "app/ini.h"

#include <algorithm>

using namespace configread;

namespace {

constexpr std::uint32_t kStudyViewerOffered[] = {14000, 14010, 14651, 14652, 14701, 14721, 14801};
constexpr std::uint32_t kRealSizeOffered[] = {14000, 14010, 14020, 14021, 14025, 14100, 14110, 14120,
                                              14130, 14131, 14132, 14651, 14652, 14600, 14700, 14701,
                                              14710, 14720, 14721, 14730, 14810, 14950, 14960, 14970};

// The commands every configurable toolbar of a frame offers, ranges inclusive.
const std::vector<std::uint32_t> &commonOfferedIds()
{
    static const std::vector<std::uint32_t> ids = [] {
        const std::pair<std::uint32_t, std::uint32_t> ranges[] = {
            {15372, 15472}, {15501, 15512}, {15521, 15532}, {14920, 14930}, {17031, 17042}, {10100, 10159},
            {15751, 15780}, {14210, 14229}, {14231, 14236}, {14238, 14242}, {14245, 14276}, {14570, 14570},
            {14040, 14041}, {14050, 14053}, {14060, 14067}, {14070, 14070}, {14080, 14081}, {14090, 14093}};
        std::vector<std::uint32_t> all;
        for (const auto &[first, last] : ranges)
            for (std::uint32_t id = first; id <= last; ++id)
                all.push_back(id);
        return all;
    }();
    return ids;
}

struct PaneRects {
    DesktopRect docked;
    DesktopRect floating;
};

void readPane(const CIni &ini, _PANE_PARAM_ &pane, const QString &section, const PaneRects &rects)
{
    readBoolInto(ini, section, QStringLiteral("IsDockedVisible"), pane.IsDockedVisible);
    readBoolInto(ini, section, QStringLiteral("IsVisible"), pane.IsVisible);
    readBoolInto(ini, section, QStringLiteral("IsFloating"), pane.IsFloating);
    pane.MRUWidth = readInt(ini, section, QStringLiteral("MRUWidth"), 32767);
    pane.PinState = readBool(ini, section, QStringLiteral("PinState"), 0);
    pane.RecentFrameAlignment = readInt(ini, section, QStringLiteral("RecentFrameAlignment"), 0x8000);
    pane.RecentRowIndex = readInt(ini, section, QStringLiteral("RecentRowIndex"), 0);
    pane.RecentDockedLeft = readInt(ini, section, QStringLiteral("RecentDockedLeft"), rects.docked.Left);
    pane.RecentDockedTop = readInt(ini, section, QStringLiteral("RecentDockedTop"), rects.docked.Top);
    pane.RecentDockedRight = readInt(ini, section, QStringLiteral("RecentDockedRight"), rects.docked.Right);
    pane.RecentDockedBottom = readInt(ini, section, QStringLiteral("RecentDockedBottom"), rects.docked.Bottom);
    pane.RecentFloatLeft = readInt(ini, section, QStringLiteral("RecentFloatLeft"), rects.floating.Left);
    pane.RecentFloatTop = readInt(ini, section, QStringLiteral("RecentFloatTop"), rects.floating.Top);
    pane.RecentFloatRight = readInt(ini, section, QStringLiteral("RecentFloatRight"), rects.floating.Right);
    pane.RecentFloatBottom = readInt(ini, section, QStringLiteral("RecentFloatBottom"), rects.floating.Bottom);
}

void readIdList(const CIni &ini, const QString &section, const QString &key, std::vector<std::uint32_t> &list)
{
    list = parseIdList(readText(ini, section, key, QString()), QStringLiteral("|"));
}

// The print and stitch lists know only the plain zoom command.
void mapZoomCommands(std::vector<std::uint32_t> &list)
{
    std::erase_if(list, [](std::uint32_t id) { return id == 14802 || id == 14803 || id == 14804; });
    std::replace(list.begin(), list.end(), std::uint32_t(14800), std::uint32_t(14910));
}

// The buttons a toolbar section lists, appended in order; the tools that only templates paste
// are left out. An empty or missing list appends nothing.
void readToolbarButtons(const CIni &ini, const QString &section, const QString &key,
                        std::list<_CUSTOM_TOOLBAR_ELEMENT_> &buttons)
{
    const QString text = readText(ini, section, key, QString());
    if (text.isEmpty())
        return;
    for (std::uint32_t id : parseIdList(text, QStringLiteral(";"))) {
        _CUSTOM_TOOLBAR_ELEMENT_ element;
        element.CommandId = id;
        buttons.push_back(element);
    }
    std::erase_if(buttons, [](const _CUSTOM_TOOLBAR_ELEMENT_ &e) { return IsExcludedToolId(e.CommandId); });
}

int readToolbar(const CIni *ini, _TOOLBAR_PARAM_ *toolbar, const QString &section, const QString &key,
                const std::uint32_t *offered, std::size_t offeredCount)
{
    if (!ini || !toolbar)
        return 0;
    toolbar->CommandIDs.insert(toolbar->CommandIDs.end(), offered, offered + offeredCount);
    readToolbarButtons(*ini, section, key, toolbar->Buttons);
    return 1;
}

} // namespace

int ReadViewerSuperFrame(const CIni *ini, _WINDOW_PLACEMENT_PARAM_ *placement)
{
    if (!ini || !placement)
        return 0;
    ReadPlacementSection(*ini, QStringLiteral("VIEWER_SUPER_MAIN_FRAME_PARAM"), *placement, true);
    return 1;
}

int ReadViewerRibbonParam(const CIni *ini, _VIEWER_RIBBON_PARAM_ *param, const QString &section)
{
    if (!ini || !param || section.isEmpty())
        return 0;
    param->QATOnTop = readBool(*ini, section, QStringLiteral("QATOnTop"), 1);
    param->MinimizedRB = readBool(*ini, section, QStringLiteral("MinimizedRB"), 0);
    readIdList(*ini, section, QStringLiteral("ViewerAccessToolbarCommands"), param->ViewerAccessToolbarCommands);
    readIdList(*ini, section, QStringLiteral("PrintAccessToolbarCommands"), param->PrintAccessToolbarCommands);
    mapZoomCommands(param->PrintAccessToolbarCommands);
    readIdList(*ini, section, QStringLiteral("StitchAccessToolbarCommands"), param->StitchAccessToolbarCommands);
    mapZoomCommands(param->StitchAccessToolbarCommands);
    return 1;
}

int SetDefaultPaneLayout(_PANE_LAYOUT_DATA_ *layout)
{
    if (!layout)
        return 0;
    // Our docking code builds its default arrangement itself; an empty block asks for it.
    layout->Data.clear();
    return 1;
}

int ReadPaneLayoutData(const CIni *ini, _PANE_LAYOUT_DATA_ *layout, const QString &section)
{
    if (!ini || !layout || section.isEmpty())
        return 0;
    layout->Data.clear();
    const int size = readInt(*ini, section, QStringLiteral("DataSize"), 0);
    if (size <= 0 || size > kMaxPaneLayoutBytes)
        return SetDefaultPaneLayout(layout);
    // Bytes that a short "Data" value does not cover stay zero.
    QByteArray block(size, '\0');
    ini->ReadHexBlock(section, QStringLiteral("Data"), reinterpret_cast<unsigned char *>(block.data()), size, 0);
    layout->Data = block;
    return 1;
}

int ReadStudyViewerToolbar(const CIni *ini, _TOOLBAR_PARAM_ *toolbar, const QString &section)
{
    return readToolbar(ini, toolbar, section, ViewerToolbarPlace(0, false).key, kStudyViewerOffered,
                       std::size(kStudyViewerOffered));
}

int ReadRealSizeViewerToolbar(const CIni *ini, _TOOLBAR_PARAM_ *toolbar, const QString &section)
{
    return readToolbar(ini, toolbar, section, ViewerToolbarPlace(0, true).key, kRealSizeOffered,
                       std::size(kRealSizeOffered));
}

int ReadViewerWindowStates(const CIni *ini, ViewerFrameArray &frames, bool presentOnly)
{
    if (!ini)
        return 0;
    const QStringList present = presentOnly ? sectionNames(*ini) : QStringList();
    const auto take = [&](const QString &section) {
        return !presentOnly || present.contains(section, Qt::CaseInsensitive);
    };
    const DesktopRect work = CurrentDesktopGeometry().WorkArea;
    const int w = work.Width();
    const int h = work.Height();
    const PaneRects thumb{{0, 0, kDefaultThumbnailPaneSize, h / 2}, {0, 160, w / 9, h / 2 + 160}};
    for (int i = 0; i < 4; ++i) {
        _VIEWER_FRAME_PARAM_ &frame = frames[i];
        const auto section = [i](const char *name) { return QString::fromLatin1(name) + QString::number(i); };
        if (take(section("VIEWER_MAINFRAME_PARAM_")))
            ReadPlacementSection(*ini, section("VIEWER_MAINFRAME_PARAM_"), frame.Placement, true);
        if (take(section("VIEWER_RIBBON_PARAM_"))
            && !ReadViewerRibbonParam(ini, &frame.Ribbon, section("VIEWER_RIBBON_PARAM_")))
            return 0;
        if (take(section("VIEWER_THUMB_PANE_PARAM_")))
            readPane(*ini, frame.ThumbPane, section("VIEWER_THUMB_PANE_PARAM_"), thumb);
        if (take(section("VIEWER_PANE_AND_DIVIDER_PARAM_"))
            && !ReadPaneLayoutData(ini, &frame.PaneLayout, section("VIEWER_PANE_AND_DIVIDER_PARAM_")))
            return 0;
        if (take(section("THUMB_VIEWER_PARAM_")))
            readInto(*ini, section("THUMB_VIEWER_PARAM_"), QStringLiteral("RefLayout"), frame.RefLayout);
    }
    return 1;
}

ViewerToolbarListPlace ViewerToolbarPlace(int screen, bool realSize)
{
    if (realSize)
        return {QStringLiteral("REAL_SIZE_VIEWER_TOOLBAR_PARAM_") + QString::number(screen),
                QStringLiteral("RealSizeToolbarIDs")};
    return {QStringLiteral("STUDY_VIEWER_TOOLBAR_PARAM_") + QString::number(screen), QStringLiteral("StudyToolbarIDs")};
}

QString ViewerToolbarIdList(const _TOOLBAR_PARAM_ &toolbar)
{
    QStringList items;
    for (const _CUSTOM_TOOLBAR_ELEMENT_ &button : toolbar.Buttons)
        items << QString::number(button.CommandId);
    return items.join(u';');
}

int ReadViewerToolbarButtons(const CIni *ini, ViewerFrameArray &frames)
{
    if (!ini)
        return 0;
    const QStringList present = sectionNames(*ini);
    for (int i = 0; i < 4; ++i) {
        for (const bool realSize : {false, true}) {
            const ViewerToolbarListPlace place = ViewerToolbarPlace(i, realSize);
            if (!present.contains(place.section, Qt::CaseInsensitive))
                continue;
            _TOOLBAR_PARAM_ &toolbar = realSize ? frames[i].RealSizeViewerToolbar : frames[i].StudyViewerToolbar;
            toolbar.Buttons.clear();
            readToolbarButtons(*ini, place.section, place.key, toolbar.Buttons);
        }
    }
    return 1;
}

int ReadViewerFrames(const CIni *ini, ViewerFrameArray &frames)
{
    if (!ini)
        return 0;
    const DesktopRect work = CurrentDesktopGeometry().WorkArea;
    const int w = work.Width();
    const int h = work.Height();
    const PaneRects guide{{w - 240, 0, w, 240}, {w - 240, 0, w, 240}};
    const DesktopRect printDocked{w - 200, 0, work.Right, h / 2};
    const PaneRects print{printDocked, {w - 200, 2 * printDocked.Width(), work.Right, h / 2}};
    const PaneRects printLayout{{0, 0, 80, h / 2}, {0, 160, w / 9, h / 2}};

    for (int i = 0; i < 4; ++i) {
        _VIEWER_FRAME_PARAM_ &frame = frames[i];
        const auto section = [i](const char *name) { return QString::fromLatin1(name) + QString::number(i); };
        readPane(*ini, frame.GuidePane, section("VIEWER_GUIDE_PANE_PARAM_"), guide);
        readPane(*ini, frame.PrintPane, section("VIEWER_PRINT_PANE_PARAM_"), print);
        readPane(*ini, frame.PrintLayoutPane, section("VIEWER_PRINT_LAYOUT_PANE_PARAM_"), printLayout);
        const QString areas = section("STUDY_BASE_MANAGER_PARAM_");
        for (int n = 0; n < 4; ++n) {
            _STUDY_BASE_MANAGER_PARAM_ &area = frame.StudyBaseManagers[n];
            const auto key = [n](const char *name) { return QString::fromLatin1(name) + QString::number(n); };
            area.StudyRow = readInt(*ini, areas, key("StudyRow_"), 1);
            area.StudyCol = readInt(*ini, areas, key("StudyCol_"), 1);
            area.OldStudyRow = readInt(*ini, areas, key("OldStudyRow_"), 1);
            area.OldStudyCol = readInt(*ini, areas, key("OldStudyCol_"), 1);
            area.ShowImageInfo = readBool(*ini, areas, key("ShowImageInfo_"), 1);
            area.ShowAnnotation = readBool(*ini, areas, key("ShowAnnotation_"), 1);
            area.ShowScaleBar = readBool(*ini, areas, key("ShowScaleBar_"), 1);
            area.ShowGuide = readBool(*ini, areas, key("ShowGuide_"), 0);
            area.RealSizeLeft = readInt(*ini, areas, key("RealSizeLeft_"), 0);
            area.RealSizeTop = readInt(*ini, areas, key("RealSizeTop_"), 0);
            area.RealSizeRight = readInt(*ini, areas, key("RealSizeRight_"), 0);
            area.RealSizeBottom = readInt(*ini, areas, key("RealSizeBottom_"), 0);
        }

        if (!ReadStudyViewerToolbar(ini, &frame.StudyViewerToolbar, ViewerToolbarPlace(i, false).section)
            || !ReadRealSizeViewerToolbar(ini, &frame.RealSizeViewerToolbar, ViewerToolbarPlace(i, true).section))
            return 0;
        const std::vector<std::uint32_t> &common = commonOfferedIds();
        for (_TOOLBAR_PARAM_ *toolbar : {&frame.Toolbar, &frame.StudyViewerToolbar, &frame.RealSizeViewerToolbar})
            toolbar->CommandIDs.insert(toolbar->CommandIDs.end(), common.begin(), common.end());
        frame.Toolbar.CommandIDs.push_back(16595);
        frame.Toolbar.CommandIDs.push_back(16405);
    }
    return ReadViewerWindowStates(ini, frames, false);
}
