#pragma once

#include <QString>

// The non-window part of start-up, in the order the program needs it: folders, language,
// configuration, DICOM environment. Runs on the user-interface thread after the process-wide
// objects exist (process_objects.h) and before any window is created.
struct CoreStartupResult {
    bool ok = false;
    QString error;      // the translated message to show when !ok
    QString baseFolder; // ends with '/'
};

// `programFolder` is where the program and its shipped "Config" lie, `dataFolder` the
// per-user folder that takes the base role when the program folder cannot be written (both
// ending with '/').
CoreStartupResult StartCoreServices(const QString &programFolder, const QString &dataFolder);
