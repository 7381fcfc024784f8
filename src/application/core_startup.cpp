/*
 * Brings up the parts of the program that need no window, in steps that build on one another. The
 * base folder is settled first, because the language choice is read from it and the configuration
 * manager is given it. The language comes next, so that a configuration failure can be reported in
 * translation. The loaded settings then stay in the configuration manager, from which the date
 * formats, the DICOM character set and the local node are taken. StartCoreServices runs the whole
 * chain and stops when the configuration fails.
 */
#include "application/core_startup.h"

// Qt
#include <QFile>
#include <QLoggingCategory>
// Local
#include "app/config_folders.h"
#include "app/date_time_format.h"
#include "app/ini.h"
#include "app/multi_language.h"
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "app/tag_label_table.h"
#include "app/user_param.h"
#include "dicom/data_dictionary.h"
#include "dicom/dicom_tables.h"
#include "model/instance_attribute_info.h"
#include "model/my_dicom_ds.h"
#include "platform/network_interfaces.h"
#include "view/cell/image_info_texts.h"

Q_LOGGING_CATEGORY(lcStartup, "zavrix.application.startup")

namespace {

void seedLanguageFile(const QString &baseFolder)
{
    // The server file carries the language choice of a fresh medium; the copy never overwrites
    // the user's own choice.
    const QString languageFile = baseFolder + QStringLiteral("Config/language_info.ini");
    const QString serverFile = baseFolder + QStringLiteral("Config/server_info.ini");
    if (!QFile::exists(languageFile) && QFile::exists(serverFile))
        QFile::copy(serverFile, languageFile);
}

void loadLanguage(const QString &baseFolder, const QString &programFolder)
{
    // The choice is read from the base folder, while the translation tables lie in the program
    // folder; the two differ when the base is the data folder.
    const CIni ini(baseFolder + QStringLiteral("Config/language_info.ini"));
    const QString language =
        ini.ReadString(QStringLiteral("Language"), QStringLiteral("Language"), QStringLiteral("English"));
    CTorvexClinicMultiLanguage &table = theMultiLanguage();
    table.SetFolder(programFolder + QStringLiteral("MultiLanguage"));
    if (!table.Load(language))
        qCDebug(lcStartup) << "The language file is not found." << language;
}

} // namespace

QString SettleFoldersAndLanguage(const QString &programFolder, const QString &dataFolder)
{
    const QString base = ChooseBaseFolder(programFolder, dataFolder);
    seedLanguageFile(base);
    loadLanguage(base, programFolder);
    return base;
}

bool LoadConfiguration(const QString &baseFolder, const QString &dataFolder, const QString &programId)
{
    SetUserNameText(programId);
    CMyConfigManager &config = theConfigManager();
    config.SetBaseFolder(baseFolder);
    config.SetUserDataFolder(dataFolder);
    config.SetUserName(programId);
    // The overrides are tried only after the main load succeeds. On failure the folders and the
    // user name stay set, but no date format has been touched.
    if (!config.Load() || !config.LoadUserOverrides())
        return false;
    const _USER_PARAM_ &param = *config.GetUserParam();
    InitDateTimeFormats();
    SetDateFormatOption(param.Config.DateFormat);
    SetTimeFormatOption(param.Config.TimeFormat);
    LoadLocaleDateTimeFormats();
    _INSTANCE_ATTRIBUTE_INFO_::SetDateTimeFormatter(&FormatDateTime);
    return true;
}

QString ChooseLocalAddress(const QString &configured, const QStringList &candidates)
{
    if (!configured.isEmpty() && configured.compare(QLatin1String("0.0.0.0"), Qt::CaseInsensitive) != 0)
        return configured;
    for (const QString &address : candidates) {
        // A skipped entry keeps the search going: a link-local address first and an ordinary one
        // second gives the second.
        if (address.isEmpty() || address == QLatin1String("0.0.0.0") || address == QLatin1String("192.168.56.1")
            || address.startsWith(QLatin1String("169.254.")))
            continue;
        return address;
    }
    // Nothing acceptable: the loop-back address rather than a rejected one.
    return QStringLiteral("127.0.0.1");
}

QStringList LocalIpv4Addresses()
{
    QStringList addresses;
    for (const platform::NetworkInterface &nic : platform::networkInterfaces())
        if (nic.up && !nic.loopBack)
            addresses.append(nic.ipv4);
    return addresses;
}

void InitDicomEnvironment(_USER_PARAM_ &param, _DICOM_SCP_ &localNode)
{
    BuildDicomDictionary();
    LoadSopClassModalityMap();
    localNode = param.Config.LocalScu;
    // The same test as in ChooseLocalAddress, made here so that the network interfaces are listed
    // only when an address has to be found. The result goes into the copy; the configuration keeps
    // its own value.
    if (localNode.HostName.isEmpty() || localNode.HostName.compare(QLatin1String("0.0.0.0"), Qt::CaseInsensitive) == 0)
        localNode.HostName = ChooseLocalAddress(localNode.HostName, LocalIpv4Addresses());
    SetDefaultCharacterSet(param.Config.DicomOptions.GetDefaultCode());
    LoadDicomNetworkLogTexts();
}

CoreStartupResult StartCoreServices(const QString &programFolder, const QString &dataFolder)
{
    CoreStartupResult result;
    result.baseFolder = SettleFoldersAndLanguage(programFolder, dataFolder);
    if (!LoadConfiguration(result.baseFolder, dataFolder, QStringLiteral("PortableViewer"))) {
        result.error = Translate(QStringLiteral("Failed to load configuration files."));
        return result;
    }
    _USER_PARAM_ &param = *theConfigManager().GetUserParam();
    // Needed only as the output argument: CoreStartupResult does not carry the local node.
    _DICOM_SCP_ node;
    InitDicomEnvironment(param, node);
    RegisterTagAbbreviations();
    // The address passed lies inside the configuration manager's own parameters, not in a local
    // copy.
    InstallImageTextBuilder(&param.Config.DisplayImageInfoLayouts);
    result.ok = true;
    return result;
}
