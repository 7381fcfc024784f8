/*
 * Builds a message box without visible buttons and composes its text, which ProgramWindows sets
 * anew while it waits for the saves; since reject and a close change nothing here, the box goes
 * when its owner destroys it.
 */
#include "application/program_end_box.h"

// Qt
#include <QCloseEvent>
// Local
#include "app/process_objects.h"
#include "platform/message_box_service.h"
#include "ui/my_flat_color_button.h"
#include "ui/toolkit_message_box_service.h"

ProgramEndBox::ProgramEndBox(const QRect &placement)
    : CMyMessageBox(nullptr, QString(), ToolkitMessageBoxService::CaptionFor(platform::MB_ICONINFORMATION),
                    platform::MB_OK)
{
    SetPlacementRect(placement);
    SetShowCaptionButtons(false);
    // The base class was asked for MB_OK, so the buttons it holds are hidden here.
    for (CMyFlatColorButton *button : Buttons())
        button->hide();
}

ProgramEndBox::~ProgramEndBox() = default;

// A holder is named only when otherProgram is true; showEndBox therefore also passes true whenever
// it finds a holder.
QString ProgramEndBox::WaitText(const QString &path, bool otherProgram, const QString &holder, qint64 waitedMs,
                                bool laterStart)
{
    QString text = Translate(QStringLiteral("Saving the measurements before the program ends:")) + u'\n' + path;
    if (otherProgram && !holder.isEmpty())
        text += u'\n'
            + Translate(QStringLiteral("Another program (%1) is saving this file: the measurements wait for it."))
                  .arg(holder);
    else if (otherProgram)
        text += u'\n' + Translate(QStringLiteral("Another program is saving this file: the measurements wait for it."));
    // Whole seconds, rounded down: 2999 ms reads as 2. The number goes in after translation, so
    // the text looked up stays the same.
    text += u'\n' + Translate(QStringLiteral("Waited %1 s")).arg(waitedMs / 1000);
    if (laterStart)
        text += u'\n' + Translate(QStringLiteral("A new start of the program waits until this one has ended."));
    return text;
}

void ProgramEndBox::reject()
{
    // Escape: the end goes on, and the box with it.
}

void ProgramEndBox::closeEvent(QCloseEvent *event)
{
    // Closed by the window manager: the end still waits, and says so.
    event->ignore();
}
