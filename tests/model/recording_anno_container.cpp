/*
 * Stands in for an annotation container in model tests: it keeps the shutter and annotation texts
 * it is given and writes each changing call to a log. Flips, rotations, spacing and sizes are only
 * logged, so the stored texts never change with them. The scope class makes the container
 * interface create this type while a test runs.
 */
#include "recording_anno_container.h"

void RecordingAnnoContainer::CopyFrom(const AnnoContainerInterface &other)
{
    // Reads through the other container's save methods, so any implementation can be copied. The
    // defaults and the log of the other container stay behind.
    shutters = other.SaveShutters();
    annotations = other.SaveAnnotations();
    log.append(QStringLiteral("copy"));
}

void RecordingAnnoContainer::DeleteAll()
{
    shutters.clear();
    annotations.clear();
    log.append(QStringLiteral("deleteAll"));
}

void RecordingAnnoContainer::FlipAll(int axis, int width, int height)
{
    log.append(QStringLiteral("flip %1 %2x%3").arg(axis).arg(width).arg(height));
}

void RecordingAnnoContainer::RotateAll(int direction, int width, int height)
{
    log.append(QStringLiteral("rotate %1 %2x%3").arg(direction).arg(width).arg(height));
}

void RecordingAnnoContainer::SetPixelSpacing(float x, float y)
{
    log.append(QStringLiteral("spacing %1 %2").arg(x).arg(y));
}

void RecordingAnnoContainer::SetCreator(const QString &name)
{
    log.append(QStringLiteral("creator ") + name);
}

void RecordingAnnoContainer::SetImageSize(double width, double height)
{
    log.append(QStringLiteral("size %1x%2").arg(width).arg(height));
}

void RecordingAnnoContainer::SetImageSizeInt(int width, int height)
{
    // Gives the same text as the floating-point call: both log "size 512x512" for 512 by 512.
    log.append(QStringLiteral("size %1x%2").arg(width).arg(height));
}

void RecordingAnnoContainer::LoadShutters(const QString &text)
{
    shutters = text;
    log.append(QStringLiteral("shutters ") + text);
}

void RecordingAnnoContainer::LoadAnnotations(const QString &text)
{
    annotations = text;
    log.append(QStringLiteral("annotations ") + text);
}

void RecordingAnnoContainer::SetDefaultProperties(const AnnoPropertyDefaults &d)
{
    defaults = d;
    log.append(QStringLiteral("defaults"));
}

QStringList RecordingAnnoContainer::moves() const
{
    QStringList result;
    for (const QString &entry : log) {
        if (entry.startsWith(u"flip") || entry.startsWith(u"rotate"))
            result.append(entry);
    }
    return result;
}

RecordingAnnoScope::RecordingAnnoScope()
{
    AnnoContainerInterface::SetFactory([] { return std::make_unique<RecordingAnnoContainer>(); });
}

RecordingAnnoScope::~RecordingAnnoScope()
{
    // Sets an empty factory and does not bring back an earlier one, so scopes must not be nested.
    AnnoContainerInterface::SetFactory({});
}
