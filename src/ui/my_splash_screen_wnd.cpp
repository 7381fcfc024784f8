/*
 * Runs the splash animation as a chain of one-shot timers: each step advances the animator, asks
 * for a repaint and schedules the next step. Start and Stop mainly flip m_running, which the next
 * step hands to the animator. A non-null m_stepTimer means the chain is alive, even after Stop;
 * when the last phase ends, the hide timer takes its place. The window must have been created
 * before it is started.
 */
#include "ui/my_splash_screen_wnd.h"

// Qt
#include <QCloseEvent>
#include <QPainter>
// Local
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/qpainter_graphics.h"

CMySplashScreenWnd::CMySplashScreenWnd(QWidget *owner)
    : CMyWnd(owner)
{ }

CMySplashScreenWnd::~CMySplashScreenWnd() = default;

bool CMySplashScreenWnd::Create(QWidget *parent, int id)
{
    setParent(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Draw fills the whole window black first: no background of Qt's under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetOwnerWnd(parent);
    resize(kSize, kSize);
    return true;
}

platform::Clock &CMySplashScreenWnd::clock() const
{
    return m_clock ? *m_clock : platform::Clock::system();
}

void CMySplashScreenWnd::SetMessageText(const QString &text)
{
    m_text = text;
    update();
}

void CMySplashScreenWnd::Start()
{
    if (m_running)
        return;
    m_running = true;
    // A restart during the second before hiding cancels the hide, which would otherwise close the
    // running splash.
    m_hideTimer.reset();
    show();
    update();
    // A stop that is still finishing its phase goes on as the running animation.
    if (m_stepTimer)
        return;
    // Only the angles and sweeps are carried over, so the sectors go on from where they stood
    // while the rest of the animator's state starts anew.
    SplashAnimator fresh;
    fresh.start = m_animator.start;
    fresh.sweep = m_animator.sweep;
    m_animator = fresh;
    scheduleStep(0);
}

void CMySplashScreenWnd::Stop()
{
    if (!m_running)
        return;
    // The step timer is left running, so the current phase can finish; only the text disappears at
    // once.
    m_running = false;
    m_text.clear();
    update();
}

void CMySplashScreenWnd::scheduleStep(int delayMs)
{
    m_stepTimer = clock().start(
        delayMs, false, [this] { step(); }, this);
}

void CMySplashScreenWnd::step()
{
    // Read before Step, so that the delay follows the phase this step began in, even if Step
    // switches it.
    const bool growingStep = m_animator.growing;
    const bool ended = m_animator.Step(m_running);
    update();
    // The end of a phase matters only after Stop; while running, the chain simply goes on.
    // Clearing m_stepTimer lets a later Start begin a new chain.
    if (!m_running && ended) {
        m_stepTimer.reset();
        m_hideTimer = clock().start(
            1000, false,
            [this] {
                m_hideTimer.reset();
                hide();
                if (m_onHidden)
                    m_onHidden();
            },
            this);
        return;
    }
    scheduleStep(SplashAnimator::DelayAfter(growingStep));
}

void CMySplashScreenWnd::Draw(platform::Graphics &g, const QRect &client)
{
    if (client.isEmpty())
        return;
    g.gdiFillRect(client, Qt::black);
    g.save();
    g.setSmoothingMode(platform::SmoothingMode::AntiAlias);
    const QPointF centre(client.x() + client.width() / 2.0, client.y() + client.height() / 2.0);
    const qreal stroke = 20;
    const QColor base = QColor::fromRgb(kColor);
    QRectF first;
    for (int k = 0; k < SplashAnimator::kSectors; ++k) {
        // The squares shrink by 12 from 160, giving 160, 148 and 136, and the alpha falls from 200
        // to 180 and 160, so the inner sectors are fainter.
        const qreal d = 8 * stroke - stroke * 0.6 * k;
        const int alpha = 220 - 20 * (k + 1);
        const QRectF square(centre.x() - d / 2, centre.y() - d / 2, d, d);
        if (k == 0) {
            first = square;
            m_spinnerBounds = QRect(int(square.x()), int(square.y()), int(square.width()), int(square.height()));
        }
        const float sweep = m_animator.sweep[size_t(k)];
        if (sweep > 0)
            g.fillPie(platform::Brush::hatched(platform::HatchStyle::Percent05,
                                               QColor(base.red(), base.green(), base.blue(), alpha), Qt::black),
                      square, m_animator.start[size_t(k)], sweep);
    }
    if (!m_text.isEmpty()) {
        // The first square grown by 100 on each side is 360 wide. In a 540-pixel client it ends at
        // y = 450, and the text starts half its own height below that.
        const QRectF layout = first.adjusted(-100, -100, 100, 100);
        platform::StringFormat format = platform::StringFormat::typographic();
        format.alignment = platform::StringAlignment::Center;
        format.lineAlignment = platform::StringAlignment::Center;
        const platform::Font font = platform::Font::of(QStringLiteral("Segoe UI"), 24);
        QRectF box = g.measureString(m_text, font, layout, format).bounds;
        box.moveTop(layout.y() + layout.height() + box.height() / 2);
        g.drawString(m_text, font, platform::Brush::solid(Qt::white), box, format);
    }
    g.restore();
}

void CMySplashScreenWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g, rect());
}

// Ignoring the event keeps close() from hiding the window; the hide timer is unaffected, since it
// calls hide() directly.
void CMySplashScreenWnd::closeEvent(QCloseEvent *event)
{
    // Only its shell closes it.
    event->ignore();
}
