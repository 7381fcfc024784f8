/*
 * Runs a drag through the installed runner, or through one built on QDrag when none is installed.
 */
#include "view/layout/drag_runner.h"

// Qt
#include <QDrag>
#include <QMimeData>
#include <QWidget>

namespace {

class QDragRunner : public DragRunner {
public:
    Qt::DropAction run(QWidget *source, QMimeData *data) override
    {
        if (!source) {
            // The runner owns data, and without a source no QDrag is made to take it over.
            delete data;
            return Qt::IgnoreAction;
        }
        auto *drag = new QDrag(source);
        drag->setMimeData(data);
        const Qt::DropAction result = drag->exec(Qt::MoveAction);
        // data belongs to the QDrag and is deleted along with it.
        drag->deleteLater();
        return result;
    }
};

DragRunner *&installed()
{
    static DragRunner *runner = nullptr;
    return runner;
}

} // namespace

DragRunner &DragRunner::instance()
{
    static QDragRunner real;
    return installed() ? *installed() : real;
}

void DragRunner::install(DragRunner *runner)
{
    installed() = runner;
}
