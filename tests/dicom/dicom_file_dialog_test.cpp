// The open-files chooser on a folder of hand-made files: which files each type lists, where a
// right click opens a menu, and what a multi-selection hands back.
#include "dicom/my_file_dialog.h"

#include "platform/message_box_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The names the file list shows now, sorted.
QStringList listed(CMyFileDialog &dialog)
{
    auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
    QStringList names;
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r)
        names << view->model()->index(r, 0, root).data().toString();
    names.sort();
    return names;
}

// Whether the list comes to show exactly these names (it fills and filters in the background).
bool comesToList(CMyFileDialog &dialog, const QStringList &names)
{
    return QTest::qWaitFor([&] { return listed(dialog) == names; }, 3000);
}

// Whether a right click on the widget opens a menu (closed again at once).
bool rightClickOpensMenu(QWidget *widget, QPoint at)
{
    bool shown = false;
    bool looked = false;
    QTimer::singleShot(300, qApp, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            shown = true;
            popup->close();
        }
        looked = true;
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &menu);
    // The timer must have looked before its variables go.
    if (!QTest::qWaitFor([&] { return looked; }, 30000))
        qFatal("the menu check never ran");
    return shown;
}

} // namespace

TEST(DicomFileDialog, ListsEveryFileFirstAndTellsDicomByItsFirstBytes)
{
    QTemporaryDir dir;
    // A medium's image has no extension: its preamble says what it is.
    for (const char *name : {"a.dcm", "B.DIC", "c.txt", "IM000001", "IM000002"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (QByteArray(name) == "IM000001")
            file.write(QByteArray(128, '\0') + "DICM" + QByteArray(64, '\x02'));
        else
            file.write(QByteArray(200, 'x'));
    }
    CMyFileDialog dialog;
    dialog.setDirectory(dir.path());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.nameFilters(), CMyFileDialog::FilterTexts());
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("All Files (*.*)"));
    EXPECT_TRUE(comesToList(dialog, {"B.DIC", "IM000001", "IM000002", "a.dcm", "c.txt"}))
        << listed(dialog).join(u' ').toStdString();

    // The user picks the DICOM type in the type box: the endings and the file with DICOM's
    // first bytes, not the others.
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Up);
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("DICOM Files (*.dcm;*.dic)"));
    EXPECT_TRUE(comesToList(dialog, {"B.DIC", "IM000001", "a.dcm"})) << listed(dialog).join(u' ').toStdString();
    // Nothing else turns up later.
    QTest::qWait(200);
    EXPECT_EQ(listed(dialog), (QStringList {"B.DIC", "IM000001", "a.dcm"}));
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("All Files (*.*)"));
    EXPECT_TRUE(comesToList(dialog, {"B.DIC", "IM000001", "IM000002", "a.dcm", "c.txt"}))
        << listed(dialog).join(u' ').toStdString();

    // A right click: no menu in the name box, the list's own menu in the list.
    QLineEdit *name = dialog.GetFileNameEdit();
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(rightClickOpensMenu(name, QPoint(5, 5)));
    auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
    EXPECT_TRUE(rightClickOpensMenu(view->viewport(),
                                    view->visualRect(view->model()->index(0, 0, view->rootIndex())).center()));

    // Control-click two files, then Open: both paths come back, with their folder.
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r) {
        const QModelIndex index = view->model()->index(r, 0, root);
        if (index.data().toString() == QStringLiteral("a.dcm") || index.data().toString() == QStringLiteral("IM000001"))
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, view->visualRect(index).center());
    }
    int answer = 0;
    QTimer::singleShot(0, &dialog, [&] {
        auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    });
    dialog.hide();
    answer = dialog.DoModal();
    EXPECT_EQ(answer, platform::IDOK);
    QStringList paths = dialog.GetPathNames();
    paths.sort();
    EXPECT_EQ(paths, (QStringList {dir.filePath(QStringLiteral("IM000001")), dir.filePath(QStringLiteral("a.dcm"))}));
    EXPECT_EQ(dialog.GetFolderPath(), QDir(dir.path()).absolutePath());
}
