// Self
#include "ui/command_pictures.h"
// std
#include <map>
#include <set>
#include <string>
// Qt
#include <QPainter>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "ui/picture_tables.h"

namespace {

// Pixels a picture covers with some opacity.
int coveredPixels(const QImage &image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 40 ? 1 : 0;
    return covered;
}

struct Table {
    const char *name;
    const picture_tables::Entry *entries;
    std::size_t count;
};

template<std::size_t N> Table table(const char *name, const picture_tables::Entry (&entries)[N])
{
    return {name, entries, N};
}

const Table kTables[] = {
    table("viewer", picture_tables::kViewerSet),
    table("viewer tab row", picture_tables::kViewerTabSet),
    table("viewer status", picture_tables::kViewerStatusSet),
    table("study list C", picture_tables::kStudyListSetC),
    table("study list A", picture_tables::kStudyListSetA),
    table("study list B", picture_tables::kStudyListSetB),
    table("study list tab row", picture_tables::kStudyListTabSet),
    table("study toolbar", picture_tables::kStudyToolbarOwn),
    table("cine toolbar", picture_tables::kCineToolbarSet),
    table("study manager toolbar", picture_tables::kManagerToolbarSet),
};

} // namespace

// Each picture reads at both strip sizes: some ink at 16 pixels, not a filled square, and no two
// files draw the same picture.
TEST(CommandPictures, EveryPictureRendersAtBothStripSizes)
{
    const QStringList names = command_pictures::Names();
    EXPECT_GE(names.size(), 40);
    std::map<QByteArray, QString> seen;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        for (int size : {16, 32}) {
            const QImage image = command_pictures::Render(name, size);
            ASSERT_EQ(image.size(), QSize(size, size));
            const int covered = coveredPixels(image);
            EXPECT_GT(covered, size * size / 20) << size;
            EXPECT_LT(covered, size * size * 9 / 10) << size;
        }
        const QImage image = command_pictures::Render(name, 32);
        const QByteArray pixels(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
        const auto [it, fresh] = seen.emplace(pixels, name);
        EXPECT_TRUE(fresh) << "draws the same as " << it->second.toStdString();
    }
}

// A table names each index once and, within one set, each file once; every picture of the
// folder stands in some table.
TEST(CommandPictures, TablesGiveEachIndexOneFile)
{
    std::set<std::string> used;
    for (const Table &t : kTables) {
        SCOPED_TRACE(t.name);
        std::set<std::string> files;
        std::set<int> indices;
        for (std::size_t i = 0; i < t.count; ++i) {
            const picture_tables::Entry &entry = t.entries[i];
            SCOPED_TRACE(entry.file);
            EXPECT_TRUE(indices.insert(entry.index).second) << "index twice: " << entry.index;
            EXPECT_TRUE(files.insert(entry.file).second) << "file at two indices";
            EXPECT_GE(entry.index, 0);
            EXPECT_LT(entry.index, picture_tables::kViewerSetSize);
            used.insert(entry.file);
        }
    }
    for (const QString &name : command_pictures::Names())
        EXPECT_TRUE(used.count(name.toStdString())) << name.toStdString();
}

// The ink the caller asks for replaces the pictures' main colour; accents keep theirs; a
// device-pixel ratio of 2 gives twice the pixels at the same logical size.
TEST(CommandPictures, InkAndPixelRatio)
{
    const QImage light = command_pictures::Render(QStringLiteral("selector"), 32);
    const QImage red = command_pictures::Render(QStringLiteral("selector"), 32, 1.0, qRgb(255, 0, 0));
    // The pointer is filled with the ink: its middle takes the colour asked for.
    const QColor middleLight = light.pixelColor(11, 14);
    const QColor middleRed = red.pixelColor(11, 14);
    EXPECT_EQ(middleLight.alpha(), 255);
    EXPECT_NEAR(middleLight.red(), 0xE6, 2);
    EXPECT_NEAR(middleLight.green(), 0xE6, 2);
    EXPECT_EQ(middleRed.rgb(), qRgb(255, 0, 0));

    const QImage sharp = command_pictures::Render(QStringLiteral("selector"), 16, 2.0);
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(16, 16));

    EXPECT_TRUE(command_pictures::Render(QStringLiteral("no-such-picture"), 16).isNull());
    EXPECT_TRUE(command_pictures::Render(QStringLiteral("selector"), 0).isNull());
    QImage canvas(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&canvas);
    EXPECT_FALSE(command_pictures::Paint(p, QStringLiteral("../symbols/symbol_539"), QRectF(0, 0, 8, 8)));
}
