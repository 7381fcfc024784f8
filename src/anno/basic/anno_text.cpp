// Self
#include "anno/basic/anno_text.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/core/anno_view_data.h"
#include "platform/text_measurer.h"

namespace geo = annogeometry;

namespace {

// DrawText's edit-control, word-break and vertical-centre flags: wrapped lines from the top
// left, no partly visible last line.
constexpr unsigned kTextFlags = platform::DtEditControl | platform::DtWordBreak | platform::DtVCenter;

} // namespace

CAnnoText::CAnnoText()
    : CAnnoBoxText(AnnoText)
    , m_minTextHeight(Tolerance)
{ }

int CAnnoText::ScaledFontSize() const
{
    return geo::truncToInt(float(FontSize) * Scale);
}

platform::Font CAnnoText::BoxFont(int size) const
{
    return platform::Font::fromPointTenths(FontName, size);
}

int CAnnoText::FitFontSize(int size, const platform::Graphics &graphics, QPoint a, QPoint b) const
{
    if (m_text.isEmpty())
        return size;
    const int cy = graphics.gdiTextExtent(m_text.left(1), BoxFont(size)).height();
    const int boxHeight = std::abs(b.y() - a.y());
    if (cy > 0 && boxHeight < cy)
        size = geo::truncToInt(double(size) * boxHeight / cy);
    return size;
}

void CAnnoText::DrawTextInBox(platform::Graphics &graphics, QPoint a, QPoint b, const QString &text, int size)
{
    const platform::Font font = BoxFont(size);
    const platform::Rect r = basicgeo::NormalizedBox(a, b);
    const QRect box = r.toQRect();
    // Only what can show is laid out: the box holds at most maxLines lines of at most W + 1
    // characters (none is narrower than a pixel), and a line more decides how the last one
    // breaks. A loaded text of thousands of characters then costs what a short one does.
    const platform::FontMetrics fm = graphics.measurer().metrics(font);
    const qreal lineHeight = fm.lineSpacing > 0 ? fm.lineSpacing : fm.ascent + fm.descent;
    const int maxLines = lineHeight > 0 ? std::max(1, int(r.height() / lineHeight)) : 1;
    const qsizetype cap = qsizetype(maxLines + 1) * (r.width() + 1);
    const QString shown = text.size() > cap ? text.left(cap) : text;
    for (const QPoint shift : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
        graphics.gdiDrawText(shown, font, Qt::black, box.translated(shift), kTextFlags);
    bool overflow = false;
    graphics.gdiDrawText(shown, font, platform::colorFromRef(FontColor), box, kTextFlags, &overflow);
    m_overflow = overflow || shown.size() < text.size();
}

QRect CAnnoText::ShownBox(platform::Graphics &graphics, QPoint a, QPoint b, int size, const QRect &view) const
{
    const QRect box0 = basicgeo::NormalizedBox(a, b).toQRect();
    if (m_text.isEmpty() || box0.width() <= 0)
        return box0;
    // A text longer than the view can hold is measured only as far as the view's lines reach.
    const platform::Font font = BoxFont(size);
    const platform::TextMeasurer &measurer = graphics.measurer();
    const platform::FontMetrics fm = measurer.metrics(font);
    const qreal lineHeight = fm.lineSpacing > 0 ? fm.lineSpacing : fm.ascent + fm.descent;
    const int viewLines = lineHeight > 0 ? std::max(1, int(std::max(view.height(), box0.height()) / lineHeight)) : 1;
    const qsizetype cap = qsizetype(viewLines + 1) * (std::max(view.width(), box0.width()) + 1);
    const QString measured = m_text.size() > cap ? m_text.left(cap) : m_text;
    // As wide as its lines need within the view (a box placed by a click is a few letters wide
    // whatever the text), so that they break at words. A note out of the view stays out.
    const auto [line, word]
        = basicgeo::NoteTextWidths(measured, [&](const QString &s) { return measurer.advance(font, s); });
    const QRect placed = basicgeo::NoteBoxAcross(box0, line, word, box0.intersects(view) ? view : QRect());
    // The lines it wraps to at that width.
    const QRect need = graphics.gdiDrawText(measured, font, Qt::black, placed, kTextFlags | platform::DtCalcRect);
    if (need.height() <= placed.height())
        return placed;
    QRect box = placed;
    box.setHeight(std::min(need.height() + 1, std::max(placed.height(), view.height())));
    // A note on the screen stays on it whole; one out of it stays out.
    if (!view.isEmpty() && placed.intersects(view)) {
        if (box.bottom() > view.bottom())
            box.moveBottom(view.bottom());
        if (box.top() < view.top())
            box.moveTop(view.top());
    }
    return box;
}

void CAnnoText::DrawTrackingBox(platform::Graphics &graphics, QPoint a, QPoint b)
{
    platform::Rect r = basicgeo::NormalizedBox(a, b);
    r.inflate(4, 4);
    const QPolygon sides = basicgeo::BoxSides(r);
    graphics.gdiPolyline(Qt::black, 3, sides);
    graphics.gdiPolyline(platform::colorFromRef(LineColor), 1, sides);
}

bool CAnnoText::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    m_measurer = &graphics.measurer();
    if (Points.size() != 4)
        return true;
    QPoint s0, s3;
    ScreenCorners(display, image, &s0, &s3);
    const int size = FitFontSize(ScaledFontSize(), graphics, s0, s3);
    // The whole text shows at every zoom: a box that has become too small for it on the screen
    // grows to hold it, in the view.
    QRect view = display.toQRect();
    if (ViewData && geo::IsValidRect(ViewData->ShownArea))
        view &= ViewData->ShownArea.toQRect();
    const QRect shown = ShownBox(graphics, s0, s3, size, view);
    m_shown = shown;
    m_shownDisplay = display;
    m_shownImage = image;
    DrawTextInBox(graphics, shown.topLeft(), shown.topLeft() + QPoint(shown.width(), shown.height()), m_text, size);
    if (m_overflow && !Selected) {
        const int w = std::max(4, geo::truncToInt(GetAnchorSize() / 4.0));
        const QPolygonF triangle({QPointF(s0), QPointF(s0.x() - 2 * w, s0.y()), QPointF(s0.x(), s0.y() - 2 * w)});
        graphics.save();
        graphics.setSmoothingMode(platform::SmoothingMode::None);
        graphics.fillPolygon(platform::Brush::solid(platform::colorFromRef(FontColor)), triangle);
        graphics.drawPolygon(platform::Pen::of(Qt::black), triangle);
        graphics.restore();
    }
    DrawDraggedHandle(graphics, display, image);
    return true;
}

void CAnnoText::DrawTracking(platform::Graphics &graphics, QPoint a, QPoint b, bool fitted)
{
    m_measurer = &graphics.measurer();
    const int size = fitted ? FitFontSize(ScaledFontSize(), graphics, a, b) : ScaledFontSize();
    DrawTrackingBox(graphics, a, b);
    DrawTextInBox(graphics, a, b, m_text, size);
}

bool CAnnoText::PrepareTextBox(const platform::Rect &image, const platform::Rect &display)
{
    if (Points.size() != 4)
        return false;
    if (geo::IsValidRect(image) && geo::IsValidRect(display)) {
        const platform::TextMeasurer &measurer = m_measurer ? *m_measurer : platform::QtTextMeasurer::instance();
        const platform::Font font = BoxFont(ScaledFontSize());
        const platform::FontMetrics fm = measurer.metrics(font);
        const int width = int(std::ceil(measurer.advance(font, QStringLiteral("A"))));
        const int height = int(std::ceil(fm.ascent + fm.descent));
        Tolerance = qint16(geo::truncToInt(width * (double(image.width()) / display.width())));
        m_minTextHeight = geo::truncToInt(height * (double(image.height()) / display.height()));
    }
    const QPoint drag = Points[3] - Points[0];
    if (std::abs(drag.x()) <= Tolerance && std::abs(drag.y()) <= m_minTextHeight) {
        // A click rather than a drag (less than a letter either way): a box of twelve letters
        // by one and a half lines from the click, right and down on the screen (image y grows
        // upward), so that what is typed next goes into the text instead of picking tools. A
        // thin drag is still too small for a text.
        const int boxWidth = std::max(12 * int(Tolerance), int(Tolerance) + 1);
        const int boxHeight = std::max(m_minTextHeight * 3 / 2, m_minTextHeight + 1);
        Points = basicgeo::BoxFromCorners(Points[0], Points[0] + QPoint(boxWidth, -boxHeight));
    }
    return basicgeo::IsBoxLargerThan(Points, Tolerance, m_minTextHeight);
}

int CAnnoText::RunCommand(AnnoCommand command, const AnnoCommandArgs &args)
{
    if (command == AnnoCommand::PrepareTextBox)
        return PrepareTextBox(args.image, args.display) ? 1 : 0;
    return CAnnoBoxText::RunCommand(command, args);
}

platform::Rect CAnnoText::EditorBox(const platform::Rect &display, const platform::Rect &image) const
{
    if (Points.size() != 4 || !geo::IsValidRect(display) || !geo::IsValidRect(image))
        return {};
    const QPoint s0 = geo::ImageToScreenPoint(Points[0].x(), Points[0].y(), display, image);
    const QPoint s3 = geo::ImageToScreenPoint(Points[3].x(), Points[3].y(), display, image);
    platform::Rect r = basicgeo::NormalizedBox(s0, s3);
    r.right += 1;
    r.bottom += 1;
    return r;
}

QRectF CAnnoText::WrittenBox(const platform::Rect &display, const platform::Rect &image) const
{
    if (Points.size() != 4 || !geo::IsValidRect(display) || !geo::IsValidRect(image))
        return QRectF();
    if (!m_shown.isEmpty() && m_shownDisplay == display && m_shownImage == image)
        return QRectF(m_shown);
    QPoint s0, s3;
    ScreenCorners(display, image, &s0, &s3);
    return QRectF(basicgeo::NormalizedBox(s0, s3).toQRect());
}

int CAnnoText::HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    const int hit = CAnnoBoxText::HitTest(screen, display, image);
    if (hit != 0 || Points.size() != 4 || m_shown.isEmpty() || m_shownDisplay != display || m_shownImage != image
        || !m_shown.contains(screen))
        return hit;
    SelectedPoint = -1;
    State = InsideResult();
    return State;
}

QString CAnnoText::ToString() const
{
    return BoxRecord();
}

bool CAnnoText::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    return ReadBoxRecord(reader);
}
