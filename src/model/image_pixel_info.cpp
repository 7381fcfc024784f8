/*
 * Derives the dependent fields of an image descriptor and tracks how the image has been mirrored
 * and turned. The orientation is one of eight states; ApplyTransform moves it through kTransitions
 * and swaps the size on a turn, and MapPointByOrientation reads it to place points. Some calls
 * depend on order: the width must be set before SetFormat, which computes the row size from it,
 * and SetWindowWidth must come before SetWindowCenter.
 */
#include "model/image_pixel_info.h"

// std
#include <cmath>
// Qt
#include <QString>

namespace {

// New state by [state - 1][op].
const unsigned int kTransitions[8][4] = {
    {2, 3, 5, 8}, {1, 4, 6, 7}, {4, 1, 7, 6}, {3, 2, 8, 5},
    {7, 6, 4, 1}, {8, 5, 3, 2}, {5, 8, 2, 3}, {6, 7, 1, 4},
};

// For coordinates from 0 up: 2.5 becomes 3 and 2.4 becomes 2.
double roundHalfUp(double v)
{
    return std::trunc(v + 0.5);
}

} // namespace

_IMAGE_PIXEL_INFO_::_IMAGE_PIXEL_INFO_()
{
    Reset();
}

void _IMAGE_PIXEL_INFO_::Reset()
{
    Width = 0;
    Height = 0;
    BitsPerSample = 0;
    BytesPerSample = 0;
    SamplesPerPixel = 0;
    BytesPerPixel = 0;
    RowBytes = 0;
    Photometric = 0;
    WindowLow = 0.0f;
    WindowHigh = 0.0f;
    StoredWindowCenter = 0;
    StoredWindowWidth = 0;
    Invert = 0;
    // State 1 is the untransformed image; 0 would be refused by ApplyOrientationOp.
    OrientationState = 1;
    // Not 0, because 0 is a real operation, the left-right mirror.
    LastOrientationOp = kOpNone;
    RotationAngle = 0.0f;
    RescaleSlope = 0.0f;
    RescaleIntercept = 0.0f;
}

void _IMAGE_PIXEL_INFO_::CopyConstruct(const _IMAGE_PIXEL_INFO_ &other)
{
    *this = other;
}

void _IMAGE_PIXEL_INFO_::CopyFrom(const _IMAGE_PIXEL_INFO_ &other)
{
    *this = other;
}

int _IMAGE_PIXEL_INFO_::IsValid() const
{
    return Width > 0 && Height > 0 && BitsPerSample != 0 && (SamplesPerPixel == 1 || SamplesPerPixel == 3);
}

// Samples take whole bytes: 12 bits need (12 + 7) / 8 = 2. Rows are unpadded here, so 512 pixels
// of three 8-bit samples give 1536 bytes.
int _IMAGE_PIXEL_INFO_::SetFormat(unsigned int bits, int samples)
{
    if (Width < 0 || Height < 0)
        return 0;
    BitsPerSample = bits;
    SamplesPerPixel = samples;
    BytesPerSample = int((bits + 7) / 8);
    BytesPerPixel = unsigned(BytesPerSample * samples);
    RowBytes = unsigned(Width) * BytesPerPixel;
    return 1;
}

void _IMAGE_PIXEL_INFO_::SetPhotometric(const QString &text)
{
    static const struct { const char *term; int code; } kTerms[] = {
        {"MONOCHROME1", kPhotometricMonochrome1}, {"MONOCHROME2", kPhotometricMonochrome2},
        {"PALETTE COLOR", kPhotometricPaletteColor}, {"RGB", kPhotometricRgb},
        {"HSV", kPhotometricHsv}, {"ARGB", kPhotometricArgb},
        {"CMYK", kPhotometricCmyk}, {"YBR_FULL_422", kPhotometricYbrFull422},
        {"YBR_FULL", kPhotometricYbrFull}, {"YBR_PARTIAL_422", kPhotometricYbrPartial422},
        {"YBR_PARTIAL_420", kPhotometricYbrPartial420}, {"YBR_RCT", kPhotometricYbrRct},
        {"YBR_ICT", kPhotometricYbrIct},
    };
    // The first term contained in the text wins. "YBR_FULL_422" also contains "YBR_FULL", so it
    // has to stand before it in the table.
    for (const auto &t : kTerms) {
        if (text.contains(QLatin1String(t.term), Qt::CaseSensitive)) {
            Photometric = t.code;
            return;
        }
    }
    Photometric = 0;
}

// Rounds a row up to whole 32-bit words: 101 samples of 8 bits are 808 bits, (808 + 31) >> 5 = 26
// words, 104 bytes.
int _IMAGE_PIXEL_INFO_::CalcAlignedRowBytes(unsigned int count, unsigned int bits)
{
    return int(((count * bits + 31u) >> 5) * 4u);
}

int _IMAGE_PIXEL_INFO_::GetImageBytes() const
{
    return int((BitsPerSample + 7) / 8) * SamplesPerPixel * Width * Height;
}

int _IMAGE_PIXEL_INFO_::IsGrayscale() const
{
    return (Photometric == kPhotometricMonochrome1 || Photometric == kPhotometricMonochrome2) && BitsPerSample >= 8
           && BitsPerSample <= 16 && SamplesPerPixel == 1;
}

int _IMAGE_PIXEL_INFO_::IsPalette8() const
{
    return Photometric == kPhotometricPaletteColor && BitsPerSample == 8 && SamplesPerPixel == 1;
}

// Size, orientation and rotation carry over. The window is cleared because its bounds are in the
// units of the source samples, and rows become padded to four bytes.
_IMAGE_PIXEL_INFO_ _IMAGE_PIXEL_INFO_::MakeDisplayInfo8() const
{
    _IMAGE_PIXEL_INFO_ display = *this;
    display.BitsPerSample = 8;
    display.BytesPerSample = 1;
    display.BytesPerPixel = unsigned(SamplesPerPixel);
    display.RowBytes = unsigned(CalcAlignedRowBytes(unsigned(Width * SamplesPerPixel), 8));
    display.WindowLow = 0.0f;
    display.WindowHigh = 0.0f;
    display.Invert = 0;
    return display;
}

int _IMAGE_PIXEL_INFO_::GetWindowCenter() const
{
    return int((WindowLow + WindowHigh) / 2);
}

int _IMAGE_PIXEL_INFO_::GetWindowWidth() const
{
    return int(WindowHigh - WindowLow);
}

// Leaves the half width in WindowHigh until SetWindowCenter turns it into a bound. Width 400
// stores 200; centre 40 then gives -160 to 240.
void _IMAGE_PIXEL_INFO_::SetWindowWidth(int width)
{
    if (width != 0)
        WindowHigh = float(width / 2.0);
}

void _IMAGE_PIXEL_INFO_::SetWindowCenter(int center)
{
    // After this call WindowHigh is a bound again, so moving the centre once more needs
    // SetWindowWidth first.
    const float half = WindowHigh;
    WindowLow = float(center) - half;
    WindowHigh = float(center) + half;
}

// From state 1 a right turn leads to 5, and a left turn from 5 leads back to 1. kOpNone is refused
// and leaves the state alone.
int _IMAGE_PIXEL_INFO_::ApplyOrientationOp(unsigned int &state, unsigned int op)
{
    if (state < 1 || state > 8 || op > 3)
        return 0;
    state = kTransitions[state - 1][op];
    return 1;
}

int _IMAGE_PIXEL_INFO_::ApplyTransform(unsigned int op)
{
    LastOrientationOp = op;
    if (!ApplyOrientationOp(OrientationState, op))
        return 0;
    if (op == kOpTurnRight || op == kOpTurnLeft) {
        std::swap(Width, Height);
        // The swapped width needs a new row size, unpadded as in SetFormat.
        RowBytes = unsigned(Width) * BytesPerPixel;
    }
    return 1;
}

// A quarter turn switches between states 1 to 4 and 5 to 8, while mirroring stays within its
// group, so 5 to 8 have width and height exchanged.
int _IMAGE_PIXEL_INFO_::IsTransposed() const
{
    return OrientationState >= 5 && OrientationState <= 8;
}

// These states hold an odd number of mirrorings; state 4 has two, which amount to a half turn.
int _IMAGE_PIXEL_INFO_::IsMirrored() const
{
    return OrientationState == 2 || OrientationState == 3 || OrientationState == 6 || OrientationState == 7;
}

// 0, a full turn either way and anything beyond it count as no free rotation.
int _IMAGE_PIXEL_INFO_::HasFreeRotation() const
{
    return (RotationAngle > 0.0f && RotationAngle < 360.0f) || (RotationAngle < 0.0f && RotationAngle > -360.0f);
}

float _IMAGE_PIXEL_INFO_::GetRotationRadians() const
{
    return float(double(RotationAngle) * 3.141592653589793 / 180.0);
}

// Takes the bounding box of the four turned corners. acos(0) is a quarter turn in radians, so 90
// degrees makes 200 x 100 into 100 x 200.
QSize _IMAGE_PIXEL_INFO_::GetRotatedSize() const
{
    const double angle = std::acos(0.0) * double(RotationAngle) / 90.0;
    const float c = float(std::cos(angle));
    const float s = float(std::sin(angle));
    const float xs[4] = {-0.5f, Width - 0.5f, -0.5f, Width - 0.5f};
    const float ys[4] = {-0.5f, -0.5f, Height - 0.5f, Height - 0.5f};
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const float x = xs[i] * c - ys[i] * s;
        const float y = xs[i] * s + ys[i] * c;
        if (i == 0 || x < minX) minX = x;
        if (i == 0 || x > maxX) maxX = x;
        if (i == 0 || y < minY) minY = y;
        if (i == 0 || y > maxY) maxY = y;
    }
    return QSize(int(std::floor(maxX - minX + 0.5f)), int(std::floor(maxY - minY + 0.5f)));
}

// With 200 x 100 and the point (10, 20), state 2 gives (190, 20) and state 5 gives (80, 10), which
// lies in the turned 100 x 200 image.
QPointF _IMAGE_PIXEL_INFO_::MapPointByOrientation(int width, int height, QPointF point) const
{
    const double x = point.x();
    const double y = point.y();
    const double w = width;
    const double h = height;
    switch (OrientationState) {
    case 2: return QPointF(w - x, y);
    case 3: return QPointF(x, h - y);
    case 4: return QPointF(w - x, h - y);
    case 5: return QPointF(roundHalfUp(h - y), roundHalfUp(x));
    case 6: return QPointF(roundHalfUp(h - y), w - roundHalfUp(x));
    // Mirrors the already rounded x of state 5: with h = 100 and y = 20.5 this gives 100 - 80 =
    // 20, where rounding y directly would give 21.
    case 7: return QPointF(h - roundHalfUp(h - y), roundHalfUp(x));
    case 8: return QPointF(roundHalfUp(y), roundHalfUp(w - x));
    default: return point;
    }
}
