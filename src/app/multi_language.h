#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// The interface language table. Every shown text passes through Translate, which returns the
// translation of an English text, or the text itself when the table has none.
//
// Language files are "MultiLanguage_<name>.ini" in the language folder, one section per text:
// "ID" (a number, kept only), "TEXT" (the English text) and "TRANS" (the translation, UTF-8).
// A value holding the four characters \r\n has every "\r" and "\n" pair turned into a carriage
// return and a line feed; a value without them is used as written.
class CTorvexClinicMultiLanguage
{
public:
    struct _LANGUAGE_ITEM_ {
        int ID = -1;
        QString TEXT; // at most 511 UTF-16 units, as the table's fixed fields hold
        QString TRANS;
    };

    CTorvexClinicMultiLanguage() = default;
    virtual ~CTorvexClinicMultiLanguage() = default;
    CTorvexClinicMultiLanguage(const CTorvexClinicMultiLanguage &) = delete;
    CTorvexClinicMultiLanguage &operator=(const CTorvexClinicMultiLanguage &) = delete;

    // Stores the folder with a final '/'.
    int SetFolder(const QString &folder);
    QString Folder() const { return m_folder; }
    // 1 when a table was loaded. The file name is matched without regard to case. A failed
    // load after a successful one leaves an empty table.
    int Load(const QString &language);
    // First item whose TEXT equals the text exactly (case-sensitive).
    QString Translate(const QString &text) const;
    // True when an item's TEXT equals the text (a translation identical to it included).
    bool HasText(const QString &text) const;

    const std::vector<_LANGUAGE_ITEM_> &Items() const { return m_items; }

private:
    std::vector<_LANGUAGE_ITEM_> m_items;
    // Each source text (escapes expanded) to the translation of its first item: the program
    // translates thousands of texts while it starts, one search of the table each.
    QHash<QString, QString> m_index;
    QString m_folder;
};

// "MultiLanguage" beside the program, without a final separator.
QString GetMultiLanguageFolder();
// Appends the path of every ini file of the folder, in directory order.
void ListLanguageFiles(QStringList &files, const QString &folder = GetMultiLanguageFolder());
// Appends the language each ini file of the folder offers: its name without "MultiLanguage_"
// and ".ini", lower case with an upper-case first letter.
void GetAvailableLanguages(QStringList &languages, const QString &folder = GetMultiLanguageFolder());
