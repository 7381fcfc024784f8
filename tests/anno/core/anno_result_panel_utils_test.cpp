// Local
#include "anno/core/anno_result_panel_utils.h"
#include "anno/core/anno_text_table.h"
#include "anno/core/anno_view_data.h"
#include "platform/recording_graphics.h"
// GoogleTest
#include <gtest/gtest.h>

namespace {

// A measurement with a result panel, as the clinical classes derive one.
class Panelled : public CAnnoResultPanelUtils {
public:
    // The draw and hit overrides are stubs that satisfy the base's interface. The tests call the
    // panel methods directly, so nothing here depends on their results.
    bool OnDraw(platform::Graphics &, const platform::Rect &, const platform::Rect &) override { return true; }
    bool DrawTrackingPoint(platform::Graphics &, int, int, const platform::Rect &, const platform::Rect &) override
    {
        return true;
    }
    bool DrawTrackingMove(platform::Graphics &, int, int, const platform::Rect &, const platform::Rect &) override
    {
        return true;
    }
    int HitTest(QPoint, const platform::Rect &, const platform::Rect &) override { return StateIdle; }
    QString ToString() const override { return FormatRecord(); }
    bool FromString(const QString &record) override { return ParseRecord(record); }
    bool IsComplete() const override { return true; }
};

} // namespace

TEST(AnnoResultPanelUtils, RowsOfValuesLengthsAndAngles)
{
    _ANNO_VIEW_DATA_ view;
    Panelled p;
    // The object holds on to this view record, so changing ShowLabels later in the loop affects
    // the next format call without binding it again.
    p.SetViewData(&view);
    const QString deg(QChar(0x00B0));
    struct Row {
        const char *name;
        bool labels;
        // A pointer to member lets one table drive all four formatters, which share the signature
        // of a label and a value.
        QString (CAnnoResultPanelUtils::*format)(const QString &, double);
        double value;
        QString expected;
    } rows[] = {
        {"a value, two decimals", false, &CAnnoResultPanelUtils::FormatValueRow, 0.456, "0.46"},
        {"a value of 0 is no row", true, &CAnnoResultPanelUtils::FormatValueRow, 0, ""},
        {"with its label", true, &CAnnoResultPanelUtils::FormatValueRow, 0.456, "Distraction Index : 0.46"},
        {"pixels without a spacing", false, &CAnnoResultPanelUtils::FormatDistanceRow, 123.6, "124 pt"},
        {"a length of 0 is no row", false, &CAnnoResultPanelUtils::FormatDistanceRow, 0, ""},
        {"an angle padded to four", false, &CAnnoResultPanelUtils::FormatAngleRow, 7.26, " 7.3" + deg},
        {"a wide angle", false, &CAnnoResultPanelUtils::FormatAngleRow, 123.44, "123.4" + deg},
        {"an angle of 0 is a row", false, &CAnnoResultPanelUtils::FormatAngleRow, 0, " 0.0" + deg},
        {"the pair of 0", false, &CAnnoResultPanelUtils::FormatAngleRowPair, 0, " 0.0" + deg + " (360.0" + deg + ")"},
        {"the pair of 30", false, &CAnnoResultPanelUtils::FormatAngleRowPair, 30, "30.0" + deg + " (330.0" + deg + ")"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        view.ShowLabels = row.labels;
        // The label is passed for each row but appears only where ShowLabels is set: 0.456 gives
        // "0.46" without it and "Distraction Index : 0.46" with it.
        EXPECT_EQ((p.*row.format)(QStringLiteral("Distraction Index"), row.value), row.expected);
    }
    // With a spacing the length is written in the annotation's unit.
    p.SetPixelSpacing(0.5f, 0.5f);
    p.SetLengthUnit(1);
    view.ShowLabels = false;
    // The value is already a length and is not multiplied by the spacing: 123.6 becomes 12.36 cm,
    // a division by ten, where 0.5 times 123.6 would give 61.8.
    EXPECT_EQ(p.FormatDistanceRow(QString(), 123.6), QStringLiteral("12.36 cm"));
}

TEST(AnnoResultPanelUtils, HighlightThickensAndTurnsYellowUntilUndone)
{
    // The highlighted width is not a constant step above the old one, as 2 becomes 5 while 3
    // becomes 4. Unhighlight must therefore bring back the stored width and cannot subtract.
    for (const auto &[thickness, highlighted] : std::vector<std::pair<int, int>> {{1, 2}, {2, 5}, {3, 4}, {4, 6}}) {
        SCOPED_TRACE(thickness);
        Panelled p;
        p.SetLine(0x123456, thickness);
        EXPECT_EQ(p.Highlight(), highlighted);
        EXPECT_EQ(p.GetThickness(), highlighted);
        // The low byte is red and the next one green, so 0x00FFFF is yellow.
        EXPECT_EQ(p.GetLineColor(), 0x00FFFFu);
        p.Unhighlight();
        EXPECT_EQ(p.GetThickness(), thickness);
        EXPECT_EQ(p.GetLineColor(), 0x123456u);
    }
}

TEST(AnnoResultPanelUtils, LeaderRunsToItsRowUnlessThePanelIsAnchored)
{
    _ANNO_VIEW_DATA_ view;
    Panelled p;
    p.SetViewData(&view);
    // Rows count from 0, so index 1 is the lower rectangle. Its middle height is (32 + 52) / 2 =
    // 42.
    p.RowRects = {platform::Rect(300, 10, 400, 30), platform::Rect(300, 32, 400, 52)};
    platform::RecordingGraphics g;
    p.DrawResultLeader(g, QPointF(100, 100), 1);
    p.DrawResultLeader(g, QPointF(100, 100), 2); // no such row
    ASSERT_EQ(g.primitives().size(), 1u);
    const platform::Primitive &leader = g.primitives()[0];
    EXPECT_EQ(leader.kind, platform::Primitive::Kind::Beziers);
    EXPECT_EQ(leader.points.first(), QPointF(100, 100));
    EXPECT_EQ(leader.points.last(), QPointF(300, 42)); // the middle of the row's left edge
    EXPECT_EQ(leader.pen->color, QColor(255, 255, 0));
    EXPECT_EQ(leader.pen->width, 0.5f);
    ASSERT_TRUE(leader.pen->endArrow.has_value());
    // The leader now ends on the right edge: row 0 gives x = 400 and y = (10 + 30) / 2 = 20.
    p.LeaderToRight = true;
    p.DrawResultLeader(g, QPointF(100, 100), 0);
    EXPECT_EQ(g.primitives().back().points.last(), QPointF(400, 20));

    // Filled row rectangles do not make the panel shown; it takes an anchor as well.
    EXPECT_FALSE(p.IsPanelShown());
    p.SetPanelAnchor(1);
    EXPECT_TRUE(p.IsPanelShown());
    EXPECT_TRUE(p.IsPanelAnchoredAt(1));
    // The recorder still holds the two earlier leaders, which would hide whether the anchored call
    // draws anything.
    g.clear();
    p.DrawResultLeader(g, QPointF(100, 100), 1);
    EXPECT_TRUE(g.primitives().empty());
    // The view's switch overrides the anchor, which is still set on the object. All three queries
    // must then answer as if there were no panel.
    view.ShowResultPanels = false;
    EXPECT_FALSE(p.IsPanelShown());
    EXPECT_FALSE(p.IsPanelAnchoredAt(1));
    EXPECT_TRUE(p.GetPanelRect(g).isNull());
}
