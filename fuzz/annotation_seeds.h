#pragma once

// The seeds of the annotation targets: the rows of the records table test
// (tests/anno/general/annotation_records.h), one record each, written as the input the targets
// read: an annotation list, then, after the first line break, a shutter list.

// Qt
#include <QDir>
#include <QFile>
#include <QString>
// Local
#include "anno/general/annotation_records.h"

namespace fuzz {

inline void writeAnnotationSeeds(const QString &folder)
{
    QDir().mkpath(folder);
    std::vector<annorecords::Row> rows = annorecords::faultRows();
    for (const int type : CAnnoTypeRegistry::Types()) {
        for (annorecords::Row &row : annorecords::rowsOf(type))
            rows.push_back(std::move(row));
    }
    int n = 0;
    for (const annorecords::Row &row : rows) {
        const CAnnoTypeRegistry::Entry *entry = CAnnoTypeRegistry::Find(row.record.section(u'|', 0, 0).toInt());
        const bool shutter = entry && entry->kind == AnnoListKind::Shutter;
        QFile file(QStringLiteral("%1/row-%2").arg(folder).arg(++n, 4, 10, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly))
            file.write((shutter ? u'\n' + row.record + u';' : row.record + u';').toUtf8());
    }
}

} // namespace fuzz
