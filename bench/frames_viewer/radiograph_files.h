#pragma once

// Qt
#include <QString>
#include <QStringList>

// Writes `count` computed radiographs of size x size, 12 bits stored in 16, one study and one
// series, into folder (made when missing), named CR0001.dcm ... with Instance Numbers 1 ...;
// each a ramp shifted by its number, so that every image looks different from its
// neighbours. Returns the paths written, empty when one could not be written.
QStringList writeRadiographs(const QString &folder, int count, int size);
