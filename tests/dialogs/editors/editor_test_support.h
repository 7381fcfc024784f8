#pragma once

// Qt
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
// std
#include <functional>
// Local
#include "dialogs/editors/my_common_item_add_dlg.h"

namespace editortest {

// Runs `answer` on the next modal dialog of type T once it shows (a nested DoModal), from the
// event loop that dialog runs. Gives up after about two seconds.
template <typename T>
void whenModal(std::function<void(T &)> answer, int triesLeft = 200)
{
    QTimer::singleShot(10, qApp, [answer, triesLeft] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            answer(*dialog);
            return;
        }
        if (triesLeft > 0)
            whenModal<T>(answer, triesLeft - 1);
    });
}

// The next "New" dialog gets the alias and the copy source and is confirmed; its names are
// kept in *offered when given.
inline void answerAddDialog(const QString &alias, const QString &source = QStringLiteral("None"),
                            QStringList *offered = nullptr)
{
    whenModal<CMyCommonItemAddDlg>([=](CMyCommonItemAddDlg &add) {
        if (offered) {
            offered->clear();
            for (int i = 0; i < add.CopySourceCombo()->count(); ++i)
                offered->append(add.CopySourceCombo()->itemText(i));
        }
        add.AliasEdit()->setText(alias);
        add.CopySourceCombo()->setCurrentIndex(add.CopySourceCombo()->findText(source));
        add.OnButtonOk();
        if (add.isVisible())
            add.reject(); // refused: leave the editor as a Cancel would
    });
}

} // namespace editortest
