#pragma once

// The seeds of the annotation targets: the rows of the records table test
// (tests/anno/general/annotation_records.h), one record each, written as the input the targets
// read: an annotation list, then, after the first line break, a shutter list.

// std
#include <cstdlib>
// Qt
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QString>
// Local
#include "anno/general/annotation_records.h"
#include "application/annotation_families.h"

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

// What both annotation targets do first: an offscreen application with every family registered;
// with ZAVRIX_FUZZ_WRITE_SEEDS=<folder>, the seeds written there and the run ended.
inline void startAnnotationTarget(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    // Every refused or unreadable record is logged: millions of lines slow the run down.
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
    CAnnoContainer::InstallAsModelContainer();
    RegisterAnnotationFamilies();
    const QByteArray seeds = qgetenv("ZAVRIX_FUZZ_WRITE_SEEDS");
    if (!seeds.isEmpty()) {
        writeAnnotationSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
}

} // namespace fuzz
