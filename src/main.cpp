// Self
// Qt
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
// Local
#include "app/application/core_startup.h"
#include "app/path_utils.h"
#include "app/process_objects.h"
#include "platform/dicom/codec_registration.h"
#include "platform/platform.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    platform::dicom::registerCodecs();
    QApplication::setApplicationName(QString::fromLatin1(platform::kProgramName));
    // The core singletons outlive every window and go after them.
    ProcessObjectsScope processObjects;
    const CoreStartupResult startup = StartCoreServices(GetModuleFolder(), GetUserDataFolder());
    if (!startup.ok) {
        QMessageBox::critical(nullptr, Translate(QStringLiteral("Error")), startup.error);
        return 1;
    }

    const QStringList args = QApplication::arguments();
    const QString medium = args.size() > 1 ? QFileInfo(args.at(1)).absoluteFilePath() : QString();

    QMainWindow window;
    window.setWindowTitle(QString::fromLatin1(platform::kProgramName));
    auto *label = new QLabel(medium.isEmpty() ? QObject::tr("No medium given")
                                              : QObject::tr("Medium: %1").arg(medium));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
