#pragma once

// Qt
#include <QStringList>
// Local
#include "anno/core/anno_ex.h"

// Annotation classes that stand in for the real ones of the higher folders: each reads and
// writes the base record (a text class adds its text after the points). The annotation test
// environment registers them for the whole binary:
//   2 distance, 350 line, 0x7FFFFFF5 and 0x7FFFFFF6 calibrations (plain records, 2 points
//   required),
//   4 old Cobb angle (no clone), 400 Cobb angle (derives its third point), 5 text,
//   100 to 103 shutters.
namespace annotest {

class TestAnno : public CAnnoEx {
public:
    // The container's own tests load records of any size through it.
    PointCountRange RecordPointCounts() const override { return {1, UnboundedPointCount}; }
    explicit TestAnno(int type, int required = 2);
    ~TestAnno() override;

    bool OnDraw(platform::Graphics &, const platform::Rect &, const platform::Rect &) override { return true; }
    bool DrawTrackingPoint(platform::Graphics &, int, int, const platform::Rect &, const platform::Rect &) override
    {
        return true;
    }
    bool DrawTrackingMove(platform::Graphics &, int, int, const platform::Rect &, const platform::Rect &) override
    {
        return true;
    }
    int HitTest(QPoint, const platform::Rect &, const platform::Rect &) override { return StateIdle; }
    QString ToString() const override { return FormatRecord(); }
    bool FromString(const QString &record) override { return ParseRecord(record); }
    bool IsComplete() const override { return GetPointCount() >= RequiredPoints; }

    // Every field of the CAnno and CAnnoEx parts as "name=value", except the view record
    // pointer and the id, which belong to one process.
    virtual QStringList fields() const;

    // For tests that set up what a class would.
    void setRequired(int count) { RequiredPoints = count; }
    void setAnchor(int size, int transparency, int shape)
    {
        AnchorSize = size;
        AnchorTransparency = transparency;
        AnchorShape = shape;
    }
    void setThickness(int thickness) { Thickness = thickness; }
    void setIndexList(std::vector<int> list) { IndexList = std::move(list); }
    void setIndexList2(std::vector<int> list) { IndexList2 = std::move(list); }
    void setSelectedPoint(int i) { SelectedPoint = i; }
    void setTolerance(qint16 tolerance) { Tolerance = tolerance; }
    void setShutterTransparency(int percent) { ShutterTransparency = percent; }
    void setRegion(const platform::Path &region, platform::ColorRef color)
    {
        m_rgn = region;
        m_crRegion = color;
    }
    platform::ColorRef anchorColor() const { return AnchorColor; }
    int anchorSize() const { return AnchorSize; }
    int anchorTransparency() const { return AnchorTransparency; }
    int anchorShape() const { return AnchorShape; }
    int shutterTransparency() const { return ShutterTransparency; }

    // Destructions so far, for the tests of who frees what.
    static int destroyed;
};

// The old Cobb angle's stand-in adds nothing; the new one derives a point (the midpoint of
// the first two) whenever its count modulo the required count reaches 2.
class TestCobbAngleEx : public TestAnno {
public:
    TestCobbAngleEx()
        : TestAnno(AnnoCobbAngleEx, 5)
    {
        Mode = 2;
    }
    bool AddImagePoint(int x, int y) override;
};

// A text after the points, read by the class itself.
class TestText : public TestAnno {
public:
    TestText()
        : TestAnno(AnnoText, 1)
    { }
    QString ToString() const override;
    bool FromString(const QString &record) override;
    QStringList fields() const override;
    QString text;
};

// Registers the classes above (idempotent).
void registerTestClasses();

} // namespace annotest
