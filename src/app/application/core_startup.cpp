/*
 * Picks the base folder, then brings up language, configuration, date formats and DICOM tables in
 * turn, each step using what earlier ones set. The base folder feeds both the language files and
 * the configuration manager; the loaded user parameters then feed the date formats, the character
 * set and the image texts. A configuration that fails to load ends the run early with a translated
 * message, so the language has to come up before it.
 */
#include "app/application/core_startup.h"

#include "app/config_folders.h"
#include "app/date_time_format.h"
#include "app/ini.h"
#include "app/multi_language.h"
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "dicom/data_dictionary.h"
#include "dicom/dicom_tables.h"
#include "app/tag_label_table.h"
#include "view/cell/image_info_texts.h"
#include "model/instance_attribute_info.h"
#include "model/my_dicom_ds.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartup, "zavrix.app.startup")

namespace {

// The program's own id: the configuration's user name and the author of annotation records.
const QString kProgramId = QStringLiteral("PortableViewer");

void seedLanguageFile(const QString &baseFolder)
{
    // The server file carries the language choice of a fresh medium; the copy never overwrites
    // the user's own choice.
    const QString languageFile = baseFolder + QStringLiteral("Config/language_info.ini");
    const QString serverFile = baseFolder + QStringLiteral("Config/server_info.ini");
    if (!QFile::exists(languageFile) && QFile::exists(serverFile))
        QFile::copy(serverFile, languageFile);
}

void loadLanguage(const QString &baseFolder)
{
    // Opened after seedLanguageFile has run, so a fresh medium already shows the server's choice
    // here. Without a file or key the language is English.
    const CIni ini(baseFolder + QStringLiteral("Config/language_info.ini"));
    const QString language =
        ini.ReadString(QStringLiteral("Language"), QStringLiteral("Language"), QStringLiteral("English"));
    CTorvexClinicMultiLanguage &table = theMultiLanguage();
    table.SetFolder(GetMultiLanguageFolder());
    // A missing language file is only logged; start-up goes on.
    if (!table.Load(language))
        qCDebug(lcStartup) << "The language file is not found." << language;
}

void initDicomEnvironment(_USER_PARAM_ &param)
{
    BuildDicomDictionary();
    LoadSopClassModalityMap();
    // The character set comes from the loaded DICOM options, so this function cannot run before
    // the configuration is read.
    SetDefaultCharacterSet(param.Config.DicomOptions.GetDefaultCode());
    LoadDicomNetworkLogTexts();
}

} // namespace

CoreStartupResult StartCoreServices(const QString &programFolder, const QString &dataFolder)
{
    CoreStartupResult result;
    result.baseFolder = ChooseBaseFolder(programFolder, dataFolder);
    seedLanguageFile(result.baseFolder);
    loadLanguage(result.baseFolder);

    SetUserNameText(kProgramId);
    CMyConfigManager &config = theConfigManager();
    config.SetBaseFolder(result.baseFolder);
    config.SetUserName(kProgramId);
    // The || skips the user's overrides when the first load fails. Either failure returns with ok
    // still false, and none of the format or DICOM steps below run.
    if (!config.Load() || !config.LoadUserOverrides()) {
        result.error = Translate(QStringLiteral("Failed to load configuration files."));
        return result;
    }
    _USER_PARAM_ &param = *config.GetUserParam();
    InitDateTimeFormats();
    SetDateFormatOption(param.Config.DateFormat);
    SetTimeFormatOption(param.Config.TimeFormat);
    LoadLocaleDateTimeFormats();
    _INSTANCE_ATTRIBUTE_INFO_::SetDateTimeFormatter(&FormatDateTime);
    initDicomEnvironment(param);
    RegisterTagAbbreviations();
    // Hands over the address of the layouts inside the manager's own parameters, not a copy made
    // here.
    InstallImageTextBuilder(&param.Config.DisplayImageInfoLayouts);
    result.ok = true;
    return result;
}
