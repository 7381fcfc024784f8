/*
 * Writes a loaded configuration record to a text stream as named lines, grouped under headings
 * that give the ini files concerned. PrintConfigRecord walks the record in a fixed order and hands
 * most fields to Printer, which settles how numbers, text, colours, lists and small structures
 * look. Composite entries are written straight to the same stream, so both kinds of line stay in
 * order. The record is only read, and because the order is fixed, the dumps of two configurations
 * can be compared line by line.
 */
#include "record_printer.h"

#include "app/user_param.h"

#include <QTextStream>

namespace {

// Holds nothing but a reference to the stream, so the stream must outlive the printer. Output
// written to the stream directly may be mixed with calls to this class, as there is no buffer of
// its own to flush.
class Printer
{
public:
    explicit Printer(QTextStream &out) : m_out(out) {}

    // The line break in front leaves an empty line between sections.
    void file(const char *name) { m_out << "\n# " << name << "\n"; }
    // Takes whatever QTextStream can write and adds no quotes. A field of a character type would
    // therefore appear as a character, not as a number.
    template <typename T>
    void value(const QString &name, const T &v)
    {
        m_out << name << " = " << v << "\n";
    }
    // The quotes make an empty value or spaces at its ends visible. Quotes inside the value are
    // not escaped, so the output is meant for reading and comparing, not for parsing.
    void text(const QString &name, const QString &v) { m_out << name << " = \"" << v << "\"\n"; }
    void colour(const QString &name, COLORREF v)
    {
        // Six digits are the minimum width: 255 becomes "ff", then "0000ff", and prints as
        // 0x0000FF. A value needing more digits is not cut. Only the digits are put in upper case;
        // the prefix is written separately.
        m_out << name << " = 0x" << QString::number(v, 16).rightJustified(6, u'0').toUpper() << "\n";
    }
    template <typename Container>
    void list(const QString &name, const Container &items)
    {
        QStringList parts;
        // Each item is formatted through its own "%1", so numbers and strings both work and a
        // percent sign in an item is never taken for a placeholder. An empty container prints as
        // [].
        for (const auto &item : items)
            parts << QStringLiteral("%1").arg(item);
        m_out << name << " = [" << parts.join(QStringLiteral(", ")) << "]\n";
    }
    void placement(const QString &name, const _WINDOW_PLACEMENT_PARAM_ &p)
    {
        // Both rectangles are written as left, top, right, bottom. Other members of the placement,
        // such as TextMode, are not covered and need a line of their own at the call.
        m_out << name << " = normal(" << p.NormalLeft << ", " << p.NormalTop << ", " << p.NormalRight << ", "
              << p.NormalBottom << ") maximum(" << p.MaximumLeft << ", " << p.MaximumTop << ", " << p.MaximumRight
              << ", " << p.MaximumBottom << ") flags " << p.Flags << " show " << p.ShowCmd << "\n";
    }
    void pane(const QString &name, const _PANE_PARAM_ &p)
    {
        // The docked and floating rectangles are both printed whatever the flags say, so the
        // position for the state not in use can be checked too.
        m_out << name << " = visible " << p.IsVisible << " docked-visible " << p.IsDockedVisible << " floating "
              << p.IsFloating << " docked(" << p.RecentDockedLeft << ", " << p.RecentDockedTop << ", "
              << p.RecentDockedRight << ", " << p.RecentDockedBottom << ") float(" << p.RecentFloatLeft << ", "
              << p.RecentFloatTop << ", " << p.RecentFloatRight << ", " << p.RecentFloatBottom << ")\n";
    }
    void font(const QString &name, const _FONT_STYLE_ &f)
    {
        // One font becomes three lines that share a prefix, for example
        // StyleInfo.PrintStyle.FontName, .FontSize and .FontColor.
        text(name + QStringLiteral(".FontName"), f.FontName);
        value(name + QStringLiteral(".FontSize"), f.FontSize);
        colour(name + QStringLiteral(".FontColor"), f.FontColor);
    }
    void tool(const QString &name, const _FONT_LINE_STYLE_ &s)
    {
        // Unlike a font, a tool style stays on one line. Its colours are not padded either: 255
        // prints as 0xFF here but as 0x0000FF through colour().
        m_out << name << " = \"" << s.FontName << "\" " << s.FontSize << " font 0x"
              << QString::number(s.FontColor, 16).toUpper() << " thickness " << s.Thickness << " line 0x"
              << QString::number(s.LineColor, 16).toUpper() << "\n";
    }

private:
    QTextStream &m_out;
};

QString indexed(const char *name, int i)
{
    // The index goes in brackets after the name: "ViewerFrames" and 2 give "ViewerFrames[2]".
    return QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(i);
}

} // namespace

// The stream is not flushed here. With a buffered stream the last lines may appear only when the
// caller flushes or destroys it.
void PrintConfigRecord(const _USER_PARAM_ &param, QTextStream &out)
{
    const _USER_CONFIG_DATA_ &c = param.Config;
    Printer p(out);
    // This is the folder of the last pass. The tool's main function changes it between passes, so
    // for a base folder the base itself is shown, not its "Config" sub-folder.
    p.text(QStringLiteral("ConfigFolder"), param.ConfigFolder);

    p.file("application.ini");
    p.value(QStringLiteral("FontSizeRatio"), c.FontSizeRatio);
    p.text(QStringLiteral("FontName"), c.FontName);
    p.value(QStringLiteral("UseLargeToolbar"), c.UseLargeToolbar);
    p.value(QStringLiteral("UseLargeQuickAccessToolbar"), c.UseLargeQuickAccessToolbar);
    p.value(QStringLiteral("UseLargeRibbonIcon"), c.UseLargeRibbonIcon);
    p.value(QStringLiteral("EnableTooltips"), c.EnableTooltips);
    p.value(QStringLiteral("DateFormat"), c.DateFormat);
    p.value(QStringLiteral("TimeFormat"), c.TimeFormat);

    p.file("display_config.ini");
    p.value(QStringLiteral("DisplayConfig.DisplayLayoutType"), c.DisplayConfig.DisplayLayoutType);
    p.value(QStringLiteral("DisplayConfig.ScreenCount"), c.DisplayConfig.ScreenCount);
    p.value(QStringLiteral("DisplayConfig.DefaultHangingProtocol"), c.DisplayConfig.DefaultHangingProtocol);
    p.value(QStringLiteral("DisplayConfig.EnableCustomLayout"), c.DisplayConfig.EnableCustomLayout);
    // All four rectangles are printed whatever ScreenCount says, so entries beyond the count can
    // be seen as well.
    for (int i = 0; i < 4; ++i) {
        const DisplayRect &r = c.DisplayConfig.CustomizedDisplays[i];
        out << indexed("DisplayConfig.CustomizedDisplays", i) << " = (" << r.Left << ", " << r.Top << ", " << r.Right
            << ", " << r.Bottom << ")\n";
    }

    p.file("worklist.ini, search_cond_info.ini");
    p.placement(QStringLiteral("Worklist.Placement"), c.Worklist.Placement);
    // Printed separately because placement() leaves this member out. The same member of the viewer
    // placements further down is not printed.
    p.value(QStringLiteral("Worklist.Placement.TextMode"), c.Worklist.Placement.TextMode);
    p.value(QStringLiteral("Worklist.ShowAllThumbs"), c.Worklist.ShowAllThumbs);
    p.value(QStringLiteral("Worklist.Ribbon.QATOnTop"), c.Worklist.Ribbon.QATOnTop);
    p.value(QStringLiteral("Worklist.Ribbon.MinimizedRB"), c.Worklist.Ribbon.MinimizedRB);
    p.list(QStringLiteral("Worklist.Ribbon.QATCommands"), c.Worklist.Ribbon.QATCommands);
    // The first index stays at 0, which gives 3 * 16 = 48 lines. Unused columns are printed too,
    // so a column keeps its line position in each dump.
    for (int level = 0; level < 3; ++level)
        for (int column = 0; column < 16; ++column) {
            const _HEADER_COLUMN_ &h = c.Worklist.DirHeader[0][level][column];
            out << "Worklist.DirHeader[0][" << level << "][" << column << "] = \"" << h.Title << "\" width " << h.Width
                << " order " << h.Order << " sort " << h.Sort << " mask " << h.Mask << "\n";
        }
    p.value(QStringLiteral("Worklist.DirSortType"), c.Worklist.DirSortType);
    p.list(QStringLiteral("Worklist.SearchCond.DicomDir.CondIndex"), c.Worklist.SearchCond.DicomDir.CondIndex);

    p.file("viewer.ini");
    p.placement(QStringLiteral("ViewerSuperFrame"), c.ViewerSuperFrame);
    // The frames are printed by array slot, not by how many screens are in use. Each name below
    // starts with `frame`, so a line can be understood on its own, for example
    // ViewerFrames[1].ThumbPane.
    for (int i = 0; i < 4; ++i) {
        const _VIEWER_FRAME_PARAM_ &f = c.ViewerFrames[i];
        const QString frame = indexed("ViewerFrames", i);
        p.placement(frame + QStringLiteral(".Placement"), f.Placement);
        p.value(frame + QStringLiteral(".Ribbon.QATOnTop"), f.Ribbon.QATOnTop);
        p.value(frame + QStringLiteral(".Ribbon.MinimizedRB"), f.Ribbon.MinimizedRB);
        p.list(frame + QStringLiteral(".Ribbon.ViewerAccessToolbarCommands"), f.Ribbon.ViewerAccessToolbarCommands);
        p.list(frame + QStringLiteral(".Ribbon.PrintAccessToolbarCommands"), f.Ribbon.PrintAccessToolbarCommands);
        p.list(frame + QStringLiteral(".Ribbon.StitchAccessToolbarCommands"), f.Ribbon.StitchAccessToolbarCommands);
        p.pane(frame + QStringLiteral(".ThumbPane"), f.ThumbPane);
        p.pane(frame + QStringLiteral(".GuidePane"), f.GuidePane);
        p.pane(frame + QStringLiteral(".PrintPane"), f.PrintPane);
        p.pane(frame + QStringLiteral(".PrintLayoutPane"), f.PrintLayoutPane);
        // Only the size of the stored pane layout is shown. Two layouts of equal size but
        // different content look the same in the dump.
        p.value(frame + QStringLiteral(".PaneLayout.DataSize"), f.PaneLayout.DataSize());
        // Four managers in each of four frames make 16 lines. The grid is written rows first, so
        // StudyRow 2 and StudyCol 3 print as "2 x 3", with the old grid in brackets after it.
        for (int n = 0; n < 4; ++n) {
            const _STUDY_BASE_MANAGER_PARAM_ &a = f.StudyBaseManagers[n];
            out << frame << ".StudyBaseManagers[" << n << "] = " << a.StudyRow << " x " << a.StudyCol << " (was "
                << a.OldStudyRow << " x " << a.OldStudyCol << ") info " << a.ShowImageInfo << " annotation "
                << a.ShowAnnotation << " scale " << a.ShowScaleBar << " guide " << a.ShowGuide << "\n";
        }
        // The buttons are structures, which list() cannot format, so their command numbers are
        // collected first and joined in the same style.
        QStringList buttons;
        for (const _CUSTOM_TOOLBAR_ELEMENT_ &b : f.StudyViewerToolbar.Buttons)
            buttons << QString::number(b.CommandId);
        out << frame << ".StudyViewerToolbar.Buttons = [" << buttons.join(QStringLiteral(", ")) << "]\n";
        // The list is reused for the second toolbar. Without the clear, its line would begin with
        // the buttons of the first.
        buttons.clear();
        for (const _CUSTOM_TOOLBAR_ELEMENT_ &b : f.RealSizeViewerToolbar.Buttons)
            buttons << QString::number(b.CommandId);
        out << frame << ".RealSizeViewerToolbar.Buttons = [" << buttons.join(QStringLiteral(", ")) << "]\n";
        // For the commands on offer only the three counts are given, in the order Toolbar,
        // StudyViewerToolbar, RealSizeViewerToolbar.
        out << frame << ".CommandIDs offered = " << f.Toolbar.CommandIDs.size() << ", "
            << f.StudyViewerToolbar.CommandIDs.size() << ", " << f.RealSizeViewerToolbar.CommandIDs.size() << "\n";
        p.value(frame + QStringLiteral(".RefLayout"), f.RefLayout);
    }

    p.file("misc.ini");
    const _MISC_PARAM_ &m = c.Misc;
    p.list(QStringLiteral("Misc.ModalityList"), m.ModalityList);
    p.list(QStringLiteral("Misc.SourceAETitleList"), m.SourceAETitleList);
    p.value(QStringLiteral("Misc.SelectedAETitleIndex"), m.SelectedAETitleIndex);
    p.list(QStringLiteral("Misc.ModalityListInQR"), m.ModalityListInQR);
    // The lines carry no index, so their order is the only sign of an entry's position, and an
    // empty list prints nothing. The time is formatted with six decimals because the stream's
    // default keeps six significant digits: 45000.123456 would shrink to 45000.1.
    for (const _RECENT_STUDY_INFO_ &s : m.RecentStudies.Studies)
        out << "Misc.RecentStudies = key " << s.StudyKey << " opened " << QString::number(s.OpenDttm, 'f', 6) << "\n";
    p.list(QStringLiteral("Misc.RecentStudies.ColumnWidth"), m.RecentStudies.ColumnWidth);
    p.list(QStringLiteral("Misc.UserMarks"), m.UserMarks);
    // Colours in this and the next two loops are in hexadecimal without padding, so they vary in
    // width.
    for (const _USER_FREE_LINE_PROPERTY_ &l : m.UserFreeLines.Entries)
        out << "Misc.UserFreeLines = \"" << l.Name << "\" 0x" << QString::number(l.Colour, 16).toUpper() << " " << l.Thickness << "\n";
    for (const _USER_FREE_LINE_PROPERTY_ &l : m.UserCurveLines.Entries)
        out << "Misc.UserCurveLines = \"" << l.Name << "\" 0x" << QString::number(l.Colour, 16).toUpper() << " " << l.Thickness << "\n";
    for (const _USER_CLOCK_FACE_PROPERTY_ &f : m.UserClockFaces.Faces) {
        out << "Misc.UserClockFaces = \"" << f.Name << "\" 0x" << QString::number(f.Colour, 16).toUpper() << " " << f.Thickness;
        // The sectors are added to the line of their face, each after a bar. One that starts at 3
        // and spans 2 reads "3+2". The line break comes after the loop, so a face without sectors
        // still ends its line.
        for (const _USER_CLOCK_FACE_ATTRIBUTE_ &s : f.Sectors)
            out << " | " << s.StartHour << "+" << s.HourSpan << " style " << s.ArcWidthOffset << " \"" << s.Description << "\"";
        out << "\n";
    }
    // The six column widths are separate members and not an array, so list() does not apply and
    // they are named one after the other.
    out << "Misc.DicomInfo = " << m.DicomInfo.DialogWidth << " x " << m.DicomInfo.DialogHeight << " columns "
        << m.DicomInfo.ColumnLength1 << ", " << m.DicomInfo.ColumnLength2 << ", " << m.DicomInfo.ColumnLength3 << ", "
        << m.DicomInfo.ColumnLength4 << ", " << m.DicomInfo.ColumnLength5 << ", " << m.DicomInfo.ColumnLength6
        << " sort " << m.DicomInfo.SortType << "\n";
    p.value(QStringLiteral("Misc.LastSpecifiedImageHeight"), m.LastSpecifiedImageHeight);
    p.text(QStringLiteral("Misc.LastOpenFolder"), m.LastOpenFolder);
    p.text(QStringLiteral("Misc.LastImportFolder"), m.LastImportFolder);
    p.colour(QStringLiteral("Misc.RecentHighlightColor"), m.RecentHighlightColor);
    p.colour(QStringLiteral("Misc.RecentTextColor"), m.RecentTextColor);
    // list() knows nothing of colours, so these come out in decimal: a colour shown as 0x0000FF on
    // the line above would be 255 here.
    p.list(QStringLiteral("Misc.RecentTextColorList"), m.RecentTextColorList);
    p.value(QStringLiteral("Misc.AlwaysOnTop"), m.AlwaysOnTop);

    p.file("default_layout.ini, image_interpolation.ini, default_study_view_mode.ini");
    // Each pair is rows first, so an image layout of 2 rows and 3 columns prints as "2x3".
    for (const _DEFAULT_MODALITY_LAYOUT_ &l : c.DefaultModalityLayouts)
        out << "DefaultModalityLayouts." << l.Modality << " = image " << l.Row << "x" << l.Col << " series "
            << l.SeriesRow << "x" << l.SeriesCol << " cine " << l.CineRow << "x" << l.CineCol << " cross "
            << l.CrossRow << "x" << l.CrossCol << " mammo " << l.MammoRow << "x" << l.MammoCol << "\n";
    // These pairs are columns first and use a comma, the reverse of the modality layouts above: 3
    // columns and 2 rows print as "3,2".
    for (const _COMMON_IMAGE_LAYOUT_DATA_ &f : c.CommonImageLayouts)
        out << "CommonImageLayouts = " << f.Columns << "," << f.Rows << "\n";
    p.value(QStringLiteral("ImageInterpolation.ApplyAll"), c.ImageInterpolation.ApplyAll);
    p.value(QStringLiteral("ImageInterpolation.InterpolationMode"), c.ImageInterpolation.InterpolationMode);
    // One line per modality, in stored order. The two values above apply to the interpolation
    // settings as a whole and are printed even when there are no entries.
    for (const _IMAGE_INTERPOLATION_ &e : c.ImageInterpolation.Entries)
        out << "ImageInterpolation." << e.Modality << " = " << e.Mode << "\n";
    for (const _DEFAULT_STUDY_VIEW_MODE_ &e : c.DefaultStudyViewModes.Entries)
        out << "DefaultStudyViewModes." << e.Modality << " = " << e.ViewMode << "\n";

    p.file("dicom_local.ini, dicom_options.ini");
    p.text(QStringLiteral("LocalScu.AETitle"), c.LocalScu.AETitle);
    p.text(QStringLiteral("LocalScu.HostName"), c.LocalScu.HostName);
    p.value(QStringLiteral("LocalScu.Port"), c.LocalScu.Port);
    p.value(QStringLiteral("DicomOptions.Default"), c.DicomOptions.Default);

    p.file("display_image_info_layout.ini, print_image_info_layout.ini");
    // Both sets of layouts go through one body, so their output cannot drift apart. The braced
    // list needs pairs of one type: the names decay to const char * despite their different
    // lengths, and the two members must keep the same type. Passing pointers avoids copying the
    // lists.
    for (const auto &[name, list] : {std::pair{"DisplayImageInfoLayouts", &c.DisplayImageInfoLayouts},
                                     std::pair{"PrintImageInfoLayouts", &c.PrintImageInfoLayouts}}) {
        for (const _IMAGE_INFO_LAYOUT_ &l : list->Layouts()) {
            // All three parts are filled in by a single arg call, so a layout name that contains
            // something like "%1" is not substituted again. The result looks like
            // DisplayImageInfoLayouts.CT|Name, to which the corner names are added.
            const QString prefix = QStringLiteral("%1.%2|%3").arg(QLatin1String(name), l.Modality, l.LayoutName);
            p.value(prefix + QStringLiteral(".PrefixType"), l.PrefixType);
            p.list(prefix + QStringLiteral(".LeftTop"), l.LeftTop);
            p.list(prefix + QStringLiteral(".LeftBottom"), l.LeftBottom);
            p.list(prefix + QStringLiteral(".RightTop"), l.RightTop);
            p.list(prefix + QStringLiteral(".RightBottom"), l.RightBottom);
        }
    }

    p.file("style_info.ini");
    const _STYLE_INFO_ &s = c.StyleInfo;
    p.value(QStringLiteral("StyleInfo.ScaleValue"), s.ScaleValue);
    p.value(QStringLiteral("StyleInfo.UseRibbonStyle"), s.UseRibbonStyle);
    // Single colours go through colour(), so they have at least six digits, while the tool styles
    // further down show theirs unpadded.
    p.colour(QStringLiteral("StyleInfo.ListSelectedColor"), s.ListSelectedColor);
    p.font(QStringLiteral("StyleInfo.StudyListStyle"), s.StudyListStyle);
    p.font(QStringLiteral("StyleInfo.ViewerStyle"), s.ViewerStyle);
    p.colour(QStringLiteral("StyleInfo.ViewerScaleBar"), s.ViewerScaleBar);
    p.colour(QStringLiteral("StyleInfo.ViewerSelectedColor"), s.ViewerSelectedColor);
    p.colour(QStringLiteral("StyleInfo.CrossRefLineColor"), s.CrossRefLineColor);
    p.colour(QStringLiteral("StyleInfo.CursorUnmatchedLineColor"), s.CursorUnmatchedLineColor);
    p.font(QStringLiteral("StyleInfo.PrintStyle"), s.PrintStyle);
    p.colour(QStringLiteral("StyleInfo.StitchSelectedColor"), s.StitchSelectedColor);
    // Each tool style takes one line, against three for each font above, so a change to any part
    // of it alters the whole line.
    p.tool(QStringLiteral("StyleInfo.DistanceStyle"), s.DistanceStyle);
    p.tool(QStringLiteral("StyleInfo.AngleStyle"), s.AngleStyle);
    p.tool(QStringLiteral("StyleInfo.CobbAngleStyle"), s.CobbAngleStyle);
    p.tool(QStringLiteral("StyleInfo.TextStyle"), s.TextStyle);
    p.tool(QStringLiteral("StyleInfo.PointStyle"), s.PointStyle);
    p.value(QStringLiteral("StyleInfo.GridSpacingInMM"), s.GridSpacingInMM);
    p.list(QStringLiteral("StyleInfo.KeepingAnnotationTools"), s.KeepingAnnotationTools);

    p.file("default_view_options.ini, anno_default_data.ini, misc_options.ini");
    const _DEFAULT_VIEW_OPTIONS_ &v = c.DefaultViewOptions;
    p.value(QStringLiteral("DefaultViewOptions.ViewerWindowCloseOption"), v.ViewerWindowCloseOption);
    p.value(QStringLiteral("DefaultViewOptions.MouseEventLeftButtonDoubleClick"), v.MouseEventLeftButtonDoubleClick);
    p.value(QStringLiteral("DefaultViewOptions.MouseEventRightButtonClick"), v.MouseEventRightButtonClick);
    p.value(QStringLiteral("DefaultViewOptions.TemporaryPanModifier"), v.TemporaryPanModifier);
    p.value(QStringLiteral("DefaultViewOptions.DisplayZoomRatioBasedOnImage"), v.DisplayZoomRatioBasedOnImage);
    p.value(QStringLiteral("DefaultViewOptions.DefaultFPS"), v.DefaultFPS);
    p.value(QStringLiteral("DefaultViewOptions.AutomaticPlay"), v.AutomaticPlay);
    // `a` is a new name for another structure here; the `a` of the frame loop ended with that
    // loop.
    const _ANNO_DEFAULT_DATA_ &a = c.AnnoDefaultData;
    p.value(QStringLiteral("AnnoDefaultData.AnchorSize"), a.AnchorSize);
    p.colour(QStringLiteral("AnnoDefaultData.AnchorColor"), a.AnchorColor);
    p.value(QStringLiteral("AnnoDefaultData.AnchorTransparency"), a.AnchorTransparency);
    p.value(QStringLiteral("AnnoDefaultData.AnchorShape"), a.AnchorShape);
    p.value(QStringLiteral("AnnoDefaultData.LengthUnit"), a.LengthUnit);
    // Expands to three lines, including the font's own colour. The line colour printed below is a
    // separate setting.
    p.font(QStringLiteral("AnnoDefaultData.CommonFont"), a.CommonFont);
    p.value(QStringLiteral("AnnoDefaultData.CommonThickness"), a.CommonThickness);
    p.colour(QStringLiteral("AnnoDefaultData.CommonLineColor"), a.CommonLineColor);
    p.value(QStringLiteral("MiscOptions.AutoClose"), c.MiscOptions.AutoClose);
    p.value(QStringLiteral("MiscOptions.Duration"), c.MiscOptions.Duration);
    p.value(QStringLiteral("MiscOptions.ShowUserList"), c.MiscOptions.ShowUserList);
    p.value(QStringLiteral("MiscOptions.SignOutIndex"), c.MiscOptions.SignOutIndex);

    p.file("annotation_template.ini, window_level_presets.ini");
    // The command number serves as the name, and the template text is written as it is. A template
    // holding a line break therefore continues on the next line of the dump.
    for (const _ANNOTATION_TEMPLATE_DATA_ &t : c.AnnotationTemplates)
        out << "AnnotationTemplates." << t.CommandId << " = \"" << t.Template << "\"\n";
    // Several presets may share a modality, so these lines repeat the same name and are told apart
    // by modality, title and order. Width comes before centre: 400 and 40 print as "W 400 C 40".
    for (const _WINDOW_LEVEL_DATA_ &w : c.WindowLevelPresets.Presets)
        out << "WindowLevelPresets = " << w.Modality << " \"" << w.Title << "\" W " << w.WindowWidth << " C "
            << w.WindowCenter << " shortcut " << w.ShortCut << " curvate " << QString::number(w.Curvate) << "\n";
}
