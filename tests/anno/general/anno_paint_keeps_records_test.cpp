// A paint reads the record and never writes it: the record every creating tool leaves
// (tool_records.h), and every template the program ships, read into a fresh container and shown
// at other zooms, in a tall narrow cell and after a quarter turn of the image, saves back as it
// was read. Only an edit lets a layout into the record: the turn is one, so the record may take
// the turned figure's layout at the first paint after it, and no later paint changes it again.

// Qt
#include <QImage>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "application/annotation_families.h"
#include "test_data.h"
#include "tool_records.h"

namespace {

// Where the cell shows a w x h image: the display rectangle and the image rectangle.
struct View {
    const char *name;
    platform::Rect display;
    platform::Rect image;
};

// The image whole at zoom 1, 2 and 0.5, and fitted into a 300 x 700 cell (letterboxed in the
// middle of it), as the cell lays it out.
std::vector<View> viewsOf(int w, int h)
{
    const platform::Rect whole(0, 0, w, h);
    const double fit = std::min(300.0 / w, 700.0 / h);
    const int fw = int(w * fit), fh = int(h * fit);
    const int left = (300 - fw) / 2, top = (700 - fh) / 2;
    return {
        {"zoom 1", platform::Rect(0, 0, w, h), whole},
        {"zoom 2", platform::Rect(0, 0, 2 * w, 2 * h), whole},
        {"zoom 0.5", platform::Rect(0, 0, w / 2, h / 2), whole},
        {"300x700 cell", platform::Rect(left, top, left + fw, top + fh), whole},
        {"zoom 2, a part", platform::Rect(0, 0, w, h), platform::Rect(w / 4, h / 4, w / 4 + w / 2, h / 4 + h / 2)},
    };
}

// A picture for the paints to cut from: the fragments copy what lies under them.
QImage backdrop(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

QString saved(toolrecords::Board &b, bool shutter)
{
    return shutter ? b.c.SaveShutters() : b.c.SaveAnnotations();
}

// Paints the board's container in every view of a w x h image; the first view that changed the
// list (and what it had become), or an empty string.
std::string firstChangingView(toolrecords::Board &b, bool shutter, const QString &list, int w, int h)
{
    for (const View &v : viewsOf(w, h)) {
        b.c.SetDisplayRect(v.display);
        b.c.SetImageRect(v.image);
        platform::RecordingGraphics g;
        g.setBackdrop(backdrop(std::max(v.display.right, 300), std::max(v.display.bottom, 700)));
        b.c.Draw(g, v.display, v.image);
        const QString now = saved(b, shutter);
        if (now != list)
            return std::string(v.name) + ": " + now.toStdString();
    }
    return {};
}

class PaintKeepsRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAnnotationFamilies(); }

    // Read into a fresh board, painted in every view: saved as read. Turned a quarter, painted
    // once: whatever that paint laid out stays through every view of the turned image. A
    // template may be of an older form that reading brings up to date: what the program saves
    // at once after reading it must stay.
    static void expectPaintsKeep(const QString &record, bool shutter, bool savedAsWritten)
    {
        const QString list = record + u';';
        toolrecords::Board b;
        shutter ? b.c.LoadShutters(list) : b.c.LoadAnnotations(list);
        ASSERT_EQ(b.count(), 1) << record.toStdString();
        const QString read = saved(b, shutter);
        if (savedAsWritten) {
            ASSERT_EQ(read.toStdString(), list.toStdString());
        }
        EXPECT_EQ(firstChangingView(b, shutter, read, 600, 400), "") << "read: " << read.toStdString();

        b.c.RotateAll(1, 600, 400);
        b.c.SetImageSizeInt(400, 600);
        b.c.SetDisplayRect(platform::Rect(0, 0, 400, 600));
        b.c.SetImageRect(platform::Rect(0, 0, 400, 600));
        platform::RecordingGraphics g;
        g.setBackdrop(backdrop(400, 600));
        b.c.Draw(g, platform::Rect(0, 0, 400, 600), platform::Rect(0, 0, 400, 600));
        const QString turned = saved(b, shutter);
        EXPECT_EQ(firstChangingView(b, shutter, turned, 400, 600), "") << "turned: " << turned.toStdString();
    }
};

TEST_F(PaintKeepsRecords, EveryToolsRecordSavesAsReadWhateverViewShowsIt)
{
    const std::vector<toolrecords::Placed> placed = toolrecords::placeEveryTool();
    ASSERT_GT(placed.size(), 70u);
    for (const toolrecords::Placed &p : placed) {
        if (p.record.isEmpty())
            continue; // the vertex square writes none (the golden test says so)
        SCOPED_TRACE(testing::Message() << "tool " << p.tool << " type " << p.type);
        expectPaintsKeep(p.record, p.shutter, true);
    }
}

// Every tool's record, a distance another version wrote ("010", a time of one decimal, an arrow
// size a distance's copy does not keep) and a dial whose record holds no label places.
struct ImageRecords {
    QStringList annotations = {
        QStringLiteral("2|45123.5|admin|6|60|Segoe UI|16777215|1|16777215|20|010|10|240|40|130|30|160|30|130|20|160|"
                       "20|"),
        QStringLiteral("213|0|45123.500000|admin|2|60|Segoe UI|16777215|2|16777215|300|300|300|100|2|12|3|5|Hip|3|"
                       "2|1|Knee|0|"),
    };
    QStringList shutters;
    ImageRecords()
    {
        for (const toolrecords::Placed &p : toolrecords::placeEveryTool()) {
            if (!p.record.isEmpty())
                (p.shutter ? shutters : annotations).append(p.record);
        }
    }
    QString annotationList() const { return annotations.join(u';') + u';'; }
    QString shutterList() const { return shutters.join(u';') + u';'; }
};

void paintIn(CAnnoContainer &c, const View &v)
{
    c.SetDisplayRect(v.display);
    c.SetImageRect(v.image);
    platform::RecordingGraphics g;
    g.setBackdrop(backdrop(std::max(v.display.right, 300), std::max(v.display.bottom, 700)));
    c.Draw(g, v.display, v.image);
}

// The image's records copied out to another container, shown there at another zoom, and copied
// back, by each way the program does it (the real-size window copies the container and clones
// the lists back at its close; a layout change or a study switch copies the container): saved
// as read, the second time round too.
TEST_F(PaintKeepsRecords, EveryCopyOutAndBackSavesTheRecordsAsRead)
{
    using Copy = void (*)(CAnnoContainer &, const CAnnoContainer &);
    const Copy copy = [](CAnnoContainer &to, const CAnnoContainer &from) { to.CopyFrom(from); };
    const Copy clones = [](CAnnoContainer &to, const CAnnoContainer &from) {
        to.CloneAnnotationsFrom(from);
        to.CloneShuttersFrom(from);
    };
    const struct {
        const char *name;
        Copy out, back;
    } paths[] = {
        {"container copies", copy, copy},
        {"clones", clones, clones},
        {"the real-size window: a container copy out, clones back", copy, clones},
    };
    const ImageRecords records;
    const std::vector<View> views = viewsOf(600, 400);
    for (const auto &path : paths) {
        SCOPED_TRACE(path.name);
        toolrecords::Board b;
        b.c.LoadShutters(records.shutterList());
        b.c.LoadAnnotations(records.annotationList());
        ASSERT_EQ(b.c.GetAnnotationCount(), records.annotations.size());
        paintIn(b.c, views[0]);
        for (int round = 0; round < 2; ++round) {
            CAnnoContainer other;
            path.out(other, b.c);
            paintIn(other, views[1]);
            path.back(b.c, other);
            paintIn(b.c, views[0]);
            EXPECT_EQ(b.c.SaveAnnotations().toStdString(), records.annotationList().toStdString()) << round;
            EXPECT_EQ(b.c.SaveShutters().toStdString(), records.shutterList().toStdString()) << round;
        }
        // An edit of the dial after the copies: every other record as read.
        b.c.GetAnnotations()[1]->MoveByDelta(QPoint(4, 4));
        const QStringList saved = b.c.SaveAnnotations().split(u';');
        ASSERT_EQ(saved.size(), records.annotations.size() + 1);
        for (int i = 0; i < records.annotations.size(); ++i) {
            if (i != 1) {
                EXPECT_EQ(saved[i].toStdString(), records.annotations[i].toStdString()) << "record " << i;
            }
        }
    }
}

// Every tool's record in one image, with a dial whose record holds no label places and a
// distance another version wrote ("010"): painted, then the image calibrated anew, the unit and
// the labels' scale changed and one record's font changed by the user, painted in every view:
// the records the user did not edit save byte for byte.
TEST_F(PaintKeepsRecords, CalibrationUnitScaleAndFontChangeNoRecordTheUserDidNotEdit)
{
    const ImageRecords records;
    const QStringList &annotations = records.annotations;
    const QString shutterList = records.shutterList();
    toolrecords::Board b;
    b.c.LoadShutters(shutterList);
    b.c.LoadAnnotations(records.annotationList());
    ASSERT_EQ(b.c.GetAnnotationCount(), annotations.size());
    const auto paint = [&b](const View &v) { paintIn(b.c, v); };
    const std::vector<View> views = viewsOf(600, 400);
    paint(views[0]);

    b.c.SetPixelSpacing(0.2f, 0.3f);
    b.c.SetScale(1.7f);
    for (const auto &a : b.c.GetAnnotations())
        a->SetLengthUnit(2);
    // The user's font change of the first distance: its record alone changes.
    CAnno *edited = b.c.GetAnnotations().front().get();
    edited->SetFont(QStringLiteral("DejaVu Sans"), 140, 0xFF);
    for (const View &v : views)
        paint(v);
    paint(views[1]);

    const QStringList saved = b.c.SaveAnnotations().split(u';');
    ASSERT_EQ(saved.size(), annotations.size() + 1);
    for (int i = 1; i < annotations.size(); ++i)
        EXPECT_EQ(saved[i].toStdString(), annotations[i].toStdString()) << "record " << i;
    EXPECT_EQ(saved[0], edited->ToString());
    EXPECT_TRUE(saved[0].endsWith(QStringLiteral("|10|10|240|40|130|30|160|30|130|20|160|20|")))
        << "its label corners as read: " << saved[0].toStdString();
    EXPECT_EQ(b.c.SaveShutters().toStdString(), shutterList.toStdString());
}

TEST_F(PaintKeepsRecords, EveryShippedTemplateSavesAsReadWhateverViewShowsIt)
{
    int templates = 0;
    for (const auto &[key, record] : toolrecords::shippedTemplates()) {
        SCOPED_TRACE(key.toStdString());
        ++templates;
        expectPaintsKeep(record, false, false);
    }
    EXPECT_EQ(templates, 7);
}

} // namespace
