#pragma once

// std
#include <functional>
#include <memory>
// Qt
#include <QString>

// Defaults that a series cell hands to the annotation container of every new image: the
// first four members of the container's property record and its measurement unit.
struct AnnoPropertyDefaults
{
    int AnchorSize = 0;
    int Color = 0; // COLORREF
    int Transparency = 0;
    int Shape = 0; // arrives as a 16-bit value, widened with its sign
    int Unit = 0;

    bool operator==(const AnnoPropertyDefaults &) const = default;
};

// What an image's annotations must do when the model changes the image under them. The
// annotation framework implements it; the model owns one container per instance and calls
// it on the user-interface thread only (construction and state restore may run on the
// loading worker before the instance joins the tree).
//
// Sizes are those of the image in pixels, before the operation where an operation turns or
// mirrors it. Shutter and annotation texts are stored and handed back unchanged.
class AnnoContainerInterface
{
public:
    virtual ~AnnoContainerInterface() = default;

    virtual void CopyFrom(const AnnoContainerInterface &other) = 0;
    virtual void DeleteAll() = 0;
    // axis 0 left-right, 1 top-bottom.
    virtual void FlipAll(int axis, int width, int height) = 0;
    // direction 1 clockwise, 0 counter-clockwise.
    virtual void RotateAll(int direction, int width, int height) = 0;
    // Millimetres per pixel: x along a row (column spacing), y down a column (row spacing).
    virtual void SetPixelSpacing(float x, float y) = 0;
    virtual void SetCreator(const QString &name) = 0;
    virtual void SetImageSize(double width, double height) = 0;
    virtual void SetImageSizeInt(int width, int height) = 0;
    virtual QString SaveShutters() const = 0;
    virtual QString SaveAnnotations() const = 0;
    virtual void LoadShutters(const QString &text) = 0;
    virtual void LoadAnnotations(const QString &text) = 0;
    virtual void SetDefaultProperties(const AnnoPropertyDefaults &defaults) = 0;

    using Factory = std::function<std::unique_ptr<AnnoContainerInterface>()>;
    // The annotation framework installs its container type at start-up; until then (and in
    // tests that install nothing) a container that keeps the texts it is given, so no saved
    // annotation is lost. Install before any instance exists.
    static void SetFactory(Factory factory);
    static std::unique_ptr<AnnoContainerInterface> Create();
};
