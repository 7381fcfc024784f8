#pragma once

// Qt
#include <QStringList>

#include "model/anno_container_interface.h"

// An annotation container that logs every call as text ("flip 0 4x6", "rotate 1 6x4",
// "spacing 0.1 0.2" ...) and keeps the texts it is given.
class RecordingAnnoContainer : public AnnoContainerInterface
{
public:
    void CopyFrom(const AnnoContainerInterface &other) override;
    void DeleteAll() override;
    void FlipAll(int axis, int width, int height) override;
    void RotateAll(int direction, int width, int height) override;
    void SetPixelSpacing(float x, float y) override;
    void SetCreator(const QString &name) override;
    void SetImageSize(double width, double height) override;
    void SetImageSizeInt(int width, int height) override;
    QString SaveShutters() const override { return shutters; }
    QString SaveAnnotations() const override { return annotations; }
    void LoadShutters(const QString &text) override;
    void LoadAnnotations(const QString &text) override;
    void SetDefaultProperties(const AnnoPropertyDefaults &defaults) override;

    // Only the calls that move annotations (flip, rotate).
    QStringList moves() const;

    QStringList log;
    QString shutters;
    QString annotations;
    AnnoPropertyDefaults defaults;
};

// Installs the recording container for the lifetime of the object.
class RecordingAnnoScope
{
public:
    RecordingAnnoScope();
    ~RecordingAnnoScope();
};
