// Reads the DICOMDIRs of a medium or folder the way the study list does and prints what
// it would list.
//
//   zavrix-dicomdir-dump LOCATION [--name P] [--id P] [--sex P] [--study-id P]
//                        [--accession P] [--from YYYYMMDD] [--to YYYYMMDD]
//
// LOCATION is a folder (its DICOMDIR and those of DCM/*/) or a DICOMDIR file. Patterns
// take '*' at either end (starts with, ends with, contains); a date bound left out is
// open. Prints one line per study, series and image, then
// "studies S series R images I refused X". Exits with 0 once the read ran, whatever it
// found; 2 for a wrong command line. Nothing is written.
#include "app/date_time_format.h"
#include "frames/studylist/dicom_dir_reader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

namespace {

QString field(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

void printEntry(const CMyDicomItemEx &entry, QTextStream &out)
{
    const DicomItemFields &info = entry.info;
    switch (entry.level) {
    case CMyDicomItemEx::LevelStudy:
        out << "STUDY " << field(info.patientName) << " | " << field(info.patientId) << " | "
            << field(info.studyDateTimeText) << " | " << field(info.accessionNumber) << " | " << field(info.studyId)
            << " | " << field(info.studyDescription) << " | " << field(info.studyInstanceUid) << " | images "
            << field(info.relatedInstances) << "\n";
        break;
    case CMyDicomItemEx::LevelSeries:
        out << "  SERIES " << info.seriesNumber << " | " << field(info.modality) << " | "
            << field(info.seriesDescription) << " | " << field(info.seriesInstanceUid) << "\n";
        break;
    case CMyDicomItemEx::LevelImage:
        out << "    IMAGE " << info.instanceNumber << " | " << field(info.sopInstanceUid) << " | " << info.filePath
            << "\n";
        break;
    default:
        break;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    InitDateTimeFormats(); // dates print as ISO 8601
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lists the studies of a medium's DICOMDIRs."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("LOCATION"), QStringLiteral("a folder or a DICOMDIR file"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Patient's Name pattern"),
                                  QStringLiteral("P"));
    const QCommandLineOption id(QStringLiteral("id"), QStringLiteral("Patient ID pattern"), QStringLiteral("P"));
    const QCommandLineOption sex(QStringLiteral("sex"), QStringLiteral("Patient's Sex pattern"), QStringLiteral("P"));
    const QCommandLineOption studyId(QStringLiteral("study-id"), QStringLiteral("Study ID pattern"),
                                     QStringLiteral("P"));
    const QCommandLineOption accession(QStringLiteral("accession"), QStringLiteral("Accession Number pattern"),
                                       QStringLiteral("P"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("first study date"),
                                  QStringLiteral("YYYYMMDD"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("last study date"), QStringLiteral("YYYYMMDD"));
    parser.addOptions({name, id, sex, studyId, accession, from, to});
    if (!parser.parse(app.arguments())) {
        err << parser.errorText() << "\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    if (parser.positionalArguments().size() != 1) {
        err << "usage: zavrix-dicomdir-dump LOCATION [options]; --help lists them\n";
        return 2;
    }

    CMyDicomItemEx search;
    search.info.patientName = parser.value(name);
    search.info.patientId = parser.value(id);
    search.info.patientSex = parser.value(sex);
    search.info.studyId = parser.value(studyId);
    search.info.accessionNumber = parser.value(accession);
    if (parser.isSet(from) || parser.isSet(to)) {
        const QString format = QStringLiteral("yyyyMMdd");
        const QDate first = parser.isSet(from) ? QDate::fromString(parser.value(from), format) : QDate(1, 1, 1);
        const QDate last = parser.isSet(to) ? QDate::fromString(parser.value(to), format) : QDate(9999, 12, 31);
        if (!first.isValid() || !last.isValid()) {
            err << "dates are written YYYYMMDD\n";
            return 2;
        }
        search.startDate = QDateTime(first, QTime(0, 0));
        search.endDate = QDateTime(last, QTime(23, 59, 59));
    }

    DicomItemList entries;
    DicomDirReader reader;
    reader.SetResultList(&entries);
    reader.SetLocation(parser.positionalArguments().constFirst());
    reader.LoadDicomDir(&search);
    for (const auto &entry : entries)
        printEntry(*entry, out);
    const DicomDirReadCounts &counts = reader.GetCounts();
    out << "studies " << counts.studies << " series " << counts.series << " images " << counts.images << " refused "
        << counts.refused << "\n";
    return 0;
}
