#pragma once

// Qt
#include <QRect>
// Local
#include "ui/my_message_box.h"

// The box that stands in for the program's windows while the end waits for the review file: it
// says what the end waits for, and how long it has, and goes once the end has it. It asks
// nothing: it shows no button, and neither Escape nor a close takes it down before the end does.
// User-interface thread only.
class ProgramEndBox : public CMyMessageBox {
    Q_OBJECT
public:
    // `placement`: the screen rect of the window the user last saw (empty: the primary screen).
    explicit ProgramEndBox(const QRect &placement);
    ~ProgramEndBox() override;

    // What the box says after `waitedMs`: the measurements saved into `path`, another program
    // saving the same file meanwhile (`otherProgram`, named by `holder` where known), a later
    // start of the program waiting for this end (`laterStart`).
    static QString WaitText(const QString &path, bool otherProgram, const QString &holder, qint64 waitedMs,
                            bool laterStart);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
};
