#include "ui/my_notice_message_box.h"

// Qt
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
// Local
#include "app/desktop_geometry.h"
#include "platform/clock.h"
#include "platform/qpainter_graphics.h"
#include "platform/text_measurer.h"
#include "ui/my_visual_manager.h"
#include "ui/ui_geometry.h"

using platform::Rect;

CMyNoticeMessageBox::CMyNoticeMessageBox(platform::Clock *clock)
    // Past the window manager on X11: a managed window gets a frame of the manager's, which
    // takes the clicks that the notice's own window lets through.
    : CMyWnd(nullptr,
             Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                 | Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint)
    , m_clock(clock ? *clock : platform::Clock::system())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

CMyNoticeMessageBox::~CMyNoticeMessageBox()
{
    disconnect(m_focusWatch);
}

bool CMyNoticeMessageBox::Create(QWidget *owner, int)
{
    SetOwnerWnd(owner);
    return true;
}

int CMyNoticeMessageBox::Alpha() const
{
    return NoticeAlpha(m_nStep, m_nSteps);
}

Rect CMyNoticeMessageBox::ownerRect() const
{
    if (const QWidget *owner = GetOwnerWnd())
        return Rect::fromQRect(owner->window()->frameGeometry());
    // Without an owner the notice shows in the middle of the primary screen's work area.
    const DesktopRect work = CurrentDesktopGeometry().WorkArea;
    return Rect(work.Left, work.Top, work.Right, work.Bottom);
}

void CMyNoticeMessageBox::ShowNotice()
{
    if (m_strText.isEmpty()) {
        m_keepOff.clear();
        return;
    }
    HideNotice();

    platform::Font bold = platform::Font::of(m_strFontName, m_fFontSize, true);
    const qreal measured = platform::QtTextMeasurer::instance().advance(bold, m_strText);
    m_sizeBox = NoticeBoxSize(measured, m_fFontSize);
    // A notice wider than the place it shows on keeps inside it; the text ends in an ellipsis.
    const Rect owner = ownerRect();
    if (!owner.isEmpty())
        m_sizeBox.setWidth(std::min(m_sizeBox.width(), owner.width()));

    m_ptPlace = NoticeBoxPlace(owner, m_sizeBox, m_keepOff);
    m_keepOff.clear();
    m_nStep = 0;
    placeStep();
    // A press where it shows sends it away; the press goes on to the window beneath.
    qApp->installEventFilter(this);
    // Another window taking the focus sends the notice away.
    disconnect(m_focusWatch);
    m_focusWatch = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (isVisible() && !keepsNotice(window))
            platform::postMessage(this, {kHideMessage, 0, 0});
    });
    waitForNextStep();
}

bool CMyNoticeMessageBox::keepsNotice(const QWindow *window) const
{
    // Only another window of the program sends the notice away. No window focused is none: the
    // moment between a menu and the window it leaves, or another program's window. A menu is
    // none either, and the focus coming back to the notice's own window is no change of window:
    // the window system gives it back only once the menu a command came from has gone, which is
    // after the command has raised its notice.
    if (!window || window == windowHandle() || window->type() == Qt::Popup)
        return true;
    const QWidget *owner = GetOwnerWnd();
    return owner && owner->window()->windowHandle() == window;
}

void CMyNoticeMessageBox::placeStep()
{
    setGeometry(QRect(m_ptPlace + QPoint(0, NoticeSlide(m_sizeBox, m_nStep, m_nSteps)), m_sizeBox));
    if (!isVisible())
        show();
    repaint();
}

void CMyNoticeMessageBox::waitForNextStep()
{
    // Each position stays step x 5 ms; after the last the notice stays its display time.
    m_slideTimer = m_clock.start(
        m_nStep * 5, false,
        [this] {
            if (m_nStep < m_nSteps) {
                ++m_nStep;
                placeStep();
                waitForNextStep();
                return;
            }
            m_displayTimer = m_clock.start(
                m_nShowSeconds * 1000, false,
                [this] {
                    platform::postMessage(this, {kHideMessage, 0, 0});
                },
                this);
        },
        this);
}

void CMyNoticeMessageBox::HideNotice()
{
    m_slideTimer.reset();
    m_displayTimer.reset();
    disconnect(m_focusWatch);
    qApp->removeEventFilter(this);
    hide();
    m_nStep = 0;
}

void CMyNoticeMessageBox::Draw(platform::Graphics &g) const
{
    const QColor fill(m_clrBackground.red(), m_clrBackground.green(), m_clrBackground.blue(), Alpha());
    g.save();
    g.setSmoothingMode(platform::SmoothingMode::HighQuality);
    g.setTextRenderingHint(platform::TextRenderingHint::AntiAlias);
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    const platform::Path path = CMyVisualManagerWindows7Ex::RoundedRectPath(box, 12);
    g.fillPath(platform::Brush::solid(fill), path);
    platform::Pen pen = platform::Pen::of(fill, 2);
    pen.startCap = pen.endCap = platform::LineCap::Round;
    g.drawPath(pen, path);

    platform::StringFormat format = platform::StringFormat::typographic();
    format.trimming = platform::StringTrimming::EllipsisCharacter;
    format.alignment = platform::StringAlignment::Center;
    format.lineAlignment = platform::StringAlignment::Center;
    const platform::Font font = platform::Font::of(m_strFontName, m_fFontSize);
    const QRectF client(rect());
    const QRectF measured
        = g.measureString(m_strText, font, QRectF(0, 0, client.width(), client.height()), format).bounds;
    const QRectF layout(client.center().x() - measured.width() / 2, client.center().y() - measured.height() / 2,
                        measured.width(), measured.height());
    g.drawString(m_strText, font, platform::Brush::solid(m_clrText), layout, format);
    g.restore();
}

void CMyNoticeMessageBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g);
}

qintptr CMyNoticeMessageBox::onMessage(const platform::Message &message)
{
    if (message.id == kHideMessage) {
        HideNotice();
        return 1;
    }
    return CMyWnd::onMessage(message);
}

bool CMyNoticeMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && isVisible()) {
        const auto *press = static_cast<const QMouseEvent *>(event);
        if (geometry().contains(press->globalPosition().toPoint()))
            platform::postMessage(this, {kHideMessage, 0, 0});
    }
    return CMyWnd::eventFilter(watched, event);
}

void CMyNoticeMessageBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        platform::postMessage(this, {kHideMessage, 0, 0});
    CMyWnd::mousePressEvent(event);
}

void CMyNoticeMessageBox::closeEvent(QCloseEvent *event)
{
    // Not closed by the window manager; it goes by itself.
    event->ignore();
}
