// Self
#include "anno/core/anno_text_table.h"

namespace {

// These strings are the keys as well as the fallback text, so each must match, letter for letter,
// what a caller passes to TranslateAnnoText. A label missing here gets no entry from
// FillAnnoTextTable and is then shown as it stands.
constexpr const char *kResultLabels[] = {
    "Average Vertebra",
    "Vertebral Heart Score",
    "Sacral Slope",
    "Pelvic Tilt",
    "Pelvic Incidence",
    "Grade",
    "Out of Grade",
    "mLPFA",
    "mLDFA",
    "mMPTA",
    "mLDTA",
    "Angle",
    "JLCA",
    "Femur Length",
    "Tibia Length",
    "Total Length",
    "MAD",
    "HKA",
    "GAD",
    "Cervical Lordosis",
    "C2-C7 Plumbline",
    "C2 Slope",
    "C2 Pelvic Angle",
    "C2 T1 Pelvic Angle",
    "Thoraco-Lumbar Alignment",
    "Thoracic Kyphosis",
    "T9 Spino-Pelvic Inclination",
    "T1 Spino-Pelvic Inclination",
    "T1 Slope",
    "Lumbar Lordosis",
    "L1/L4",
    "L4/S1",
    "T1 Pelvic Angle",
    "Sagittal Vertical Axis",
    "C3-T1 Length",
    "T1-L1 Length",
    "L1-S1 Length",
    "Difference",
    "Radius",
    "Distraction Index",
    "Pre TPA",
    "Post TPA",
};

} // namespace

QHash<QString, QString> &GetAnnoTextTable()
{
    static QHash<QString, QString> table;
    return table;
}

void FillAnnoTextTable(const std::function<QString(const QString &)> &translate)
{
    QHash<QString, QString> &table = GetAnnoTextTable();
    for (const char *label : kResultLabels) {
        const QString key = QString::fromLatin1(label);
        // Without a translate function the label becomes its own translation. An empty result from
        // translate is stored as it is, and TranslateAnnoText turns it back into the label when it
        // is read.
        table.insert(key, translate ? translate(key) : key);
    }
}

QString TranslateAnnoText(const QString &text)
{
    const QHash<QString, QString> &table = GetAnnoTextTable();
    const auto it = table.constFind(text);
    if (it == table.constEnd() || it->isEmpty())
        return text;
    return *it;
}
