#include "app/config_readers.h"

#include "app/config_ini_reads.h"
#include "app/ini.h"

using namespace configread;

namespace {

const std::pair<int, const char *> kBuiltInTemplates[] = {
    {17001, "210|0|41950.440868|service|10|60|Segoe UI|16777215|2|16777215|796|1393|866|1359|863|1293|793|1489|1407|1422|1354|1393|1341|1313|1437|1568|1009|1530|1214|1543|"},
    {17011, "211|0|41950.442292|service|14|60|Segoe UI|16777215|2|16777215|782|1441|831|1398|831|1342|737|1575|1374|1459|1313|1439|1296|1368|1388|1559|847|1685|872|1479|872|1332|1283|1664|1257|1494|1257|1354|"},
    {17021, "212|0|41950.443576|service|8|60|Segoe UI|16777215|2|16777215|1113|1771|1585|1714|1009|1598|1324|1176|951|1326|1266|1556|1132|1928|1643|1388|"},
    {17201, "201|0|41950.455718|service|13|60|Segoe UI|16777215|2|16777215|0|0|0|1|764|1121|831|1073|839|984|811|1150|846|1091|940|1128|818|1335|590|1064|664|1110|616|858|601|774|718|1335|546|947|"},
    {17202, "201|0|41950.455718|service|13|60|Segoe UI|16777215|2|16777215|0|0|0|0|748|1121|681|1073|673|984|701|1150|666|1091|572|1128|694|1335|922|1064|848|1110|896|858|911|774|794|1335|966|947|"},
    {17211, "200|0|41950.454375|service|8|60|Segoe UI|16777215|2|16777215|1|0|1|0|0.000000|-120.000000|1|491|1509|974|1224|802|1463|507|175|601|1388|774|1341|1099|1211|614|1646|"},
    {17212, "200|0|41950.454583|service|8|60|Segoe UI|16777215|2|16777215|0|0|1|0|0.000000|120.000000|0|1021|1509|538|1224|710|1463|1005|175|911|1388|738|1341|413|1211|898|1646|"},
};

struct BuiltInPreset {
    const char *modality;
    const char *title;
    int width;
    int center;
};

const BuiltInPreset kBuiltInPresets[] = {
    {"CT", "Brain", 80, 40},
    {"CT", "Head/Neck", 350, 90},
    {"CT", "Chest", 350, 40},
    {"CT", "Lung", 1500, -600},
    {"CT", "Abdomen/Pelvis", 350, 40},
    {"CT", "Bone", 2500, 480},
    {"MR", "Brain T1", 500, 250},
    {"MR", "Brain T2", 350, 150},
    {"MR", "Head/Neck", 500, 250},
    {"MR", "Abdomen/Pelvis T1", 590, 180},
    {"MR", "Abdomen/Pelvis T2", 835, 145},
    {"MR", "Spine", 500, 250},
    {"US", "US (Low Contrast)", 190, 80},
    {"US", "US (Medium Contrast)", 160, 70},
    {"US", "US (High Contrast)", 120, 60},
};

} // namespace

int ReadAnnotationTemplates(const CIni *ini, AnnotationTemplateArray *templates)
{
    if (!ini || !templates)
        return 0;
    const QString section = QStringLiteral("AnnotationTemplate");
    for (const QString &key : keyNames(*ini, section))
        AddAnnotationTemplate(*templates, leadingInt(key), readText(*ini, section, key, QString()));
    // A file with one usable template replaces all built-in ones.
    if (templates->empty())
        for (const auto &[command, text] : kBuiltInTemplates)
            AddAnnotationTemplate(*templates, command, QLatin1String(text));
    return 1;
}

bool WriteAnnotationTemplates(const QString &path, const AnnotationTemplateArray &templates)
{
    if (path.isEmpty())
        return false;
    CIni ini(path);
    const QString section = QStringLiteral("AnnotationTemplate");
    bool written = true;
    for (const _ANNOTATION_TEMPLATE_DATA_ &entry : templates)
        written = ini.WriteString(section, QString::number(entry.CommandId), entry.Template) && written;
    return written;
}

int ReadWindowLevelPresets(const CIni *ini, _WINDOW_LEVEL_PRESET_LIST_ *presets)
{
    if (!ini || !presets)
        return 0;
    // Presets are taken as written; one of width 0 is refused where it would be applied.
    for (const QString &section : sectionNames(*ini)) {
        _WINDOW_LEVEL_DATA_ preset;
        preset.Modality = readText(*ini, section, QStringLiteral("Modality"), QString());
        preset.Title = readText(*ini, section, QStringLiteral("Title"), QString());
        preset.ShortCut = static_cast<decltype(preset.ShortCut)>(readUInt(*ini, section, QStringLiteral("ShortCut"), 0));
        preset.WindowWidth = readInt(*ini, section, QStringLiteral("WindowWidth"), 0);
        preset.WindowCenter = readInt(*ini, section, QStringLiteral("WindowCenter"), 0);
        preset.Intensity = readInt(*ini, section, QStringLiteral("Intensity"), 0);
        preset.Curvate = readDouble(*ini, section, QStringLiteral("Curvate"), 0.0);
        presets->AddUnique(preset);
    }
    if (presets->Presets.empty()) {
        for (const BuiltInPreset &builtIn : kBuiltInPresets) {
            _WINDOW_LEVEL_DATA_ preset;
            preset.Modality = QLatin1String(builtIn.modality);
            preset.Title = QLatin1String(builtIn.title);
            preset.WindowWidth = builtIn.width;
            preset.WindowCenter = builtIn.center;
            presets->AddUnique(preset);
        }
    }
    return 1;
}
