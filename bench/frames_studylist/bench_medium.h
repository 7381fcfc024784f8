#pragma once

// Qt
#include <QString>
#include <QTemporaryDir>

// A medium whose DICOMDIR lists `images` images: one patient and one study of 10 series of
// 100 images per 1,000. Written by DCMTK's own DICOMDIR class, with an empty file behind every
// image record, so the file ID checks meet the folders and names a real medium has.
struct Medium {
    QTemporaryDir dir;
    QString dicomDir; // empty when it could not be written

    explicit Medium(int images);
};

// One medium per size, made on first use and kept for the run.
const Medium &medium(int images);

// A DICOMDIR written byte by byte, as a crafted medium may hold it: one patient, one study and
// one series over `images` image records (explicit VR little endian, items of explicit length,
// each record linked to the next), with no files behind the records. The file's size is its
// return value; 0 when it could not be written.
qint64 writeFlatDicomDir(const QString &path, int images);
