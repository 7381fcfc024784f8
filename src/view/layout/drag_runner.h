#pragma once

// Qt
#include <Qt>

class QMimeData;
class QWidget;

// Runs one drag: the real one is QDrag::exec(Qt::MoveAction), which returns when the drop or
// the cancel is over; tests install a runner that records the data (and may deliver it).
// The runner takes ownership of data. User-interface thread only.
class DragRunner {
public:
    virtual ~DragRunner() = default;
    virtual Qt::DropAction run(QWidget *source, QMimeData *data) = 0;

    // The runner in use: the QDrag one unless a test installed another (null: back to it).
    // The caller keeps ownership of an installed runner.
    static DragRunner &instance();
    static void install(DragRunner *runner);
};
