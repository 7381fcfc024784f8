// The DICOMDIR browser control on its own, until the study-list frame hosts it: lists a
// medium or folder the way the study list does.
//
//   zavrix-dicomdir-browser [LOCATION] [--shot FILE.png]
//
// LOCATION is a folder (its DICOMDIR and those of DCM/*/) or a DICOMDIR file; without it the
// program's parent folder. With --shot the first study is opened to its series and its first
// series to its images, the window is rendered to FILE.png and the program ends, printing
// "rows R open study series S images I". Nothing is written on the medium.
#include "app/date_time_format.h"
#include "frames/studylist/my_dcm_dir_list_ctrl.h"
#include "frames/studylist/my_dicom_dir_ctrl.h"
#include "ui/my_global_data.h"
#include "ui/my_tree_ctrl.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

namespace {

// The top-level window: black, as the study-list view around the control.
class Host : public CMyWnd {
public:
    Host()
    {
        setWindowTitle(QStringLiteral("DICOMDIR"));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::black);
        setPalette(p);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("location"), QStringLiteral("Folder or DICOMDIR file."));
    const QCommandLineOption shot(QStringLiteral("shot"), QStringLiteral("Render to a PNG and end."),
                                  QStringLiteral("file"));
    parser.addOption(shot);
    parser.process(app);

    InitDateTimeFormats();
    GetGlobalData().UpdateSysColors();
    GetGlobalData().UpdateFonts(QString(), 1.0f);

    Host host;
    host.resize(1100, 620);
    CMyDicomDirCtrl control;
    if (!control.Create(&host)) {
        QTextStream(stderr) << "the control could not be created\n";
        return 1;
    }
    control.setGeometry(host.rect());
    if (!parser.positionalArguments().isEmpty())
        control.SetLocation(parser.positionalArguments().constFirst());

    DicomItemList entries;
    control.SetResultList(&entries);
    control.LoadDicomDir(nullptr);
    CMyDcmDirListCtrl *list = control.GetListCtrl();
    list->SetRedraw(false);
    list->Clear();
    for (const auto &entry : entries)
        if (!entry->listed)
            list->AddItem(entry.get());
    list->SelectTopItem();
    list->SortRows();
    list->SetRedraw(true);
    host.show();

    if (!parser.isSet(shot))
        return app.exec();

    CMyTreeCtrl *tree = list->GetTreeCtrl();
    const QModelIndex study = tree->model()->index(0, 0);
    const QModelIndex series = tree->model()->index(0, 0, study);
    tree->expand(study);
    tree->expand(series);
    tree->setCurrentIndex(series);
    list->SelectItem(reinterpret_cast<CMyDicomItemEx *>(tree->ItemData(series)), 0);
    list->ResetColumns(0, 1);
    QApplication::processEvents();
    const bool saved = host.grab().save(parser.value(shot));
    QTextStream(stdout) << "rows " << tree->model()->rowCount() << " open study series "
                        << tree->model()->rowCount(study) << " images " << tree->model()->rowCount(series) << "\n";
    return saved ? 0 : 1;
}
