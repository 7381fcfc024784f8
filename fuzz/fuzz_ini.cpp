// The ini engine on the input: every section and key listed and read as each type, and the
// configuration readers of the files users copy and edit by hand.

// Local
#include "app/config_readers.h"
#include "app/ini.h"
#include "app/misc_param.h"
#include "app/style_info.h"
#include "app/user_item_lists.h"
#include "fuzz_input.h"
#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::inputFile(data, size);
    fuzz::waitForTheNextFileTimeTick(path);
    platform::Profile::clearCache(); // the same path holds a new file each time
    const CIni ini(path);
    QStringList sections;
    ini.ReadSectionNames(&sections);
    for (const QString &section : sections) {
        QStringList keys;
        ini.ReadKeyNames(section, &keys);
        for (const QString &key : keys) {
            (void)ini.ReadString(section, key);
            (void)ini.ReadStringBytes(section, key);
            (void)ini.ReadInt(section, key, 7);
            (void)ini.ReadUInt(section, key, 7, 16);
            (void)ini.ReadBool(section, key, true);
            (void)ini.ReadDouble(section, key, 0.5);
            quint8 block[64];
            (void)ini.ReadHexBlock(section, key, block, int(sizeof block), 1);
        }
        QChar lines[256];
        (void)ini.ReadSectionLines(section, lines, 256);
        (void)ini.ReadKeyNameList(section, lines, 256);
    }
    _MISC_PARAM_ misc;
    (void)ReadMiscParam(&ini, &misc);
    _WORKLIST_PARAM_ worklist;
    (void)ReadWorklistParam(&ini, &worklist);
    _WINDOW_LEVEL_PRESET_LIST_ presets;
    (void)ReadWindowLevelPresets(&ini, &presets);
    _STYLE_INFO_ style;
    (void)ReadStyleInfo(&ini, &style);
    return 0;
}
