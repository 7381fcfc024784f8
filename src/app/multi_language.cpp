/*
 * Loads source texts and their translations from an ini file, answers lookups from a hash and
 * lists the languages a folder offers. SetFolder has to come before Load, which returns 0 without
 * a folder. Load fills m_items in file order, then builds m_index from them. Translate and HasText
 * search only the index, whose keys have their escapes expanded, so callers pass real line breaks.
 */
#include "app/multi_language.h"

#include "app/ini.h"
#include "app/path_utils.h"
#include "platform/profile.h"
#include "platform/path_resolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr qsizetype kMaxTextUnits = 511;

QString expandEscapes(const QString &value)
{
    if (!value.contains(QLatin1String("\\r\\n")))
        return value;
    QString out = value;
    out.replace(QLatin1String("\\r"), QLatin1String("\r"));
    out.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return out;
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

int CTorvexClinicMultiLanguage::SetFolder(const QString &folder)
{
    m_folder = withSlash(folder);
    return 1;
}

int CTorvexClinicMultiLanguage::Load(const QString &language)
{
    if (m_folder.isEmpty())
        return 0;
    m_items.clear();
    m_index.clear();

    // Language names come from the settings in any letter case; file names on disk are exact.
    const QString path =
        platform::resolvePathIgnoringCase(m_folder + QStringLiteral("MultiLanguage_%1.ini").arg(language));
    // Opening only tests that the file can be read: the temporary QFile closes again at the end of
    // the condition, and CIni does the reading.
    if (path.isEmpty() || !QFile(path).open(QIODevice::ReadOnly))
        return 0;

    // Three keys of every one of thousands of sections: the file is looked at on disk once.
    const platform::Profile::ReadBurst burst;
    const CIni ini(path);
    QStringList sections;
    ini.ReadSectionNames(&sections);
    if (sections.isEmpty())
        return 0;

    for (const QString &section : sections) {
        _LANGUAGE_ITEM_ item;
        item.ID = ini.ReadInt(section, QStringLiteral("ID"), -1, 10);
        // The cut comes before escapes are expanded, so a written \r counts as two of the 511
        // units.
        item.TEXT = ini.ReadString(section, QStringLiteral("TEXT"), QString()).left(kMaxTextUnits);
        // A section without source text would otherwise take over the previous section's text
        // and translate it a second time, with the wrong translation.
        if (item.TEXT.isEmpty())
            continue;
        const QByteArray bytes = ini.ReadStringBytes(section, QStringLiteral("TRANS"), QString());
        // The raw bytes are decoded as UTF-8 here; without a translation the item shows its source
        // text.
        item.TRANS = bytes.isEmpty() ? item.TEXT : QString::fromUtf8(bytes).left(kMaxTextUnits);
        m_items.push_back(std::move(item));
    }
    for (const _LANGUAGE_ITEM_ &item : m_items) {
        const QString text = expandEscapes(item.TEXT);
        // QHash::insert would replace an earlier value, so this check is what keeps the first of
        // several items with equal text.
        if (!m_index.contains(text))
            m_index.insert(text, expandEscapes(item.TRANS));
    }
    return 1;
}

QString CTorvexClinicMultiLanguage::Translate(const QString &text) const
{
    const auto it = m_index.constFind(text);
    return it == m_index.constEnd() ? text : *it;
}

bool CTorvexClinicMultiLanguage::HasText(const QString &text) const
{
    return m_index.contains(text);
}

QString GetMultiLanguageFolder()
{
    return GetModuleFolder() + QStringLiteral("MultiLanguage");
}

void ListLanguageFiles(QStringList &files, const QString &folder)
{
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString &entry : entries)
        if (entry.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
            files.append(dir.filePath(entry));
}

void GetAvailableLanguages(QStringList &languages, const QString &folder)
{
    QStringList files;
    ListLanguageFiles(files, folder);
    for (const QString &file : files) {
        // Lower case comes first so that both removals match any spelling:
        // "MultiLanguage_German.ini" becomes "german", then "German". Names shorter than two
        // characters are left out, which also keeps the access to name[0] valid.
        QString name = QFileInfo(file).fileName().toLower();
        name.remove(QLatin1String(".ini"));
        name.remove(QLatin1String("multilanguage_"));
        if (name.size() > 1) {
            name[0] = name[0].toUpper();
            languages.append(name);
        }
    }
}
