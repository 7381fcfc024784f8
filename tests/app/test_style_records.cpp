/*
 * Checks the defaults of the style, annotation and frame records, and what their Reset() restores
 * or leaves alone. The usual pattern is to change a few fields, reset, and compare with literals
 * or with a default-built record. The last two tests cover the free functions that keep annotation
 * templates in a plain vector, with the command number as the key.
 */
#include "app/frame_params.h"
#include "app/option_records.h"
#include "app/style_info.h"

#include <gtest/gtest.h>

TEST(StyleInfo, EveryToolStartsFromTheTemplateAndResetRestoresIt)
{
    _STYLE_INFO_ style;
    const _FONT_LINE_STYLE_ tmpl;
    EXPECT_EQ(tmpl.FontName, QStringLiteral("Segoe UI"));
    EXPECT_EQ(tmpl.FontSize, 6);
    EXPECT_EQ(tmpl.FontColor, 0xFFFFFFu);
    EXPECT_EQ(tmpl.Thickness, 2);
    EXPECT_EQ(tmpl.LineColor, 0xFFFFFFu);

    // The list holds pointers to the tool styles, so one loop can compare them all with the
    // template.
    const auto tools = style.ToolStyles();
    EXPECT_EQ(tools.size(), 85u);
    for (const _FONT_LINE_STYLE_ *tool : tools)
        EXPECT_EQ(*tool, tmpl);

    style.ArrowStyle.Thickness = 4;
    style.GridSpacingInMM = 3;
    // Unlike the two fields changed above, this list has to survive Reset(), as the last check of
    // the test shows.
    style.KeepingAnnotationTools = {300, 353};
    style.Reset();
    EXPECT_EQ(style.ArrowStyle, tmpl);
    EXPECT_EQ(style.GridSpacingInMM, 10);
    EXPECT_EQ(style.KeepingAnnotationTools, (std::vector<unsigned>{300, 353}));
}

TEST(StyleInfo, ListFontsDifferFromInformationFontsOnlyInSize)
{
    const _STYLE_INFO_ style;
    for (const _FONT_STYLE_ *list : {&style.StudyListStyle, &style.SeriesListStyle, &style.QueryListStyle,
                                     &style.QueueListStyle, &style.DirListStyle}) {
        // Works on a copy: once its size is put back to 6, equality with the viewer and print
        // fonts shows that size was the only difference.
        _FONT_STYLE_ resized = *list;
        EXPECT_EQ(resized.FontSize, 12);
        resized.FontSize = 6;
        EXPECT_EQ(resized, style.ViewerStyle);
        EXPECT_EQ(resized, style.PrintStyle);
    }
    EXPECT_EQ(style.CrossRefLineColor, 0x00FFFFu);
    EXPECT_EQ(style.CursorUnmatchedLineColor, 0x0000FFu);
    EXPECT_EQ(style.VertebraCount, 5);
}

TEST(AnnoDefaultData, ResetKeepsOneCopyOfEachNameList)
{
    _ANNO_DEFAULT_DATA_ data;
    data.CommandWords[0] = 7;
    data.AnchorShape = 0;
    // Two resets in a row expose a refill that appends: the two shape names would have grown to
    // six.
    data.Reset();
    data.Reset();
    EXPECT_EQ(data.ShapeNames.size(), 2);
    EXPECT_EQ(data.UnitNames.size(), 3);
    EXPECT_EQ(data.GetShapeName(), QStringLiteral("Circle"));
    EXPECT_EQ(data.GetLengthUnitName(), QStringLiteral("Millimetre (mm)"));
    EXPECT_EQ(data.CommandWords[0], 0);
    EXPECT_EQ(data.AnchorColor, 0x4B1EDCu);

    // Both indexes lie outside their lists, 7 past two shapes and -1 below the first unit. The
    // name lookups must then return an empty string.
    data.AnchorShape = 7;
    data.LengthUnit = -1;
    EXPECT_EQ(data.GetShapeName(), QString());
    EXPECT_EQ(data.GetLengthUnitName(), QString());
}

TEST(FrameParams, ViewerPanesAndStudyListSearchAfterReset)
{
    _VIEWER_FRAME_PARAM_ frame;
    frame.GuidePane.IsVisible = 1;
    frame.StudyViewerToolbar.CommandIDs = {1, 2};
    frame.PaneLayout.Data = QByteArray(16, '\1');
    frame.Reset();
    EXPECT_EQ(frame.ThumbPane.IsVisible, 1);
    EXPECT_EQ(frame.ThumbPane.IsFloating, 0);
    // These three panes start hidden but floating, while the thumbnail pane starts visible and
    // docked.
    for (const _PANE_PARAM_ *pane : {&frame.GuidePane, &frame.PrintPane, &frame.PrintLayoutPane}) {
        EXPECT_EQ(pane->IsVisible, 0);
        EXPECT_EQ(pane->IsDockedVisible, 0);
        EXPECT_EQ(pane->IsFloating, 1);
        EXPECT_EQ(pane->MRUWidth, 32767);
    }
    EXPECT_EQ(frame.PaneLayout.DataSize(), 0u);
    EXPECT_TRUE(frame.StudyViewerToolbar.CommandIDs.empty());

    _WORKLIST_PARAM_ worklist;
    worklist.SearchCond.DicomDir.CondIndex[0] = 3;
    worklist.SearchCond.DicomDir.Values[4] << QStringLiteral("Smith");
    worklist.Reset();
    const auto &dir = worklist.SearchCond.DicomDir;
    // The search conditions do not all start at 0: the first three default to 0, 1 and 4, so
    // clearing the array would not be a correct reset.
    EXPECT_EQ(dir.CondIndex[0], 0);
    EXPECT_EQ(dir.CondIndex[1], 1);
    EXPECT_EQ(dir.CondIndex[2], 4);
    for (const QStringList &values : dir.Values)
        EXPECT_TRUE(values.isEmpty());
    EXPECT_EQ(worklist.Pane5.IsVisible, 0);
    EXPECT_EQ(worklist.Pane4.IsVisible, 1);
    EXPECT_EQ(worklist.StudyListOptions.UnverifiedColor, 0x4B1EDCu);
    EXPECT_EQ(worklist.StudyListOptions.RefreshInterval, 3);
}

TEST(AnnotationTemplates, OnePerCommandAndNoneEmpty)
{
    std::vector<_ANNOTATION_TEMPLATE_DATA_> templates;
    AddAnnotationTemplate(templates, 17001, QStringLiteral("a"));
    AddAnnotationTemplate(templates, 17001, QStringLiteral("b"));
    AddAnnotationTemplate(templates, 17011, QString());
    // Of three calls only the first stores anything: the second repeats command 17001 and leaves
    // "a" in place, the third has an empty text.
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates[0].Template, QStringLiteral("a"));
}

TEST(AnnotationTemplates, SetReplacesOrAppendsAndGetFindsTheCommand)
{
    std::vector<_ANNOTATION_TEMPLATE_DATA_> templates;
    AddAnnotationTemplate(templates, 17001, QStringLiteral("a"));
    // Command 17001 already has an entry, so its text is replaced; 17211 has none and is appended,
    // which makes two entries.
    SetAnnotationTemplate(templates, 17001, QStringLiteral("b"));
    SetAnnotationTemplate(templates, 17211, QStringLiteral("c"));
    ASSERT_EQ(templates.size(), 2u);
    EXPECT_EQ(GetAnnotationTemplateText(templates, 17001), QStringLiteral("b"));
    EXPECT_EQ(GetAnnotationTemplateText(templates, 17211), QStringLiteral("c"));
    EXPECT_TRUE(GetAnnotationTemplateText(templates, 17021).isEmpty());
    // Set keeps the entry also for an empty text; Add never adds one.
    SetAnnotationTemplate(templates, 17001, QString());
    EXPECT_EQ(templates.size(), 2u);
    // An empty result does not tell a stored empty text from a command without an entry, such as
    // 17021 above; only the size shows the difference.
    EXPECT_TRUE(GetAnnotationTemplateText(templates, 17001).isEmpty());
}
