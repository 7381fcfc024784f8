// The viewer's own path over an opened file, after the toolkit's parse: the load into the
// program's data set, the image's record read from it (the first, second and last frame of a
// multi-frame object, as the series reads its frames), the dental position, the corner texts
// of the shipped layouts and of every top-level tag under each label kind, every value's text
// through the character-set decoder (the file's own set and each set the viewer knows), and the
// tag dialog's rows with a filter and the clipboard lines over them.

// std
#include <algorithm>
#include <cstdlib>
#include <vector>
// Qt
#include <QApplication>
#include <QLoggingCategory>
// Local
#include "app/config_readers.h"
#include "app/image_layouts.h"
#include "app/ini.h"
#include "dicom/dicom_header_rows.h"
#include "dicom/dicom_header_snapshot.h"
#include "fuzz_input.h"
#include "model/instance_attribute_info.h"
#include "model/my_dicom_ds.h"
#include "view/cell/image_info_texts.h"

using platform::dicom::DicomDataSet;
using platform::dicom::Element;

namespace {

CImageInfoLayoutList &layouts()
{
    static CImageInfoLayoutList list;
    return list;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    // Every damaged file is logged: millions of lines slow the run down.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    const CIni shipped(QStringLiteral(ZAVRIX_CONFIG_DIR "/display_image_info_layout.ini"));
    (void)ReadImageInfoLayouts(&shipped, &layouts(), 1);
    AddMissingBuiltInLayouts(layouts(), true);
    InstallImageTextBuilder(&layouts());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::inputFile(data, size);
    CMyDicomDS ds;
    if (ds.LoadFile(path) == 0) {
        _INSTANCE_ATTRIBUTE_INFO_ record;
        record.dataSet = &ds;
        (void)record.ReadFromDataSet(&ds);
        for (const int frame : {1, record.numberOfFrames - 1}) {
            if (frame < 1 || frame >= record.numberOfFrames)
                continue;
            _INSTANCE_ATTRIBUTE_INFO_ frameRecord(record);
            frameRecord.frameIndex = frame;
            (void)frameRecord.ReadFromDataSet(&ds);
        }
        (void)ReadDentalPosition(&ds);
        _INSTANCE_ATTRIBUTE_INFO_ printed;
        (void)BuildImageTexts(layouts(), &ds, &printed, false);

        std::vector<std::uint32_t> tags;
        int nodes = 0;
        const int characterSet = ds.DetectCharacterSet();
        for (Element *e = ds.firstElement(); e && nodes < 4096; e = ds.nextElement(e), ++nodes) {
            (void)ds.GetValueTextUnder(0, e);
            if (ds.level(e) == 0 && tags.size() < 64)
                tags.push_back(DicomDataSet::tag(e));
            if (nodes < 64 && DicomDataSet::valueLength(e) <= 1024) {
                if (const std::optional<QByteArray> raw = ds.rawValue(e))
                    (void)DecodeDicomText(*raw, (nodes + characterSet) % kCharacterSetCount);
            }
        }
        for (int prefixType = 0; prefixType < 3; ++prefixType) {
            std::vector<IMAGE_TEXT> texts;
            FormatCornerTags(&ds, record, tags, prefixType, &texts);
        }
    }

    DicomHeaderRows rows;
    if (rows.FillFromFile(path)) {
        const DicomHeaderSnapshot snapshot(rows.TakeRows());
        if (const std::optional<std::vector<int>> shown = FilterHeaderRows(snapshot, QStringLiteral("a")))
            (void)CopyLines(snapshot.Rows(), *shown);
        std::vector<int> top = snapshot.Children(-1);
        SortSiblingRows(top, snapshot.Rows(), 5, true);
    }
    return 0;
}
