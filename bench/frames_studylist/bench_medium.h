#pragma once

// Qt
#include <QString>
#include <QTemporaryDir>

// A medium whose DICOMDIR lists `images` images: one patient and one study per
// `imagesPerStudy` images, a study of 10 series (of one series below 100 images). Written by DCMTK's own DICOMDIR
// class, with an empty file behind every image record, so the file ID checks meet the folders and names a real medium
// has.
struct Medium {
    QTemporaryDir dir;
    QString dicomDir; // empty when it could not be written

    explicit Medium(int images, int imagesPerStudy = 1000);
};

// One medium per size and shape, made on first use and kept for the run.
const Medium &medium(int images, int imagesPerStudy = 1000);
