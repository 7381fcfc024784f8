// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_type_registry.h"
#include "anno_test_classes.h"
#include "view/cell/cell_test_support.h"
// GoogleTest
#include <gtest/gtest.h>

using annotest::TestAnno;

namespace {

// An annotation known by a letter, kept in the x of its first point.
std::unique_ptr<TestAnno> lettered(char letter, int type = CAnno::AnnoLine)
{
    auto a = std::make_unique<TestAnno>(type);
    a->CopyPoints({QPoint(letter, 0), QPoint(letter, 10)});
    return a;
}

// Lists the annotations from the back (index 0) to the front (last index) and turns each first
// point's x back into its letter, so it needs annotations made by lettered. Shutters are not
// included.
QString order(const CAnnoContainer &c)
{
    QString out;
    for (int i = 0; i < c.GetAnnotationCount(); ++i)
        out += QChar(c.GetAnnotation(i)->GetPoints().front().x());
    return out;
}

// Selection is set on the object before a container owns it, so the tests can build mixed
// selections without going through the container's commands.
std::unique_ptr<TestAnno> segment(int type, QPoint a, QPoint b, bool selected = false)
{
    auto s = std::make_unique<TestAnno>(type);
    s->CopyPoints({a, b});
    s->SetSelected(selected);
    return s;
}

// The axis-angle family keeps the view geometry; here it counts what it was handed.
class ViewKeeper : public TestAnno {
public:
    explicit ViewKeeper(int type)
        : TestAnno(type)
    { }
    // Keeps just the latest display rectangle and width, while calls counts every update, so a
    // test can tell a repeated call from one with new values.
    void UpdateViewGeometry(const platform::Rect &display, const platform::Rect &, int width, int) override
    {
        ++calls;
        lastDisplay = display;
        lastWidth = width;
    }
    int calls = 0;
    platform::Rect lastDisplay;
    int lastWidth = 0;
};

} // namespace

// Each row starts from a fresh ABCD list, runs one command through its member pointer and compares
// the whole order. An exchange swaps two positions and leaves those between alone: bringing B to
// the front gives ADCB, not ACDB. With A and B selected, A first changes places with C (CBAD),
// then B with D (CDAB).
TEST(AnnoContainerOrder, CommandsExchangeTheSelectionWithItsPartner)
{
    struct Row {
        const char *name;
        const char *selected;
        void (CAnnoContainer::*command)();
        const char *expected;
    } rows[] = {
        {"Bring Forward", "B", &CAnnoContainer::BringForward, "ACBD"},
        {"Bring to Front", "B", &CAnnoContainer::BringToFront, "ADCB"},
        {"Send Backward", "C", &CAnnoContainer::SendBackward, "ACBD"},
        {"Send to Back", "C", &CAnnoContainer::SendToBack, "CBAD"},
        {"to the front from the top", "D", &CAnnoContainer::BringToFront, "ABCD"},
        {"to the back from the bottom", "A", &CAnnoContainer::SendToBack, "ABCD"},
        {"two forward: each takes the next unselected", "AB", &CAnnoContainer::BringForward, "CDAB"},
        {"nothing selected", "", &CAnnoContainer::BringForward, "ABCD"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CAnnoContainer c;
        // The letters double as selection keys: a letter found in the row's string is selected,
        // and the empty string selects none.
        for (char letter : {'A', 'B', 'C', 'D'})
            c.AddAnnotation(lettered(letter))->SetSelected(QByteArray(row.selected).contains(letter));
        c.AddShutter(lettered('S', CAnno::AnnoShutterRect));
        c.GetAnnotation(0)->SetListIndex(42); // renumbering shows
        (c.*row.command)();
        EXPECT_EQ(order(c), QString::fromLatin1(row.expected));
        // With nothing selected the command must not even renumber, so the marker 42 survives. In
        // the other rows it is overwritten, also where the order stays ABCD because the selection
        // is already at its end.
        if (*row.selected == 0) {
            EXPECT_EQ(c.GetAnnotation(0)->GetListIndex(), 42);
            continue;
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.GetAnnotation(i)->GetListIndex(), i);
        // Numbering runs on from the annotations into the shutters: four annotations take 0 to 3,
        // so the only shutter gets 4.
        EXPECT_EQ(c.GetShutter(0)->GetListIndex(), 4);
    }
}

TEST(AnnoContainerOrder, ReadersSelectionAndBounds)
{
    // Declared before the container, so it is destroyed after it and the cell stays alive as long
    // as the container that was given it as owner.
    celltest::CellSetup setup(QSize(100, 100));
    CAnnoContainer c;
    c.SetOwnerWindow(setup.cell);
    c.SetDisplayRect(platform::Rect(0, 0, 200, 200));
    c.SetImageRect(platform::Rect(0, 0, 200, 200)); // display y = 200 - image y
    c.AddAnnotation(segment(CAnno::AnnoLine, {10, 20}, {50, 150}));
    c.AddAnnotation(segment(CAnno::AnnoLine, {0, 0}, {5, 5}));
    c.AddShutter(segment(CAnno::AnnoShutterRect, {190, 190}, {199, 199}));
    // An index at the count or below zero gives null instead of reaching outside the list, for
    // annotations and shutters alike.
    EXPECT_EQ(c.GetAnnotation(2), nullptr);
    EXPECT_EQ(c.GetAnnotation(-1), nullptr);
    EXPECT_EQ(c.GetShutter(1), nullptr);
    EXPECT_EQ(c.GetSelectionBounds(), platform::Rect());

    EXPECT_TRUE(c.SelectAll());
    EXPECT_TRUE(c.GetShutter(0)->IsSelected());
    EXPECT_FALSE(c.IsSingleSelectionOfType(CAnno::AnnoLine)); // two selected of the type
    // Leaves one selected line. The shutter is still selected at this point, and the check below
    // shows that it does not spoil a single selection of another type.
    c.GetAnnotation(1)->SetSelected(false);
    EXPECT_TRUE(c.IsSingleSelectionOfType(CAnno::AnnoLine));
    // (10, 20) and (50, 150) are drawn at (10, 180) and (50, 50); the shutter is left out.
    EXPECT_EQ(c.GetSelectionBounds(), platform::Rect(10, 50, 50, 180));
    EXPECT_TRUE(c.DeselectAll());
    EXPECT_FALSE(c.HasSelection());
}

TEST(AnnoContainerOrder, DeleteByTypeTakesTheFirstOfEachList)
{
    celltest::CellSetup setup(QSize(100, 100));
    CAnnoContainer c;
    c.SetOwnerWindow(setup.cell);
    // The id is taken now because the annotation is destroyed by the deletion, while the frame's
    // record still names it.
    const int first = c.AddAnnotation(segment(CAnno::AnnoCalibrationLine, {0, 0}, {9, 9}))->Id();
    c.AddAnnotation(segment(CAnno::AnnoLine, {0, 0}, {9, 9}));
    c.AddAnnotation(segment(CAnno::AnnoCalibrationLine, {1, 1}, {9, 9}));
    c.AddShutter(segment(CAnno::AnnoShutterRect, {0, 0}, {9, 9}));
    c.AddShutter(segment(CAnno::AnnoShutterRect, {1, 1}, {9, 9}));
    // Drops whatever was recorded while the lists were filled, so the comparison below sees the
    // deletion's calls alone.
    setup.frame.calls.clear();
    c.DeleteByType(CAnno::AnnoCalibrationLine);
    EXPECT_EQ(setup.frame.calls, std::vector<QString> {QStringLiteral("deleted %1").arg(first)});
    EXPECT_EQ(c.GetAnnotationCount(), 2);
    EXPECT_EQ(c.GetAnnotation(1)->GetType(), int(CAnno::AnnoCalibrationLine));
    // The survivors now sit at positions 0 and 1 but still carry 1 and 2, so after a deletion a
    // list index must not be used as a position.
    EXPECT_EQ(c.GetAnnotation(1)->GetListIndex(), 2); // not renumbered
    c.DeleteByType(CAnno::AnnoShutterRect);
    ASSERT_EQ(c.GetShutterCount(), 1);
    EXPECT_EQ(c.GetShutter(0)->GetPoints().front(), QPoint(1, 1));
}

// Calibrations form one kind: pasting a line removes both the old line and the circle. Shutters
// are replaced by exact type, so a pasted rectangle leaves the ellipse in place. In both cases the
// clone goes to the end of its list.
TEST(AnnoContainerOrder, PastedCalibrationsAndShuttersReplaceTheirKind)
{
    celltest::CellSetup setup(QSize(100, 100));
    CAnnoContainer c;
    c.SetOwnerWindow(setup.cell);
    c.AddAnnotation(segment(CAnno::AnnoDist, {0, 0}, {9, 9}));
    const int line = c.AddAnnotation(segment(CAnno::AnnoCalibrationLine, {0, 0}, {9, 9}))->Id();
    const int circle = c.AddAnnotation(segment(CAnno::AnnoCalibrationCircle, {0, 0}, {9, 9}))->Id();
    c.AddShutter(segment(CAnno::AnnoShutterRect, {0, 0}, {9, 9}));
    c.AddShutter(segment(CAnno::AnnoShutterEllipse, {0, 0}, {9, 9}));
    setup.frame.calls.clear();

    const auto pasted = segment(CAnno::AnnoCalibrationLine, {3, 3}, {30, 30});
    CAnno *clone = c.PasteAnnotation(*pasted);
    ASSERT_NE(clone, nullptr);
    // The container keeps a clone of its own; the pasted object stays with the caller, and the
    // clone points to the view data of the container it joined.
    EXPECT_NE(clone, pasted.get());
    EXPECT_EQ(clone->GetViewData(), &c.GetViewData());
    // The circle is reported before the line, the reverse of their list order, and the comparison
    // depends on that sequence.
    EXPECT_EQ(setup.frame.calls,
              (std::vector<QString> {QStringLiteral("deleted %1").arg(circle),
                                     QStringLiteral("deleted %1").arg(line)}));
    ASSERT_EQ(c.GetAnnotationCount(), 2);
    EXPECT_EQ(c.GetAnnotation(1), clone);
    EXPECT_EQ(clone->GetPoints().front(), QPoint(3, 3));

    c.PasteShutter(*segment(CAnno::AnnoShutterRect, {5, 5}, {50, 50}));
    ASSERT_EQ(c.GetShutterCount(), 2);
    EXPECT_EQ(c.GetShutter(0)->GetType(), int(CAnno::AnnoShutterEllipse));
    EXPECT_EQ(c.GetShutter(1)->GetPoints().front(), QPoint(5, 5));

    // A type without a registered class gives no clone and changes nothing.
    TestAnno unknown(CAnno::AnnoCurveLine);
    EXPECT_EQ(c.CloneAnnotation(unknown), nullptr);
    EXPECT_EQ(c.PasteAnnotation(unknown), nullptr);
    EXPECT_EQ(c.GetAnnotationCount(), 2);
}

// Each step moves the paste by (25, -25) until no listed annotation of its type has all points
// within 2. From (2, -2), (98, 101) it goes to (27, -27), (123, 76), which still matches the
// second entry, and then to (52, -52), (148, 51). That lies as close to the third entry, but a
// line does not count against a distance.
TEST(AnnoContainerOrder, AnEqualPasteMovesUntilItIsUnique)
{
    CAnnoContainer c;
    c.AddAnnotation(segment(CAnno::AnnoDist, {0, 0}, {100, 100}));
    c.AddAnnotation(segment(CAnno::AnnoDist, {25, -25}, {125, 75}));
    c.AddAnnotation(segment(CAnno::AnnoLine, {50, -50}, {150, 50})); // another type: no match
    TestAnno paste(CAnno::AnnoDist);
    paste.CopyPoints({QPoint(2, -2), QPoint(98, 101)}); // within 2 of the first
    ASSERT_TRUE(c.ContainsEqual(paste));
    c.OffsetUntilUnique(paste, 25);
    EXPECT_EQ(paste.GetPoints(), (std::vector<QPoint> {QPoint(52, -52), QPoint(148, 51)}));
    EXPECT_FALSE(c.ContainsEqual(paste));
    // A listed annotation is not equal to itself, and nothing loops without points.
    EXPECT_FALSE(c.ContainsEqual(*c.GetAnnotation(0)));
    TestAnno empty(CAnno::AnnoDist);
    c.AddAnnotation(std::make_unique<TestAnno>(CAnno::AnnoDist));
    EXPECT_TRUE(c.ContainsEqual(empty));
    // Shifting cannot tell an annotation without points from the equal one in the list, so what is
    // checked here is that the call returns at all.
    c.OffsetUntilUnique(empty, 25);
    c.OffsetUntilUnique(paste, 0);
}

TEST(AnnoContainerOrder, CloneFamilies)
{
    celltest::CellSetup setup(QSize(100, 100));
    CAnnoContainer source;
    source.AddAnnotation(segment(CAnno::AnnoDist, {1, 1}, {9, 9}, true));
    source.AddAnnotation(segment(CAnno::AnnoCalibrationLine, {2, 2}, {9, 9}, true));
    source.AddAnnotation(segment(CAnno::AnnoLine, {3, 3}, {9, 9}, false));
    source.AddAnnotation(segment(CAnno::AnnoCurveLine, {4, 4}, {9, 9}, true)); // no class: no clone
    source.AddShutter(segment(CAnno::AnnoShutterRect, {5, 5}, {9, 9}, true));
    source.AddShutter(segment(CAnno::AnnoShutterEllipse, {6, 6}, {9, 9}, false));

    // The clipboard never takes calibrations.
    CAnnoContainer clipboard;
    clipboard.AddAnnotation(segment(CAnno::AnnoLine, {0, 0}, {1, 1}));
    // The result is not the number of clones: it is 4, the length of the source list here, while a
    // single clone arrives. The unselected line, the calibration and the type without a class are
    // left out, and the line the clipboard held before is gone.
    EXPECT_EQ(clipboard.CloneSelectedAnnotationsFrom(source), 4);
    ASSERT_EQ(clipboard.GetAnnotationCount(), 1);
    EXPECT_EQ(clipboard.GetAnnotation(0)->GetType(), int(CAnno::AnnoDist));
    EXPECT_EQ(clipboard.GetAnnotation(0)->GetViewData(), &clipboard.GetViewData());
    EXPECT_EQ(clipboard.CloneSelectedShuttersFrom(source), 2);
    ASSERT_EQ(clipboard.GetShutterCount(), 1);
    EXPECT_EQ(clipboard.GetShutter(0)->GetType(), int(CAnno::AnnoShutterRect));

    // The whole lists. A calibration that comes back is not announced as deleted; one that
    // goes is.
    CAnnoContainer target;
    target.SetOwnerWindow(setup.cell);
    target.AddAnnotation(segment(CAnno::AnnoCalibrationLine, {0, 0}, {1, 1}));
    const int circle = target.AddAnnotation(segment(CAnno::AnnoCalibrationCircle, {0, 0}, {1, 1}))->Id();
    setup.frame.calls.clear();
    // Selection plays no part in this copy: the unselected line comes along too, and just the type
    // without a class is missing. The result 0 is again no count of clones, as the target ends up
    // with three.
    EXPECT_EQ(target.CloneAnnotationsFrom(source), 0);
    EXPECT_EQ(setup.frame.calls, std::vector<QString> {QStringLiteral("deleted %1").arg(circle)});
    EXPECT_EQ(target.GetAnnotationCount(), 3);
    EXPECT_EQ(target.CloneShuttersFrom(source), 2);
    // The three annotations hold 0 to 2, so the two shutters get 3 and 4.
    EXPECT_EQ(target.GetShutter(1)->GetListIndex(), 4);
}

// Each of the three setters passes the geometry on once, hence three calls. The last one changes
// only the image size, yet the display rectangle from the first is still handed over with it, so
// the container supplies its stored values each time.
TEST(AnnoContainerOrder, ViewSettersReachTheAxisAngleFamilyOnly)
{
    CAnnoContainer c;
    // The container owns both objects; these raw pointers serve to read the counters and are valid
    // while the entries stay listed.
    auto *axis = static_cast<ViewKeeper *>(c.AddAnnotation(std::make_unique<ViewKeeper>(CAnno::AnnoAxisAngle)));
    auto *other = static_cast<ViewKeeper *>(c.AddAnnotation(std::make_unique<ViewKeeper>(CAnno::AnnoDist)));
    c.SetDisplayRect(platform::Rect(1, 2, 300, 400));
    c.SetImageRect(platform::Rect(0, 0, 64, 64));
    c.SetImageSizeInt(64, 48);
    EXPECT_EQ(axis->calls, 3);
    EXPECT_EQ(axis->lastDisplay, platform::Rect(1, 2, 300, 400));
    EXPECT_EQ(axis->lastWidth, 64);
    EXPECT_EQ(other->calls, 0);
    EXPECT_EQ(c.GetImageSize(), QSize(64, 48));
    EXPECT_EQ(c.GetDisplayRect(), platform::Rect(1, 2, 300, 400));
}
