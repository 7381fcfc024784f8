#pragma once

// Small DICOM files made with DCMTK inside a test: a data set with only the elements a
// case needs, written to a temporary folder.

#include <QString>
#include <QTemporaryDir>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>

namespace fixture {

// Adds an item to the sequence `seq` of `parent`, creating the sequence when missing.
inline DcmItem *addItem(DcmItem &parent, const DcmTagKey &seq)
{
    DcmItem *item = nullptr;
    parent.findOrCreateSequenceItem(seq, item, -2);
    return item;
}

// Writes the data set (with meta header) and returns the file's path.
inline QString save(DcmFileFormat &file, const QTemporaryDir &dir, const QString &name,
                    E_TransferSyntax xfer = EXS_LittleEndianExplicit)
{
    const QString path = dir.filePath(name);
    const OFCondition cond = file.saveFile(path.toLocal8Bit().constData(), xfer);
    return cond.good() ? path : QString();
}

// An enhanced multi-frame object: `frames` items of the per-frame groups, each with a Plane
// Position (z = 10 * frame); orientation only in the shared groups.
inline void addEnhancedGeometry(DcmDataset &ds, int frames)
{
    for (int f = 0; f < frames; ++f) {
        DcmItem *group = addItem(ds, DCM_PerFrameFunctionalGroupsSequence);
        DcmItem *plane = addItem(*group, DCM_PlanePositionSequence);
        const OFString pos = "1.5\\-2.25\\" + OFString(std::to_string(10 * f).c_str());
        plane->putAndInsertOFStringArray(DCM_ImagePositionPatient, pos);
    }
    DcmItem *shared = addItem(ds, DCM_SharedFunctionalGroupsSequence);
    DcmItem *orient = addItem(*shared, DCM_PlaneOrientationSequence);
    orient->putAndInsertOFStringArray(DCM_ImageOrientationPatient, "1\\0\\0\\0\\0.70710678118654757\\-0.70710678118654757");
    DcmItem *measures = addItem(*shared, DCM_PixelMeasuresSequence);
    measures->putAndInsertOFStringArray(DCM_PixelSpacing, "0.0002527\\0.0003");
}

} // namespace fixture
