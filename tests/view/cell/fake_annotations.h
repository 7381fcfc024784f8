/*
 * Replaces the real annotation container with one a test can read and steer. Mouse events and
 * delete requests that reach an instance's container are written as text to one log in arrival
 * order, while state queries return whatever the test last put in the public fields. The remaining
 * overrides do nothing or return empty values, so no drawing, saving or editing takes place. The
 * scope object installs a factory, which must be in place before the instance is made; the test
 * then fetches the fake back from that instance and compares its log.
 */
#pragma once

// std
#include <vector>
// Qt
#include <QString>
// Local
#include "app/user_item_lists.h"
#include "model/anno_container_interface.h"
#include "model/instance.h"
#include "view/cell/cell_owners.h"

namespace celltest {

// An annotation container that records what the cell asked of it. Installed as the model's
// container type for the life of a FakeAnnotationsScope.
class FakeAnnotations : public AnnoContainerInterface, public CellAnnotationHost
{
public:
    // Mouse entries carry the position, as in "left down 12,34"; delete, discard and point entries
    // are bare words. Tests compare these strings, so a change of wording or spacing breaks them.
    std::vector<QString> calls;
    int tool = 0;
    bool locked = false;
    bool faded = false;
    _ANNO_PROPERTY_DATA_ properties;
    // Stays -1 until the setter is called, so a test can tell "never set" from a stored 0 or 1.
    int useMarkBackground = -1;
    std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> sectors;
    // These four fields describe the annotation being drawn. Mouse events do not change them, so a
    // test sets them itself before the action it checks.
    int currentType = 0;
    int currentPoints = 0;
    int groupSize = 1;
    bool segmentOpen = false;

    // AnnoContainerInterface
    void CopyFrom(const AnnoContainerInterface &) override {}
    void DeleteAll() override { calls.push_back("delete all"); }
    void FlipAll(int, int, int) override {}
    void RotateAll(int, int, int) override {}
    void SetPixelSpacing(float, float) override {}
    void SetCreator(const QString &) override {}
    void SetImageSize(double, double) override {}
    void SetImageSizeInt(int, int) override {}
    QString SaveShutters() const override { return {}; }
    QString SaveAnnotations() const override { return {}; }
    void LoadShutters(const QString &) override {}
    void LoadAnnotations(const QString &) override {}
    void SetDefaultProperties(const AnnoPropertyDefaults &) override {}

    // CellAnnotationHost
    void Draw(platform::Graphics &, const platform::Rect &, const platform::Rect &) override {}
    void SetDisplayRect(const platform::Rect &) override {}
    void SetImageRect(const platform::Rect &) override {}
    void SetScale(float) override {}
    QWidget *GetTextEditor() const override { return nullptr; }
    void EndTextEdit() override {}
    int GetCurrentTool() const override { return tool; }
    void SetTool(int t) override { tool = t; }
    bool IsLocked() const override { return locked; }
    void SetLocked(bool l) override { locked = l; }
    void DeleteSelected() override { calls.push_back("delete selected"); }
    void DeleteFadedCopies() override { calls.push_back("delete faded"); }
    bool HasFadedCopies() const override { return faded; }
    _ANNO_PROPERTY_DATA_ &DefaultProperties() override { return properties; }
    void SetUseMarkBackground(int v) override { useMarkBackground = v; }
    void SetClockFaceSectors(const std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> &s) override { sectors = s; }
    int CurrentAnnotationType() const override { return currentType; }
    int CurrentPointCount() const override { return currentPoints; }
    int CurrentGroupSize() const override { return groupSize; }
    bool IsCurrentSegmentOpen() const override { return segmentOpen; }
    void RemoveLastPoint() override
    {
        // The count goes down as well as being logged: a test that sets 3 points reads 2 after one
        // call.
        --currentPoints;
        calls.push_back("remove point");
    }
    void DiscardCurrent() override { calls.push_back("discard"); }
    void OnLButtonDown(const Mouse &m) override { record("left down", m); }
    bool OnLButtonUp(const Mouse &m) override
    {
        record("left up", m);
        return false;
    }
    void OnLButtonDblClk(const Mouse &m) override { record("double", m); }
    void OnRButtonDown(const Mouse &m) override { record("right down", m); }
    bool OnRButtonUp(const Mouse &m) override
    {
        record("right up", m);
        return false;
    }
    void OnMouseMove(const Mouse &m) override
    {
        // A move is logged only while the left or right button is held, so plain hovering leaves
        // the log unchanged.
        if (m.flags & (MkLButton | MkRButton))
            record("move", m);
    }

private:
    void record(const char *what, const Mouse &m)
    {
        calls.push_back(QStringLiteral("%1 %2,%3").arg(QLatin1String(what)).arg(m.point.x()).arg(m.point.y()));
    }
};

// Instances made while it lives get a FakeAnnotations container.
struct FakeAnnotationsScope {
    FakeAnnotationsScope()
    {
        AnnoContainerInterface::SetFactory([] { return std::make_unique<FakeAnnotations>(); });
    }
    // Passes null and not an earlier factory, so an inner scope would not bring back that of an
    // outer one.
    ~FakeAnnotationsScope() { AnnoContainerInterface::SetFactory(nullptr); }
};

inline FakeAnnotations *fakeOf(CInstance *instance)
{
    // Gives null when the instance holds another kind of container, for example one made before
    // the scope began.
    return dynamic_cast<FakeAnnotations *>(instance->GetAnnoContainer());
}

} // namespace celltest
