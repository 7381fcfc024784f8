// Self
#include "anno/basic/anno_mark.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/basic_geometry.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "view/cell/anno_property_data.h"

namespace geo = annogeometry;

namespace {

// Edit-control and vertical-centre flags: lines break only where the text breaks them.
constexpr unsigned kMarkFlags = platform::DtEditControl | platform::DtVCenter;

// The width the text takes in a single-byte code page with double-byte characters.
int byteLength(const QString &text)
{
    // Characters up to U+00FF count 1, others 2: two Latin letters and one Chinese character give
    // 4.
    int n = 0;
    for (const QChar c : text)
        n += c.unicode() <= 0xFF ? 1 : 2;
    return n;
}

} // namespace

CAnnoMark::CAnnoMark()
    : CAnnoBoxText(AnnoMark)
{ }

CAnnoMark::CAnnoMark(const QString &text)
    : CAnnoMark()
{
    m_text = text;
}

void CAnnoMark::ApplyToolSettings(const AnnoToolSettings &settings)
{
    // Without a property record the text stays as it was, while the background flag is taken
    // either way.
    if (settings.property)
        m_text = settings.property->DefaultText;
    m_useBackground = settings.useMarkBackground != 0;
}

bool CAnnoMark::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // With no text there would be nothing to show, so the click is refused before a point is
    // stored.
    if (m_text.isEmpty())
        return false;
    return CAnnoBoxText::AddPoint(screen, display, image);
}

platform::Font CAnnoMark::MarkFont(const platform::Graphics &graphics, int height, int charWidth) const
{
    // A cell height of `height` pixels: the em that gives ascent + descent = height.
    platform::Font font = platform::Font::of(FontName, 100, true);
    // Measured at size 100 and scaled: if ascent plus descent is 125 there, a height of 50 gives
    // size 40. A font reporting no height uses the pixel height itself.
    const platform::FontMetrics fm = graphics.measurer().metrics(font);
    const qreal cell = fm.ascent + fm.descent;
    font.size = float(cell > 0 ? height * 100.0 / cell : height);
    font.antialias = false;
    font.averageCharWidth = float(charWidth);
    return font;
}

int CAnnoMark::FitCharWidth(const platform::Graphics &graphics, const QString &text, int w, int h) const
{
    const int n = byteLength(text);
    if (n == 0)
        return 0;
    // Starts from an even share of the width and narrows until the text is at most one pixel too
    // wide, or the width is 1. For w = 100 and a byte length of 8 it starts at 12.
    int cw = std::max(1, w / n);
    while (cw > 1 && graphics.gdiTextExtent(text, MarkFont(graphics, h, cw)).width() - w > 1)
        --cw;
    return cw;
}

void CAnnoMark::DrawMarkInBox(platform::Graphics &graphics, QPoint a, QPoint b, const QString &text)
{
    if (text.isEmpty())
        return;
    const platform::Rect r = basicgeo::NormalizedBox(a, b);
    if (r.isEmpty())
        return;
    const platform::Font font = MarkFont(graphics, r.height(), FitCharWidth(graphics, text, r.width(), r.height()));
    const QRect box = r.toQRect();
    graphics.save();
    graphics.setTextRenderingHint(platform::TextRenderingHint::SingleBitPerPixel);
    // Four black copies, each shifted by one pixel, form an outline; the coloured text must come
    // last to lie on top of them.
    for (const QPoint shift : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
        graphics.gdiDrawText(text, font, Qt::black, box.translated(shift), kMarkFlags);
    graphics.gdiDrawText(text, font, platform::colorFromRef(FontColor), box, kMarkFlags);
    graphics.restore();
}

void CAnnoMark::DrawTrackingBox(platform::Graphics &graphics, QPoint a, QPoint b)
{
    const QPolygon sides = basicgeo::BoxSides(basicgeo::NormalizedBox(a, b));
    // The black line is wider and drawn first, so it shows as a dark rim on both sides of the
    // coloured one.
    graphics.gdiPolyline(Qt::black, 3, sides);
    graphics.gdiPolyline(platform::colorFromRef(LineColor), 1, sides);
}

bool CAnnoMark::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::IsValidRect(display) || !geo::IsValidRect(image))
        return false;
    // Until all four corners exist no text is drawn, yet the paint still counts as done.
    if (Points.size() == 4) {
        QPoint s0, s3;
        ScreenCorners(display, image, &s0, &s3);
        DrawMarkInBox(graphics, s0, s3, m_text);
    }
    DrawDraggedHandle(graphics, display, image);
    return true;
}

void CAnnoMark::DrawTracking(platform::Graphics &graphics, QPoint a, QPoint b, bool)
{
    DrawTrackingBox(graphics, a, b);
    DrawMarkInBox(graphics, a, b, m_text);
}

QString CAnnoMark::ToString() const
{
    // The flag goes last, after the shared box fields, where FromString looks for it.
    return BoxRecord() + annorecord::field(m_useBackground ? 1 : 0);
}

bool CAnnoMark::FromString(const QString &record)
{
    annorecord::Reader reader(record);
    // Returns before the flag is touched, so a failed read keeps the old background setting.
    if (!ReadBoxRecord(reader))
        return false;
    // A record that stops after the points reads as without background.
    int useBackground = 0;
    reader.readInt(&useBackground);
    m_useBackground = useBackground != 0;
    return true;
}

void CAnnoMark::CopyFrom(const CAnnoMark &other)
{
    CopyBoxFrom(other);
    m_useBackground = other.m_useBackground;
}
