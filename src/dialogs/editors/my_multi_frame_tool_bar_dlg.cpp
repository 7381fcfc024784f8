/*
 * Shows a small pop-up over a cine toolbar that changes the frame rate of the view behind it. The
 * opener installed at the end creates the dialog, gives it its view and toolbar, and shows it only
 * if Prepare succeeds. From then on the spin box's text changes go through ApplyRateText to the
 * view, whose kind is found by casting at the time of the call. View and toolbar are held by
 * guarded pointers, which turn null if their object is destroyed first. Closing clears the open
 * flag and deletes the dialog.
 */
#include "dialogs/editors/my_multi_frame_tool_bar_dlg.h"

// Qt
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
// Local
#include "ui/toolbar/my_tool_bar.h"
#include "view/layout/frame_rate_request.h"
#include "view/layout/study_viewer_commands.h"
#include "view/layout/ui_instance_viewer.h"
#include "view/layout/ui_study_viewer.h"

namespace {

constexpr int kCloseSize = 14;

} // namespace

CMyMultiFrameToolBarDlg::CMyMultiFrameToolBarDlg(QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MultiFrameToolBarDlg"));
    // Closing deletes the object, so it must be created with new and not used once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, moves arrive only while a button is down, and the close button could not
    // light up under the pointer.
    setMouseTracking(true);
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    m_pSpin = new QSpinBox(this);
    m_pSpin->setObjectName(QStringLiteral("FrameRateSpin"));
    m_pSpin->setRange(1, 99);
    m_pSpin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Steps only: the arrows and the arrow keys change the rate, typing does not.
    Edit()->setReadOnly(true);
    Edit()->setValidator(nullptr);
    m_pSlider = new QSlider(Qt::Horizontal, this);
    m_pSlider->setTickInterval(5);
    m_pSlider->setSingleStep(1);
    m_pSlider->setPageStep(5);
    m_pSlider->hide();
    connect(m_pSpin, &QSpinBox::textChanged, this, &CMyMultiFrameToolBarDlg::ApplyRateText);
}

CMyMultiFrameToolBarDlg::~CMyMultiFrameToolBarDlg()
{
    // Also covers a pop-up destroyed without a close event, for instance together with its parent
    // window.
    SetFrameRatePopupOpen(false);
}

// Defined here because QPointer needs the full CMyToolBar type to take the pointer.
void CMyMultiFrameToolBarDlg::SetToolBar(CMyToolBar *toolbar)
{
    m_pToolBar = toolbar;
}

QLineEdit *CMyMultiFrameToolBarDlg::Edit() const
{
    // QAbstractSpinBox keeps its lineEdit() protected, so the edit is found as a child widget.
    return m_pSpin->findChild<QLineEdit *>();
}

int CMyMultiFrameToolBarDlg::CurrentRate() const
{
    if (auto *cell = qobject_cast<CUIInstanceViewer *>(m_pOwnerView.data()))
        return cell->GetDisplayStatus().frameRate;
    if (auto *study = qobject_cast<CUIStudyViewer *>(m_pOwnerView.data()))
        return int(study->GetCineRate());
    return 0;
}

void CMyMultiFrameToolBarDlg::setViewRate(int rate)
{
    if (auto *cell = qobject_cast<CUIInstanceViewer *>(m_pOwnerView.data()))
        cell->SetFrameRate(rate);
    else if (auto *study = qobject_cast<CUIStudyViewer *>(m_pOwnerView.data()))
        study->SetCineRate(rate);
}

bool CMyMultiFrameToolBarDlg::Prepare()
{
    CMyToolBar *bar = m_pToolBar.data();
    if (!bar || !m_pOwnerView)
        return false;
    QRect rect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    int button = 0;
    int margin = 0;
    if (auto *cell = qobject_cast<CUIInstanceViewer *>(m_pOwnerView.data())) {
        button = kCineRate;
        const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        margin = s.clientRect.width() - s.contentRect.width();
    } else if (qobject_cast<CUIStudyViewer *>(m_pOwnerView.data())) {
        button = studyviewer::kCmdCineRateText;
    }
    const int index = button ? bar->CommandToIndex(button) : -1;
    if (index >= 0) {
        // Only the edges move. A toolbar from x 100, 400 wide, ends at 499; with the button 300 in
        // and a margin of 10 the pop-up runs from 400 to 489, which is 90 wide.
        rect.setLeft(rect.left() + bar->GetItemRect(index).left());
        rect.setRight(rect.right() - margin);
    }
    if (rect.width() < kMinimumWidth)
        return false;
    m_rcPopup = rect;
    {
        // Blocked signals keep the opening from writing a rate back to the view. The value has to
        // fit 1 to 99, but the text is set to the view's own rate: 120 gives value 99 and text
        // 120.
        const QSignalBlocker block(m_pSpin);
        m_pSpin->setValue(std::clamp(CurrentRate(), 1, 99));
        Edit()->setText(QString::number(CurrentRate()));
    }
    setGeometry(rect);
    // A hidden widget gets its resize event only when shown, so the controls are placed here by
    // hand.
    layoutControls();
    return true;
}

void CMyMultiFrameToolBarDlg::ApplyRateText(const QString &text)
{
    if (m_bApplying || !m_pOwnerView)
        return;
    bool ok = false;
    // Empty text gives 0 without setting ok, which is why the next test asks for emptiness again
    // before it drops a text that is no number.
    const int value = text.trimmed().isEmpty() ? 0 : text.trimmed().toInt(&ok);
    if (!text.trimmed().isEmpty() && !ok)
        return;
    // Until this is cleared, text changes that come back while the rate is being applied are
    // ignored.
    m_bApplying = true;
    if (value >= 100) {
        const QSignalBlocker block(m_pSpin);
        m_pSpin->setValue(std::clamp(CurrentRate(), 1, 99));
        Edit()->setText(QString::number(CurrentRate()));
    } else {
        setViewRate(value);
    }
    m_bApplying = false;
}

void CMyMultiFrameToolBarDlg::layoutControls()
{
    // At least 1, so a very low window gives no zero or negative height. In a pop-up 90 by 26, h
    // is 24 and the close square lies at x 74, y 6.
    const int h = std::max(1, height() - 2);
    const int editWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral("99")) + 30;
    // The edit and its spin arrows side by side: one spin box, the arrows h / 2 wide.
    m_pSpin->setGeometry(3, 1, editWidth + 6 + h / 2, h);
    m_rcClose = QRect(width() - 2 - kCloseSize, (height() - kCloseSize) / 2, kCloseSize, kCloseSize);
    m_pSlider->hide();
}

void CMyMultiFrameToolBarDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (width() > 0 && height() > 0)
        layoutControls();
}

void CMyMultiFrameToolBarDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A pop-up gets the keys of its focus widget, and none is chosen before the first show: the
    // arrow keys would go to the pop-up itself, which ignores them.
    m_pSpin->setFocus(Qt::PopupFocusReason);
}

void CMyMultiFrameToolBarDlg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient ground(rect().topLeft(), rect().bottomLeft());
    ground.setColorAt(0, QColor(58, 58, 58));
    ground.setColorAt(0.25, QColor(58, 58, 58));
    ground.setColorAt(1, QColor(18, 18, 18));
    p.fillRect(rect(), ground);
    if (m_bClosePushed)
        p.fillRect(m_rcClose, QColor(120, 30, 40));
    else if (m_bCloseHot)
        p.fillRect(m_rcClose, QColor(191, 30, 46));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(230, 230, 230), 1.6));
    const QRectF x = QRectF(m_rcClose).adjusted(4, 4, -4, -4);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
}

void CMyMultiFrameToolBarDlg::mouseMoveEvent(QMouseEvent *event)
{
    const bool hot = m_rcClose.contains(event->position().toPoint());
    if (hot != m_bCloseHot) {
        m_bCloseHot = hot;
        update();
    }
    QDialog::mouseMoveEvent(event);
}

void CMyMultiFrameToolBarDlg::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_rcClose.contains(event->position().toPoint())) {
        m_bClosePushed = true;
        update();
        return;
    }
    // Presses elsewhere go to the base class, which closes a pop-up when the press falls outside
    // it.
    QDialog::mousePressEvent(event);
}

void CMyMultiFrameToolBarDlg::mouseReleaseEvent(QMouseEvent *event)
{
    // The button acts only when press and release both fall on it; releasing elsewhere cancels the
    // push.
    if (event->button() == Qt::LeftButton && m_bClosePushed) {
        m_bClosePushed = false;
        if (m_rcClose.contains(event->position().toPoint())) {
            close();
            return;
        }
        update();
    }
    QDialog::mouseReleaseEvent(event);
}

void CMyMultiFrameToolBarDlg::leaveEvent(QEvent *event)
{
    m_bCloseHot = m_bClosePushed = false;
    update();
    QDialog::leaveEvent(event);
}

void CMyMultiFrameToolBarDlg::changeEvent(QEvent *event)
{
    // Losing activation ends the pop-up; the rate set so far stays.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        close();
    QDialog::changeEvent(event);
}

void CMyMultiFrameToolBarDlg::closeEvent(QCloseEvent *event)
{
    // Cleared here as well as in the destructor, since the deletion on close comes later, through
    // the event loop.
    SetFrameRatePopupOpen(false);
    QDialog::closeEvent(event);
}

void RegisterFrameRatePopup()
{
    SetFrameRatePopupOpener([](QObject *view, CMyToolBar *toolbar) {
        auto *dialog = new CMyMultiFrameToolBarDlg(toolbar->window());
        dialog->SetOwnerView(view);
        dialog->SetToolBar(toolbar);
        if (!dialog->Prepare()) {
            // Not shown yet, so no close will delete it: the dialog has to be deleted here.
            delete dialog;
            return false;
        }
        SetFrameRatePopupOpen(true);
        dialog->show();
        return true;
    });
}
