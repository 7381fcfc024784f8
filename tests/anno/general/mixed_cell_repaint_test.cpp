// A cell crowded with analyses and plans of every family (mixed_cell.h), repainted with nothing
// changed (after a hover or a selection elsewhere): it shows the pictures it kept of them and
// draws none of them anew, all of them within the budget of kept pictures.

// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QImage>
#include <QPainter>
// Local
#include "application/annotation_families.h"
#include "mixed_cell.h"
#include "platform/kept_picture.h"
#include "platform/qpainter_graphics.h"

namespace {

// The 2048 x 2048 radiograph fitted into a 1600 x 1000 cell.
const platform::Rect kShown(300, 0, 1300, 1000);

QImage paint(CAnnoContainer &c)
{
    QImage frame(1600, 1000, QImage::Format_RGB32);
    frame.fill(QColor(40, 40, 40));
    QPainter painter(&frame);
    platform::QPainterGraphics graphics(painter);
    c.Draw(graphics, kShown, mixedcell::kWhole);
    return frame;
}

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
