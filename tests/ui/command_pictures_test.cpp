// Self
#include "ui/command_pictures.h"
// std
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
// Qt
#include <QPainter>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "ui/picture_tables.h"
#include "ui/ribbon/ribbon_drawing.h"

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

// Contrast as the web's accessibility guidelines measure it, from 1 (none) to 21.
double luminance(QRgb c)
{
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr QRgb kFace = ribbon_draw::kCategoryFace;

// Below this a pixel cannot be told from the ribbon behind it.
constexpr double kShows = 1.5;
// What small text and thin strokes need to be read.
constexpr double kReads = 4.5;

// The picture as a ribbon button shows it: on the ribbon's face.
QImage onRibbon(const QString &name, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(kFace);
    QPainter p(&image);
    p.drawImage(0, 0, command_pictures::Render(name, size));
    return image;
}

bool shows(const QImage &image, int x, int y)
{
    return contrast(image.pixel(x, y), kFace) >= kShows;
}

// Pictures of neighbouring or related commands that users took for one another, and the small
// buttons of the limb and foot panels, which show only at 16 pixels.
const char *const kDrawnFor16[] = {
    "calibration",
    "distance",
    "filter",
    "filter-clear",
    "grid",
    "shutter-rectangle",
    "shutter-ellipse",
    "shutter-polygon",
    "shutter-free",
    "magnifying-glass",
    "zoom",
    "magnifier",
    "high-tibial-osteotomy",
    "metaphyseal-diaphyseal-angle",
    "acetabular-angle",
    "center-edge-angle",
    "viewer-window",
    "open-study",
    "free-line",
    "curve-line",
    "pelvis-analysis",
    "leg-length",
    "femoral-symmetry",
    "head-shaft-angle",
    "iliac-angle",
    "tangential-angle",
    "limb-deformity",
    "podiatry",
    "tibial-sesamoid",
    "hallux-valgus",
};

} // namespace

// At 16 pixels a stroke is one pixel: where it straddles two it comes out at half tone on both,
// too faint to read on the dark ribbon. Every pixel of these pictures is the ribbon itself or
// ink at 4.5:1; at 32 most of them are (curves keep their smoothed edges).
TEST(CommandPictures, StrokesReadOnTheRibbon)
{
    for (const char *name : kDrawnFor16) {
        SCOPED_TRACE(name);
        const QImage small = onRibbon(QString::fromLatin1(name), 16);
        int ink = 0;
        int halfTone = 0;
        QPoint first;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb pixel = small.pixel(x, y);
                if (pixel == kFace)
                    continue;
                ++ink;
                if (contrast(pixel, kFace) < kReads && halfTone++ == 0)
                    first = QPoint(x, y);
            }
        EXPECT_EQ(halfTone, 0) << "of " << ink << " at 16 px, the first at " << first.x() << "," << first.y();
        EXPECT_GE(ink, 16);

        const QImage large = onRibbon(QString::fromLatin1(name), 32);
        int showing = 0;
        int reading = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (shows(large, x, y)) {
                    ++showing;
                    reading += contrast(large.pixel(x, y), kFace) >= kReads ? 1 : 0;
                }
        EXPECT_GE(reading * 3, showing * 2) << reading << " of " << showing << " at 32 px";
    }
}

// On a screen of ratio 2 a 16-pixel button has 32 device pixels: there the full drawing is the
// sharper one and is drawn, exactly as at 32 on a screen of ratio 1.
TEST(CommandPictures, SixteenPixelDrawingOnlyOnSixteenDevicePixels)
{
    for (const char *name : {"grid", "shutter-ellipse", "calibration"}) {
        SCOPED_TRACE(name);
        QImage sharp = command_pictures::Render(QString::fromLatin1(name), 16, 2.0);
        sharp.setDevicePixelRatio(1.0);
        EXPECT_EQ(sharp, command_pictures::Render(QString::fromLatin1(name), 32));
    }
}

// Two commands whose pictures draw nearly the same shapes are taken for one another whatever
// their colours: the ink of each pair overlaps on at most a third of the pixels either shows.
TEST(CommandPictures, RelatedCommandsDrawDifferentShapes)
{
    const std::pair<const char *, const char *> pairs[] = {
        {"calibration", "distance"},
        {"filter", "grid"},
        {"magnifying-glass", "zoom"},
        {"magnifying-glass", "magnifier"},
        {"zoom", "magnifier"},
        {"high-tibial-osteotomy", "metaphyseal-diaphyseal-angle"},
        {"acetabular-angle", "center-edge-angle"},
        {"viewer-window", "open-study"},
        {"free-line", "curve-line"},
    };
    for (const auto &[first, second] : pairs)
        for (int size : {16, 32}) {
            SCOPED_TRACE(std::string(first) + " / " + second + " at " + std::to_string(size));
            const QImage a = onRibbon(QString::fromLatin1(first), size);
            const QImage b = onRibbon(QString::fromLatin1(second), size);
            int both = 0;
            int either = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    both += shows(a, x, y) && shows(b, x, y) ? 1 : 0;
                    either += shows(a, x, y) || shows(b, x, y) ? 1 : 0;
                }
            ASSERT_GT(either, 0);
            EXPECT_LE(both * 3, either) << both << " of " << either;
        }
}

// A shutter hides what lies outside its outline; a filled tile there looked like a pressed
// button. The ribbon shows through between the strokes: hardly a pixel is ink with ink all
// round it.
TEST(CommandPictures, ShuttersLeaveTheRibbonShowing)
{
    for (const char *name : {"shutter-rectangle", "shutter-ellipse", "shutter-polygon", "shutter-free"})
        for (int size : {16, 32}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(size));
            const QImage image = onRibbon(QString::fromLatin1(name), size);
            int filled = 0;
            for (int y = 1; y + 1 < size; ++y)
                for (int x = 1; x + 1 < size; ++x) {
                    bool all = true;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            all = all && shows(image, x + dx, y + dy);
                    filled += all ? 1 : 0;
                }
            EXPECT_LE(filled * 20, size * size) << filled;
            // The middle of the outline is the ribbon's own face.
            EXPECT_EQ(image.pixel(size / 2, size / 2), kFace);
        }
}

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
