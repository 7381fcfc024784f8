#pragma once

#include <QByteArray>
#include <QString>

// Opening files that come from outside the program (media, configuration copies) safely.
// A name may lead, through links, to a FIFO (an open that never returns), a device such
// as /dev/zero (a read that never ends) or a file far outside the folder it was found in.
// These helpers look at what a path leads to after every link is resolved, before anything
// is opened.
namespace platform {

enum class FileKind {
    Missing, // nothing there, a dangling link, or no permission to look
    Regular,
    Directory,
    Other, // FIFO, socket, device
};

// What the path leads to after every link is followed.
FileKind fileKind(const QString &path);

// Reads a whole regular file of at most maxBytes. False, with a reason in *error, for a
// missing file, anything but a regular file, a file over the limit or a read error; the
// open never blocks, and no more than maxBytes + 1 bytes are ever read.
bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error = nullptr);

// The first bytes of a regular file, at most maxBytes; false for anything else. The open
// never blocks.
bool readFilePrefix(const QString &path, qint64 maxBytes, QByteArray *bytes);

// True when path, with every link resolved, is a regular file inside folder (also with its
// links resolved), at any depth. A file reached through a link that leads out of the
// folder is not inside it.
bool isRegularFileInside(const QString &path, const QString &folder);

} // namespace platform
