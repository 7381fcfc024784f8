/*
 * Fills the local DICOM node's title, host and port, and the default character set, each from its
 * own open file.
 */
#include "app/config_readers.h"

#include "app/config_ini_reads.h"
#include "app/ini.h"

using namespace configread;

int ReadDicomLocal(const CIni *ini, _DICOM_SCP_ *local)
{
    if (!ini || !local)
        return 0;
    const QString section = QStringLiteral("Local");
    // These three fall back to literals when a key is missing, whereas options->Default below
    // keeps its current value.
    local->AETitle = readText(*ini, section, QStringLiteral("AETitle"), QStringLiteral("ZVRView"));
    local->HostName = readText(*ini, section, QStringLiteral("HostName"), QString());
    local->Port = readInt(*ini, section, QStringLiteral("Port"), 0);
    return 1;
}

int ReadDicomOptions(const CIni *ini, _DICOM_OPTIONS_ *options)
{
    if (!ini || !options)
        return 0;
    readInto(*ini, QStringLiteral("SpecificCharSet"), QStringLiteral("Default"), options->Default);
    return 1;
}
