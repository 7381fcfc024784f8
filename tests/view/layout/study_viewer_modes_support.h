#pragma once

// std
#include <memory>
// Qt
#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
// DCMTK
#include <dcmtk/dcmdata/dctk.h>
// Local
#include "layout_test_support.h"
#include "model/instance.h"
#include "viewer_test_support.h"

// Studies made with DCMTK for the special view modes of the study viewer, opened on a viewer
// screen (the study viewer manager makes CUIStudyViewer windows).
namespace modestest {

// A DICOM file made from MR_small (64 x 64, 0.3125 mm) with the given tags replaced.
struct Tags {
    const char *studyUid = "1.2.826.0.1.3680043.10.999.31.1";
    const char *seriesUid = nullptr;
    const char *sopUid = nullptr;
    int seriesNumber = 1;
    int instanceNumber = 1;
    const char *position = nullptr;    // "x\\y\\z"
    const char *orientation = nullptr; // six values; "" removes the tag
    const char *modality = nullptr;
    const char *protocol = nullptr;    // Protocol Name
    const char *laterality = nullptr;  // Image Laterality
    const char *viewCode = nullptr;    // View Code Sequence: code value
    const char *viewScheme = nullptr;  //                     coding scheme designator
    const char *description = nullptr; // Series Description
};

inline QString writeFromMrSmall(const QTemporaryDir &dir, const QString &name, const Tags &t)
{
    DcmFileFormat file;
    if (file.loadFile(testdata::pydicomFile(QStringLiteral("MR_small.dcm")).toLocal8Bit().constData()).bad())
        return QString();
    DcmDataset *ds = file.getDataset();
    ds->putAndInsertString(DCM_StudyInstanceUID, t.studyUid);
    ds->putAndInsertString(DCM_SeriesInstanceUID, t.seriesUid);
    ds->putAndInsertString(DCM_SOPInstanceUID, t.sopUid);
    file.getMetaInfo()->putAndInsertString(DCM_MediaStorageSOPInstanceUID, t.sopUid);
    ds->putAndInsertString(DCM_SeriesNumber, QByteArray::number(t.seriesNumber).constData());
    ds->putAndInsertString(DCM_InstanceNumber, QByteArray::number(t.instanceNumber).constData());
    if (t.position)
        ds->putAndInsertString(DCM_ImagePositionPatient, t.position);
    if (t.orientation) {
        if (*t.orientation)
            ds->putAndInsertString(DCM_ImageOrientationPatient, t.orientation);
        else
            delete ds->remove(DCM_ImageOrientationPatient);
    }
    if (t.modality)
        ds->putAndInsertString(DCM_Modality, t.modality);
    if (t.protocol)
        ds->putAndInsertString(DCM_ProtocolName, t.protocol);
    if (t.laterality)
        ds->putAndInsertString(DCM_ImageLaterality, t.laterality);
    if (t.description)
        ds->putAndInsertString(DCM_SeriesDescription, t.description);
    if (t.viewCode) {
        DcmItem *item = nullptr;
        if (ds->findOrCreateSequenceItem(DCM_ViewCodeSequence, item, 0).good() && item) {
            item->putAndInsertString(DCM_CodeValue, t.viewCode);
            item->putAndInsertString(DCM_CodingSchemeDesignator, t.viewScheme ? t.viewScheme : "SCT");
            item->putAndInsertString(DCM_CodeMeaning, t.viewCode);
        }
    }
    const QString path = dir.filePath(name);
    if (file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).bad())
        return QString();
    return path;
}

// A viewer screen of 1200 x 800 with the files of one study added through the model.
struct Viewer {
    Viewer()
    {
        screens.frame().resize(1200, 800);
        screens.manager()->setGeometry(screens.frame().rect());
    }
    bool add(const QStringList &files)
    {
        for (const QString &file : files) {
            if (file.isEmpty() || screens.add(layouttest::readRecord(file)) != 1)
                return false;
        }
        screens.viewer->RefreshScreenStudies(0);
        return study() != nullptr;
    }
    CUIStudyViewer *study() const { return dynamic_cast<CUIStudyViewer *>(screens.manager()->GetStudyAt(0)); }

    viewertest::ViewerScreens screens;
};

// The series index (study order) of the series with that instance UID; -1 when absent.
inline int seriesIndexOf(const CUIStudyBase &study, const QString &seriesUid)
{
    const std::vector<CUISeriesBase *> &series = study.GetSeriesCells();
    for (size_t i = 0; i < series.size(); ++i) {
        const CUIInstanceBase *cell = series[i]->GetCellAt(0);
        if (cell && cell->GetInstance() && cell->GetInstance()->GetAttributeInfo()->seriesInstanceUid == seriesUid)
            return int(i);
    }
    return -1;
}

// The z of the image a cell shows.
inline double zOf(const CUIInstanceBase *cell)
{
    return cell && cell->GetDisplayedInstance() ? cell->GetDisplayedInstance()->GetAttributeInfo()->imagePosition[2]
                                                : -1000;
}

// The screen as the user sees it: grabbed offscreen, and kept as a PNG in the folder
// ZAVRIX_SCREENSHOT_DIR names (nothing is written without it). False for an empty grab.
inline bool grabScreen(QWidget *screen, const QString &name)
{
    const QPixmap shot = screen->grab();
    const QString folder = qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        shot.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return !shot.isNull();
}

} // namespace modestest
