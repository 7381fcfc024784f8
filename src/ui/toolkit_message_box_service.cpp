#include "ui/toolkit_message_box_service.h"

// Qt
#include <QApplication>
// Local
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "app/zavrix_clinic_global.h"
#include "platform/clock.h"
#include "ui/my_global_data.h"
#include "ui/my_message_box.h"
#include "ui/my_notice_message_box.h"
#include "ui/ui_text.h"

using namespace platform;

namespace {

// The user's settings, or none before the configuration exists.
const _USER_CONFIG_DATA_ *userConfig()
{
    if (!ProcessObjectsExist())
        return nullptr;
    const _USER_PARAM_ *user = theConfigManager().GetUserParam();
    return user ? &user->Config : nullptr;
}

// Sets the global message-box flag for the run of one modal box.
class MessageBoxFlagScope {
public:
    MessageBoxFlagScope()
    {
        if (ProcessObjectsExist())
            theGlobal().GetBusyState()->MessageBoxOpen = 1;
    }
    ~MessageBoxFlagScope()
    {
        if (ProcessObjectsExist())
            theGlobal().GetBusyState()->MessageBoxOpen = 0;
    }
};

} // namespace

ToolkitMessageBoxService::ToolkitMessageBoxService(Clock *clock)
    : m_clock(clock ? *clock : Clock::system())
{ }

ToolkitMessageBoxService::~ToolkitMessageBoxService()
{
    if (&MessageBoxService::instance() == this)
        install(nullptr);
}

void ToolkitMessageBoxService::SetNoticeBox(CMyNoticeMessageBox *notice)
{
    m_notice = notice;
    if (notice)
        m_noticeBaseSize = notice->GetFontSize();
}

QString ToolkitMessageBoxService::CaptionFor(unsigned type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return TranslateUiText(QStringLiteral("Error"));
    case MB_ICONQUESTION:
        return TranslateUiText(QStringLiteral("Confirm"));
    case MB_ICONWARNING:
        return TranslateUiText(QStringLiteral("Warning"));
    case MB_ICONINFORMATION:
        return TranslateUiText(QStringLiteral("Information"));
    default:
        return QString();
    }
}

int ToolkitMessageBoxService::notice(const QString &text, QWidget *parent, const std::vector<QRect> &keepOff)
{
    if (!m_notice)
        return show(text, MB_OK | MB_ICONINFORMATION, parent);
    return showNotice(text, parent ? parent->window() : QApplication::activeWindow(), keepOff);
}

int ToolkitMessageBoxService::showNotice(const QString &text, QWidget *owner, const std::vector<QRect> &keepOff)
{
    // Nothing to say: no box waits for an answer to it, and a notice still up keeps its text.
    if (text.isEmpty())
        return IDOK;
    // A notice stays with its window: of a window that another, active window of the program
    // covers (the study list behind the viewer) it would show over what the user works on,
    // about something they do not see, so it is not shown. It counts as acknowledged.
    const QWidget *active = QApplication::activeWindow();
    if (owner && active && active != owner && active != m_notice->window()
        && active->frameGeometry().contains(owner->frameGeometry().center()))
        return IDOK;
    QWidget *over = owner;
    if (!over && m_presetsSheet)
        over = m_presetsSheet();
    if (!over && m_studyList)
        over = m_studyList();
    m_notice->SetOwnerWnd(over);
    const _USER_CONFIG_DATA_ *config = userConfig();
    if (config)
        m_notice->SetFontName(config->FontName);
    // Scaled from the notice's own size each time, so that the size does not grow with
    // every message.
    m_notice->SetFontSize(m_noticeBaseSize * CMyGlobalData::ClampScale(config ? config->FontSizeRatio : 1.0f));
    m_notice->SetMessageText(text);
    m_notice->SetKeepOff(keepOff);
    m_notice->ShowNotice();
    // Callers test the answer: a notice counts as acknowledged.
    return IDOK;
}

int ToolkitMessageBoxService::show(const QString &text, unsigned type, QWidget *parent)
{
    const QString caption = CaptionFor(type);
    QWidget *owner = parent ? parent->window() : QApplication::activeWindow();
    const _USER_CONFIG_DATA_ *config = userConfig();

    if ((type & MB_ICONMASK) == MB_ICONINFORMATION && m_notice)
        return showNotice(text, owner, {});

    const QRect placement = m_placement ? m_placement(owner) : owner ? owner->frameGeometry() : QRect();
    MessageBoxFlagScope busy;
    if (config && config->MiscOptions.AutoClose && caption != TranslateUiText(QStringLiteral("Confirm")))
        return TimedMessageBox(type, text, caption, config->MiscOptions.Duration * 1000, IDOK, QString(), owner,
                               placement, nullptr, m_clock);
    CMyMessageBox box(owner, text, caption, type);
    box.SetPlacementRect(placement);
    return box.DoModal();
}
