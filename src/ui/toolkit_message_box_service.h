#pragma once

// Qt
#include <QPointer>
#include <QRect>
// std
#include <functional>
// Local
#include "platform/message_box_service.h"

class CMyNoticeMessageBox;
namespace platform {
class Clock;
}

// The program's message boxes: every platform::messageBox call ends here once main installs
// it. The caption follows the icon ("Error", "Confirm", "Warning", "Information", translated;
// empty without an icon); an information message goes to the notice when there is one (an
// empty text shows nothing there) and answers IDOK at once; any other shows the toolkit's modal
// box, which closes by itself after the configured seconds when the user asked for that and the
// message is no question. While a modal box is up the global state's message-box flag is set.
// User-interface thread only.
class ToolkitMessageBoxService : public platform::MessageBoxService {
public:
    // clock: what the self-closing boxes count on (null: the system clock).
    explicit ToolkitMessageBoxService(platform::Clock *clock = nullptr);
    // Uninstalls itself when it is the installed service.
    ~ToolkitMessageBoxService() override;

    int show(const QString &text, unsigned type, QWidget *parent = nullptr) override;
    // On the notice where it covers least of keepOff; without a notice, the modal box.
    int notice(const QString &text, QWidget *parent, const std::vector<QRect> &keepOff) override;

    // The notice information messages go to (not owned); null sends them to the modal box.
    void SetNoticeBox(CMyNoticeMessageBox *notice);
    // The windows a notice shows over when no window of the program is active, in turn: the
    // presets sheet while it is open, else the study-list frame (either answers null when it
    // has no window).
    using OwnerResolver = std::function<QWidget *()>;
    void SetFallbackOwners(OwnerResolver presetsSheet, OwnerResolver studyList)
    {
        m_presetsSheet = std::move(presetsSheet);
        m_studyList = std::move(studyList);
    }
    // The screen rect a modal box centres on for its owner; by default the owner's frame (an
    // empty rect without an owner: the box centres on the primary screen).
    using PlacementResolver = std::function<QRect(QWidget *owner)>;
    void SetPlacementResolver(PlacementResolver resolver) { m_placement = std::move(resolver); }

    // The translated caption of a type's icon.
    static QString CaptionFor(unsigned type);

private:
    int showNotice(const QString &text, QWidget *owner, const std::vector<QRect> &keepOff);

    platform::Clock &m_clock;
    QPointer<CMyNoticeMessageBox> m_notice;
    float m_noticeBaseSize = 12.0f;
    OwnerResolver m_presetsSheet;
    OwnerResolver m_studyList;
    PlacementResolver m_placement;
};
