// A cell crowded with analyses and plans of every family (mixed_cell.h), repainted with nothing
// changed (after a hover or a selection elsewhere): it shows the pictures it kept of them and
// draws none of them anew, all of them within the budget of kept pictures.

// std
#include <functional>
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
// Local
#include "anno/core/anno_ex.h"
#include "application/annotation_families.h"
#include "general_cell_support.h"
#include "mixed_cell.h"
#include "platform/kept_picture.h"
#include "platform/qpainter_graphics.h"
#include "platform/text_measurer.h"

namespace {

// The 2048 x 2048 radiograph fitted into a 1600 x 1000 cell.
const platform::Rect kShown(300, 0, 1300, 1000);

QImage paint(CAnnoContainer &c, const platform::TextMeasurer *measurer = nullptr)
{
    QImage frame(1600, 1000, QImage::Format_RGB32);
    frame.fill(QColor(40, 40, 40));
    QPainter painter(&frame);
    platform::QPainterGraphics graphics(painter, measurer);
    c.Draw(graphics, kShown, mixedcell::kWhole);
    return frame;
}

// The installed fonts' measurer, counting what it is asked: a drawing lays its texts out, a
// picture kept of it does not.
class CountingMeasurer : public platform::TextMeasurer {
public:
    qreal advance(const platform::Font &font, const QString &text) const override
    {
        ++asked;
        return platform::QtTextMeasurer::instance().advance(font, text);
    }
    platform::FontMetrics metrics(const platform::Font &font) const override
    {
        ++asked;
        return platform::QtTextMeasurer::instance().metrics(font);
    }
    mutable quint64 asked = 0;
};

} // namespace

TEST(MixedCellRepaint, ARepaintThatChangesNothingDrawsNothingAnew)
{
    RegisterAnnotationFamilies();
    CAnnoContainer c;
    c.SetImageSizeInt(mixedcell::kImageSize, mixedcell::kImageSize);
    mixedcell::fill(c, mixedcell::All);
    ASSERT_EQ(c.GetAnnotationCount(), 130);
    // Drawn as always, then again into the pictures kept of what was drawn twice alike (a
    // plan's labels settle at its first paints, and its pictures one paint later).
    QImage drawn;
    for (int i = 0; i < 4; ++i)
        drawn = paint(c);

    for (int repaint = 0; repaint < 2; ++repaint) {
        SCOPED_TRACE(repaint);
        const quint64 before = platform::QPainterGraphics::keptDrawingsRun();
        const QImage shown = paint(c);
        EXPECT_EQ(platform::QPainterGraphics::keptDrawingsRun() - before, 0u)
            << "drawings run again in a repaint that changes nothing";
        EXPECT_LE(platform::KeptPicture::keptBytes(), platform::KeptPicture::kBudgetBytes);
        EXPECT_EQ(shown, drawn);
    }
}

// Selected figures' values take their room ahead of the others' at every paint; while nothing
// changes, a repaint still shows them from what it kept and lays nothing out again, and shows
// the same pixels.
TEST(MixedCellRepaint, ARepaintWithSelectedFiguresDrawsNothingAnew)
{
    RegisterAnnotationFamilies();
    CAnnoContainer c;
    c.SetImageSizeInt(mixedcell::kImageSize, mixedcell::kImageSize);
    mixedcell::fill(c, mixedcell::All);
    ASSERT_EQ(c.GetAnnotationCount(), 130);
    // The first of every family selected, and every spine analysis, whose values are placed
    // first.
    c.DeselectAll();
    for (int i = 0; i < c.GetAnnotationCount(); ++i) {
        CAnno *a = c.GetAnnotation(i);
        if (i == 0 || c.GetAnnotation(i - 1)->GetType() != a->GetType() || a->GetType() == CAnno::AnnoSpineAnalysis)
            a->SetSelected(true);
    }
    CountingMeasurer measurer;
    QImage drawn;
    for (int i = 0; i < 4; ++i)
        drawn = paint(c, &measurer);
    int placedFirst = 0;
    for (int i = 0; i < c.GetAnnotationCount(); ++i) {
        const auto *ex = dynamic_cast<const CAnnoEx *>(c.GetAnnotation(i));
        placedFirst += ex && ex->IsSelected() && ex->DrawsValueLabels();
    }
    ASSERT_GE(placedFirst, 20) << "too few selected figures with values to place first";

    for (int repaint = 0; repaint < 2; ++repaint) {
        SCOPED_TRACE(repaint);
        const quint64 before = measurer.asked;
        const QImage shown = paint(c, &measurer);
        EXPECT_EQ(measurer.asked - before, 0u) << "texts laid out again in a repaint that changes nothing";
        EXPECT_EQ(shown, drawn);
    }
}

// A figure that cuts the image under it (a fragment) keeps the pixels it left for as long as
// what lies under it stays: when the window, the view or the image's rendering changes, the
// cell shows what a cell that never kept anything shows.
TEST(MixedCellRepaint, AFragmentFollowsWhatTheCellShowsUnderIt)
{
    RegisterAnnotationFamilies();
    QTemporaryDir dir;
    const QString image = generalcell::writeImageOf(dir.filePath("ramp.dcm"), 900, 700, "0.5\\0.5",
                                                    [](int x, int y) { return uint8_t((x * 7 + y * 3) % 251); });
    // The mixed cell's ellipse fragment with its centre in the record: one a paint finds stays
    // where the first paint found it, whatever the view since.
    const std::unique_ptr<CAnno> fragment
        = CAnnoTypeRegistry::Create(CAnno::AnnoFragmentEllipse, AnnoListKind::Annotation);
    ASSERT_TRUE(fragment);
    fragment->FromString(QStringLiteral("251|1|45123.5|admin|4|60|Segoe UI|16777215|2|16777215|15|"
                                        "20|100|320|100|20|400|320|400|80|100|380|100|80|400|380|400|230|250|"
                                        "20|100|320|100|20|400|320|400|"));
    struct Change {
        const char *name;
        std::function<void(CUIInstanceBase &)> apply;
    };
    const auto window = [](float low, float high) {
        return [low, high](CUIInstanceBase &cell) {
            _IMAGE_PIXEL_INFO_ g = *cell.GetImageGeometry();
            g.WindowLow = low;
            g.WindowHigh = high;
            cell.SetWindowLevel(g);
        };
    };
    const Change changes[] = {
        {"the window", window(60, 140)},
        {"the window's ramp dragged",
         [](CUIInstanceBase &cell) {
             cell.GetDisplayStatus().paletteWindowDrag = 1;
             _IMAGE_PIXEL_INFO_ g = *cell.GetImageGeometry();
             g.WindowLow = 20;
             g.WindowHigh = 90;
             cell.SetImageGeometry(&g);
             cell.UpdateWindowPalette();
         }},
        {"inverted",
         [](CUIInstanceBase &cell) {
             _IMAGE_PIXEL_INFO_ g = *cell.GetImageGeometry();
             g.Invert = !g.Invert;
             cell.SetInvert(g);
         }},
        {"zoomed", [](CUIInstanceBase &cell) { cell.SetZoom(cell.GetDisplayStatus().zoomFactor * 1.3); }},
        {"panned", [](CUIInstanceBase &cell) { cell.SetPan(40, -25); }},
        {"smoothed", [](CUIInstanceBase &cell) { cell.GetDisplayStatus().interpolationFlag = 1; }},
    };
    const auto open = [&](generalcell::Viewer &v) {
        if (!v.open(image, QSize(800, 600)))
            return false;
        for (int k = 0; k < 3; ++k)
            v.container->AddAnnotation(mixedcell::copyAt(*fragment, QPoint(60 + 180 * k, 40 * k)));
        return true;
    };
    const auto paintCell = [](generalcell::Viewer &v) {
        QImage frame(v.window.cell()->size(), QImage::Format_RGB32);
        v.window.cell()->Paint(frame);
        return frame;
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        QImage shown;
        {
            generalcell::Viewer kept;
            ASSERT_TRUE(open(kept));
            for (int i = 0; i < 4; ++i)
                paintCell(kept);
            change.apply(*kept.window.cell());
            for (int i = 0; i < 3; ++i)
                shown = paintCell(kept);
        }
        generalcell::Viewer fresh;
        ASSERT_TRUE(open(fresh));
        change.apply(*fresh.window.cell());
        const QImage expected = paintCell(fresh);
        EXPECT_TRUE(expected == shown) << "the cell shows pixels kept from before the change";
    }
}
