// Prints every element of DICOM files as the tag dialog lists them, one copy line per row.
//
//   zavrix-tag-dump FILE...
//
// Several files are separated by a "# FILE" header line. Exit status 1 when a file did not
// load (the others are still printed), 2 for a wrong command line.
#include "dicom/data_dictionary.h"
#include "dicom/dicom_header_rows.h"
#include "dicom/dicom_header_snapshot.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty() || files.front().startsWith(u'-')) {
        err << "usage: zavrix-tag-dump FILE...\n";
        return 2;
    }
    BuildDicomDictionary();
    int status = 0;
    for (const QString &path : files) {
        if (files.size() > 1)
            out << "# " << path << "\n";
        DicomHeaderRows rows;
        if (!rows.FillFromFile(path)) {
            out.flush();
            err << "cannot read " << path << "\n";
            err.flush();
            status = 1;
            continue;
        }
        for (const CMyDicomHeaderInfoItem &row : rows.Rows())
            out << CopyLine(row);
    }
    return status;
}
