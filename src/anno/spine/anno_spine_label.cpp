// Self
#include "anno/spine/anno_spine_label.h"

// std
#include <algorithm>
// Local
#include "anno/basic/anno_basic_record.h"
#include "anno/core/anno_command.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_record.h"
#include "anno/spine/spine_geometry.h"

namespace geo = annogeometry;

namespace {

// Places, draws, hits and stores a run of spine labels, naming each click from a level that steps
// on by itself. Points, Labels and LabelBoxes run in parallel by index: AddImagePoint and
// RemoveLastPoint change them together, while OnDraw fills the boxes that HitTest searches, so a
// hit needs a paint first. NextLevel carries the state between clicks: SetFirstLevel seeds it, a
// placed point takes it and a removal hands it back. ToString and FromString turn the labels into
// a record and back, one token per label.
QString labelToken(const CAnnoSpineLabel::_LABEL_INFO_ &label)
{
    // The colour is written as a signed 32-bit number, so one with the top bit set comes out
    // negative; parseLabelToken accepts both forms.
    return QStringLiteral("%1#%2#%3#%4")
        .arg(label.level)
        .arg(label.fontName)
        .arg(label.fontSize)
        .arg(qint32(label.fontColor));
}

// "level#font#size#colour"; the font name may itself hold "#".
bool parseLabelToken(const QString &token, CAnnoSpineLabel::_LABEL_INFO_ *label)
{
    // The fields are taken from both ends: "3#A#B#6#255" splits into five parts, level 3 first,
    // size 6 and colour 255 last, and the two parts between are joined again as the font name
    // "A#B".
    const QStringList parts = token.split(QLatin1Char('#'));
    if (parts.size() < 4)
        return false;
    bool levelOk = false, sizeOk = false, colorOk = false;
    const int level = parts.first().trimmed().toInt(&levelOk);
    const int size = parts.at(parts.size() - 2).trimmed().toInt(&sizeOk);
    const QString colorText = parts.last().trimmed();
    qint64 color = colorText.toLongLong(&colorOk);
    // The range spans signed and unsigned 32-bit values, so -1 and 4294967295 both pass and give
    // the same colour after the cast to quint32.
    if (!levelOk || !sizeOk || !colorOk || color < -2147483648LL || color > 4294967295LL)
        return false;
    // The label is written only once every field has passed, so a bad token leaves it as it was.
    label->level = level;
    label->fontName = parts.mid(1, parts.size() - 3).join(QLatin1Char('#'));
    label->fontSize = size;
    label->fontColor = platform::ColorRef(quint32(color));
    return true;
}

} // namespace

CAnnoSpineLabel::CAnnoSpineLabel()
    : CAnnoSpineLabel(AnnoSpineLabel)
{ }

CAnnoSpineLabel::CAnnoSpineLabel(int type)
{
    // Derived tools pass their own type number through this constructor.
    Type = type;
    Mode = 0;
}

CAnnoSpineLabel::~CAnnoSpineLabel() = default;

QString CAnnoSpineLabel::GetVertebraName(int level)
{
    return spinegeo::VertebraName(level);
}

QString CAnnoSpineLabel::GetDiscName(int level)
{
    return spinegeo::DiscName(level);
}

int CAnnoSpineLabel::GetNextVertebraLevel(int level) const
{
    return spinegeo::NextVertebraLevel(level, IncludeC8, IncludeL6);
}

int CAnnoSpineLabel::GetNextDiscLevel(int level) const
{
    return spinegeo::NextDiscLevel(level, IncludeC8, IncludeL6);
}

int CAnnoSpineLabel::GetRequiredPointCount() const
{
    return std::max(1, spinegeo::LevelCount(FirstLevel, DiscLabels != 0, IncludeC8, IncludeL6));
}

void CAnnoSpineLabel::SetFirstLevel(int level)
{
    // Both move together so that the next click starts at the new level; labels already placed
    // keep theirs.
    FirstLevel = level;
    NextLevel = level;
}

QString CAnnoSpineLabel::LevelName(int level) const
{
    return DiscLabels ? GetDiscName(level) : GetVertebraName(level);
}

platform::Rect CAnnoSpineLabel::GetLabelBox(int i) const
{
    return i >= 0 && i < int(LabelBoxes.size()) ? LabelBoxes[size_t(i)] : platform::Rect();
}

void CAnnoSpineLabel::CopyFrom(const CAnnoSpineLabel &other)
{
    CAnno::CopyFrom(other);
    DiscLabels = other.DiscLabels;
    IncludeC8 = other.IncludeC8;
    IncludeL6 = other.IncludeL6;
    FirstLevel = other.FirstLevel;
    NextLevel = other.NextLevel;
    Labels = other.Labels;
    // Boxes belong to the other object's last paint, so the copy starts with empty ones, one per
    // label, until it is drawn itself.
    LabelBoxes.assign(Labels.size(), platform::Rect());
}

void CAnnoSpineLabel::ApplyToolSettings(const AnnoToolSettings &settings)
{
    // Without spine-label words the current options stay.
    if (!settings.spineLabelWords)
        return;
    SetDiscLabels(settings.spineLabelWords[0]);
    SetIncludeC8(settings.spineLabelWords[1] != 0);
    SetIncludeL6(settings.spineLabelWords[2] != 0);
    SetFirstLevel(settings.spineLabelWords[3]);
}

int CAnnoSpineLabel::RunCommand(AnnoCommand command, const AnnoCommandArgs &args)
{
    switch (command) {
    case AnnoCommand::GetIncludeC8:
        return IncludeC8 ? 1 : 0;
    case AnnoCommand::GetIncludeL6:
        return IncludeL6 ? 1 : 0;
    default:
        return CAnnoResultPanelUtils::RunCommand(command, args);
    }
}

QPoint CAnnoSpineLabel::RemoveLastPoint()
{
    if (Points.empty())
        return QPoint(-1, -1);
    // The level is read before the entry is dropped: with labels at levels 3 and 4, removing the
    // last makes 4 the next level again.
    if (!Labels.empty()) {
        NextLevel = Labels.back().level;
        Labels.pop_back();
    }
    if (LabelBoxes.size() > Labels.size())
        LabelBoxes.resize(Labels.size());
    return CAnno::RemoveLastPoint();
}

bool CAnnoSpineLabel::SetSelected(bool selected)
{
    Selected = selected;
    return true;
}

bool CAnnoSpineLabel::AllPointsInRect(platform::Rect r) const
{
    if (Points.size() < 2)
        return false;
    r.normalize();
    return std::any_of(Points.begin(), Points.end(), [&r](const QPoint &p) { return r.contains(p); });
}

bool CAnnoSpineLabel::DrawAnchors(platform::Graphics &, const platform::Rect &, const platform::Rect &) const
{
    return true;
}

bool CAnnoSpineLabel::AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    // The click is stored in the image frame, so the label stays on its vertebra when the view is
    // zoomed or panned.
    const QPoint p = geo::ScreenToImagePoint(screen.x(), screen.y(), display, image);
    return AddImagePoint(p.x(), p.y());
}

bool CAnnoSpineLabel::AddImagePoint(int x, int y)
{
    // The limit is tested before anything is added, which keeps the three lists equally long.
    if (GetPointCount() >= kMaxLabels)
        return false;
    Points.emplace_back(x, y);
    // The label keeps the font of this moment; a later font change does not reach it.
    Labels.push_back(_LABEL_INFO_ {NextLevel, FontName, FontSize, FontColor});
    LabelBoxes.emplace_back();
    // The count already includes the new point. With three labels required, the level steps after
    // the first and second, but stays at the third instead of running off the end of the table.
    if (GetPointCount() != GetRequiredPointCount())
        NextLevel = DiscLabels ? GetNextDiscLevel(NextLevel) : GetNextVertebraLevel(NextLevel);
    return true;
}

bool CAnnoSpineLabel::OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
{
    if (!geo::AreValidRects(display, image))
        return false;
    LabelBoxes.resize(Points.size());
    return WithOwnRendering(graphics, [&] {
        // While placed or selected the boxes show in the handle colour.
        const platform::ColorRef lineColor = LineColor;
        // LineColor is only borrowed for this paint and put back after the loop, so the label's
        // own colour survives.
        if (IsIncomplete() || Selected)
            LineColor = AnchorColor;
        for (size_t i = 0; i < Points.size(); ++i) {
            const QPointF s = geo::ImageToScreenPoint(Points[i].x(), Points[i].y(), display, image);
            // A point without a label entry gets -1, a level outside the table, instead of a read
            // past the list.
            const int level = i < Labels.size() ? Labels[i].level : -1;
            LabelBoxes[i] = DrawLabelBoxF(graphics, s, s, LevelName(level));
        }
        LineColor = lineColor;
        return true;
    });
}

bool CAnnoSpineLabel::DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                        const platform::Rect &image)
{
    SetAnchorPoint(x, y);
    return Draw(graphics, display, image);
}

bool CAnnoSpineLabel::DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                       const platform::Rect &image)
{
    if (Creating)
        SelectedPoint = -2;
    const QPoint point(x, y);
    // A single label moves by the step since the last position: from (100,100) to (103,98) it
    // shifts by (3,-2). An index without a point moves nothing.
    if (SelectedPoint == -2) {
        MoveByDelta(point);
    } else if (QPoint *p = GetPoint(SelectedPoint)) {
        *p += point - LastTrackPoint;
    }
    // Updated after the move, since the next step is measured from here.
    LastTrackPoint = point;
    return Draw(graphics, display, image);
}

int CAnnoSpineLabel::HitTest(QPoint screen, const platform::Rect &, const platform::Rect &)
{
    // Derived classes size the boxes themselves, so the shorter list bounds the search.
    const size_t n = std::min(Points.size(), LabelBoxes.size());
    for (size_t i = 0; i < n; ++i) {
        // Where boxes overlap, the label placed first is taken.
        if (LabelBoxes[i].contains(screen)) {
            SelectedPoint = int(i);
            State = StateWhole;
            return StateWhole;
        }
    }
    // A miss resets the state but leaves SelectedPoint as it was.
    State = StateIdle;
    return StateIdle;
}

QString CAnnoSpineLabel::FormatExtra() const
{
    // FromString reads these four fields in this same order, directly after the head.
    return annorecord::field(DiscLabels) + annorecord::field(IncludeC8 ? 1 : 0) + annorecord::field(IncludeL6 ? 1 : 0)
        + annorecord::field(FirstLevel);
}

QString CAnnoSpineLabel::ToString() const
{
    QString record = FormatRecord();
    for (const _LABEL_INFO_ &label : Labels)
        record += annorecord::field(labelToken(label));
    return record;
}

bool CAnnoSpineLabel::FromString(const QString &record)
{
    // Everything is parsed into locals first; the object is touched only from applyHead on, when
    // no check is left to fail.
    annorecord::Reader reader(record);
    annobasic::RecordHead head;
    int disc = 0, c8 = 0, l6 = 0, first = 0;
    if (!annobasic::readHead(reader, true, &head) || !reader.readInt(&disc) || !reader.readInt(&c8)
        || !reader.readInt(&l6) || !reader.readInt(&first))
        return false;
    // Each label has its two coordinates and its token, and nothing follows them.
    if (head.pointCount < 1 || head.pointCount > kMaxLabels || reader.remaining() != 3 * head.pointCount)
        return false;
    std::vector<QPoint> points;
    if (!annobasic::readPoints(reader, head.pointCount, &points))
        return false;
    std::vector<_LABEL_INFO_> labels(points.size());
    for (_LABEL_INFO_ &label : labels) {
        QString token;
        if (!reader.readText(&token) || !parseLabelToken(token, &label))
            return false;
    }
    annobasic::applyHead(*this, head, points);
    DiscLabels = disc;
    IncludeC8 = c8 != 0;
    IncludeL6 = l6 != 0;
    FirstLevel = first;
    // A loaded label is complete; it takes no more points.
    NextLevel = 0;
    Labels = std::move(labels);
    // Empty boxes, one per label, until the first paint places them.
    LabelBoxes.assign(Labels.size(), platform::Rect());
    State = StateIdle;
    return true;
}
