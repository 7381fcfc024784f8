// What the program writes it reads back as it wrote it: every creating tool of every family,
// used with the mouse (tool_records.h), leaves records that a fresh container makes objects of
// again (none kept as written), shows and saves back unchanged; a copy made in memory of those
// objects stays objects. Every template the program ships loads as an object too.

// Qt
#include <QImage>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "application/annotation_families.h"
#include "test_data.h"
#include "tool_records.h"

namespace {

// Why the class refuses its own record, for the failure message; empty when it takes it.
std::string refusalOf(const toolrecords::Placed &p)
{
    const int type = p.record.section(u'|', 0, 0).toInt();
    std::unique_ptr<CAnno> a
        = CAnnoTypeRegistry::Create(type, p.shutter ? AnnoListKind::Shutter : AnnoListKind::Annotation);
    if (!a)
        return "no class";
    if (!a->FromString(p.record))
        return "does not read";
    return a->CheckRecord().toStdString();
}

// A picture for the paints to cut from: the fragments copy what lies under them.
QImage backdrop()
{
    QImage image(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

// The vertex square only shows its name at the pointer while the tool is chosen: it is never
// hit and saves nothing, so its place in a saved list stays empty and reads as nothing.
constexpr int kVertexSquareTool = 43;

class ToolRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAnnotationFamilies(); }
};

TEST_F(ToolRecords, EveryToolLeavesRecordsThatLoadAsObjectsAndSaveTheSame)
{
    const std::vector<toolrecords::Placed> placed = toolrecords::placeEveryTool();
    ASSERT_GT(toolrecords::creatingTools().size(), 70u);
    for (const toolrecords::Placed &p : placed) {
        SCOPED_TRACE(testing::Message() << "tool " << p.tool << " type " << p.type);
        if (p.tool == kVertexSquareTool) {
            EXPECT_TRUE(p.record.isEmpty()) << p.record.toStdString();
            continue;
        }
        if (p.record.isEmpty()) {
            ADD_FAILURE() << "the tool left no record";
            continue;
        }
        const QString list = p.record + u';';
        CAnnoContainer read;
        if (p.shutter)
            read.LoadShutters(list);
        else
            read.LoadAnnotations(list);
        EXPECT_EQ(read.GetAnnotationCount() + read.GetShutterCount(), 1) << p.record.toStdString();
        EXPECT_TRUE(read.GetKeptAnnotationRecords().isEmpty() && read.GetKeptShutterRecords().isEmpty())
            << refusalOf(p) << ": " << p.record.toStdString();
        EXPECT_EQ(p.shutter ? read.SaveShutters() : read.SaveAnnotations(), list);

        // Shown as a reopened image shows it, on a board like the one it was placed on: showing
        // is no change, so the record stays as read.
        toolrecords::Board shown;
        if (p.shutter)
            shown.c.LoadShutters(list);
        else
            shown.c.LoadAnnotations(list);
        platform::RecordingGraphics g;
        g.setBackdrop(backdrop());
        shown.c.Draw(g, shown.D, shown.I);
        EXPECT_EQ((p.shutter ? shown.c.SaveShutters() : shown.c.SaveAnnotations()).toStdString(), list.toStdString())
            << "changed by a paint";

        // Copied in memory, as a copy to another cell or the real-size window makes it.
        CAnnoContainer copy;
        copy.CopyFrom(read);
        EXPECT_EQ(copy.GetAnnotationCount() + copy.GetShutterCount(), 1);
        EXPECT_EQ(p.shutter ? copy.SaveShutters() : copy.SaveAnnotations(), list);
    }
}

TEST_F(ToolRecords, TheVertexSquareWritesNoRecord)
{
    toolrecords::Board b;
    toolrecords::useTool(b, kVertexSquareTool);
    ASSERT_EQ(b.c.GetAnnotationCount(), 1);
    EXPECT_EQ(b.c.GetAnnotation(0)->GetType(), CAnno::AnnoVertexSquare);
    const QString list = b.c.SaveAnnotations();
    EXPECT_TRUE(list.split(u';', Qt::SkipEmptyParts).isEmpty()) << list.toStdString();
    CAnnoContainer read;
    read.LoadAnnotations(list);
    EXPECT_EQ(read.GetAnnotationCount(), 0);
    EXPECT_TRUE(read.GetKeptAnnotationRecords().isEmpty());
}

TEST_F(ToolRecords, EveryShippedTemplateLoadsAsAnObject)
{
    int templates = 0;
    for (const auto &[key, record] : toolrecords::shippedTemplates()) {
        SCOPED_TRACE(key.toStdString());
        ++templates;
        CAnnoContainer read;
        read.LoadAnnotations(record + u';');
        EXPECT_EQ(read.GetAnnotationCount(), 1);
        EXPECT_TRUE(read.GetKeptAnnotationRecords().isEmpty())
            << refusalOf({0, 0, false, record}) << ": " << record.toStdString();
    }
    EXPECT_EQ(templates, 7);
}

} // namespace
