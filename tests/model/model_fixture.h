#pragma once

// std
#include <memory>
#include <string>
// Qt
#include <QString>
#include <QTemporaryDir>

#include "model/instance_attribute_info.h"
#include "model/my_dicom_ds.h"
#include "model/study_manager.h"
#include "test_data.h"

#include <dcmtk/config/osconfig.h>

#include "pixel_fixture.h"
#include "recording_cell_host.h"

#include <dcmtk/dcmdata/dcuid.h>

inline constexpr const char *kCtImageStorage = "1.2.840.10008.5.1.4.1.1.2";
inline constexpr const char *kUltrasoundMultiFrameStorage = "1.2.840.10008.5.1.4.1.1.3.1";

// A screen's study manager attached to a recording pair of manager windows.
struct Screen
{
    explicit Screen(int index)
        : manager(CStudyManager::Create(index))
    {
        if (manager) {
            manager->SetStudyViewerManager(recorder.viewerManager());
            manager->SetStudyViewerThumbManager(recorder.thumbManager());
        }
    }
    CellRecorder recorder; // outlives the manager, whose destruction may still reach cells
    std::unique_ptr<CStudyManager> manager;
};

// The record a file reader hands to the manager.
inline _INSTANCE_ATTRIBUTE_INFO_ readRecord(const QString &path)
{
    _INSTANCE_ATTRIBUTE_INFO_ record;
    CMyDicomDS dataSet;
    if (dataSet.LoadFile(path, 0) == 0)
        record.ReadFromDataSet(&dataSet);
    record.filePath = path;
    return record;
}

// A record of an image whose pixels are generated (no file behind it).
inline _INSTANCE_ATTRIBUTE_INFO_ generatedRecord(const QString &study, const QString &series, const QString &sop,
                                                 int frames = 1)
{
    _INSTANCE_ATTRIBUTE_INFO_ record(2);
    record.studyInstanceUid = study;
    record.seriesInstanceUid = series;
    record.sopInstanceUid = sop;
    record.sopClassUid = QString::fromLatin1(kCtImageStorage);
    record.numberOfFrames = frames;
    record.generatedWidth = 8;
    record.generatedHeight = 6;
    record.generatedBitsPerSample = 16;
    record.generatedSamplesPerPixel = 1;
    record.filePath = QStringLiteral("generated");
    return record;
}

struct MultiFrameSpec
{
    const char *modality = "CT";
    const char *sopClass = kCtImageStorage;
    int frames = 4;
    int framesWithPixels = 4; // fewer: the pixel data ends early
    int rows = 3;
    int columns = 2;
    std::string study = "1.2.826.0.1.3680043.10.999.1";
    std::string series = "1.2.826.0.1.3680043.10.999.1.1";
    std::string sop = "1.2.826.0.1.3680043.10.999.1.1.1";
};

// A multi-frame 16-bit image whose frame f holds the value 100 * f + 1 in every pixel, with
// a per-frame position (0, 0, 10 * f) and an axial orientation in the shared groups.
inline QString writeMultiFrame(const QTemporaryDir &dir, const QString &name, const MultiFrameSpec &spec)
{
    ImageSpec image;
    image.rows = spec.rows;
    image.columns = spec.columns;
    image.frames = spec.frames;
    image.modality = spec.modality;
    std::vector<int> values;
    for (int f = 0; f < spec.framesWithPixels; ++f)
        values.insert(values.end(), static_cast<size_t>(spec.rows * spec.columns), 100 * f + 1);
    image.pixels = samples16(values);
    auto file = makeImage(image);
    DcmDataset *ds = file->getDataset();
    ds->putAndInsertString(DCM_SOPClassUID, spec.sopClass);
    ds->putAndInsertString(DCM_StudyInstanceUID, spec.study.c_str());
    ds->putAndInsertString(DCM_SeriesInstanceUID, spec.series.c_str());
    ds->putAndInsertString(DCM_SOPInstanceUID, spec.sop.c_str());
    for (int f = 0; f < spec.frames; ++f) {
        DcmItem *group = nullptr;
        ds->findOrCreateSequenceItem(DCM_PerFrameFunctionalGroupsSequence, group, -2);
        DcmItem *plane = nullptr;
        group->findOrCreateSequenceItem(DCM_PlanePositionSequence, plane, -2);
        plane->putAndInsertOFStringArray(DCM_ImagePositionPatient, ("0\\0\\" + std::to_string(10 * f)).c_str());
    }
    DcmItem *shared = nullptr;
    ds->findOrCreateSequenceItem(DCM_SharedFunctionalGroupsSequence, shared, -2);
    DcmItem *orientation = nullptr;
    shared->findOrCreateSequenceItem(DCM_PlaneOrientationSequence, orientation, -2);
    orientation->putAndInsertOFStringArray(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    const QString path = dir.filePath(name);
    file->saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit);
    return path;
}
