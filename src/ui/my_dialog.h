#pragma once

// Qt
#include <QDialog>
// Local
#include "platform/message.h"
#include "platform/rect.h"
#include "ui/my_ribbon_caption_button.h"

namespace platform {
class Graphics;
}

// The base of the layout designers: a frameless dialog dressed like the caption window (grey
// body, three-line border, caption bar with the title and a close button), dragged by its
// caption, never sized with the mouse and without minimise or maximise buttons. Derived dialogs
// put their controls into body() and set their translated texts in ApplyLanguage. exec() and
// DoModal() answer as a dialog does; Escape and the close button answer IDCANCEL (2).
// User-interface thread only.
class CMyDialog : public QDialog, public platform::MessageReceiver {
    Q_OBJECT
public:
    explicit CMyDialog(QWidget *parent = nullptr);
    ~CMyDialog() override;

    // The modal run; the outermost modal dialog holds the global modal-dialog flag.
    virtual int DoModal();
    // Sets the dialog's title and control texts in the current language.
    virtual void ApplyLanguage() = 0;
    // The client area, refreshed from the window when it is empty.
    virtual platform::Rect GetClientArea() const;
    virtual void SetFontAll(const QFont &font);

    // The area for the dialog's controls, inside the border below the caption; made on first use.
    QWidget *body();
    platform::Rect BodyRect() const;
    int GetCaptionHeight() const;
    platform::Rect CaptionRect() const;
    const CMyRibbonCaptionButton &CloseButton() const { return m_btnClose; }
    void SetShowCloseButton(bool show);

    // What the dialog paints.
    void Draw(platform::Graphics &g) const;
    qintptr onMessage(const platform::Message &message) override;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

    QColor m_clrBackground;
    int m_nMarginX = 4;
    int m_nMarginY = 4;
    bool m_bShowCloseButton = true;

private:
    void layout();

    CMyRibbonCaptionButton m_btnClose;
    bool m_bInitialised = false;
    QWidget *m_body = nullptr; // child
};
