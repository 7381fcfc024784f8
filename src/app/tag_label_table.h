#pragma once

// Qt
#include <QString>
// std
#include <cstdint>
#include <map>

// The short labels that the corner texts put before a value when a layout asks for
// abbreviations ("SL 5.00"). One process-wide table, filled once at start-up before any
// study loads; afterwards it is only read (the loading worker reads it), so it takes no lock.
class TagLabelTable {
public:
    static TagLabelTable &instance();

    void SetAt(std::uint32_t tag, const QString &label) { m_labels[tag] = label; }
    // The label of the tag, or an empty text when it has none.
    QString Lookup(std::uint32_t tag) const;
    bool Contains(std::uint32_t tag) const { return m_labels.count(tag) != 0; }
    int GetCount() const { return static_cast<int>(m_labels.size()); }
    void RemoveAll() { m_labels.clear(); }

private:
    std::map<std::uint32_t, QString> m_labels;
};

// Puts the viewer's fourteen abbreviations into the table: (0020,0011) "Srs", (0020,0013)
// "Img", (0020,1041) "SP", (0018,0050) "SL", (0018,1120) "GDT", (0018,1150) "TI", (0018,0060)
// "KVP", (0018,1152) "MAS", (0018,1310) "Mat", (0018,0087) "FS", (0018,0080) "TR", (0018,0081)
// "TE", (0018,1314) "FA", (0018,1250) "RC".
void RegisterTagAbbreviations();
