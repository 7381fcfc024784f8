#pragma once

// Qt
#include <QPoint>
#include <QSize>

// Orientation operation codes (ApplyTransform, ApplyOrientation). Their values travel in the
// image-state records and between the pixel-data object and the instance.
enum OrientationOp : unsigned int {
    kOpMirrorLeftRight = 0,
    kOpMirrorTopBottom = 1,
    kOpTurnRight = 2,
    kOpTurnLeft = 3,
    kOpNone = 20,
};

// Describes one image buffer: size, sample format, photometric code, window, orientation state
// and free rotation. A plain value of eighteen 32-bit words, copied freely.
// Window bounds are in sample units of the buffer it describes.
struct _IMAGE_PIXEL_INFO_
{
    int Width;
    int Height;
    unsigned int BitsPerSample;
    int BytesPerSample;
    int SamplesPerPixel;
    unsigned int BytesPerPixel;
    unsigned int RowBytes;
    int Photometric;
    float WindowLow;
    float WindowHigh;
    int StoredWindowCenter;
    int StoredWindowWidth;
    int Invert;
    unsigned int OrientationState;
    unsigned int LastOrientationOp;
    float RotationAngle;
    float RescaleSlope;
    float RescaleIntercept;

    _IMAGE_PIXEL_INFO_();
    void Reset();
    void CopyConstruct(const _IMAGE_PIXEL_INFO_ &other);
    void CopyFrom(const _IMAGE_PIXEL_INFO_ &other);

    int IsValid() const;
    int SetFormat(unsigned int bits, int samples);
    void SetPhotometric(const QString &text);
    static int CalcAlignedRowBytes(unsigned int count, unsigned int bits);
    int GetImageBytes() const;
    int IsGrayscale() const;
    int IsPalette8() const;
    _IMAGE_PIXEL_INFO_ MakeDisplayInfo8() const;

    int GetWindowCenter() const;
    int GetWindowWidth() const;
    void SetWindowWidth(int width);
    // Call after SetWindowWidth: places the half width set there around the centre. A centre
    // of 0 is a valid centre (CT windows on water).
    void SetWindowCenter(int center);

    static int ApplyOrientationOp(unsigned int &state, unsigned int op);
    int ApplyTransform(unsigned int op);
    int IsTransposed() const;
    int IsMirrored() const;
    int HasFreeRotation() const;
    float GetRotationRadians() const;
    QSize GetRotatedSize() const;
    // Maps a point of the untransformed image (width x height before any operation) into
    // the image as the current orientation state shows it.
    QPointF MapPointByOrientation(int width, int height, QPointF point) const;
};

static_assert(sizeof(_IMAGE_PIXEL_INFO_) == 18 * 4, "the descriptor is eighteen 32-bit words");

// Photometric codes of _IMAGE_PIXEL_INFO_::Photometric.
enum PhotometricCode : int {
    kPhotometricMonochrome1 = 0,
    kPhotometricMonochrome2 = 1,
    kPhotometricPaletteColor = 2,
    kPhotometricRgb = 3,
    kPhotometricHsv = 4,
    kPhotometricArgb = 5,
    kPhotometricCmyk = 6,
    kPhotometricYbrFull = 7,
    kPhotometricYbrFull422 = 8,
    kPhotometricYbrPartial422 = 9,
    kPhotometricYbrPartial420 = 10,
    kPhotometricYbrIct = 11,
    kPhotometricYbrRct = 12,
};
