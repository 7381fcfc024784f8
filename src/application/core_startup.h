#pragma once

#include <QString>
#include <QStringList>

struct _DICOM_SCP_;
struct _USER_PARAM_;

// The non-window steps of start-up, in the order the program needs them: folders, language,
// configuration, date formats, DICOM environment. They run on the user-interface thread after the
// process-wide objects exist (process_objects.h) and before any window is created.

// The base folder (`programFolder` when it can be written, else `dataFolder` with a fresh copy of
// "Config"), the language file seeded from the server file when missing, and the language loaded
// (untranslated texts when its table is missing). Both folders end with '/'; so does the result.
QString SettleFoldersAndLanguage(const QString &programFolder, const QString &dataFolder);

// The configuration and the user overrides loaded with the program id as the user name, the
// date and time display formats set from it. `dataFolder` is where review saves move when they
// fail in the base folder (a review file there is the one read). False when either cannot be
// loaded.
bool LoadConfiguration(const QString &baseFolder, const QString &dataFolder, const QString &programId);

// The dictionary, the SOP-class map, the default character set and the network texts; the local
// node copied from the configuration with an address chosen when it has none.
void InitDicomEnvironment(_USER_PARAM_ &param, _DICOM_SCP_ &localNode);

// The address of the local node: `configured` unless it is empty or "0.0.0.0"; then the first of
// `candidates` (IPv4, in the order the system lists its adapters) that is neither the fixed
// private address 192.168.56.1 (a virtual-machine host adapter), nor link-local ("169.254."), nor "0.0.0.0"; else "127.0.0.1".
QString ChooseLocalAddress(const QString &configured, const QStringList &candidates);
// The IPv4 addresses of the machine's interfaces that are up, in the system's order.
QStringList LocalIpv4Addresses();

struct CoreStartupResult {
    bool ok = false;
    QString error;      // the translated message to show when !ok
    QString baseFolder; // ends with '/'
};

// The steps above in their order, for tools and tests that need the core without windows.
CoreStartupResult StartCoreServices(const QString &programFolder, const QString &dataFolder);
