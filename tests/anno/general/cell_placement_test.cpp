// What a cell writes on itself and the values of the measurements on its image share the cell:
// a value never stands over a corner line, an orientation marker, the scale bar or its text, nor
// over another measurement's value, and it is never cut by the cell's edge. Measured as a user
// places them (family_placings.h) on a 600 x 400 image with CT_small's corner texts, axial
// markers and a scale bar, shown in cells of the sizes the viewer's layouts give them, at fit and
// zoomed in; read off what the cell's layers draw, the annotations' texts apart from the cell's.

// std
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QTemporaryDir>
// Local
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_type_registry.h"
#include "application/annotation_families.h"
#include "app/style_info.h"
#include "corner_text_samples.h"
#include "general_cell_support.h"
#include "family_placings.h"
#include "label_clearance.h"
#include "model/instance.h"
#include "model/instance_pixel_data.h"
#include "platform/text_measurer.h"
#include "view/cell/cell_text_style.h"
#include "view/cell/ui_instance_base.h"

namespace {

using familyplacings::Placing;

constexpr QSize kImage(600, 400);

// The image a cell shows the measurements on, and the zoom of the board they are placed on (the
// board's 600 x 400 display shows 600 / zoom x 400 / zoom pixels of it).
struct ImageSpec {
    QSize size = kImage;
    double spacing = 0.5;
    double boardZoom = 1;
};

// CT_small's image: 128 x 128 at its pixel spacing, the board's clicks brought onto it.
const ImageSpec kCtSmall {{128, 128}, 0.661468, 600.0 / 128};

// The board's image (600 x 400, 0.5 mm a pixel, axial, CT_small's corner texts) in a cell of
// the given size, with the measurements placed on it at 1:1 on the label tests' board; or
// another image (`image`), with the measurements placed on it through the board at its zoom.
class ShownCell {
public:
    ShownCell(QSize size, const std::vector<Placing> &measured, const ImageSpec &image = {})
    {
        m_style.Reset();
        m_image = std::make_unique<CInstance>(0, nullptr);
        _INSTANCE_PIXEL_DATA_ *pixels = m_image->GetPixelData();
        pixels->Deferred = 0;
        pixels->SetImageFormat(image.size.width(), image.size.height(), 8, 1);
        pixels->Info.Photometric = kPhotometricMonochrome2;
        pixels->Pixels.assign(size_t(image.size.width()) * size_t(image.size.height()), 90);
        pixels->LoadedInfo = pixels->Info;
        pixels->Loaded = 1;
        _INSTANCE_ATTRIBUTE_INFO_ &r = *m_image->GetAttributeInfo();
        r.objectKind = 1;
        r.pixelSpacing[0] = r.pixelSpacing[1] = image.spacing;
        const double axial[6] = {1, 0, 0, 0, 1, 0};
        std::copy(axial, axial + 6, r.imageOrientation);
        const cornersamples::Corners corners = cornersamples::ctCorners();
        for (int c = 0; c < 4; ++c)
            r.displayTexts(c) = corners[size_t(c)];
        m_container = dynamic_cast<CAnnoContainer *>(m_image->GetAnnoContainer());
        if (!m_container)
            return;
        m_container->SetImageSizeInt(image.size.width(), image.size.height());
        m_container->SetPixelSpacing(float(image.spacing), float(image.spacing));
        for (const Placing &p : measured) {
            toolrecords::Board board(image.boardZoom);
            familyplacings::place(board, p);
            if (board.c.GetAnnotationCount() == 1)
                m_container->AddAnnotation(CAnnoTypeRegistry::CloneOf(*board.c.GetAnnotation(0)));
        }
        m_cell.SetStyleRecord(&m_style);
        m_cell.GetDisplayStatus().windowFlag = 1;
        m_cell.resize(size);
        m_cell.RecalcLayout();
        m_cell.AttachInstance(m_image.get());
    }
    ~ShownCell()
    {
        if (m_container)
            m_cell.DetachInstance();
    }
    bool ready() const { return m_container && m_container->GetAnnotationCount() > 0; }
    int annotations() const { return m_container->GetAnnotationCount(); }
    CAnnoContainer &container() { return *m_container; }
    const CUIInstanceDisplayStatus &status() { return m_cell.GetDisplayStatus(); }

    // Zoomed to `percent` (0: fit) about the image point `centre` (none: the image's middle).
    void view(double percent, std::optional<QPointF> centre = std::nullopt)
    {
        if (percent > 0) {
            const CUIInstanceDisplayStatus &s = m_cell.GetDisplayStatus();
            m_cell.SetZoom(s.zoomFactor * percent / s.zoomPercent);
        }
        if (centre) {
            // The pan moves the image under the area's middle by whole screen pixels.
            const CUIInstanceDisplayStatus &s = m_cell.GetDisplayStatus();
            const QPointF at = annogeometry::ImageToScreenPointF(centre->x(), centre->y(), s.imageScreenRect, s.imageRect);
            m_cell.PanBy((QPointF(s.imageArea.toQRect().center()) - at).toPoint());
        }
    }

    // What the layers drew, the annotations' part and the cell's own texts and scale bar apart,
    // after the paints that settle the kept pictures.
    struct Drawn {
        std::vector<platform::Primitive> annotations;
        std::vector<QRectF> cellTexts;
        std::vector<QRectF> scaleBar;
        QRectF view;
        QString note; // what the cell says of the values it left out, where it does
        QRectF noteBox;
    };
    Drawn paint(const char *name = nullptr)
    {
        QImage frame(m_cell.size(), QImage::Format_RGB32);
        for (int i = 0; i < 3; ++i)
            m_cell.Paint(frame);
        if (name && !qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
            frame.save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR"))
                           .filePath(QString::fromLatin1(name).replace(u' ', u'_').replace(u'%', u'p') + QStringLiteral(".png")));
        platform::RecordingGraphics all(&platform::QtTextMeasurer::instance());
        m_cell.PaintLayers(all);
        // The cell's own layers come last: as many texts as it draws alone. Drawn alone, the
        // scale bar has no layout to give way to: it is drawn only where the paint drew it.
        const bool barDrawn = !m_cell.GetDisplayStatus().scaleBarBox.isEmpty();
        platform::RecordingGraphics own(&platform::QtTextMeasurer::instance());
        if (barDrawn)
            m_cell.DrawScaleBarLayer(own);
        m_cell.DrawValueTexts(own);
        m_cell.DrawOrientationLabels(own, 1);
        m_cell.DrawHiddenValuesNote(own);
        const auto isText = [](const platform::Primitive &p) { return p.kind == platform::Primitive::Kind::Text; };
        size_t cellTexts = size_t(std::count_if(own.primitives().begin(), own.primitives().end(), isText));
        Drawn d;
        for (const platform::Primitive &p : own.primitives())
            if (isText(p) && p.text.contains(QStringLiteral("hidden")) && p.brush && p.brush->color != QColor(Qt::black)) {
                d.note = p.text;
                d.noteBox = p.layout.bounds;
            }
        const std::vector<platform::Primitive> &primitives = all.primitives();
        size_t end = primitives.size();
        while (end > 0 && cellTexts > 0) {
            --end;
            const platform::Primitive &p = primitives[end];
            if (isText(p)) {
                --cellTexts;
                // The letters, not their outline (drawn in black about them).
                if (!p.text.trimmed().isEmpty() && p.brush && p.brush->color != QColor(Qt::black))
                    d.cellTexts.push_back(p.layout.bounds);
            }
        }
        // The annotations draw before the cell's own texts and lines.
        const QColor bar = GetStyleScaleBarColor(&m_style, kCellKindViewer);
        for (size_t i = 0; i < primitives.size(); ++i) {
            const platform::Primitive &p = primitives[i];
            if (p.kind == platform::Primitive::Kind::GdiLines && p.pen
                && (p.pen->color == bar || p.pen->color == QColor(Qt::black)))
                d.scaleBar.push_back(p.points.boundingRect().adjusted(-0.5, -0.5, 0.5, 0.5));
            else if (i < end && p.kind != platform::Primitive::Kind::GdiLines)
                d.annotations.push_back(p);
        }
        d.view = QRectF(m_cell.GetDisplayStatus().imageArea.toQRect());
        return d;
    }

private:
    _STYLE_INFO_ m_style;
    std::unique_ptr<CInstance> m_image;
    CAnnoContainer *m_container = nullptr;
    CUIInstanceBase m_cell;
};

// The value texts the annotations show: those that show in the view at all.
std::vector<QRectF> shownValues(const ShownCell::Drawn &d)
{
    std::vector<QRectF> out;
    for (const QRectF &text : labelclearance::read(d.annotations).texts)
        if (text.intersects(d.view))
            out.push_back(text);
    return out;
}

// A value cut by the view's edge.
QStringList cutFaults(const ShownCell::Drawn &d)
{
    QStringList faults;
    for (const QRectF &value : shownValues(d))
        if (!d.view.adjusted(-0.5, -0.5, 0.5, 0.5).contains(value))
            faults << QStringLiteral("value %1 cut by the cell's edge %2")
                          .arg(labelclearance::describe(value), labelclearance::describe(d.view));
    return faults;
}

// A value of figures that show in the view standing out of it.
QStringList outFaults(const ShownCell::Drawn &d)
{
    QStringList faults;
    for (const QRectF &value : labelclearance::read(d.annotations).texts)
        if (!value.intersects(d.view))
            faults << QStringLiteral("value %1 out of the cell %2")
                          .arg(labelclearance::describe(value), labelclearance::describe(d.view));
    return faults;
}

// A value cut by the view's edge, or standing over what the cell writes.
QStringList cellFaults(const ShownCell::Drawn &d)
{
    QStringList faults = cutFaults(d);
    for (const QRectF &value : shownValues(d)) {
        for (const QRectF &text : d.cellTexts)
            if (value.intersects(text))
                faults << QStringLiteral("value %1 over the cell's text %2")
                              .arg(labelclearance::describe(value), labelclearance::describe(text));
        for (const QRectF &stroke : d.scaleBar)
            if (value.intersects(stroke)) {
                faults << QStringLiteral("value %1 over the scale bar").arg(labelclearance::describe(value));
                break;
            }
    }
    faults.removeDuplicates();
    return faults;
}

// A value over another value (rows of one panel apart), of any of the measurements.
QStringList overEachOther(const ShownCell::Drawn &d)
{
    std::vector<platform::Primitive> shown;
    for (const platform::Primitive &p : d.annotations)
        if (p.kind != platform::Primitive::Kind::Text || p.layout.bounds.intersects(d.view))
            shown.push_back(p);
    return labelclearance::faults(shown, {});
}

// The middle of what a placing clicked, in the image (the board shows it 1:1, y upward).
QPointF middleOf(const Placing &p)
{
    QRectF box;
    for (const QPoint q : p.points)
        box |= QRectF(QPointF(q.x(), kImage.height() - q.y()), QSizeF(1, 1));
    return box.center();
}

struct Row {
    const char *name;
    QSize cell;
    double zoom; // percent; 0 fits
    std::vector<Placing> measured;
    std::optional<QPointF> centre {}; // image point the zoom centres on
};

std::string joined(const QStringList &faults)
{
    return faults.join(u'\n').toStdString();
}

class CellPlacement : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAnnotationFamilies(); }
};

} // namespace

// Zoomed in on a measurement, its values stand clear of the corner lines, the markers and the
// scale bar: a Cobb angle over three lines at Z 2000 % (its values under the top-left block and
// the acquisition lines), a heart score, a Norberg angle and the cardiothoracic ratio at Z 800 %,
// and after a pan at Z 400 %, in a full cell and in a 2 x 2 of the 1600 x 1000 screen.
TEST_F(CellPlacement, ValuesKeepOffWhatTheCellWrites)
{
    const std::vector<Placing> &p = familyplacings::placings();
    const Row rows[] = {
        {"Cobb at Z 2000 %", {1600, 700}, 2000, {p[6]}, QPointF(300, 205)},
        {"Cobb at Z 2000 % in 2x2", {800, 278}, 2000, {p[6]}, QPointF(300, 205)},
        {"heart score at Z 800 %", {1600, 700}, 800, {p[9]}},
        {"heart score at Z 400 % in 2x2", {800, 278}, 400, {p[9]}},
        {"Norberg angle at Z 800 %", {1600, 700}, 800, {p[8]}},
        {"cardiothoracic ratio at Z 800 %", {1600, 700}, 800, {familyplacings::kCardioThoracicRatio}},
        {"cardiothoracic ratio after a pan at Z 400 %", {1600, 700}, 400, {familyplacings::kCardioThoracicRatio},
         QPointF(350, 350)},
        {"percent coverage in 3x3", {533, 185}, 0, {familyplacings::kPercentCoverage}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ShownCell cell(row.cell, row.measured);
        ASSERT_TRUE(cell.ready());
        cell.view(row.zoom, row.centre ? row.centre : std::optional<QPointF>(middleOf(row.measured.front())));
        const QString record = cell.container().GetAnnotation(0)->ToString();
        const ShownCell::Drawn drawn = cell.paint(row.name);
        ASSERT_FALSE(shownValues(drawn).empty()) << "no value shows";
        EXPECT_EQ(joined(cellFaults(drawn)), "");
        EXPECT_EQ(cell.container().GetAnnotation(0)->ToString(), record) << "a paint wrote the record";
    }
}

// Where no clear place lies in a small cell, a value stands wholly inside it, neither cut by its
// edge nor out of it, or is left out and counted: the cardiothoracic ratio's box (three lines) and both values of a
// heart score (each wider than half the cell) in a 4 x 4 cell of the 1600 x 1000 screen, and in
// a 3 x 3 one, their figures as tall as the cell.
TEST_F(CellPlacement, ValuesStayWhollyInASmallCell)
{
    const std::vector<Placing> &p = familyplacings::placings();
    // The figures fill the cell's height, as on CT_small at fit, where they take most of the
    // image: no place in the cell leaves them clear.
    const Row rows[] = {
        {"cardiothoracic ratio in 4x4", {400, 139}, 70, {familyplacings::kCardioThoracicRatio}},
        {"heart score in 4x4", {400, 139}, 55, {p[9]}},
        {"cardiothoracic ratio in 3x3", {533, 185}, 93, {familyplacings::kCardioThoracicRatio}},
        {"heart score in 3x3", {533, 185}, 74, {p[9]}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ShownCell cell(row.cell, row.measured);
        ASSERT_TRUE(cell.ready());
        cell.view(row.zoom, middleOf(row.measured.front()));
        const ShownCell::Drawn drawn = cell.paint(row.name);
        // A value with no clear place is left out and counted, never drawn cut or covered.
        ASSERT_TRUE(!shownValues(drawn).empty() || cell.container().HiddenValues() > 0) << "a value vanished uncounted";
        EXPECT_EQ(joined(cutFaults(drawn)), "");
        EXPECT_EQ(joined(outFaults(drawn)), "");
    }
}

// Zoomed in so far that what a value names (an angle's vertex, the crossing of a hallux's
// axes, the gap between a Cobb's lines) lies out of the cell, the value stands by the part of
// its figure that shows, joined to it by a leader that stays in the cell.
TEST_F(CellPlacement, AValueStandsByThePartOfItsFigureThatShows)
{
    const std::vector<Placing> &p = familyplacings::placings();
    // The image point of a click of a placing (the board shows the image 1:1, y upward).
    const auto at = [](const Placing &placing, size_t i) {
        return QPointF(placing.points[i].x(), kImage.height() - placing.points[i].y());
    };
    const Row rows[] = {
        {"angle at Z 800 %", {1600, 700}, 800, {p[3]}, at(p[3], 2)},
        {"angle at Z 2000 %", {1600, 700}, 2000, {p[3]}, at(p[3], 2)},
        {"hallux valgus at Z 800 %", {1600, 700}, 800, {p[7]}, at(p[7], 7)},
        {"hallux valgus at Z 2000 %", {1600, 700}, 2000, {p[7]}, at(p[7], 7)},
        {"Cobb at Z 400 %", {1600, 700}, 400, {p[6]}, at(p[6], 1)},
        {"Cobb at Z 800 % in 2x2", {800, 278}, 800, {p[6]}, at(p[6], 1)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ShownCell cell(row.cell, row.measured);
        ASSERT_TRUE(cell.ready());
        cell.view(row.zoom, row.centre);
        const ShownCell::Drawn drawn = cell.paint(row.name);
        EXPECT_EQ(joined(cellFaults(drawn)), "");
        const CUIInstanceDisplayStatus &s = cell.status();
        CAnno &a = *cell.container().GetAnnotation(0);
        EXPECT_EQ(joined(labelclearance::viewFaults(a, s.imageScreenRect, s.imageRect, s.imageArea)), "");
    }
}

// One of each of the nine families on one image: no value covers another, at fit in a full
// cell and at 1:1, where all show. In a 2 x 2 and a 3 x 3 cell of the 1600 x 1000 screen their
// seventeen values and the ratio's box take more room than the cell has beside its corner lines:
// there too none covers another, and those left out are counted.
TEST_F(CellPlacement, NoValueCoversAnother)
{
    const std::vector<Placing> nine = familyplacings::nineFamilies();
    const struct Crowd {
        Row row;
        bool allShow;
    } rows[] = {
        {{"nine families at fit", {1600, 700}, 0, nine}, true},
        {{"nine families at 1:1", {1600, 700}, 100, nine}, true},
        {{"nine families in 2x2", {800, 278}, 0, nine}, false},
        {{"nine families in 3x3", {533, 185}, 0, nine}, false},
    };
    for (const auto &[row, allShow] : rows) {
        SCOPED_TRACE(row.name);
        ShownCell cell(row.cell, row.measured);
        ASSERT_TRUE(cell.ready());
        ASSERT_EQ(cell.annotations(), 9);
        cell.view(row.zoom, QPointF(300, 200));
        std::vector<QString> records;
        for (int i = 0; i < cell.annotations(); ++i)
            records.push_back(cell.container().GetAnnotation(i)->ToString());
        const ShownCell::Drawn drawn = cell.paint(row.name);
        EXPECT_GE(shownValues(drawn).size() + size_t(cell.container().HiddenValues()), 9u);
        if (allShow) {
            EXPECT_EQ(cell.container().HiddenValues(), 0);
        }
        EXPECT_EQ(joined(overEachOther(drawn)), "");
        EXPECT_EQ(joined(cellFaults(drawn)), "");
        for (int i = 0; i < cell.annotations(); ++i)
            EXPECT_EQ(cell.container().GetAnnotation(i)->ToString(), records[size_t(i)]) << "a paint wrote record " << i;
    }
}

namespace {

// A value that lies over a panel (the ratio's box) it is not a row of.
QStringList overPanels(const ShownCell::Drawn &d)
{
    const labelclearance::Drawn drawn = labelclearance::read(d.annotations);
    QStringList faults;
    for (const QRectF &value : shownValues(d))
        for (const QRectF &panel : drawn.panels)
            if (value.intersects(panel) && !panel.contains(value))
                faults << QStringLiteral("value %1 over the box %2")
                              .arg(labelclearance::describe(value), labelclearance::describe(panel));
    return faults;
}

} // namespace

// CT_small's own cell: its 128 x 128 image at its pixel spacing with its corner lines, axial
// markers and scale bar, one of each of the nine families on it as a user places them, in a 3 x 3
// and a 4 x 4 of the 1600 x 1000 screen. No value stands under another value, the ratio's box, a
// corner line, a marker or the scale bar, and none is cut by the cell's edge: those that find no
// such room are left out, and the cell says how many, clear of the rest. The cell shown alone
// holds them all.
TEST_F(CellPlacement, ACrowdedCellShowsEachValueWholeOrSaysHowManyItHides)
{
    const std::vector<Placing> nine = familyplacings::nineFamilies();
    const QSize alone(1600, 860);
    int all = 0;
    {
        ShownCell cell(alone, nine, kCtSmall);
        ASSERT_TRUE(cell.ready());
        ASSERT_EQ(cell.annotations(), 9);
        const ShownCell::Drawn drawn = cell.paint("nine families on CT_small alone");
        all = int(shownValues(drawn).size());
        EXPECT_GE(all, 17);
        EXPECT_EQ(cell.container().HiddenValues(), 0);
        EXPECT_EQ(drawn.note.toStdString(), "");
        EXPECT_EQ(joined(overEachOther(drawn)), "");
        EXPECT_EQ(joined(cellFaults(drawn)), "");
    }
    const struct {
        const char *name;
        QSize cell;
    } rows[] = {{"nine families on CT_small in 3x3", {533, 185}},
                {"nine families on CT_small in 4x4", {400, 139}},
                // Low cells whose lines leave no gap as long as the note: lines give way to it.
                {"nine families on CT_small in a cell of 240 x 60", {240, 60}},
                {"nine families on CT_small in a cell of 180 x 65", {180, 65}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ShownCell cell(row.cell, nine, kCtSmall);
        ASSERT_TRUE(cell.ready());
        const ShownCell::Drawn drawn = cell.paint(row.name);
        EXPECT_EQ(joined(overEachOther(drawn)), "");
        EXPECT_EQ(joined(overPanels(drawn)), "");
        EXPECT_EQ(joined(cellFaults(drawn)), "");
        const int hidden = cell.container().HiddenValues();
        EXPECT_GT(hidden, 0) << "the cell holds every value: not the crowd it should be";
        EXPECT_EQ(int(shownValues(drawn).size()) + hidden, all);
        const QString said = hidden == 1 ? QStringLiteral("1 value hidden") : QStringLiteral("%1 values hidden").arg(hidden);
        EXPECT_EQ(drawn.note.toStdString(), said.toStdString());
        EXPECT_TRUE(drawn.view.contains(drawn.noteBox)) << labelclearance::describe(drawn.noteBox).toStdString();
        for (const QRectF &value : shownValues(drawn))
            EXPECT_FALSE(value.intersects(drawn.noteBox)) << labelclearance::describe(value).toStdString();
    }
}

namespace {

// The value texts drawn in the view, each as often as it is drawn.
QStringList shownTexts(const ShownCell::Drawn &d)
{
    QStringList texts;
    for (const platform::Primitive &p : d.annotations)
        if (p.kind == platform::Primitive::Kind::Text && !p.text.trimmed().isEmpty() && p.layout.bounds.intersects(d.view))
            texts << p.text;
    return texts;
}

// The texts of `wanted` that `drawn` lacks, counted as often as they are wanted.
QStringList missing(const QStringList &wanted, QStringList drawn)
{
    QStringList lacking;
    for (const QString &text : wanted)
        if (!drawn.removeOne(text))
            lacking << text;
    return lacking;
}

} // namespace

// Selecting a figure in a crowded cell shows every value of it, the others giving way: the
// values hidden for want of room are a click away, not only a double click. Nothing stands over
// another value or what the cell writes, and what is left out is still counted.
TEST_F(CellPlacement, ASelectedFigureShowsEveryValueInACrowdedCell)
{
    const std::vector<Placing> nine = familyplacings::nineFamilies();
    std::vector<QStringList> own;
    for (const Placing &p : nine) {
        ShownCell alone(QSize(1600, 860), {p}, kCtSmall);
        ASSERT_TRUE(alone.ready());
        own.push_back(shownTexts(alone.paint()));
    }
    const struct {
        const char *name;
        QSize cell;
    } rows[] = {{"3x3", {533, 185}}, {"4x4", {400, 139}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ShownCell cell(row.cell, nine, kCtSmall);
        ASSERT_TRUE(cell.ready());
        const ShownCell::Drawn before = cell.paint();
        const int total = int(shownValues(before).size()) + cell.container().HiddenValues();
        std::vector<QString> records;
        for (int i = 0; i < cell.annotations(); ++i)
            records.push_back(cell.container().GetAnnotation(i)->ToString());
        int hiddenBefore = 0;
        for (size_t i = 0; i < nine.size(); ++i) {
            SCOPED_TRACE(i);
            const bool lackedBefore = !missing(own[i], shownTexts(before)).isEmpty();
            cell.container().DeselectAll();
            cell.container().GetAnnotation(int(i))->SetSelected(true);
            const ShownCell::Drawn drawn = cell.paint();
            EXPECT_EQ(missing(own[i], shownTexts(drawn)).join(u'|').toStdString(), "");
            EXPECT_EQ(joined(overEachOther(drawn)), "");
            EXPECT_EQ(joined(cellFaults(drawn)), "");
            EXPECT_EQ(int(shownValues(drawn).size()) + cell.container().HiddenValues(), total);
            for (int k = 0; k < cell.annotations(); ++k)
                EXPECT_EQ(cell.container().GetAnnotation(k)->ToString(), records[size_t(k)]) << "a paint wrote record " << k;
            hiddenBefore += lackedBefore;
        }
        EXPECT_GT(hiddenBefore, 0) << "no figure had a value hidden: not the crowd it should be";
        cell.container().DeselectAll();
        const ShownCell::Drawn after = cell.paint();
        EXPECT_EQ(shownTexts(after).join(u'|').toStdString(), shownTexts(before).join(u'|').toStdString());
    }
}

// A cell that leaves values out says how many as it is shown, the pointer nowhere near: the paint
// that first leaves them out has values over the note's room, and the cell paints again for it.
TEST_F(CellPlacement, ACellSaysHowManyValuesItHidAsItIsShown)
{
    QTemporaryDir dir;
    generalcell::Viewer v;
    ASSERT_TRUE(v.open(generalcell::writeImage(dir.filePath("crowded.dcm"), 600, 400, "0.5\\0.5"), QSize(420, 190)));
    for (const Placing &p : familyplacings::nineFamilies()) {
        toolrecords::Board board(1);
        familyplacings::place(board, p);
        ASSERT_EQ(board.c.GetAnnotationCount(), 1);
        v.container->AddAnnotation(CAnnoTypeRegistry::CloneOf(*board.c.GetAnnotation(0)));
    }
    v.window.cell()->update();
    const auto said = [&] {
        platform::RecordingGraphics own(&platform::QtTextMeasurer::instance());
        v.window.cell()->DrawHiddenValuesNote(own);
        return std::any_of(own.primitives().begin(), own.primitives().end(), [](const platform::Primitive &p) {
            return p.kind == platform::Primitive::Kind::Text && p.text.contains(QStringLiteral("hidden"));
        });
    };
    EXPECT_TRUE(QTest::qWaitFor(said, 2000));
    EXPECT_GT(v.container->HiddenValues(), 0);
}

