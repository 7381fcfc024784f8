/*
 * Draws and runs a dialog without a system frame, so caption, border, close button and dragging
 * are handled here. layout() derives the close button's place and the body's geometry from the
 * client area, on each resize and at the first show; Draw and the mouse handlers then use the
 * stored button rectangle. The first show also sets the fonts and texts, so the controls should be
 * in body() by then.
 */
#include "ui/my_dialog.h"

// Qt
#include <QMouseEvent>
#include <QPainter>
// Local
#include "platform/qpainter_graphics.h"
#include "ui/modal_dialog_scope.h"
#include "ui/my_caption_wnd.h"
#include "ui/my_global_data.h"
#include "ui/my_visual_manager.h"
#include "ui/ui_geometry.h"
#include "ui/window_codes.h"

using platform::Rect;

namespace {
// The three border lines the body starts inside.
constexpr int kBorder = 3;
} // namespace

CMyDialog::CMyDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_clrBackground(GetGlobalData().clrBarFace)
    , m_btnClose(SC_CLOSE, this)
{
    // Without tracking, move events arrive only while a button is held, and the close button would
    // get no MoveAt on plain hovering.
    setMouseTracking(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, m_clrBackground);
    p.setColor(QPalette::WindowText, GetGlobalData().clrBarHilite);
    setPalette(p);
}

CMyDialog::~CMyDialog() = default;

int CMyDialog::DoModal()
{
    // Lives until exec() returns, so the scope covers the whole modal run.
    ModalDialogScope modal;
    return exec();
}

Rect CMyDialog::GetClientArea() const
{
    return Rect::fromQRect(rect());
}

void CMyDialog::SetFontAll(const QFont &font)
{
    SetFontOnAll(this, font);
}

QWidget *CMyDialog::body()
{
    if (!m_body) {
        m_body = new QWidget(this);
        m_body->setObjectName(QStringLiteral("body"));
        m_body->setGeometry(BodyRect().toQRect());
        // A child made after its parent became visible stays hidden until it is shown.
        m_body->show();
    }
    return m_body;
}

Rect CMyDialog::BodyRect() const
{
    const Rect client = GetClientArea();
    const int top = client.top + GetCaptionHeight();
    // The maxima keep a tiny client from giving a negative size. With a caption height of 22, a
    // 200 x 100 client gives (3, 22, 197, 97); a client 4 wide gives left and right both 3.
    return Rect(client.left + kBorder, top, std::max(client.left + kBorder, client.right - kBorder),
                std::max(top, client.bottom - kBorder));
}

int CMyDialog::GetCaptionHeight() const
{
    return CMyCaptionWnd::MeasuredCaptionHeight();
}

Rect CMyDialog::CaptionRect() const
{
    return CaptionBarRect(GetClientArea(), m_nMarginX, m_nMarginY, GetCaptionHeight());
}

void CMyDialog::SetShowCloseButton(bool show)
{
    m_bShowCloseButton = show;
    update();
}

void CMyDialog::Draw(platform::Graphics &g) const
{
    const Rect client = GetClientArea();
    g.gdiFillRect(client.toQRect(), m_clrBackground);
    CMyCaptionWnd::DrawCaptionFrame(g, client, CaptionRect(), windowTitle(), GetGlobalData().fontBold);
    if (m_bShowCloseButton)
        CMyVisualManagerWindows7Ex::DrawCaptionGlyph(g, m_btnClose.GetRect(), SC_CLOSE, GetGlobalData().clrCaptionText);
}

qintptr CMyDialog::onMessage(const platform::Message &message)
{
    if (message.id == WM_SYSCOMMAND)
        return ApplySystemCommand(this, int(message.wParam)) ? 1 : 0;
    return 0;
}

void CMyDialog::reject()
{
    // QDialog::reject would answer 0, the same as a dialog closed with Rejected; callers get 2
    // instead.
    done(2);
}

void CMyDialog::showEvent(QShowEvent *event)
{
    // Done once, at the first show and not in the constructor, because ApplyLanguage is pure
    // virtual there and the derived dialog's controls do not exist yet.
    if (!m_bInitialised) {
        m_bInitialised = true;
        SetFontAll(WindowRegularFont());
        ApplyLanguage();
        layout();
    }
    QDialog::showEvent(event);
}

void CMyDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g);
}

void CMyDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layout();
}

void CMyDialog::layout()
{
    const Rect client = GetClientArea();
    if (!client.isEmpty()) {
        const QSize size = CMyCaptionWnd::CloseButtonSize();
        m_btnClose.SetRect(QRect(CaptionCloseButtonPos(client, CaptionRect(), size, m_nMarginX, m_nMarginY), size));
    }
    if (m_body)
        m_body->setGeometry(BodyRect().toQRect());
}

void CMyDialog::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // The button is tested first: it lies on the caption bar, and a press on it must not start
        // a drag.
        if (m_bShowCloseButton && m_btnClose.GetRect().contains(p))
            m_btnClose.PressAt(p, this);
        else if (CaptionRect().contains(p))
            StartSystemMoveOrResize(this, HTCAPTION); // dragged by its caption
    }
    QDialog::mousePressEvent(event);
}

void CMyDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bShowCloseButton)
        m_btnClose.MoveAt(event->position().toPoint(), this);
    QDialog::mouseMoveEvent(event);
}

void CMyDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_bShowCloseButton && event->button() == Qt::LeftButton)
        m_btnClose.ReleaseAt(event->position().toPoint(), this);
    QDialog::mouseReleaseEvent(event);
}

void CMyDialog::leaveEvent(QEvent *event)
{
    m_btnClose.SetState(false, false, this);
    QDialog::leaveEvent(event);
}
