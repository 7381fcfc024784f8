// Loads a configuration folder the way the viewer does and prints the resulting record.
//
//   zavrix-config-dump FOLDER
//
// FOLDER holding a "Config" sub-folder is taken as a base folder: both passes run, the shipped
// files of FOLDER/Config first, then the user copies lying in FOLDER. Any other folder is read
// as a "Config" folder alone. Nothing is written.
#include "record_printer.h"

#include "app/config_loader.h"
#include "app/user_param.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // The placement defaults come from the screens; without a display use an offscreen one.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2 || args[1].startsWith(u'-')) {
        err << "usage: zavrix-config-dump FOLDER\n";
        return 2;
    }
    const QFileInfo folder(args[1]);
    if (!folder.isDir()) {
        err << "not a folder: " << args[1] << "\n";
        return 2;
    }
    const QString path = QDir::cleanPath(folder.absoluteFilePath()) + QStringLiteral("/");
    const bool isBase = QFileInfo(path + QStringLiteral("Config")).isDir();

    _USER_PARAM_ param;
    param.ConfigFolder = isBase ? path + QStringLiteral("Config/") : path;
    if (!ReadConfigFiles(&param)) {
        err << "the configuration files could not be loaded\n";
        return 1;
    }
    if (isBase) {
        param.ConfigFolder = path;
        if (!ReadUserConfigFiles(&param)) {
            err << "the user copies could not be loaded\n";
            return 1;
        }
    }
    PrintConfigRecord(param, out);
    return 0;
}
