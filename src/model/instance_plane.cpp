// The plane geometry and orientation labels of CInstance, apart from its other duties.
#include "model/instance.h"

#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/plane_geometry.h"

// The leading :: picks the free function; without it the name would find this member, which takes
// no arguments.
int CInstance::HasOrientation() const
{
    return ::HasOrientation(Attributes->imageOrientation) ? 1 : 0;
}

// The six orientation values go in as two direction vectors, row at offset 0 and column at offset
// 3. These letters describe the image as stored, whereas the label getters below also apply the
// current OrientationState.
QString CInstance::UpperEdgeLetters() const
{
    return EdgeLetters(ImageEdge::Upper, Attributes->imageOrientation, Attributes->imageOrientation + 3);
}

QString CInstance::LowerEdgeLetters() const
{
    return EdgeLetters(ImageEdge::Lower, Attributes->imageOrientation, Attributes->imageOrientation + 3);
}

QString CInstance::LeftEdgeLetters() const
{
    return EdgeLetters(ImageEdge::Left, Attributes->imageOrientation, Attributes->imageOrientation + 3);
}

QString CInstance::RightEdgeLetters() const
{
    return EdgeLetters(ImageEdge::Right, Attributes->imageOrientation, Attributes->imageOrientation + 3);
}

// Follows the flips and turns recorded in OrientationState. Without PixelData the state is 0, and
// the label comes from the stored orientation alone.
QString CInstance::GetTopLabel() const
{
    const unsigned int state = PixelData ? PixelData->Info.OrientationState : 0;
    return DisplayedEdgeLabel(ImageEdge::Upper, state, Attributes->imageOrientation);
}

QString CInstance::GetBottomLabel() const
{
    const unsigned int state = PixelData ? PixelData->Info.OrientationState : 0;
    return DisplayedEdgeLabel(ImageEdge::Lower, state, Attributes->imageOrientation);
}

QString CInstance::GetLeftLabel() const
{
    const unsigned int state = PixelData ? PixelData->Info.OrientationState : 0;
    return DisplayedEdgeLabel(ImageEdge::Left, state, Attributes->imageOrientation);
}

QString CInstance::GetRightLabel() const
{
    const unsigned int state = PixelData ? PixelData->Info.OrientationState : 0;
    return DisplayedEdgeLabel(ImageEdge::Right, state, Attributes->imageOrientation);
}

int CInstance::IsSamePlane(const _INSTANCE_ATTRIBUTE_INFO_ &record) const
{
    return ::IsSamePlane(Attributes->imageOrientation, record.imageOrientation) ? 1 : 0;
}

int CInstance::IsSamePosition(const _INSTANCE_ATTRIBUTE_INFO_ &record) const
{
    return ::IsSamePosition(Attributes->imagePosition, record.imagePosition) ? 1 : 0;
}

// Linear search that returns the first frame whose position matches, or nullptr. Frames keeps
// ownership, so the caller must not delete the result.
CInstance *CInstance::FindFrameByPosition(const _INSTANCE_ATTRIBUTE_INFO_ &record) const
{
    for (const auto &frame : Frames) {
        if (frame->IsSamePosition(record))
            return frame.get();
    }
    return nullptr;
}

void CInstance::UpdatePlaneCorners()
{
    double sx = 1, sy = 1;
    // Both spacings are set back to 1, since a failed call may have written one of them.
    if (!GetDetectorPixelSpacing(&sx, &sy)) {
        sx = 1;
        sy = 1;
    }
    // Without PixelData the size is 0 x 0, so both extents passed on are 0.
    const int width = PixelData ? PixelData->Info.Width : 0;
    const int height = PixelData ? PixelData->Info.Height : 0;
    // The product is rounded to float precision before it widens again: 512 x 0.7 gives about
    // 358.399994, not 358.4.
    const double widthMm = static_cast<float>(width * sx);
    const double heightMm = static_cast<float>(height * sy);
    _INSTANCE_ATTRIBUTE_INFO_ &r = *Attributes;
    PlaneCorners(r.imagePosition, r.imageOrientation, widthMm, heightMm, r.cornerX, r.cornerY, r.cornerZ);
}
