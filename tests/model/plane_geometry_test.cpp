/*
 * Checks the patient-direction letters at the image edges, the comparison of positions and planes
 * within a tolerance, and the corners of an image plane in space. Labels are first tested through
 * the free function for each orientation state, then through a CInstance that takes the direction
 * from its attribute record and the state from its pixel data. The corner test fills the same two
 * places and must do so before UpdatePlaneCorners, which writes its results back into the record.
 */
#include <gtest/gtest.h>

#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/plane_geometry.h"

namespace {

struct LabelCase
{
    const char *name;
    double orientation[6];
    // States 1 to 8 each stand for one mix of mirroring and quarter turns; 9 is used below as a
    // value with no meaning and must give empty labels.
    unsigned int state;
    const char *top;
    const char *bottom;
    const char *left;
    const char *right;
};

// Expected labels worked out by hand from where each stored edge ends up on screen.
const LabelCase kLabelCases[] = {
    {"axial as loaded", {1, 0, 0, 0, 1, 0}, 1, "[A]", "[P]", "[R]", "[L]"},
    {"axial mirrored left-right", {1, 0, 0, 0, 1, 0}, 2, "[A]", "[P]", "[L]", "[R]"},
    {"axial mirrored top-bottom", {1, 0, 0, 0, 1, 0}, 3, "[P]", "[A]", "[R]", "[L]"},
    {"axial turned twice", {1, 0, 0, 0, 1, 0}, 4, "[P]", "[A]", "[L]", "[R]"},
    {"axial turned right", {1, 0, 0, 0, 1, 0}, 5, "[R]", "[L]", "[P]", "[A]"},
    {"axial state 6", {1, 0, 0, 0, 1, 0}, 6, "[L]", "[R]", "[P]", "[A]"},
    {"axial state 7", {1, 0, 0, 0, 1, 0}, 7, "[R]", "[L]", "[A]", "[P]"},
    {"axial turned left", {1, 0, 0, 0, 1, 0}, 8, "[L]", "[R]", "[A]", "[P]"},
    {"coronal", {1, 0, 0, 0, 0, -1}, 1, "[H]", "[F]", "[R]", "[L]"},
    {"sagittal", {0, 1, 0, 0, 0, -1}, 1, "[H]", "[F]", "[A]", "[P]"},
    {"oblique row gives two letters", {0.7071, 0.7071, 0, 0, 0, -1}, 1, "[H]", "[F]", "[RA]", "[LP]"},
    {"component below tolerance adds nothing", {1, 0.00005, 0, 0, 1, 0}, 1, "[A]", "[P]", "[R]", "[L]"},
    {"no orientation", {0, 0, 0, 0, 0, 0}, 1, "", "", "", ""},
    {"unknown state", {1, 0, 0, 0, 1, 0}, 9, "", "", "", ""},
};

} // namespace

// Row direction (1, 0, 0) points to the patient's left, so the right edge reads L and the left
// edge R. Turned right, the stored left edge comes to the top, which then reads R.
TEST(PlaneGeometry, DisplayedEdgeLabelsFollowTheOrientationState)
{
    for (const LabelCase &c : kLabelCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayedEdgeLabel(ImageEdge::Upper, c.state, c.orientation), QString::fromLatin1(c.top));
        EXPECT_EQ(DisplayedEdgeLabel(ImageEdge::Lower, c.state, c.orientation), QString::fromLatin1(c.bottom));
        EXPECT_EQ(DisplayedEdgeLabel(ImageEdge::Left, c.state, c.orientation), QString::fromLatin1(c.left));
        EXPECT_EQ(DisplayedEdgeLabel(ImageEdge::Right, c.state, c.orientation), QString::fromLatin1(c.right));
    }
}

TEST(PlaneGeometry, InstanceLabelsReadItsRecordAndItsPixelState)
{
    CInstance instance(0, nullptr);
    _INSTANCE_ATTRIBUTE_INFO_ *record = instance.GetAttributeInfo();
    const double axial[6] = {1, 0, 0, 0, 1, 0};
    std::copy(axial, axial + 6, record->imageOrientation);
    // State 5 turns the image right. The bracketed labels follow it, while UpperEdgeLetters and
    // RightEdgeLetters below still name the stored edges, A and L, without brackets.
    instance.GetPixelData()->Info.OrientationState = 5;
    EXPECT_EQ(instance.GetTopLabel(), "[R]");
    EXPECT_EQ(instance.GetRightLabel(), "[A]");
    EXPECT_EQ(instance.GetBottomLabel(), "[L]");
    EXPECT_EQ(instance.GetLeftLabel(), "[P]");
    EXPECT_EQ(instance.UpperEdgeLetters(), "A");
    EXPECT_EQ(instance.RightEdgeLetters(), "L");
}

TEST(PlaneGeometry, PositionsAndPlanesCompareWithinTheTolerance)
{
    struct Case
    {
        const char *name;
        double dz;
        // A difference of 0.00009 counts as equal and 0.0002 does not, so the tolerance must lie
        // between them.
        bool same;
    } cases[] = {{"equal", 0, true}, {"within", 0.00009, true}, {"0.0002 apart", 0.0002, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double a[3] = {10, -20, 30};
        const double b[3] = {10, -20, 30 + c.dz};
        EXPECT_EQ(IsSamePosition(a, b), c.same);
        const double p[6] = {1, 0, 0, 0, 1, 0};
        // The same small difference is put into the last number of the column direction.
        const double q[6] = {1, 0, 0, 0, 1, c.dz};
        EXPECT_EQ(IsSamePlane(p, q), c.same);
    }
}

TEST(PlaneGeometry, CornersSpanTheImageAlongRowAndColumn)
{
    struct Case
    {
        const char *name;
        // Row spacing is the distance between rows and so sets the height: 6 rows * 0.5 = 3 mm,
        // and 8 columns * 2 = 16 mm.
        double pixelSpacing[2]; // row, column
        double width, height;   // expected extent in mm
    } cases[] = {
        {"no spacing: one millimetre per pixel", {0, 0}, 8, 6},
        {"row spacing 0.5, column spacing 2", {0.5, 2}, 16, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CInstance instance(0, nullptr);
        _INSTANCE_ATTRIBUTE_INFO_ *r = instance.GetAttributeInfo();
        r->pixelSpacing[0] = c.pixelSpacing[0];
        r->pixelSpacing[1] = c.pixelSpacing[1];
        const double position[3] = {5, 6, 7};
        const double orientation[6] = {0, 1, 0, 0, 0, -1}; // sagittal
        std::copy(position, position + 3, r->imagePosition);
        std::copy(orientation, orientation + 6, r->imageOrientation);
        instance.GetPixelData()->Info.Width = 8;
        instance.GetPixelData()->Info.Height = 6;
        instance.SetCalibration(0.25f); // the user's calibration must not move the plane
        instance.UpdatePlaneCorners();
        const double expectX[4] = {5, 5, 5, 5};
        // Corners go from the image position along the row, then down the column, then back. With
        // spacing 0.5 and 2, corner 2 is (5, 6 + 16, 7 - 3) = (5, 22, 4).
        const double expectY[4] = {6, 6 + c.width, 6 + c.width, 6};
        const double expectZ[4] = {7, 7, 7 - c.height, 7 - c.height};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(r->cornerX[i], expectX[i], 1e-9) << "corner " << i;
            EXPECT_NEAR(r->cornerY[i], expectY[i], 1e-9) << "corner " << i;
            EXPECT_NEAR(r->cornerZ[i], expectZ[i], 1e-9) << "corner " << i;
        }
    }
}
