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

} // namespace

// Every cell keeps, while it has room, the patient's name and ID, the image number, the window's
// level and width together and the zoom; the scale bar gives way to them; lines that mean
// nothing apart (TR and TE, KVP and MAS) show together or not at all; no text is written twice
// (the MR layout lists the field strength in two corners), none leaves the image area (the bar's
// "cm" on the active cell's frame) and none meets another, an orientation marker or the bar.
TEST(CellCornerOrder, ACellGivesUpItsLinesInTheReadersOrder)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const QString mr = testdata::pydicomFile(QStringLiteral("dicomdirtests/98892003/MR700/4648"));
    const QString mr2 = testdata::pydicomFile(QStringLiteral("dicomdirtests/98892003/MR2/4981"));
    const QString ct = testdata::pydicomFile(QStringLiteral("CT_small.dcm"));
    // The cells the viewer lays out for the study (the client size of one cell).
    // The cells the viewer lays out for the study (the client size of one cell). The smallest
    // two are no higher than the right orientation marker and four lines: there the lines keep
    // off the markers, and the image number and the window (whole) are what stays.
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
            _STYLE_INFO_ style;
            style.Reset();
            CellSetup s(row.cell);
            s.cell->SetStyleRecord(&style);
            ASSERT_EQ(s.cell->AttachInstance(image.instance.get()), 1);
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
            const std::vector<Written> texts = writtenTexts(g);
            const QColor barColour = GetStyleScaleBarColor(&style, kCellKindViewer);
            std::vector<QRectF> bar;
            for (const Primitive &p : g.ofKind(Primitive::Kind::GdiLines))
                if (p.pen && (p.pen->color == barColour || p.pen->color == QColor(Qt::black)))
                    bar.push_back(p.points.boundingRect().adjusted(-0.5, -0.5, 0.5, 0.5));
            const QRectF area = QRectF(st.imageArea.toQRect());
            QStringList faults, shown;
            for (size_t i = 0; i < texts.size(); ++i) {
                const Written &w = texts[i];
                if (shown.contains(w.text))
                    faults << QStringLiteral("\"%1\" written twice").arg(w.text);
                shown << w.text;
                if (!area.contains(w.box))
                    faults << QStringLiteral("\"%1\" %2 out of the image area %3").arg(w.text, boxText(w.box), boxText(area));
                for (size_t j = i + 1; j < texts.size(); ++j)
                    if (w.box.intersects(texts[j].box))
                        faults << QStringLiteral("\"%1\" over \"%2\"").arg(w.text, texts[j].text);
                for (const QRectF &stroke : bar)
                    if (w.box.intersects(stroke)) {
                        faults << QStringLiteral("\"%1\" over the scale bar").arg(w.text);
                        break;
                    }
            }
            const CInstance &shownImage = *image.instance;
            const _INSTANCE_ATTRIBUTE_INFO_ &record = *shownImage.GetAttributeInfo();
            const QStringList keep = {record.imageTexts[0].front().Value, // the patient's name
                                      path == ct ? QStringLiteral("1CT1") : QStringLiteral("98890234"),
                                      path == ct   ? QStringLiteral("Img 1")
                                          : path == mr ? QStringLiteral("Img 7")
                                                       : QStringLiteral("Img 3"),
                                      QStringLiteral("L "), QStringLiteral("W "), QStringLiteral("Z ")};
            for (const QString &must : keep)
                if ((row.roomForAll || must.startsWith(QLatin1String("Img"))) && !startsAny(texts, must))
                    faults << QStringLiteral("no \"%1\"").arg(must);
            if (startsAny(texts, QStringLiteral("L ")) != startsAny(texts, QStringLiteral("W ")))
                faults << QStringLiteral("the window's level without its width, or the reverse");
            for (const auto &[first, second] : {std::pair(QStringLiteral("TR "), QStringLiteral("TE ")),
                                               std::pair(QStringLiteral("KVP "), QStringLiteral("MAS "))})
                if (startsAny(texts, first) != startsAny(texts, second))
                    faults << QStringLiteral("\"%1\" without \"%2\"").arg(first, second);
            faults.removeDuplicates();
            EXPECT_EQ(faults.join(u'\n').toStdString(), "") << shown.join(u'|').toStdString();
            if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
                s.paint().save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR"))
                                   .filePath(QStringLiteral("%1 %2.png")
                                                 .arg(QFileInfo(path).fileName(), QLatin1String(row.name))
                                                 .replace(u' ', u'_')));
            delete s.cell;
        }
    }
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
