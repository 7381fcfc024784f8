/*
 * Fills the worklist's settings records from a CIni, each read naming its section, its key and
 * mostly a default for a missing key. ReadWorklistParam is the full read: window placement and
 * ribbon first, then text mode, thumbnails and the folder list's columns. ReadWorklistWindowState
 * can also run alone over an already filled record, touching just the sections the file holds. The
 * int readers return 1 when done and 0 for a null argument or an empty ribbon section name, so a
 * missing key is no failure.
 */
#include "app/config_readers.h"

#include "app/config_ini_reads.h"
#include "app/desktop_geometry.h"
#include "app/ini.h"

#include <algorithm>
#include <utility>

using namespace configread;

namespace {

// Tool commands that never stay on a toolbar read from the settings.
constexpr std::uint32_t kExcludedToolIds[] = {17001, 17011, 17021, 17201, 17202, 17211, 17212};

} // namespace

// Matches single ids, not ranges: 17011 is excluded while 17012 is not.
bool IsExcludedToolId(std::uint32_t id)
{
    return std::find(std::begin(kExcludedToolIds), std::end(kExcludedToolIds), id) != std::end(kExcludedToolIds);
}

void ReadPlacementSection(const CIni &ini, const QString &section, _WINDOW_PLACEMENT_PARAM_ &placement,
                          bool normaliseMaximum)
{
    // The work area is taken once and serves as default for both rectangles, so a section without
    // edges gives a window that fills the current work area.
    const DesktopRect work = CurrentDesktopGeometry().WorkArea;
    placement.NormalLeft = readInt(ini, section, QStringLiteral("NormalLeft"), work.Left);
    placement.NormalTop = readInt(ini, section, QStringLiteral("NormalTop"), work.Top);
    placement.NormalRight = readInt(ini, section, QStringLiteral("NormalRight"), work.Right);
    placement.NormalBottom = readInt(ini, section, QStringLiteral("NormalBottom"), work.Bottom);
    placement.MaximumLeft = readInt(ini, section, QStringLiteral("MaximumLeft"), work.Left);
    placement.MaximumTop = readInt(ini, section, QStringLiteral("MaximumTop"), work.Top);
    placement.MaximumRight = readInt(ini, section, QStringLiteral("MaximumRight"), work.Right);
    placement.MaximumBottom = readInt(ini, section, QStringLiteral("MaximumBottom"), work.Bottom);
    // Edges stored the wrong way round are exchanged, not rejected: NormalLeft 900 with
    // NormalRight 100 becomes 100 and 900, so the width is never negative.
    if (placement.NormalLeft > placement.NormalRight)
        std::swap(placement.NormalLeft, placement.NormalRight);
    if (placement.NormalTop > placement.NormalBottom)
        std::swap(placement.NormalTop, placement.NormalBottom);
    // The maximum rectangle is put in order only on request. ReadWorklistPlacement passes false,
    // so there these four edges stay exactly as read.
    if (normaliseMaximum) {
        if (placement.MaximumLeft > placement.MaximumRight)
            std::swap(placement.MaximumLeft, placement.MaximumRight);
        if (placement.MaximumTop > placement.MaximumBottom)
            std::swap(placement.MaximumTop, placement.MaximumBottom);
    }
    placement.Flags = readInt(ini, section, QStringLiteral("Flags"), 0);
    placement.ShowCmd = readInt(ini, section, QStringLiteral("ShowCmd"), 3);
    if (placement.ShowCmd == 2) // minimised: start shown instead
        placement.ShowCmd = 5;
}

int ReadWorklistPlacement(const CIni *ini, _WORKLIST_PARAM_ *param)
{
    if (!ini || !param)
        return 0;
    ReadPlacementSection(*ini, QStringLiteral("WORKLIST_MAINFRAME_PARAM"), param->Placement, false);
    return 1;
}

int ReadRibbonParam(const CIni *ini, _RIBBON_PARAM_ *param, const QString &section)
{
    if (!ini || !param || section.isEmpty())
        return 0;
    param->QATOnTop = readBool(*ini, section, QStringLiteral("QATOnTop"), 1);
    param->MinimizedRB = readBool(*ini, section, QStringLiteral("MinimizedRB"), 0);
    const QString commands = readText(*ini, section, QStringLiteral("QATCommands"), QStringLiteral("Default"));
    // Cleared before the "Default" test, so a record read a second time ends with an empty list
    // and not with its former buttons. The comparison is case-sensitive; other text goes on to the
    // id parser.
    param->QATCommands.clear();
    if (commands == QLatin1String("Default"))
        return 1;
    for (std::uint32_t id : parseIdList(commands, QStringLiteral("|")))
        if (!IsExcludedToolId(id))
            param->QATCommands.push_back(id);
    return 1;
}

// With presentOnly, a section the file lacks is skipped whole; reading it anyway would overwrite
// the record's earlier values with defaults. Section names are compared without regard to case.
// Without presentOnly both sections are read and the name list is not needed.
int ReadWorklistWindowState(const CIni *ini, _WORKLIST_PARAM_ *param, bool presentOnly)
{
    if (!ini || !param)
        return 0;
    const QStringList present = presentOnly ? sectionNames(*ini) : QStringList();
    if (!presentOnly || present.contains(QStringLiteral("WORKLIST_MAINFRAME_PARAM"), Qt::CaseInsensitive))
        ReadWorklistPlacement(ini, param);
    if ((!presentOnly || present.contains(QStringLiteral("WORKLIST_RIBBON_PARAM"), Qt::CaseInsensitive))
        && !ReadRibbonParam(ini, &param->Ribbon, QStringLiteral("WORKLIST_RIBBON_PARAM")))
        return 0;
    return 1;
}

int ReadDirHeader(const CIni *ini, _WORKLIST_PARAM_ *param)
{
    if (!ini || !param)
        return 0;
    const QString section = QStringLiteral("DIR_HEADER_CTRL_PARAM");
    for (int level = 0; level < 3; ++level) {
        const DirHeaderBuiltIn &builtIn = DirHeaderBuiltInColumns(level);
        for (int column = 0; column < 16; ++column) {
            _HEADER_COLUMN_ &target = param->DirHeader[0][level][column];
            // The built-in tables are indexed only below their count. The remaining slots, up to
            // 16, default to an empty title and a width of 150.
            const bool known = column < builtIn.count;
            // The suffix joins the field name to make the key: level 1, column 4 reads
            // "Title[0][1][4]", "Width[0][1][4]" and so on.
            const QString index = QStringLiteral("[0][%1][%2]").arg(level).arg(column);
            target.Title = readText(*ini, section, QStringLiteral("Title") + index,
                                    known ? QString::fromLatin1(builtIn.titles[column]) : QString());
            target.Width = readInt(*ini, section, QStringLiteral("Width") + index, known ? builtIn.widths[column] : 150);
            // Defaulting to the column's own number keeps the columns in table order when nothing
            // is stored.
            target.Order = readInt(*ini, section, QStringLiteral("Order") + index, column);
            target.Sort = readInt(*ini, section, QStringLiteral("Sort") + index, -1);
            target.Mask = readInt(*ini, section, QStringLiteral("Mask") + index, 1);
        }
    }
    param->DirSortType = readInt(*ini, section, QStringLiteral("DirSortType"), 0);
    return 1;
}

int ReadWorklistParam(const CIni *ini, _WORKLIST_PARAM_ *param)
{
    if (!ini || !param || !ReadWorklistWindowState(ini, param, false))
        return 0;
    // TextMode shares the placement's section but is read here, so ReadWorklistWindowState on its
    // own leaves it unchanged.
    param->Placement.TextMode = readInt(*ini, QStringLiteral("WORKLIST_MAINFRAME_PARAM"), QStringLiteral("TextMode"), 1);
    param->ShowAllThumbs = readBool(*ini, QStringLiteral("WORKLIST_MISC"), QStringLiteral("ShowAllThumbs"), 1);
    return ReadDirHeader(ini, param);
}

int ReadSearchCondInfo(const CIni *ini, _SEARCH_COND_INFO_ *cond)
{
    if (!ini || !cond)
        return 0;
    const QString section = QStringLiteral("DICOM_DIR");
    // Keys count from 1 and the array from 0: SearchCondIndex1 fills CondIndex[0].
    for (int i = 0; i < 3; ++i)
        readInto(*ini, section, QStringLiteral("SearchCondIndex%1").arg(i + 1), cond->DicomDir.CondIndex[i]);
    return 1;
}
