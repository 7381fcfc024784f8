/*
 * Shows a modal message box with a set of buttons, a message area coloured by the caption and,
 * when asked, a progress line and a time limit. The constructor makes the buttons, OnInitDialog
 * has the box measured and placed, and placeBox and resizeEvent share layoutControls, which
 * positions the buttons and decides whether the text needs the scroll bar. Painting takes the
 * position of overlong text from that bar. A click ends the dialog with the button's id;
 * TimedMessageBox adds a timer that ends it with a default answer.
 */
#include "ui/my_message_box.h"

// std
#include <algorithm>
// Qt
#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QScrollBar>
#include <QWheelEvent>
// Local
#include "app/desktop_geometry.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/message_box_service.h"
#include "platform/text_measurer.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_global_data.h"
#include "ui/ui_geometry.h"
#include "ui/ui_text.h"

using platform::Rect;

namespace {

platform::Font messageFont()
{
    return GetGlobalData().fontRegular.toFont();
}

// The work area the box must stay inside: that of the monitor nearest to the point.
Rect workAreaAt(QPoint point)
{
    const DesktopGeometry desktop = CurrentDesktopGeometry();
    const DesktopRect work = desktop.MonitorWorkArea(desktop.NearestMonitor(point.x(), point.y()));
    if (work.IsEmpty())
        return Rect();
    return Rect(work.Left, work.Top, work.Right, work.Bottom);
}

} // namespace

CMyMessageBox::CMyMessageBox(QWidget *parent, const QString &text, const QString &caption, unsigned type)
    : CMyFlatDialog(parent)
    , m_nType(type)
    , m_strText(text)
    , m_clrMessage(MessageColorFor(caption))
{
    setWindowTitle(caption);
    const CMyGlobalData &look = GetGlobalData();
    // Colours compared as numbers: a face too close to the text colour takes white text.
    const auto ref = [](const QColor &c) { return (c.blue() << 16) | (c.green() << 8) | c.red(); };
    // Blue weighs 65536, green 256 and red 1: a difference of 3 in green alone counts 768 and is
    // too close, while 4 counts 1024 and is not.
    const QColor textColor
        = std::abs(ref(m_clrBackground) - ref(look.clrBarText)) < 1000 ? QColor(255, 255, 255) : look.clrBarText;
    const QColor hot(std::min(255, m_clrBackground.red() + 24), std::min(255, m_clrBackground.green() + 24),
                     std::min(255, m_clrBackground.blue() + 24));
    const QFont regular = look.fontRegular.toQFont();
    for (const ButtonSpec &spec : ButtonsFor(type)) {
        auto *button = new CMyFlatColorButton(this);
        button->CreateButton(this, spec.id, TranslateUiText(QString::fromLatin1(spec.text)));
        button->SetTextFont(&regular);
        button->SetFaceColor(m_clrBackground);
        button->SetTextColor(textColor);
        button->SetHotFaceColor(hot);
        button->SetBorderColor(hot);
        // Copied out because spec refers into a list that is gone after the loop, while the click
        // handler lives on with the button.
        const int id = spec.id;
        connect(button, &QPushButton::clicked, this, [this, id] { done(id); });
        m_pButtons.push_back(button);
    }
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->hide();
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { update(); });
}

CMyMessageBox::~CMyMessageBox() = default;

std::vector<CMyMessageBox::ButtonSpec> CMyMessageBox::ButtonsFor(unsigned type)
{
    using namespace platform;
    // Only the bits under the mask choose the set. The order matters: the first entry gets the
    // focus at the start, so Enter answers Yes for MB_YESNO.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        // language table: begin
        return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{"Abort", IDABORT}, {"Retry", IDRETRY}, {"Ignore", IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}};
    case MB_YESNO:
        return {{"Yes", IDYES}, {"No", IDNO}};
    case MB_RETRYCANCEL:
        return {{"Retry", IDRETRY}, {"Cancel", IDCANCEL}};
    default:
        // A box must always be answerable: an unknown set shows OK.
        return {{"OK", IDOK}};
        // language table: end
    }
}

QColor CMyMessageBox::MessageColorFor(const QString &caption)
{
    struct Entry {
        const char *word;
        QColor color;
    };
    const Entry entries[] = {
        // language table: begin
        {"Error", QColor(191, 30, 46)},
        {"Warning", QColor(251, 175, 65)},
        {"Information", QColor(26, 117, 187)},
        {"Confirm", QColor(139, 196, 63)},
        // language table: end
    };
    // The caption has to equal the translated word exactly, so it must come in the interface
    // language; any other caption gives the dark grey.
    for (const Entry &e : entries)
        if (caption == TranslateUiText(QString::fromLatin1(e.word)))
            return e.color;
    return QColor(51, 51, 51);
}

void CMyMessageBox::SetProgressStepCount(int count)
{
    m_nStepCount = std::max(0, count);
}

void CMyMessageBox::SetProgressStep(int step)
{
    m_nStep = step;
    if (isVisible())
        repaint();
}

CMyFlatColorButton *CMyMessageBox::GetFirstButton() const
{
    return m_pButtons.empty() ? nullptr : m_pButtons.front();
}

int CMyMessageBox::textHeight() const
{
    const platform::FontMetrics m = platform::QtTextMeasurer::instance().metrics(messageFont());
    // The spacing is cut to whole pixels before it is multiplied: 16.8 over three lines gives 48,
    // not 50.
    return int(m.lineSpacing) * MessageLineCount(m_strText);
}

bool CMyMessageBox::OnInitDialog()
{
    CMyFlatDialog::OnInitDialog();
    // Placed here and not in the constructor, so a placement rectangle set in between, as
    // TimedMessageBox does, still counts.
    placeBox();
    // Enter answers the first button until the user moves the focus.
    if (CMyFlatColorButton *first = GetFirstButton())
        first->setFocus();
    return true;
}

void CMyMessageBox::SetText(const QString &text)
{
    if (text == m_strText)
        return;
    m_strText = text;
    // Sized for the text it first had: a box already up is sized and placed again.
    if (isVisible())
        placeBox();
    update();
}

void CMyMessageBox::placeBox()
{
    const platform::QtTextMeasurer &measurer = platform::QtTextMeasurer::instance();
    const platform::Font font = messageFont();
    // The whole message measured as one line, as the box has always been sized.
    QString oneLine = m_strText;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int textWidth = int(measurer.advance(font, oneLine));
    const int lineHeight = int(measurer.metrics(font).lineSpacing);
    QSize size = MessageBoxSize(textWidth, lineHeight, MessageLineCount(m_strText), int(m_pButtons.size()),
                                GetCaptionHeight());

    // A placement rectangle wins over the parent's window; with neither, the box goes to the
    // middle of the work area found for the origin.
    QPoint centre;
    if (!m_rectPlacement.isEmpty())
        centre = QPoint(m_rectPlacement.left() + m_rectPlacement.width() / 2,
                        m_rectPlacement.top() + m_rectPlacement.height() / 2);
    else if (QWidget *parent = parentWidget())
        centre = parent->window()->frameGeometry().center();
    else
        centre = QPoint(-1, -1);
    Rect work = workAreaAt(centre.x() < 0 ? QPoint(0, 0) : centre);
    if (centre.x() < 0 && !work.isEmpty())
        centre = work.toQRect().center();
    // Has to come before the clamps: std::clamp needs a lower bound not above the upper one, which
    // a box wider than the work area would break. With a work area from 0 to 1920 and a width of
    // 400, a left edge of 1700 becomes 1520.
    if (!work.isEmpty())
        size = size.boundedTo(work.size());
    // Centred on the point, then kept inside the work area.
    QPoint topLeft(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
    if (!work.isEmpty()) {
        topLeft.setX(std::clamp(topLeft.x(), work.left, work.right - size.width()));
        topLeft.setY(std::clamp(topLeft.y(), work.top, work.bottom - size.height()));
    }
    setGeometry(QRect(topLeft, size));
    // Called directly because no resize event comes when the size stays the same, and a hidden
    // widget gets its event only when shown.
    layoutControls();
}

Rect CMyMessageBox::MessageRect() const
{
    const int caption = GetCaptionHeight();
    // The message lies between the caption and a band two captions high at the bottom. A box of
    // 300 by 200 with a caption of 30 gives (1, 31) to (299, 140); a box too low gives an empty
    // rectangle, not a negative height.
    return Rect(1, caption + 1, std::max(1, width() - 1), std::max(caption + 1, int(height() - 2.0 * caption)));
}

void CMyMessageBox::layoutControls()
{
    const std::vector<Rect> rects = MessageBoxButtonRects(size(), int(m_pButtons.size()), GetCaptionHeight());
    for (size_t i = 0; i < m_pButtons.size() && i < rects.size(); ++i)
        m_pButtons[i]->setGeometry(rects[i].toQRect());
    const Rect area = MessageRect();
    // Text of 180 pixels in an area of 109 gives a scroll range of 0 to 71.
    const int overflow = textHeight() - area.height();
    if (overflow > 0) {
        const int barWidth = m_scroll->sizeHint().width();
        // Starts one pixel down, as Draw puts the progress line in the row at area.top.
        m_scroll->setGeometry(area.right - barWidth, area.top + 1, barWidth, area.height() - 1);
        m_scroll->setRange(0, overflow);
        m_scroll->setPageStep(area.height());
        m_scroll->setSingleStep(int(platform::QtTextMeasurer::instance().metrics(messageFont()).lineSpacing));
        m_scroll->show();
    } else {
        m_scroll->setRange(0, 0);
        m_scroll->hide();
    }
}

void CMyMessageBox::resizeEvent(QResizeEvent *event)
{
    CMyFlatDialog::resizeEvent(event);
    if (width() > 0 && height() > 0)
        layoutControls();
}

void CMyMessageBox::Draw(platform::Graphics &g) const
{
    ExcludeChildrenClip(&g);
    const Rect inside = DrawFrame(g);
    Rect r = inside;
    // Painted in layers: the message colour runs down from the caption, the button band then
    // covers its lower part, and the text comes last. The band starts at the height where
    // MessageRect normally ends.
    r.top = GetCaptionHeight() + 1;
    g.gdiFillRect(r.toQRect(), m_clrMessage);
    if (m_nStepCount != 0) {
        const QColor line = CMyGlobalData::GetSysColor(m_bActive ? COLOR_HIGHLIGHT : COLOR_WINDOWFRAME);
        g.gdiLine(line, 1, QPoint(r.left, r.top), QPoint(StepLineEnd(r, m_nStep, m_nStepCount), r.top));
    }
    Rect band = inside;
    band.top = int(height() - 2.0 * GetCaptionHeight());
    g.gdiFillRect(band.toQRect(), m_clrBackground);
    DrawMessage(g, MessageRect());
}

void CMyMessageBox::DrawCaption(platform::Graphics &g) const
{
    const Rect title = CaptionTextRect();
    if (title.isEmpty() || windowTitle().isEmpty())
        return;
    g.gdiDrawText(windowTitle(), GetGlobalData().fontBold.toFont(), GetGlobalData().clrBarHilite, title.toQRect(),
                  platform::DtSingleLine | platform::DtVCenter | platform::DtEndEllipsis | platform::DtNoPrefix);
}

void CMyMessageBox::DrawMessage(platform::Graphics &g, const Rect &area) const
{
    if (m_strText.isEmpty() || area.isEmpty())
        return;
    const int h = textHeight();
    // Text that fits is centred: 48 pixels in an area from 31 to 140 start at 61. Longer text
    // hangs from the top and moves up by the scroll value, so 180 pixels at value 71 end exactly
    // at 140.
    int top = area.top + area.height() / 2 - h / 2;
    if (h > area.height())
        top = area.top - m_scroll->value();
    int right = area.right;
    if (m_scroll->isVisible())
        right -= m_scroll->width();
    g.save();
    // DtNoClip lets the text run outside its rectangle, so this clip is what keeps scrolled lines
    // off the caption and the button band.
    g.setClip(QRectF(area.toQRect()));
    g.gdiDrawText(m_strText, messageFont(), m_clrText, QRect(area.left, top, right - area.left, h),
                  platform::DtCenter | platform::DtNoPrefix | platform::DtNoClip);
    g.restore();
}

void CMyMessageBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The button that has the focus in this box answers, as the default one would.
        for (CMyFlatColorButton *button : m_pButtons) {
            if (focusWidget() == button) {
                done(button->GetDlgCtrlID());
                return;
            }
        }
        done(platform::IDOK);
        return;
    }
    CMyFlatDialog::keyPressEvent(event);
}

void CMyMessageBox::wheelEvent(QWheelEvent *event)
{
    if (m_scroll->isVisible()) {
        // A notch of 120 moves three lines, and the division comes first, so whole notches count.
        // With lines of 16 pixels a delta of 240 scrolls up by 96; setValue stays within the
        // range.
        m_scroll->setValue(m_scroll->value() - event->angleDelta().y() / 120 * m_scroll->singleStep() * 3);
        event->accept();
        return;
    }
    CMyFlatDialog::wheelEvent(event);
}

int TimedMessageBox(unsigned type, const QString &text, const QString &caption, int timeoutMs, int defaultCmd,
                    const QString &countdownFormat, QWidget *parent, const QRect &placement, bool *answered,
                    platform::Clock &clock)
{
    QString composed = text;
    if (!countdownFormat.isEmpty()) {
        QString countdown = countdownFormat;
        // Filled in once with whole seconds, 10500 giving 10; the text does not count down
        // afterwards, the progress line shows the passing time.
        countdown.replace(QStringLiteral("%d"), QString::number(timeoutMs / 1000));
        composed += countdown;
    }
    CMyMessageBox box(parent ? parent : QApplication::activeWindow(), composed, caption, type);
    box.SetPlacementRect(placement);
    box.SetProgressStepCount(timeoutMs / 1000);

    // The box keeps its own countdown: no other box can take its place or be closed by it.
    bool timedOut = false;
    const qint64 start = clock.nowMs();
    std::unique_ptr<platform::ClockTimer> countdown = clock.start(
        1000, true,
        [&box, &timedOut, &clock, start, timeoutMs, defaultCmd] {
            // A tick can still come between posting the end and the box closing, and it must not
            // post a second one.
            if (timedOut)
                return;
            const qint64 elapsed = clock.nowMs() - start;
            // The millisecond of slack accepts a tick at 4999 as the end of a 5000 limit; without
            // it the box would wait for the next tick. Elapsed time comes from the clock, so late
            // ticks do not add up.
            if (elapsed >= timeoutMs - 1) {
                timedOut = true;
                // Posted, as a button's click is: the box ends from its own event loop.
                QMetaObject::invokeMethod(
                    &box, [&box, defaultCmd] { box.done(defaultCmd); }, Qt::QueuedConnection);
            } else {
                box.SetProgressStep(int(elapsed / 1000));
            }
        },
        &box);
    const int result = box.DoModal();
    countdown.reset();
    // The result alone cannot tell a timeout from a click on the button whose id is defaultCmd;
    // this flag can.
    if (answered)
        *answered = !timedOut;
    return result;
}
