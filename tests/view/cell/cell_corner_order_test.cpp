// What a cell gives up of its corner lines, and in which order: read off the texts its layers
// paint, on the headers of the sample medium's MR study and of CT_small, in cells of the sizes
// the viewer gives them on a 1600 x 1000 and a 1024 x 700 screen.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QFileInfo>
// std
#include <optional>
// DCMTK (the size and window of the test images)
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
// Local
#include "app/date_time_format.h"
#include "app/image_layouts.h"
#include "app/style_info.h"
#include "app/tag_label_table.h"
#include "cell_test_support.h"
#include "model/my_dicom_ds.h"
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"
#include "test_data.h"
#include "view/cell/cell_text_style.h"
#include "view/cell/image_info_texts.h"

using namespace celltest;
using platform::Primitive;
using platform::RecordingGraphics;

namespace {

// An image with the header of the file (its record and the corner texts the built-in display
// layouts make of it) over grey pixels of its size, shown in the file's stored window.
struct FileImage {
    std::unique_ptr<CInstance> instance;
    double centre = 0, width = 0;
};

FileImage readImage(const QString &path)
{
    FileImage out;
    DcmFileFormat file;
    if (path.isEmpty() || file.loadFile(path.toLocal8Bit().constData()).bad())
        return out;
    DcmDataset &ds = *file.getDataset();
    Uint16 rows = 0, columns = 0;
    ds.findAndGetUint16(DCM_Rows, rows);
    ds.findAndGetUint16(DCM_Columns, columns);
    ds.findAndGetFloat64(DCM_WindowCenter, out.centre);
    ds.findAndGetFloat64(DCM_WindowWidth, out.width);
    if (rows == 0 || columns == 0)
        return out;
    CMyDicomDS header;
    if (header.LoadFile(path) != 0)
        return out;
    TagLabelTable::instance().RemoveAll();
    RegisterTagAbbreviations();
    InitDateTimeFormats();
    CImageInfoLayoutList layouts;
    AddMissingBuiltInLayouts(layouts, true);
    out.instance = makeInstance(columns, rows, 1, [](int x, int y, int) { return (x * 7 + y * 3) % 256; });
    _INSTANCE_ATTRIBUTE_INFO_ *record = out.instance->GetAttributeInfo();
    record->ReadFromDataSet(&header);
    record->objectKind = 1;
    BuildImageTexts(layouts, &header, record, true);
    return out;
}

struct Written {
    QString text;
    QRectF box;
};

// Every text a paint of the cell's layers drew in a colour (the outline passes are black).
std::vector<Written> writtenTexts(const RecordingGraphics &g)
{
    std::vector<Written> out;
    for (const Primitive &p : g.ofKind(Primitive::Kind::Text))
        if (p.brush && p.brush->color != QColor(Qt::black) && !p.text.trimmed().isEmpty())
            out.push_back({p.text, p.layout.bounds});
    return out;
}

QString boxText(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool startsAny(const std::vector<Written> &texts, const QString &start)
{
    return std::any_of(texts.begin(), texts.end(), [&](const Written &w) { return w.text.startsWith(start); });
}

// What a cell of that size paints of the image: its texts, the strokes of its scale bar (both
// passes) and its image area.
struct Painted {
    std::vector<Written> texts;
    std::vector<QRectF> bar;
    QRectF area;
};

Painted paintCell(const FileImage &image, QSize size, const QString &screenshot = QString())
{
    Painted out;
    _STYLE_INFO_ style;
    style.Reset();
    CellSetup s(size);
    s.cell->SetStyleRecord(&style);
    if (s.cell->AttachInstance(image.instance.get()) != 1) {
        delete s.cell;
        return out;
    }
    if (image.width >= 1) {
        _IMAGE_PIXEL_INFO_ window = *s.cell->GetImageGeometry();
        window.WindowLow = float(image.centre - image.width / 2);
        window.WindowHigh = float(image.centre + image.width / 2);
        s.cell->SetWindowLevel(window);
    }
    CUIInstanceDisplayStatus &st = s.cell->GetDisplayStatus();
    st.selected = st.active = 1;
    s.cell->RebuildOverlayItems();
    s.paint();
    RecordingGraphics g(&platform::QtTextMeasurer::instance());
    s.cell->PaintLayers(g);
    out.texts = writtenTexts(g);
    const QColor barColour = GetStyleScaleBarColor(&style, kCellKindViewer);
    for (const Primitive &p : g.ofKind(Primitive::Kind::GdiLines))
        if (p.pen && (p.pen->color == barColour || p.pen->color == QColor(Qt::black)))
            out.bar.push_back(p.points.boundingRect().adjusted(-0.5, -0.5, 0.5, 0.5));
    out.area = QRectF(st.imageArea.toQRect());
    if (!screenshot.isEmpty() && !qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
        s.paint().save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR")).filePath(screenshot));
    delete s.cell;
    return out;
}

// A text written twice, out of the image area, over another text or over the scale bar.
QStringList placementFaults(const Painted &cell)
{
    QStringList faults, shown;
    const std::vector<Written> &texts = cell.texts;
    for (size_t i = 0; i < texts.size(); ++i) {
        const Written &w = texts[i];
        if (shown.contains(w.text))
            faults << QStringLiteral("\"%1\" written twice").arg(w.text);
        shown << w.text;
        if (!cell.area.contains(w.box))
            faults
                << QStringLiteral("\"%1\" %2 out of the image area %3").arg(w.text, boxText(w.box), boxText(cell.area));
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (w.box.intersects(texts[j].box))
                faults << QStringLiteral("\"%1\" over \"%2\"").arg(w.text, texts[j].text);
        for (const QRectF &stroke : cell.bar)
            if (w.box.intersects(stroke)) {
                faults << QStringLiteral("\"%1\" over the scale bar").arg(w.text);
                break;
            }
    }
    return faults;
}

QString shownTexts(const Painted &cell)
{
    QStringList shown;
    for (const Written &w : cell.texts)
        shown << w.text;
    return shown.join(u'|');
}

} // namespace

// Every cell keeps, while it has room, the patient's name and ID, the image number with its
// series number, the window's level and width together and the zoom; the scale bar gives way to
// them; lines that mean nothing apart (TR and TE, KVP and MAS) show together or not at all; no
// text is written twice (the MR layout lists the field strength in two corners), none leaves the
// image area (the bar's "cm" on the active cell's frame) and none meets another, an orientation
// marker or the bar.
TEST(CellCornerOrder, ACellGivesUpItsLinesInTheReadersOrder)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const QString mr = testdata::pydicomFile(QStringLiteral("dicomdirtests/98892003/MR700/4648"));
    const QString mr2 = testdata::pydicomFile(QStringLiteral("dicomdirtests/98892003/MR2/4981"));
    const QString ct = testdata::pydicomFile(QStringLiteral("CT_small.dcm"));
    // The cells the viewer lays out for the study (the client size of one cell). The smallest
    // two are no higher than the right orientation marker and four lines: there the lines keep
    // off the markers and all but the zoom stays, the window and the series and image numbers
    // each on one line.
    const struct Row {
        const char *name;
        QSize cell;
        bool roomForAll;
    } rows[] = {
        {"1600 x 1000 1x1", {1600, 556}, true}, {"1600 x 1000 1x2", {800, 556}, true},
        {"1600 x 1000 2x2", {800, 278}, true},  {"1600 x 1000 3x3", {533, 185}, true},
        {"1600 x 1000 4x4", {400, 139}, true},  {"1024 x 700 1x1", {1024, 256}, true},
        {"1024 x 700 1x2", {512, 256}, true},   {"1024 x 700 2x2", {512, 128}, true},
        {"1024 x 700 3x3", {341, 85}, false},   {"1024 x 700 4x4", {256, 64}, false},
    };
    for (const QString &path : {mr, mr2, ct}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(QStringLiteral("%1 in %2").arg(QFileInfo(path).fileName(), QLatin1String(row.name)).toStdString());
            FileImage image = readImage(path);
            ASSERT_TRUE(image.instance != nullptr);
            const Painted cell = paintCell(image, row.cell,
                                           QStringLiteral("%1 %2.png")
                                               .arg(QFileInfo(path).fileName(), QLatin1String(row.name))
                                               .replace(u' ', u'_'));
            const std::vector<Written> &texts = cell.texts;
            QStringList faults = placementFaults(cell);
            const CInstance &shownImage = *image.instance;
            const _INSTANCE_ATTRIBUTE_INFO_ &record = *shownImage.GetAttributeInfo();
            const QStringList keep = {record.imageTexts[0].front().Value, // the patient's name
                                      path == ct ? QStringLiteral("1CT1") : QStringLiteral("98890234"),
                                      path == ct       ? QStringLiteral("Img 1")
                                          : path == mr ? QStringLiteral("Img 7")
                                                       : QStringLiteral("Img 3"),
                                      path == ct       ? QStringLiteral("Srs 1")
                                          : path == mr ? QStringLiteral("Srs 700")
                                                       : QStringLiteral("Srs 2"),
                                      QStringLiteral("L "),
                                      QStringLiteral("W "),
                                      QStringLiteral("Z ")};
            // CT_small's name (21 letters) is wider than a 4 x 4 cell's room beside the centred
            // markers, in every row: it is left out there, and the rest stays.
            const bool nameTooLong = path == ct && row.cell.width() < 300;
            for (const QString &must : keep)
                if ((row.roomForAll || !must.startsWith(QLatin1String("Z "))) && !(nameTooLong && must == keep.front())
                    && !startsAny(texts, must))
                    faults << QStringLiteral("no \"%1\"").arg(must);
            if (startsAny(texts, QStringLiteral("L ")) != startsAny(texts, QStringLiteral("W ")))
                faults << QStringLiteral("the window's level without its width, or the reverse");
            for (const auto &[first, second] : {std::pair(QStringLiteral("TR "), QStringLiteral("TE ")),
                                               std::pair(QStringLiteral("KVP "), QStringLiteral("MAS "))})
                if (startsAny(texts, first) != startsAny(texts, second))
                    faults << QStringLiteral("\"%1\" without \"%2\"").arg(first, second);
            faults.removeDuplicates();
            EXPECT_EQ(faults.join(u'\n').toStdString(), "") << shownTexts(cell).toStdString();
        }
    }
}

// The medium's MR study (Doe Peter, Brain-MRA: three series, eleven images) at 1024 x 700 in
// 3 x 3 and 4 x 4: every cell shows the patient's name and ID, its series and image number and
// the window (level and width) whole and clear, and tells the cells apart. The sizes are the
// client sizes the viewer gives a cell there: Image and Cross-Reference modes, under a window
// manager with a panel and without one.
TEST(CellCornerOrder, TheMrStudyAt1024x700ShowsWhoseImageWhichOneAndItsWindowInEveryCell)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const char *const files[] = {"MR1/5641",   "MR2/6273",   "MR2/6605",   "MR2/6935",   "MR700/4467", "MR700/4528",
                                 "MR700/4558", "MR700/4588", "MR700/4618", "MR700/4648", "MR700/4678"};
    const struct Size {
        const char *name;
        QSize cell;
    } sizes[] = {
        {"3x3 Image", {341, 94}},
        {"3x3 Image with a panel", {341, 85}},
        {"3x3 Cross-Reference", {341, 86}},
        {"3x3 Cross-Reference with a panel", {341, 78}},
        {"4x4 Image", {256, 71}},
        {"4x4 Image with a panel", {256, 64}},
        {"4x4 Cross-Reference", {256, 65}},
        {"4x4 Cross-Reference with a panel", {256, 58}},
    };
    for (const char *file : files) {
        const QString path = testdata::pydicomFile(QStringLiteral("dicomdirtests/98892003/") + QLatin1String(file));
        // The numbers as the file holds them.
        DcmFileFormat header;
        ASSERT_TRUE(header.loadFile(path.toLocal8Bit().constData()).good()) << file;
        OFString series, number;
        header.getDataset()->findAndGetOFString(DCM_SeriesNumber, series);
        header.getDataset()->findAndGetOFString(DCM_InstanceNumber, number);
        const QStringList must = {QStringLiteral("Doe Peter"),
                                  QStringLiteral("98890234"),
                                  QStringLiteral("Srs %1").arg(QLatin1String(series.c_str())),
                                  QStringLiteral("Img %1").arg(QLatin1String(number.c_str())),
                                  QStringLiteral("L "),
                                  QStringLiteral("W ")};
        for (const Size &size : sizes) {
            SCOPED_TRACE(QStringLiteral("%1 in %2").arg(QLatin1String(file), QLatin1String(size.name)).toStdString());
            const FileImage image = readImage(path);
            ASSERT_TRUE(image.instance != nullptr);
            const Painted cell = paintCell(image, size.cell,
                                           QStringLiteral("MR %1 %2.png")
                                               .arg(QLatin1String(file), QLatin1String(size.name))
                                               .replace(u'/', u'_')
                                               .replace(u' ', u'_'));
            QStringList faults = placementFaults(cell);
            for (const QString &text : must)
                if (!std::any_of(cell.texts.begin(), cell.texts.end(), [&](const Written &w) {
                        return text.endsWith(u' ') ? w.text.startsWith(text) : w.text == text;
                    }))
                    faults << QStringLiteral("no \"%1\"").arg(text);
            EXPECT_EQ(faults.join(u'\n').toStdString(), "") << shownTexts(cell).toStdString();
        }
    }
}

// Lines are told apart by the attribute they show: two attributes whose values read alike (a
// study ID and a series number written without their labels) are both written, and an
// attribute a layout lists in two corners once.
TEST(CellCornerOrder, AttributesThatReadAlikeAreBothWrittenAndOneAttributeOnce)
{
    _STYLE_INFO_ style;
    style.Reset();
    CellSetup s(QSize(800, 556));
    s.cell->SetStyleRecord(&style);
    auto image = makeInstance(256, 256, 1, [](int x, int y, int) { return (x + y) % 256; });
    _INSTANCE_ATTRIBUTE_INFO_ &record = *image->GetAttributeInfo();
    record.displayTexts(0) = {IMAGE_TEXT {0x00200010, QString(), QStringLiteral("1")},
                              IMAGE_TEXT {0x00180087, QStringLiteral("FS"), QStringLiteral("FS 1.50")}};
    record.displayTexts(1) = {IMAGE_TEXT {0x00180087, QStringLiteral("FS"), QStringLiteral("FS 1.50")}};
    record.displayTexts(2) = {IMAGE_TEXT {0x00200011, QString(), QStringLiteral("1")}};
    ASSERT_EQ(s.cell->AttachInstance(image.get()), 1);
    s.cell->RebuildOverlayItems();
    s.paint();
    RecordingGraphics g(&platform::QtTextMeasurer::instance());
    s.cell->PaintLayers(g);
    QStringList shown;
    for (const Written &w : writtenTexts(g))
        shown << w.text;
    EXPECT_EQ(shown.count(QStringLiteral("1")), 2) << shown.join(u'|').toStdString();
    EXPECT_EQ(shown.count(QStringLiteral("FS 1.50")), 1) << shown.join(u'|').toStdString();
    delete s.cell;
}

// The key-image and copied-image marks stand at the top of the top-right corner and its lines
// continue below them: in a whole screen's cell all four of CT_small's, in a 3 x 3 cell at
// least its image number, the lines the cell has no room for left out by the reading order.
TEST(CellCornerOrder, MarksStandAboveTheCornersLinesWhichContinueBelowThem)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const struct Row {
        const char *name;
        QSize cell;
        bool copied;
        QStringList below;
    } rows[] = {
        {"1600 x 1000 1x1", {1600, 556}, false, {"JFK IMAGING CENTER", "RHAPSODE", "Srs 1", "Img 1"}},
        {"1600 x 1000 1x1, copied too", {1600, 556}, true, {"JFK IMAGING CENTER", "RHAPSODE", "Srs 1", "Img 1"}},
        {"1600 x 1000 3x3", {533, 185}, false, {"Img 1"}},
        {"1024 x 700 3x3", {341, 85}, false, {"Img 1"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FileImage image = readImage(testdata::pydicomFile(QStringLiteral("CT_small.dcm")));
        ASSERT_TRUE(image.instance != nullptr);
        image.instance->GetAttributeInfo()->keyImageFlag = 1;
        image.instance->GetAttributeInfo()->copiedImageFlag = row.copied ? 1 : 0;
        _STYLE_INFO_ style;
        style.Reset();
        CellSetup s(row.cell);
        s.cell->SetStyleRecord(&style);
        ASSERT_EQ(s.cell->AttachInstance(image.instance.get()), 1);
        s.cell->RebuildOverlayItems();
        s.paint();
        RecordingGraphics g(&platform::QtTextMeasurer::instance());
        s.cell->PaintLayers(g);
        const std::vector<Written> texts = writtenTexts(g);
        const auto find = [&](const QString &text) {
            const auto it = std::find_if(texts.begin(), texts.end(), [&](const Written &w) { return w.text == text; });
            return it == texts.end() ? std::optional<QRectF>() : std::optional<QRectF>(it->box);
        };
        const std::optional<QRectF> key = find(QStringLiteral("Key Image"));
        ASSERT_TRUE(key);
        qreal marksEnd = key->bottom();
        if (row.copied) {
            const std::optional<QRectF> copied = find(QStringLiteral("Copied Image"));
            ASSERT_TRUE(copied);
            EXPECT_GE(copied->top(), key->bottom());
            marksEnd = copied->bottom();
        }
        QStringList shown;
        for (const Written &w : texts)
            shown << w.text;
        for (const QString &line : row.below) {
            const std::optional<QRectF> box = find(line);
            if (!box) {
                ADD_FAILURE() << line.toStdString() << " not shown: " << shown.join(u'|').toStdString();
                continue;
            }
            EXPECT_GE(box->top(), marksEnd) << line.toStdString();
        }
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i].box.intersects(texts[j].box))
                    << texts[i].text.toStdString() << " over " << texts[j].text.toStdString();
        delete s.cell;
    }
}

// On a white image the corner lines stay apart from the white around them: every pixel of their
// letters lies at least three pixels from the white image, behind a dark rim two pixels wide.
TEST(CellCornerOrder, CornerLinesOnAWhiteImageHaveARimTwoPixelsWide)
{
    _STYLE_INFO_ style;
    style.Reset();
    CellSetup s(QSize(664, 425));
    s.cell->SetStyleRecord(&style);
    // As large as the image area, so that the image fills it.
    auto image = makeInstance(656, 417, 1, [](int, int, int) { return 255; });
    IMAGE_TEXT name;
    name.Tag = 0x00100010;
    name.Value = QStringLiteral("Doe Peter");
    image->GetAttributeInfo()->displayTexts(0) = {name};
    ASSERT_EQ(s.cell->AttachInstance(image.get()), 1);
    s.cell->GetDisplayStatus().closeButtonFlag = 0;
    const QImage shot = s.paint();
    RecordingGraphics g(&platform::QtTextMeasurer::instance());
    s.cell->PaintLayers(g);
    const std::vector<Written> texts = writtenTexts(g);
    ASSERT_EQ(texts.size(), 1u);
    const QRect box = texts[0].box.toAlignedRect();
    // The white the image shows around the line: reached from outside its box through white.
    const QRect around = box.adjusted(-6, -6, 6, 6) & shot.rect();
    const auto white = [&](QPoint p) { return qGray(shot.pixel(p)) > 90; };
    std::vector<bool> outside(size_t(shot.width()) * shot.height());
    const auto at = [&](QPoint p) { return size_t(p.y()) * shot.width() + p.x(); };
    std::vector<QPoint> todo;
    for (int x = around.left(); x <= around.right(); ++x)
        for (const int y : {around.top(), around.bottom()})
            todo.emplace_back(x, y);
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (const int x : {around.left(), around.right()})
            todo.emplace_back(x, y);
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (!around.contains(p) || outside[at(p)] || !white(p))
            continue;
        outside[at(p)] = true;
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
            todo.push_back(p + d);
    }
    int letters = 0, nearWhite = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QPoint p(x, y);
            if (qGray(shot.pixel(p)) <= 200 || outside[at(p)])
                continue;
            ++letters;
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx)
                    near = around.contains(p + QPoint(dx, dy)) && outside[at(p + QPoint(dx, dy))];
            nearWhite += near ? 1 : 0;
        }
    }
    if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
        shot.copy(around).scaled(around.size() * 8).save(
            QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR")).filePath(QStringLiteral("rim.png")));
    EXPECT_GT(letters, 40);
    EXPECT_EQ(nearWhite, 0) << "of " << letters << " letter pixels";
    delete s.cell;
}
