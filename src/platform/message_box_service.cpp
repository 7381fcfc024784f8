/*
 * Puts message boxes behind one replaceable service and translates numeric box types and answers
 * to and from QMessageBox's own. The installed pointer decides who answers; while it is null, a
 * QMessageBox service does. That one splits the type into buttons and icon and turns the clicked
 * button back into an id, while the scripted one records the call and takes its answer from a
 * list.
 */
#include "platform/message_box_service.h"

// Qt
#include <QApplication>
#include <QMessageBox>

namespace platform {
namespace {

MessageBoxService *g_installed = nullptr;

struct ButtonOfId {
    QMessageBox::StandardButton button;
    int id;
};
const ButtonOfId kButtons[] = {
    {QMessageBox::Ok, IDOK},       {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Abort, IDABORT},
    {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}, {QMessageBox::Yes, IDYES},
    {QMessageBox::No, IDNO},
};

QMessageBox::StandardButtons buttonsOf(unsigned type)
{
    // The button set is a number in the low four bits: 0x34 & 0xF is 4, so Yes and No. MB_OK has
    // no case of its own and takes the default.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_ABORTRETRYIGNORE:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    case MB_RETRYCANCEL:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon iconOf(unsigned type)
{
    // Compared as a whole, not bit by bit: MB_ICONWARNING (0x30) contains the bits of both
    // MB_ICONERROR and MB_ICONQUESTION.
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

MessageBoxService &MessageBoxService::instance()
{
    static QtMessageBoxService fallback;
    return g_installed ? *g_installed : fallback;
}

void MessageBoxService::install(MessageBoxService *service)
{
    g_installed = service;
}

int QtMessageBoxService::show(const QString &text, unsigned type, QWidget *parent)
{
    QMessageBox box(iconOf(type), QApplication::applicationName(), text, buttonsOf(type),
                    parent ? parent : QApplication::activeWindow());
    // By default Qt guesses the format, and text that looks like markup would lose its tags.
    box.setTextFormat(Qt::PlainText);
    const int answer = box.exec();
    for (const ButtonOfId &b : kButtons)
        if (answer == b.button)
            return b.id;
    return IDCANCEL;
}

int ScriptedMessageBoxService::show(const QString &text, unsigned type, QWidget *)
{
    calls.push_back({text, type, {}});
    if (answers.empty())
        return fallback;
    // Returned as it stands, without a check that the type offers such a button.
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

int ScriptedMessageBoxService::notice(const QString &text, QWidget *parent, const std::vector<QRect> &keepOff)
{
    const int answer = show(text, MB_OK | MB_ICONINFORMATION, parent);
    // show has just appended this call, so the last entry is the one to complete.
    calls.back().keepOff = keepOff;
    return answer;
}

} // namespace platform
