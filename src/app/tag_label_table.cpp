/*
 * Keeps the one map from a 32-bit tag, group in the high half and element in the low, to its short
 * label. Registration writes through the same instance that lookups read.
 */
#include "app/tag_label_table.h"

TagLabelTable &TagLabelTable::instance()
{
    static TagLabelTable table;
    return table;
}

QString TagLabelTable::Lookup(std::uint32_t tag) const
{
    const auto it = m_labels.find(tag);
    return it == m_labels.end() ? QString() : it->second;
}

void RegisterTagAbbreviations()
{
    static const struct {
        std::uint32_t tag;
        const char *label;
    } labels[] = {
        {0x00200011, "Srs"}, {0x00200013, "Img"}, {0x00201041, "SP"},  {0x00180050, "SL"},  {0x00181120, "GDT"},
        {0x00181150, "TI"},  {0x00180060, "KVP"}, {0x00181152, "MAS"}, {0x00181310, "Mat"}, {0x00180087, "FS"},
        {0x00180080, "TR"},  {0x00180081, "TE"},  {0x00181314, "FA"},  {0x00181250, "RC"},
    };
    TagLabelTable &table = TagLabelTable::instance();
    // SetAt assigns, so running this again overwrites the labels and adds no duplicates.
    for (const auto &entry : labels)
        table.SetAt(entry.tag, QString::fromLatin1(entry.label));
}
