#pragma once

// std
#include <cstdlib>
#include <initializer_list>
#include <vector>
// Qt
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>
// Local
#include "anno/core/anno_command.h"
#include "platform/color_ref.h"
#include "platform/graphics.h"
#include "platform/rect.h"

class QImage;
struct AnnoCommandArgs;
struct AnnoToolSettings;
struct _ANNO_PROPERTY_DATA_;
struct _ANNO_VIEW_DATA_;

// The root of every annotation and measurement placed on an image: type id, style, pixel
// spacing, creator and creation time, the points, selection and tracking state, the flip and
// turn state, and the text record through which it is saved (anno_record.h). It draws only its
// handles; the figure, the hit test, the record of a class and the completeness test are each
// class's own. Concrete classes derive from CAnnoEx.
//
// Coordinates. Points are in the image frame, which is bottom-up: a larger y lies higher on
// the display (anno_geometry.h, MapImageToScreenF). "Screen" points are the image cell's client
// pixels. Drawing and hit tests take the display rectangle and the image rectangle of the view
// record, in that order.
//
// Ownership and life. The container that lists an annotation owns it and deletes it through
// the virtual destructor; ViewData points to that container's view record and is not owned.
// Every annotation gets a process-unique Id() at construction (copies get their own): the
// notifications name annotations by it and receivers resolve it through their container.
// User-interface thread only.
class CAnno {
public:
    // Type ids as the records store them. Ids 406 to 408 name base classes that are never
    // stored; 4 is read from old records only and becomes 400 on load.
    enum _ANNO_TYPE_ : int {
        AnnoRect = 0,
        AnnoEllipse = 1,
        AnnoDist = 2,
        AnnoAngle = 3,
        AnnoCobbAngle = 4,
        AnnoText = 5,
        AnnoArrow = 6,
        AnnoMark = 7,
        AnnoFreeLine = 8,
        AnnoCurveLine = 9,
        AnnoCircle = 10,
        AnnoExtendedDist = 11,
        AnnoShutterRect = 100,
        AnnoShutterEllipse = 101,
        AnnoShutterPolygon = 102,
        AnnoShutterFreeDraw = 103,
        AnnoTibialPlateauLevelingOsteotomy = 200,
        AnnoTibialTuberosityAdvancement = 201,
        AnnoNorbergAngle = 210,
        AnnoPercentCoverage = 211,
        AnnoVertebralHeartScore = 212,
        AnnoClockFace = 213,
        AnnoDistractionIndex = 214,
        AnnoFragmentLine = 250,
        AnnoFragmentEllipse = 251,
        AnnoFragmentPolygon = 252,
        AnnoFragmentFreeDraw = 253,
        AnnoFragmentLasso = 254,
        AnnoPoint = 300,
        AnnoCenterPoint = 301,
        AnnoLine = 350,
        AnnoHorizontalLine = 351,
        AnnoVerticalLine = 352,
        AnnoExtendedLine = 353,
        AnnoConjunctiveLine = 354,
        AnnoGridLine = 355,
        AnnoRoiGridLine = 356,
        AnnoCobbAngleEx = 400,
        AnnoOrthogonalAngle = 401,
        AnnoVerticalOrthogonalAngle = 402,
        AnnoCrossAngle = 403,
        AnnoAxisAngle = 404,
        AnnoMiddleAngle = 405,
        AnnoSingleLineAxisAngle = 406,
        AnnoDoubleLineAxisAngle = 407,
        AnnoPerpendicularLineAxisAngle = 408,
        AnnoFreeCrossAngle = 409,
        AnnoVerticalDiscrepancy = 500,
        AnnoHorizontalLevel = 501,
        AnnoVerticalLevel = 502,
        Anno3PointsRatio = 503,
        Anno4PointsRatio = 504,
        AnnoCardioThoracicRatio = 505,
        AnnoCircumscale = 550,
        AnnoCephalometer = 551,
        AnnoRelatoscope = 552,
        AnnoVertexSquare = 553,
        AnnoGeorgesLine = 600,
        AnnoVertebralLine = 601,
        AnnoCervicalSpineCurve = 602,
        AnnoSpineLabel = 603,
        AnnoSagittalSpineAlignmentAnalysis = 604,
        AnnoPelvicParameters = 605,
        AnnoSpondylolisthesis = 606,
        AnnoSpineAnalysis = 607,
        AnnoLumbarSpineCurve = 608,
        AnnoGeorgesLineWithLabel = 609,
        AnnoAcetabularAngle = 700,
        AnnoPelvisAnalysis = 701,
        AnnoCenterEdgeAngle = 702,
        AnnoLegLengthDiscrepancy = 703,
        AnnoFemoralSymmetry = 705,
        AnnoHeadShaftAngle = 706,
        AnnoIliacAngle = 707,
        AnnoTangentialAngle = 708,
        AnnoPodiatryAnalysis = 800,
        AnnoHalluxValgusAngle = 801,
        AnnoHalluxValgusInterphalangeusAngle = 802,
        AnnoInterMetatarsalAngle = 803,
        AnnoDistalMetatarsalArticularAngle = 804,
        AnnoProximalMetatarsalArticularAngle = 805,
        AnnoTibialSesamoidPosition = 806,
        AnnoTypeHighTibialOsteotomy = 901,
        AnnoMetaphysealDiaphysealAngle = 902,
        AnnoLimbDeformityAnalysis = 950,
        AnnoCalibrationLine = 0x7FFFFFF5,
        AnnoCalibrationCircle = 0x7FFFFFF6,
    };
    // HitTest results, also stored as State: 0 idle, 1 the whole annotation (being created or
    // moved), 2 the handle SelectedPoint, 4 points still being collected.
    enum TrackState : int { StateIdle = 0, StateWhole = 1, StateHandle = 2, StateCollecting = 4 };
    // The alpha (of 255) that replaces the alpha of every colour a faded copy draws.
    static constexpr int FadeAlpha = 100;

    explicit CAnno(int type);
    virtual ~CAnno();
    CAnno(const CAnno &) = delete;
    CAnno &operator=(const CAnno &) = delete;

    int Id() const { return m_id; }

    // Style and setup.
    virtual void ApplyProperty(const _ANNO_PROPERTY_DATA_ &property);
    virtual void SetViewData(_ANNO_VIEW_DATA_ *viewData) { ViewData = viewData; }
    _ANNO_VIEW_DATA_ *GetViewData() const { return ViewData; }
    virtual void SetLineColor(platform::ColorRef color) { LineColor = color; }
    virtual platform::ColorRef GetLineColor() const { return LineColor; }
    virtual void SetExtraColor(platform::ColorRef color) { ExtraColor = color; }
    virtual platform::ColorRef GetExtraColor() const { return ExtraColor; }
    // size in tenths of a point.
    virtual bool SetFont(const QString &name, int size, platform::ColorRef color);
    virtual bool SetLine(platform::ColorRef color, int thickness);
    // Millimetres per pixel: x along an image row, y down a column, in the annotation's frame.
    virtual bool SetPixelSpacing(float x, float y);
    virtual float GetSpacingX() const { return SpacingX; }
    virtual float GetSpacingY() const { return SpacingY; }
    virtual bool HasPixelSpacing() const { return SpacingX != 0 && SpacingY != 0; }
    virtual bool IsCalibrated() const { return HasPixelSpacing() && SpacingX > 1e-6f && SpacingY > 1e-6f; }
    virtual bool SetScale(float scale);
    virtual bool SetCreator(const QString &creator);
    virtual bool StampCreationTime();
    virtual int GetType() const { return Type; }
    // The display name of a type id; empty for ids without one.
    virtual QString GetTypeName(int type) const;
    virtual QString GetOwnTypeName() const { return GetTypeName(Type); }
    virtual void SetType(int type) { Type = type; }

    // Points.
    virtual void CopyPoints(const std::vector<QPoint> &points);
    virtual void ClearPoints() { Points.clear(); }
    // The removed point, or (-1, -1) when there is none.
    virtual QPoint RemoveLastPoint();
    virtual void FreePointArray(std::vector<QPoint> &points) { points.clear(); }
    virtual int GetPointCount() const { return int(Points.size()); }
    // The count less the entries v of IndexList with v + 1 not above the count.
    virtual int GetPointCountExcludingIndexList() const;
    // Null for an index outside 0 .. count - 1. Valid until the points change.
    virtual QPoint *GetPoint(int i);
    const QPoint *GetPoint(int i) const;
    virtual int GetRequiredPointCount() const { return RequiredPoints; }
    const std::vector<QPoint> &GetPoints() const { return Points; }
    // The point at i, or (0, 0) for an index the annotation does not hold: what drawing and
    // hit tests read, so that no short point list can lead them past its end.
    QPoint PointAt(int i) const;

    // Records are input. A coordinate further than this from the image origin (image pixels)
    // comes from no image and is refused: it would overflow the display arithmetic at any zoom.
    static constexpr int MaxCoordinate = 1 << 20;
    static bool IsSaneCoordinate(double v) { return v >= -MaxCoordinate && v <= MaxCoordinate; }
    // Pens and fonts far beyond any a user can choose: their sizes enter the drawing
    // arithmetic. A pen in pixels; a font in tenths of a point, as FontSize (10,000 points).
    static constexpr int MaxThickness = 1000;
    static constexpr int MaxFontSize = 100000;
    // The stored point counts a record of the class may hold: least, least + step, ... up to
    // most.
    struct PointCountRange {
        int least = 0;
        int most = 0;
        int step = 1;
    };
    static constexpr int UnboundedPointCount = 100000;
    // The base: at least the required count and at least one point (read after the record,
    // as some classes need more points by a flag of the record). A class whose finished
    // records hold other counts (boxes with their derived corners, figures of any length)
    // states them beside its FromString.
    virtual PointCountRange RecordPointCounts() const;
    // Why the annotation just read from a record cannot stand: a point count outside
    // RecordPointCounts, a coordinate beyond MaxCoordinate, a pen or font beyond their
    // bounds; empty when it can. Classes that keep points or numbers of their own beside the
    // point list add their checks. Only records read from files pass here: copies made in
    // memory are the program's own.
    virtual QString CheckRecord() const;
    virtual bool IsSelected() const { return Selected; }
    virtual bool SetSelected(bool selected);
    // False with fewer than 2 points; else every point inside r (normalised; right and bottom
    // edges outside). r in image coordinates.
    virtual bool AllPointsInRect(platform::Rect r) const;

    // Handles, drawn at screen points.
    virtual void DrawAnchor(platform::Graphics &graphics, int x, int y) const;
    // The same through the annotation's own smoothing mode.
    virtual void DrawAnchorOnDC(platform::Graphics &graphics, int x, int y) const;
    // Nothing (true) when not selected; false for a rectangle without area; else a handle at
    // every point.
    virtual bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                             const platform::Rect &image) const;
    virtual bool DrawAnchorsOnDC(platform::Graphics &graphics, const platform::Rect &display,
                                 const platform::Rect &image) const;
    virtual float GetAnchorSize() const { return float(AnchorSize + Thickness - 1); }

    // Orientation: width and height of the image before the operation.
    virtual bool FlipPoints(bool vertical, int width, int height);
    virtual void UpdateFlipState(bool vertical);
    // direction true turns clockwise on the display (-90 degrees), false counter-clockwise.
    virtual bool RotatePoints(bool direction, int width, int height);
    virtual void UpdateRotateState(bool direction);
    int GetFlipState() const { return FlipState; }
    int GetRotateState() const { return RotateState; }

    // Same point count and every pair within 2 pixels on both axes.
    virtual bool IsEqual(const CAnno &other) const;
    // x + d and y - d for every point; returns the count.
    virtual int OffsetPoints(int d);
    // Adds (point - LastTrackPoint) to every point; LastTrackPoint stays.
    virtual void MoveByDelta(QPoint point);
    // Adds d to the points at these indices; an index outside the points is passed over, so a
    // drag of a part that a short record lacks moves what there is.
    void MovePoint(int i, QPoint d);
    void MovePoints(std::initializer_list<int> indices, QPoint d);
    virtual bool FitToRect(const platform::Rect &display, const platform::Rect &image, float percent);
    // Maps a screen point to the image and appends it.
    virtual bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image);
    // Appends an image point; classes that derive points from the placed ones add them here.
    // The loading of old records goes through it.
    virtual bool AddImagePoint(int x, int y);
    virtual bool UpdateGeometry() { return true; }
    // The working copy of a move or handle drag: ResetTrackPoint fills it from the points when
    // the drag starts (and sets LastTrackPoint to (0, 0)), the tracking draws change it, and
    // CommitTrackedPoints writes it back at the release. Classes that keep no copy move their
    // points in the tracking draws themselves; the base commits nothing. False when the class
    // cannot take or give its copy (too few points); the container then leaves it alone.
    virtual bool ResetTrackPoint();
    virtual bool CommitTrackedPoints() { return true; }
    // The options of a creating tool that the class reads (anno_command.h); nothing in the base.
    virtual void ApplyToolSettings(const AnnoToolSettings &settings) { }
    // A command of the class's family (anno_command.h); 0, nothing changed, in the base.
    virtual int RunCommand(AnnoCommand command, const AnnoCommandArgs &args) { return 0; }
    // The lasso fragment follows the image's edges from the last mouse point (screen) while it
    // is drawn; buffer is the cell's 8-bit picture of the image, imageWidth x imageHeight, or
    // null. True while it has work left at that point (a later call at the same point goes on
    // with it). The base does nothing.
    virtual bool SeekEdge(QPoint last, const QImage *buffer, int imageWidth, int imageHeight,
                          const platform::Rect &display, const platform::Rect &image)
    {
        return false;
    }
    // At the release, the lasso fragment follows the edge from its last point back to its first
    // where one leads there. The base does nothing.
    virtual void CloseAlongEdge(const QImage *buffer, int imageWidth, int imageHeight) { }
    // A lasso's release in steps, each bounded as the work of one pointer position: the
    // positions of the drag not followed yet (screen), then the close. BeginRelease true while
    // ReleaseStep has work; ReleaseStep true while more remains.
    virtual bool BeginRelease(const std::vector<QPoint> &trail, const QImage *buffer, int imageWidth,
                              int imageHeight, const platform::Rect &display, const platform::Rect &image)
    {
        return false;
    }
    virtual bool ReleaseStep() { return false; }
    // Classes that keep the display or image geometry themselves take it here; the container
    // passes it to the types that ask for it (CAnnoContainer::UpdateViewDependentAnnotations).
    virtual void UpdateViewGeometry(const platform::Rect &display, const platform::Rect &image, int imageWidth,
                                    int imageHeight)
    { }

    // A paint for the view of display and image: the class's OnDraw reads the record and lays
    // out beside it what this view needs (label boxes, found centres, label places), which the
    // drawing and the hit tests of this view read. Only when an edit has ended since the last
    // paint does that layout enter the record (CommitLayout): what is saved follows the user's
    // edits, never which views happened to show the figure.
    bool Draw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    // An edit ended (a point placed or moved, a label or panel dragged, a turn or flip, a command
    // that changes the figure): the next paint's layout enters the record. Reading a record never
    // asks for it, nor does what changes how a record shows without touching it (a calibration,
    // a font, a unit, a zoom): a record is shown as it was written, its labels laid out for the
    // view beside it.
    void MarkLayoutDue() { LayoutDue = true; }
    bool IsLayoutDue() const { return LayoutDue; }
    // Whether a paint has laid the figure out since it was made or read.
    bool IsLaidOut() const { return LaidOut; }
    // (x, y): where the handle SelectedPoint is being dragged, screen.
    virtual bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                   const platform::Rect &image)
        = 0;
    // (x, y): the move offset since the move began, image pixels (LastTrackPoint holds what the
    // class has already moved by, for classes that move their own points).
    virtual bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                                  const platform::Rect &image)
        = 0;
    // TrackState, also stored as State (with SelectedPoint for a handle).
    virtual int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) = 0;
    virtual QString ToString() const = 0;
    virtual bool FromString(const QString &record) = 0;
    virtual bool IsComplete() const = 0;

    virtual void SetState(int state) { State = state; }
    int GetState() const { return State; }
    virtual bool IsTrackingWhole() const { return State == StateWhole; }
    virtual bool IsDraggingHandle() const { return State == StateHandle; }
    virtual bool IsIncomplete() const { return State == StateCollecting; }
    virtual void SetCreatingFlag(bool creating);
    virtual void SetRefPoint(int x, int y) { RefPoint = QPoint(x, y); }
    virtual QPoint GetAnchorPoint() const { return AnchorPoint; }
    virtual void SetAnchorPoint(int x, int y);
    // False unless SelectedPoint names a point; else whether the screen point lies outside the
    // square of half size (int)(GetAnchorSize() / 2) about that point's handle.
    virtual bool IsOutsideSelectedHandle(QPoint screen, const platform::Rect &display,
                                         const platform::Rect &image) const;
    virtual void ClearStrings() { Strings.clear(); }
    virtual QStringList &GetStrings() { return Strings; }

    // The text record (anno_record.cpp). FormatRecord = header + stamp + style + extra + points.
    virtual QString FormatHeader() const;
    virtual QString FormatStamp() const;
    virtual QString FormatStyle() const;
    virtual QString FormatExtra() const { return QString(); }
    virtual QString FormatPoints() const;
    virtual QString FormatRecord() const;
    // Reads a record of FormatRecord's layout. False, the annotation unchanged, when a field is
    // missing or not a number, or the point count is negative, above 100000 or above the
    // points present.
    virtual bool ParseRecord(const QString &record);

    // Distances used by hit tests (anno_geometry.h): the box margin follows GetAnchorSize.
    int PointToSegmentDistance(int px, int py, int ax, int ay, int bx, int by, bool skipBoxTest) const;
    int PointToSegmentDistanceF(int px, int py, QPointF a, QPointF b, bool skipBoxTest) const;
    int DistanceToCircle(int px, int py, int cx, int cy, int qx, int qy) const;
    int DistanceToCircleF(int px, int py, QPointF c, QPointF q) const;
    // False when either is null or both coordinates differ by at most Tolerance.
    bool IsBeyondTolerance(const QPoint *a, const QPoint *b) const;
    // The guard against a stray click, for two points a and b (image pixels) of a figure the
    // user drew: how far apart they stand on each axis where the view record's rectangles show
    // them (those of the mouse event that finishes the figure), in display pixels, so that a
    // short measurement drawn close up stays and one a few screen pixels long does not, at any
    // zoom. Image pixels where no view shows it. Each class's completion compares it with
    // Tolerance as its own rule says (one axis or both, beyond or at least); the tolerance's
    // other uses (hit tests, drags) stay in image or display pixels as they were.
    QPointF StrayClickSpan(QPointF a, QPointF b) const;
    // The common rule: a and b apart by more than Tolerance on either axis (StrayClickSpan);
    // false when either is null.
    bool IsBeyondStrayClick(const QPoint *a, const QPoint *b) const;
    // Incomplete for its size: IsComplete refuses the figure, and would take it were every
    // stray-click guard passed (a guard between points that coincide still fails: no zoom
    // parts them, and such a figure measures nothing); a class whose construction fails on a
    // part drawn within the guard (a circle through three points snapped onto one line) says so
    // too. What the user is told when a figure they ended goes.
    virtual bool IsRefusedForSize() const;
    // Why the construction under way could not take the click AddPoint last refused
    // (AnnoClickRefusal). The figure is then no figure: its container drops it and says why.
    using ClickRefusal = AnnoClickRefusal;
    // Answers and forgets the refusal.
    ClickRefusal TakeClickRefusal()
    {
        const ClickRefusal why = LastClickRefusal;
        LastClickRefusal = ClickRefusal::None;
        return why;
    }
    // The refusal for a part from a to b (image pixels) that must span more than a stray click:
    // None beyond it, MeasuresNothing where a and b coincide (no zoom would part them), TooSmall
    // else.
    ClickRefusal PartRefusal(const QPoint &a, const QPoint &b) const;
    // Every point within the stray-click span of every other on the screen (StrayClickSpan of
    // their bounding box, at most Tolerance on both axes): a figure a few screen pixels wide,
    // whose values would be the pixels' snapping alone. False with fewer than two points.
    bool LiesWithinStrayClick() const;
    // The same for points on the screen (display pixels), such as the clicks that built it.
    bool ScreenPointsWithinStrayClick(const std::vector<QPoint> &screen) const;
    // The stray-click span every figure starts with (Tolerance), display pixels. A press and
    // the pointer within it of each other on both axes are still a click: a click selects,
    // and moves no point of any figure, however far the figure's own guard reaches.
    static constexpr int StrayClickPixels = 6;
    // a and b (display pixels) within span of each other on both axes.
    static bool WithinClickSpan(QPoint a, QPoint b, int span = StrayClickPixels)
    {
        return std::abs(a.x() - b.x()) <= span && std::abs(a.y() - b.y()) <= span;
    }
    // What the annotation writes on the cell for the reader, that the values of every
    // annotation keep off as they keep off the cell's corner lines (a note's text), in the
    // drawing's pixels; empty for most.
    virtual QRectF WrittenBox(const platform::Rect &display, const platform::Rect &image) const
    {
        (void)display;
        (void)image;
        return QRectF();
    }

    // The record this annotation was read from, and what ToString() gave right after the read.
    // While it still gives that, the record is written back as it was read: a record another
    // version wrote (its numbers as "010", an older layout the class rewrites) is then no change
    // of this program's, and a save carries only what the user changed.
    void SetRecordAsRead(const QString &read, const QString &writtenAfterRead)
    {
        RecordRead = read;
        RecordReadWritten = writtenAfterRead;
    }
    // ToString(), or the record as read while the annotation is as it was read.
    QString RecordToWrite() const;
    // A paste makes a record of the user's: it writes its own text.
    void ForgetRecordAsRead() { RecordRead = RecordReadWritten = QString(); }

    // Copies the CAnno part of another annotation for a clone (not Id, Creating, SelectedPoint,
    // Mode, State, the rendering settings, RefPoint, the anchor point, LastTrackPoint, Strings).
    // The record as read goes with it, and only with it: a copy of an image's records (a clone, a
    // copy through the record) is the same record, written as it was read while it stands so.
    void CopyFrom(const CAnno &other);

    QString GetCreator() const { return Creator; }
    double GetCreationTime() const { return CreationTime; }
    void SetCreationTime(double oleDate) { CreationTime = oleDate; }
    QString GetFontName() const { return FontName; }
    int GetFontSize() const { return FontSize; }
    platform::ColorRef GetFontColor() const { return FontColor; }
    int GetThickness() const { return Thickness; }
    void SetAnchorShape(int shape) { AnchorShape = shape; }
    platform::ColorRef GetAnchorColor() const { return AnchorColor; }
    void SetAnchorColor(platform::ColorRef color) { AnchorColor = color; }
    int GetDashStyle() const { return DashStyle; }
    void SetDashStyle(int style) { DashStyle = style; }
    float GetOrientationAngle() const { return OrientationAngle; }
    void SetOrientationAngle(float degrees) { OrientationAngle = degrees; }
    // The shutter transparency, which grid lines use as their line transparency (percent).
    int GetLineTransparency() const { return ShutterTransparency; }
    void SetLineTransparency(int percent) { ShutterTransparency = percent; }
    int GetLengthUnit() const { return LengthUnit; }
    void SetLengthUnit(int unit) { LengthUnit = unit; }
    int GetListIndex() const { return ListIndex; }
    void SetListIndex(int index) { ListIndex = index; }
    int GetSelectedPoint() const { return SelectedPoint; }
    bool IsFaded() const { return Faded; }
    void SetFaded(bool faded) { Faded = faded; }
    int GetMode() const { return Mode; }
    float GetScale() const { return Scale; }

protected:
    // A hit test's answer: the part pressed and the state it puts the annotation in, which it returns.
    int SetHitResult(int code, int state)
    {
        SelectedPoint = code;
        State = state;
        return state;
    }
    _ANNO_VIEW_DATA_ *ViewData = nullptr;
    int ListIndex = 0;
    int FlipState = 0;   // 0..3
    int RotateState = 0; // 0..7
    bool Creating = false;
    bool Selected = false;
    int CarriedFlag = 1; // kept for the classes; copies carry it
    int AnchorSize = 24;
    platform::ColorRef AnchorColor = 0x4B1EDC; // RGB 220, 30, 75
    int AnchorTransparency = 50;               // percent
    int AnchorShape = 1;                       // 0 square, 1 circle
    int SelectedPoint = -1;
    float Scale = 1.0f;
    QString FontName = QStringLiteral("Segoe UI");
    int FontSize = 60; // tenths of a point
    platform::ColorRef FontColor = 0;
    int Thickness = 1;
    int DashStyle = 0; // integer class parameter: dash style of grid lines, extended distance
    platform::ColorRef LineColor = 0xFFFFFF;
    platform::ColorRef ExtraColor = 0;
    platform::ColorRef SecondColor = 0x808080;
    int Type = 0;
    int Mode = 0;
    std::vector<QPoint> Points;
    int RequiredPoints = 0;
    float SpacingX = 0;
    float SpacingY = 0;
    QString Creator;
    double CreationTime = 0;    // OLE date, local time
    QString RecordRead, RecordReadWritten; // a copy of the record carries them (CopyFrom)
    float OrientationAngle = 0; // float class parameter: a grid line's angle in degrees
    int ShutterTransparency = 40;
    int LengthUnit = 0; // 0 mm, 1 cm, 2 inch
    qint16 Tolerance = StrayClickPixels;
    int State = StateIdle;
    bool Faded = false;
    platform::SmoothingMode SmoothingMode = platform::SmoothingMode::AntiAlias;
    platform::TextRenderingHint TextRenderingHint = platform::TextRenderingHint::AntiAlias;
    platform::StringAlignment TextAlignment = platform::StringAlignment::Center;
    QPoint RefPoint;
    QPoint AnchorPoint;
    QPointF AnchorPointF;
    QPoint LastTrackPoint;
    std::vector<int> IndexList;  // points without a handle of their own (guide points)
    std::vector<int> IndexList2; // for the classes: point triples that form circles
    QStringList Strings;

    // AddPoint's answer for a click the construction cannot take: records why, returns false.
    bool RefuseClick(ClickRefusal why)
    {
        LastClickRefusal = why;
        return false;
    }

    // Each class's own paint. It writes no record field and no point: what it computes for the
    // view goes into the class's layout members.
    virtual bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) = 0;
    // What Draw runs for a paint: OnDraw, or what a base wraps round it (CAnnoEx shows the
    // value labels clear of the figure as this view draws it).
    virtual bool PaintView(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image)
    {
        return OnDraw(graphics, display, image);
    }
    // The one way a layout enters the record: the class's TakeLayout, and the layout is no
    // longer due. Draw calls it after the first paint that follows an edit; an edit that reads
    // the figure as shown (a turn of a label's box, a move about a found centre) calls it
    // first.
    void CommitLayout();
    // What the last paint laid out into the record fields (label corners and places, a found
    // centre, listing anchors). Nothing in the base.
    virtual void TakeLayout() { }

private:
    int m_id;
    bool LayoutDue = false;
    bool LaidOut = false;
    // Set only while IsRefusedForSize asks IsComplete again: every stray-click guard passes.
    mutable bool StrayClickGuardsLifted = false;
    ClickRefusal LastClickRefusal = ClickRefusal::None;
};
