// The corner texts of a cell (patient, dates, window, zoom) in a small window: the text scale of
// a small cell once shrank the style's 6 points to a 5-pixel line that could not be read. They
// never come out smaller than the overlay text floor; a large cell's scale still enlarges them.
// std
#include <algorithm>
#include <map>
#include <tuple>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "app/process_objects.h"
#include "app/user_param.h"
#include "medium_viewer.h"
#include "platform/recording_graphics.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/cell/ui_instance_display_status.h"

namespace {

// The lines of the corners as drawn in the text colour: the outline passes draw in black.
std::vector<const platform::Primitive *> cornerLines(const platform::RecordingGraphics &g)
{
    std::vector<const platform::Primitive *> lines;
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Text))
        if (p.brush && p.brush->color != QColor(Qt::black) && !p.text.trimmed().isEmpty())
            lines.push_back(&p);
    return lines;
}

} // namespace

TEST(CornerTexts, NeverBelowTheFloorInA1024By700Window)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope processObjects;
    const QString ct = testdata::pydicomFile(QStringLiteral("CT_small.dcm"));
    const QString mr = testdata::pydicomFile(QStringLiteral("MR_small.dcm"));
    const QString rgb = testdata::pydicomFile(QStringLiteral("SC_rgb_small_odd.dcm"));
    const QString us = testdata::pydicomFile(QStringLiteral("JPEG2000.dcm"));
    const struct {
        const char *name;
        QStringList files; // side by side, one study each
    } rows[] = {
        {"one image", {ct}},
        {"two images", {ct, mr}},
        {"four images", {ct, mr, rgb, us}},
    };
    // The floor: 8 points at 96 dots an inch.
    const double floorPixels = 8.0 * 96.0 / 72.0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        _USER_PARAM_ config;
        testdata::MediumViewer host(&config, {0, 0, 1024, 700});
        ASSERT_TRUE(host.open(row.files));
        for (const QString &file : row.files) {
            SCOPED_TRACE(file.toStdString());
            CUIInstanceBase *cell = host.cellOf(file);
            ASSERT_NE(cell, nullptr);
            cell->grab(); // the paint chooses the overlay font for the cell's size
            platform::RecordingGraphics g;
            cell->DrawValueTexts(g);
            const auto lines = cornerLines(g);
            ASSERT_GE(lines.size(), 4u) << "the corners show the patient, the dates, the window and the zoom";
            // The lines of one corner share their x and alignment; a readable pitch puts each
            // 12 pixels or more below the one before.
            std::map<std::tuple<int, int, int>, std::vector<qreal>> corners;
            for (const platform::Primitive *line : lines) {
                SCOPED_TRACE(line->text.toStdString());
                EXPECT_GE(line->font.pixelSize(), floorPixels - 1e-3);
                corners[{qRound(line->rect.x()), int(line->format.alignment), int(line->format.lineAlignment)}]
                    .push_back(line->rect.y());
            }
            for (auto &[corner, ys] : corners) {
                std::sort(ys.begin(), ys.end());
                for (size_t i = 1; i < ys.size(); ++i)
                    EXPECT_GE(ys[i] - ys[i - 1], 12.0) << "lines at " << ys[i - 1] << " and " << ys[i];
            }
        }
    }
}
