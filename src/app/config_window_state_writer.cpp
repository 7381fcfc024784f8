// The writer of the frames' window state: the one part of worklist.ini and viewer.ini a run
// changes. The values go into the user copies beside "Config", which the next start lays over the
// shipped files (ReadUserConfigFiles); a Reset of all settings deletes them.
#include "app/config_readers.h"

#include "app/ini.h"
#include "platform/profile.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcConfigLoader)

namespace {

// One file's writes, gathered and made at the end in one replace of the file. A value equal to
// the file's is left out: an end without changes leaves the file as it was (every replace
// waits for the disk, a long wait on a USB stick).
class StateFile {
public:
    explicit StateFile(const QString &path)
        : m_ini(path)
        , m_path(path)
    {
    }
    StateFile(const StateFile &) = delete;
    StateFile &operator=(const StateFile &) = delete;

    void text(const QString &section, const QString &key, const QString &value)
    {
        const QString marker = QStringLiteral("\x01");
        if (m_ini.ReadStringAlloc(section, key, marker) != value)
            m_changes.push_back({section, key, value});
    }
    void number(const QString &section, const QString &key, int value) { text(section, key, QString::number(value)); }

    void placement(const QString &section, const _WINDOW_PLACEMENT_PARAM_ &p)
    {
        number(section, QStringLiteral("Flags"), p.Flags);
        number(section, QStringLiteral("ShowCmd"), p.ShowCmd);
        number(section, QStringLiteral("NormalLeft"), p.NormalLeft);
        number(section, QStringLiteral("NormalTop"), p.NormalTop);
        number(section, QStringLiteral("NormalRight"), p.NormalRight);
        number(section, QStringLiteral("NormalBottom"), p.NormalBottom);
        number(section, QStringLiteral("MaximumLeft"), p.MaximumLeft);
        number(section, QStringLiteral("MaximumTop"), p.MaximumTop);
        number(section, QStringLiteral("MaximumRight"), p.MaximumRight);
        number(section, QStringLiteral("MaximumBottom"), p.MaximumBottom);
    }

    void pane(const QString &section, const _PANE_PARAM_ &p)
    {
        number(section, QStringLiteral("IsDockedVisible"), p.IsDockedVisible);
        number(section, QStringLiteral("IsVisible"), p.IsVisible);
        number(section, QStringLiteral("IsFloating"), p.IsFloating);
        number(section, QStringLiteral("MRUWidth"), p.MRUWidth);
        number(section, QStringLiteral("PinState"), p.PinState);
        number(section, QStringLiteral("RecentFrameAlignment"), p.RecentFrameAlignment);
        number(section, QStringLiteral("RecentRowIndex"), p.RecentRowIndex);
        number(section, QStringLiteral("RecentDockedLeft"), p.RecentDockedLeft);
        number(section, QStringLiteral("RecentDockedTop"), p.RecentDockedTop);
        number(section, QStringLiteral("RecentDockedRight"), p.RecentDockedRight);
        number(section, QStringLiteral("RecentDockedBottom"), p.RecentDockedBottom);
        number(section, QStringLiteral("RecentFloatLeft"), p.RecentFloatLeft);
        number(section, QStringLiteral("RecentFloatTop"), p.RecentFloatTop);
        number(section, QStringLiteral("RecentFloatRight"), p.RecentFloatRight);
        number(section, QStringLiteral("RecentFloatBottom"), p.RecentFloatBottom);
    }

    // Writes what differs; true when the file holds every value.
    bool commit()
    {
        if (m_changes.empty())
            return true;
        if (QFileInfo::exists(m_path))
            QFile::setPermissions(m_path, QFile::permissions(m_path) | QFile::WriteOwner);
        if (platform::Profile(m_path).setValues(m_changes))
            return true;
        qCWarning(lcConfigLoader) << "The window state could not be written to" << m_path;
        return false;
    }

private:
    CIni m_ini;
    QString m_path;
    std::vector<platform::Profile::Value> m_changes;
};

QString idList(const std::vector<std::uint32_t> &ids)
{
    QStringList items;
    for (const std::uint32_t id : ids)
        items << QString::number(id);
    return items.join(u'|');
}

} // namespace

bool WriteWindowStates(const QString &folder, const _USER_CONFIG_DATA_ &config, int viewerFrames)
{
    if (folder.isEmpty())
        return false;
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';

    StateFile worklist(base + QStringLiteral("worklist.ini"));
    worklist.placement(QStringLiteral("WORKLIST_MAINFRAME_PARAM"), config.Worklist.Placement);
    const QString ribbon = QStringLiteral("WORKLIST_RIBBON_PARAM");
    worklist.number(ribbon, QStringLiteral("QATOnTop"), config.Worklist.Ribbon.QATOnTop ? 1 : 0);
    worklist.number(ribbon, QStringLiteral("MinimizedRB"), config.Worklist.Ribbon.MinimizedRB ? 1 : 0);
    // An empty toolbar reads back as the shipped "Default", which is empty too.
    const QString commands = idList(config.Worklist.Ribbon.QATCommands);
    worklist.text(ribbon, QStringLiteral("QATCommands"), commands.isEmpty() ? QStringLiteral("Default") : commands);

    StateFile viewer(base + QStringLiteral("viewer.ini"));
    viewer.placement(QStringLiteral("VIEWER_SUPER_MAIN_FRAME_PARAM"), config.ViewerSuperFrame);
    for (int i = 0; i < std::min(viewerFrames, 4); ++i) {
        const _VIEWER_FRAME_PARAM_ &frame = config.ViewerFrames[i];
        const auto section = [i](const char *name) { return QString::fromLatin1(name) + QString::number(i); };
        viewer.placement(section("VIEWER_MAINFRAME_PARAM_"), frame.Placement);
        const QString frameRibbon = section("VIEWER_RIBBON_PARAM_");
        viewer.number(frameRibbon, QStringLiteral("QATOnTop"), frame.Ribbon.QATOnTop ? 1 : 0);
        viewer.number(frameRibbon, QStringLiteral("MinimizedRB"), frame.Ribbon.MinimizedRB ? 1 : 0);
        viewer.text(frameRibbon, QStringLiteral("ViewerAccessToolbarCommands"),
                    idList(frame.Ribbon.ViewerAccessToolbarCommands));
        viewer.text(frameRibbon, QStringLiteral("PrintAccessToolbarCommands"),
                    idList(frame.Ribbon.PrintAccessToolbarCommands));
        viewer.text(frameRibbon, QStringLiteral("StitchAccessToolbarCommands"),
                    idList(frame.Ribbon.StitchAccessToolbarCommands));
        viewer.pane(section("VIEWER_THUMB_PANE_PARAM_"), frame.ThumbPane);
        // A block too large to be read back is not written: the next start keeps its default.
        const QString layout = section("VIEWER_PANE_AND_DIVIDER_PARAM_");
        const bool storable = frame.PaneLayout.Data.size() <= kMaxPaneLayoutBytes;
        viewer.number(layout, QStringLiteral("DataSize"), storable ? int(frame.PaneLayout.Data.size()) : 0);
        viewer.text(layout, QStringLiteral("Data"),
                    storable ? QString::fromLatin1(frame.PaneLayout.Data.toHex().toUpper()) : QString());
        viewer.number(section("THUMB_VIEWER_PARAM_"), QStringLiteral("RefLayout"), frame.RefLayout);
        // The buttons the user added to the study and real-size toolbars (the ribbon's menu).
        for (const bool realSize : {false, true}) {
            const ViewerToolbarListPlace place = ViewerToolbarPlace(i, realSize);
            viewer.text(place.section, place.key,
                        ViewerToolbarIdList(realSize ? frame.RealSizeViewerToolbar : frame.StudyViewerToolbar));
        }
    }
    const bool worklistWritten = worklist.commit();
    return viewer.commit() && worklistWritten;
}
