/*
 * Runs a frameless dialog that paints and operates its own window frame. The first show event
 * triggers the set-up: OnInitDialog sets the fonts, CaptionLayout places the buttons and title,
 * and updateBody sizes the child area. Later resizes and window state changes run the layout
 * again, and the rectangles it leaves in m_btnCaption, m_rectCaption and m_rectCaptionText are
 * shared by painting, HitTest and the mouse handlers. Painting goes from paintEvent through Draw
 * to DrawFrame, which calls the virtual border and caption steps.
 */
#include "ui/my_flat_dialog.h"

// Qt
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
// Local
#include "platform/qpainter_graphics.h"
#include "ui/modal_dialog_scope.h"
#include "ui/my_global_data.h"
#include "ui/my_visual_manager.h"
#include "ui/ui_geometry.h"
#include "ui/window_codes.h"

using platform::Rect;

CMyFlatDialog::CMyFlatDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_btnCaption {CMyRibbonCaptionButton(SC_MINIMIZE, this), CMyRibbonCaptionButton(SC_MAXIMIZE, this),
                    CMyRibbonCaptionButton(SC_CLOSE, this)}
{
    // Without tracking, move events come only while a button is held, and neither the hover faces
    // nor the sizing cursors would follow the mouse.
    setMouseTracking(true);
    // Labels of the dialog read in the highlight colour on the body; edit fields, lists and
    // buttons keep their own colours.
    QPalette p = palette();
    p.setColor(QPalette::Window, m_clrBackground);
    p.setColor(QPalette::WindowText, GetGlobalData().clrBarHilite);
    setPalette(p);
}

CMyFlatDialog::~CMyFlatDialog() = default;

int CMyFlatDialog::DoModal()
{
    ModalDialogScope modal;
    return exec();
}

// A plain setParent(parent) would clear the window flags and embed the dialog in its parent as an
// ordinary child, so the flags are passed along. Changing the parent also hides a widget, which is
// why show() comes last.
bool CMyFlatDialog::CreateModeless(QWidget *parent)
{
    if (parent != parentWidget())
        setParent(parent, windowFlags());
    show();
    return true;
}

void CMyFlatDialog::CentreOver(const QWidget *over)
{
    if (!over)
        return;
    const QRect area = over->isWindow() ? over->frameGeometry() : QRect(over->mapToGlobal(QPoint(0, 0)), over->size());
    QRect placed(QPoint(0, 0), frameGeometry().size());
    placed.moveCenter(area.center());
    if (const QScreen *screen = over->screen()) {
        const QRect free = screen->availableGeometry();
        // The + 1 is there because QRect::right() is the last pixel inside. On a screen from 0 to
        // 1919, a dialog 400 wide that would start at 1700 moves back to 1920 - 400 = 1520. The
        // outer max wins when the dialog is wider than the screen, so its left edge stays visible.
        placed.moveLeft(std::max(free.left(), std::min(placed.left(), free.right() + 1 - placed.width())));
        placed.moveTop(std::max(free.top(), std::min(placed.top(), free.bottom() + 1 - placed.height())));
    }
    move(placed.topLeft());
}

QWidget *CMyFlatDialog::body()
{
    // A child made after its parent is already visible stays hidden until shown, hence the
    // explicit show(), done once the geometry is set.
    if (!m_body) {
        m_body = new QWidget(this);
        m_body->setObjectName(QStringLiteral("body"));
        updateBody();
        m_body->show();
    }
    return m_body;
}

Rect CMyFlatDialog::BodyRect() const
{
    // Leaves one pixel for the border at the left, right and bottom. A dialog of 300 by 200 with a
    // caption of 22 gives the edges 1, 22, 299 and 199. The max calls keep the rectangle from
    // turning inside out when the dialog is smaller than its caption.
    return Rect(1, GetCaptionHeight(), std::max(1, width() - 1), std::max(GetCaptionHeight(), height() - 1));
}

void CMyFlatDialog::updateBody()
{
    if (m_body)
        m_body->setGeometry(BodyRect().toQRect());
}

void CMyFlatDialog::SetFontAll(const QFont &font)
{
    SetFontOnAll(this, font);
}

int CMyFlatDialog::GetCaptionHeight() const
{
    return FlatCaptionHeight(GetGlobalData().GetSystemMetrics(SM_CYCAPTION));
}

void CMyFlatDialog::SetCaptionBoxes(bool minimizeBox, bool maximizeBox)
{
    m_bMinimizeBox = minimizeBox;
    m_bMaximizeBox = maximizeBox;
    CaptionLayout();
    update();
}

void CMyFlatDialog::SetShowCaptionButtons(bool show)
{
    m_bShowCaptionButtons = show;
    update();
}

// With m_bCreateDefaultFonts off, the controls keep the global regular font, which grows with the
// interface scale; with it on, CreateDefaultFonts replaces that with the fixed 11-pixel font.
bool CMyFlatDialog::OnInitDialog()
{
    SetFontAll(GetGlobalData().fontRegular.toQFont());
    if (m_bCreateDefaultFonts)
        CreateDefaultFonts();
    return true;
}

void CMyFlatDialog::CreateDefaultFonts()
{
    m_fontRegular = WindowRegularFont();
    m_fontBold = WindowBoldFont();
    SetFontAll(m_fontRegular);
}

int CMyFlatDialog::CalcCaptionRect()
{
    m_rectCaption = Rect::fromQRect(rect());
    m_rectCaption.bottom = m_rectCaption.top + GetCaptionHeight();
    return m_rectCaption.bottom;
}

// The order matters: the buttons are placed inside the caption rectangle, and the title gets what
// remains up to layout.left. DrawFrame and HitTest both skip a button whose rectangle is empty.
void CMyFlatDialog::CaptionLayout()
{
    CalcCaptionRect();
    const CaptionButtonLayout layout
        = LayoutCaptionButtons(m_rectCaption, GetGlobalData().metrics.systemCaptionButtonSize, m_bMinimizeBox,
                               m_bMaximizeBox, isMaximized());
    for (int i = 0; i < 3; ++i)
        m_btnCaption[i].SetRect(layout.rects[i].toQRect());
    m_btnCaption[1].SetID(layout.maximizeCommand);
    m_rectCaptionText = FlatCaptionTextRect(m_rectCaption, layout.left);
}

// Everything handed to HitTestFrame is in screen coordinates, so the button rectangles are mapped
// from the dialog first. Hidden caption buttons are left out, and their place then counts as
// whatever lies beneath.
int CMyFlatDialog::HitTest(QPoint global) const
{
    const CMyGlobalData &look = GetGlobalData();
    FrameHitTest frame;
    frame.window = Rect(mapToGlobal(QPoint(0, 0)), size());
    frame.border = look.GetSystemMetrics(SM_CXFRAME) / 2;
    frame.corner = QSize(look.GetSystemMetrics(SM_CXCURSOR) / 2, look.GetSystemMetrics(SM_CYCURSOR) / 2);
    frame.captionHeight = GetCaptionHeight();
    if (m_bShowCaptionButtons)
        for (const CMyRibbonCaptionButton &button : m_btnCaption)
            if (!button.GetRect().isEmpty())
                frame.buttons.push_back(Rect(mapToGlobal(button.GetRect().topLeft()), button.GetRect().size()));
    frame.resizable = m_bResizable;
    frame.zoomed = isMaximized();
    return HitTestFrame(frame, global);
}

// Cuts the visible, enabled direct children out of the clip so that the frame is not painted under
// them. Disabled children stay in and get the dialog's background. The clip is reset first,
// because exclusions would otherwise add to those already set.
bool CMyFlatDialog::ExcludeChildrenClip(platform::Graphics *g) const
{
    if (!g)
        return false;
    g->resetClip();
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // The body is see-through: the dialog's own paint shows behind its controls.
        if (child == m_body || child->isWindow() || !child->isVisible() || !child->isEnabled())
            continue;
        g->setClip(QRectF(child->geometry()), platform::ClipMode::Exclude);
    }
    return true;
}

void CMyFlatDialog::Draw(platform::Graphics &g) const
{
    ExcludeChildrenClip(&g);
    DrawFrame(g);
}

// The border's return value decides the fill: true shrinks the area by one pixel so that the
// background does not cover the line, while an override returning false has the background run to
// the edge.
Rect CMyFlatDialog::DrawFrame(platform::Graphics &g) const
{
    Rect r = Rect::fromQRect(rect());
    if (DrawBorder(g))
        r.deflate(1, 1);
    g.gdiFillRect(r.toQRect(), m_clrBackground);
    if (m_bShowCaptionButtons && !m_rectCaption.isEmpty())
        for (const CMyRibbonCaptionButton &button : m_btnCaption)
            if (!button.GetRect().isEmpty())
                button.DrawButton(g, m_bActive);
    DrawCaption(g);
    return r;
}

bool CMyFlatDialog::DrawBorder(platform::Graphics &g) const
{
    const QColor color = CMyGlobalData::GetSysColor(m_bActive ? COLOR_HIGHLIGHT : COLOR_WINDOWFRAME);
    g.gdiRectangle(color, 1, rect());
    return true;
}

void CMyFlatDialog::DrawCaption(platform::Graphics &g) const
{
    if (m_rectCaptionText.isEmpty())
        return;
    const CMyGlobalData &look = GetGlobalData();
    // Drawn as a caption off glass: the caption colours of an active or inactive window.
    const QColor color = m_bActive ? look.clrCaptionText : look.clrInactiveCaptionText;
    g.gdiDrawText(windowTitle(), CMyVisualManagerWindows7Ex::GetCaptionFont().toFont(), color,
                  m_rectCaptionText.toQRect(),
                  platform::DtSingleLine | platform::DtVCenter | platform::DtEndEllipsis | platform::DtNoPrefix);
}

qintptr CMyFlatDialog::onMessage(const platform::Message &message)
{
    if (message.id == WM_SYSCOMMAND)
        return ApplySystemCommand(this, int(message.wParam)) ? 1 : 0;
    return 0;
}

// QDialog's own reject() would end with 0 instead.
void CMyFlatDialog::reject()
{
    // Escape and the close button answer IDCANCEL, as callers test it.
    done(2);
}

void CMyFlatDialog::showEvent(QShowEvent *event)
{
    // Set-up waits for the first show because virtual calls from the constructor would not reach a
    // derived class. The flag is set before OnInitDialog so that a show event raised during it
    // does not start the set-up again.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
        CaptionLayout();
        updateBody();
    }
    QDialog::showEvent(event);
}

void CMyFlatDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g);
}

void CMyFlatDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (width() > 0 && height() > 0)
        CaptionLayout();
    updateBody();
}

void CMyFlatDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        m_bActive = isActiveWindow();
        update();
    } else if (event->type() == QEvent::WindowStateChange) {
        CaptionLayout();
        update();
    }
}

void CMyFlatDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_bLButtonDown = true;
        const int hit = HitTest(event->globalPosition().toPoint());
        // The window manager takes over the mouse here, so the pressed flag is cleared rather than
        // left waiting for a release. A press on a caption button keeps the flag, which
        // mouseReleaseEvent requires before it acts.
        if (hit == HTCAPTION || IsSizingHitTest(hit)) {
            StartSystemMoveOrResize(this, hit);
            m_bLButtonDown = false;
        }
    }
    QDialog::mousePressEvent(event);
}

void CMyFlatDialog::mouseMoveEvent(QMouseEvent *event)
{
    const bool overButton = !m_rectCaption.isEmpty()
        && CMyRibbonCaptionButton::HoverButtons(m_btnCaption, event->position().toPoint(), this);
    setCursor(overButton ? Qt::ArrowCursor : CursorForHitTest(HitTest(event->globalPosition().toPoint())));
    QDialog::mouseMoveEvent(event);
}

void CMyFlatDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_bLButtonDown && m_bShowCaptionButtons)
        CMyRibbonCaptionButton::ReleaseOnButtons(m_btnCaption, event->position().toPoint(), this);
    m_bLButtonDown = false;
    QDialog::mouseReleaseEvent(event);
}

void CMyFlatDialog::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on the caption does not maximise.
    QDialog::mouseDoubleClickEvent(event);
}

void CMyFlatDialog::leaveEvent(QEvent *event)
{
    m_bLButtonDown = false;
    CMyRibbonCaptionButton::LeaveButtons(m_btnCaption, this);
    QDialog::leaveEvent(event);
}
