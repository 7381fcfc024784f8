/*
 * Runs a ribbon date and time field: a label with an optional image, and an edit window that holds
 * and parses the date. The element keeps text, format, hints and free-entry setting itself, and
 * the first layout with a rectangle and a display widget builds the window from them. Dates are
 * read from and written to that window, while text is also stored here and passed on to fields
 * with the same id. Measuring must come before placing, since it sets the label width that
 * EditRect uses.
 */
#include "ui/ribbon/my_ribbon_dttm_edit.h"

// Qt
#include <QWidget>
// Local
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_rich_dttm_edit_ctrl.h"
#include "ui/ribbon/ribbon_drawing.h"

namespace {
constexpr int kMarginX = 2;
constexpr int kMarginY = 3;
} // namespace

CMyRibbonDttmEdit::CMyRibbonDttmEdit() = default;

// A negative width becomes 0; there is no default width as in the combo box.
CMyRibbonDttmEdit::CMyRibbonDttmEdit(int id, int width, const QString &label, int smallImage)
    : m_width(std::max(0, width))
{
    m_id = id;
    m_smallImage = smallImage;
    SetText(label);
}

CMyRibbonDttmEdit::~CMyRibbonDttmEdit()
{
    DestroyCtrl();
}

std::unique_ptr<CMyRibbonBaseElement> CMyRibbonDttmEdit::CreateEmpty() const
{
    return std::make_unique<CMyRibbonDttmEdit>();
}

void CMyRibbonDttmEdit::CopyFrom(const CMyRibbonBaseElement &source)
{
    CMyRibbonBaseElement::CopyFrom(source);
    if (const auto *s = dynamic_cast<const CMyRibbonDttmEdit *>(&source)) {
        m_width = s->m_width;
        m_editText = s->m_editText;
        // A copy that lost these would parse and hint with the defaults.
        m_format = s->m_format;
        m_freeEntry = s->m_freeEntry;
        m_hintTitle = s->m_hintTitle;
        m_hintText = s->m_hintText;
    }
    // An existing window still has the old format and hints; the next layout builds a new one from
    // the copied values.
    DestroyCtrl();
}

void CMyRibbonDttmEdit::SetWidth(int width)
{
    m_width = std::max(0, width);
}

void CMyRibbonDttmEdit::SetEditText(const QString &text)
{
    // The text is stored before the window gets it, so if the window reports the same text back,
    // nothing counts as changed. A window that already shows the text is not written again.
    if (text != m_editText) {
        m_editText = text;
        if (m_edit && m_edit->text() != text)
            m_edit->setText(text);
        Redraw();
    }
    // Only the field first called passes the text on; a receiver has m_updating set and stops
    // here, which prevents endless recursion. The siblings are reached even if this field's text
    // was already the same.
    if (m_updating)
        return;
    if (CMyRibbonBar *bar = GetTopLevelRibbonBar()) {
        for (CMyRibbonBaseElement *e : bar->GetElementsByID(m_id)) {
            auto *other = dynamic_cast<CMyRibbonDttmEdit *>(e);
            if (!other || other == this)
                continue;
            other->m_updating = true;
            other->SetEditText(text);
            other->m_updating = false;
        }
    }
}

DateTimeValue CMyRibbonDttmEdit::GetDateTime() const
{
    // The date comes from the window, not from m_editText, so it is zero until a layout has made
    // the window, whatever text is stored.
    if (!m_edit)
        return DateTimeValue::zero();
    return m_edit->GetDateTime();
}

void CMyRibbonDttmEdit::SetDateTime(const DateTimeValue &value)
{
    // Needs the window, so it takes effect only after the first layout that makes one.
    if (m_edit)
        m_edit->SetDateTime(value);
}

void CMyRibbonDttmEdit::SetEditFocus()
{
    if (m_edit)
        m_edit->setFocus();
}

QSize CMyRibbonDttmEdit::GetIntermediateSize(const RibbonMetrics &m)
{
    const int text = m.textHeight();
    int marginY = kMarginY;
    // In a category the margin fills the height up to about 22: text 16 high gets 3 above and
    // below, giving 22, and 13 gets 4, giving 21. Taller text keeps at least 2, so 20 gives 24.
    if (m_category)
        marginY = std::max(2, (16 + 6 - text) / 2);
    int height = text + 2 * marginY;
    // Rebuilt at each measurement and used by EditRect and Draw. An image 16 wide and text 40 wide
    // give 20 + 44 = 64; on the quick-access toolbar both are left out and it stays 0.
    m_labelWidth = 0;
    if (!m_quickAccess) {
        const QSize image = StripImageSize(false);
        if (!image.isEmpty()) {
            m_labelWidth += image.width() + 2 * kMarginX;
            height = std::max(height, image.height());
        }
        if (!m_text.isEmpty())
            m_labelWidth += m.textWidth(m_text) + 2 * kMarginX;
    }
    const int width = m.imageScale > 1 ? int(m_width * m.imageScale) : m_width;
    return QSize(width + m_labelWidth, height);
}

QSize CMyRibbonDttmEdit::GetCompactSize(const RibbonMetrics &m)
{
    const QSize full = GetIntermediateSize(m);
    return QSize(full.width() - (m_text.isEmpty() ? 0 : m.textWidth(m_text) + 2 * kMarginX), full.height());
}

QRect CMyRibbonDttmEdit::EditRect() const
{
    if (m_rect.isEmpty())
        return QRect();
    return QRect(m_rect.left() + m_labelWidth, m_rect.top(), m_rect.width() - m_labelWidth, m_rect.height());
}

void CMyRibbonDttmEdit::SetDisplayWidget(QWidget *widget)
{
    CMyRibbonBaseElement::SetDisplayWidget(widget);
    // A null widget leaves the window with its present parent. After a move Qt keeps it hidden
    // until OnAfterChangeRect shows it.
    if (m_edit && widget && m_edit->parentWidget() != widget)
        m_edit->setParent(widget);
}

void CMyRibbonDttmEdit::OnAfterChangeRect(const RibbonMetrics &)
{
    // Only hidden, not destroyed, so the date in the window survives until the element has a place
    // again.
    if (m_rect.isEmpty() || !m_display) {
        if (m_edit)
            m_edit->hide();
        return;
    }
    if (!m_edit) {
        // Setting up the window puts the mask into it as the hint of an empty edit, which it
        // reports as its text: the element's own text ("*" for an open date) must survive.
        const QString text = m_editText;
        m_edit = new CMyRibbonRichDttmEditCtrl(this, m_display);
        m_edit->SetFreeEntry(m_freeEntry);
        m_edit->SetFormat(m_format);
        m_edit->SetHintTitle(m_hintTitle);
        m_edit->SetHintText(m_hintText);
        // With free entry and no text nothing is written, so the hint put in by the set-up stays.
        // Otherwise the saved text goes in last, after the format it is to be read with.
        if (!text.isEmpty() || !m_freeEntry)
            m_edit->setText(text);
    }
    if (m_edit->parentWidget() != m_display)
        m_edit->setParent(m_display);
    // The 2 px inset on all four sides keeps the window inside the frame, which Draw paints 1 px
    // within the top and bottom of EditRect.
    m_edit->setGeometry(EditRect().adjusted(kMarginX, kMarginX, -kMarginX, -kMarginX));
    m_edit->setEnabled(!m_disabled);
    m_edit->show();
}

void CMyRibbonDttmEdit::Draw(platform::Graphics &g, const RibbonMetrics &m)
{
    if (m_rect.isEmpty())
        return;
    int x = m_rect.left() + kMarginX;
    const QImage image = m_quickAccess ? QImage() : StripImage(false);
    if (!image.isNull()) {
        g.drawImage(image, QRectF(x, m_rect.top() + (m_rect.height() - image.height()) / 2, image.width(),
                                  image.height()),
                    QRectF(image.rect()));
        // The same step as in GetIntermediateSize, so the label starts where it was measured.
        x += image.width() + 2 * kMarginX;
    }
    if (!m_text.isEmpty() && !m_quickAccess)
        g.gdiDrawText(m_text, m.font, m_disabled ? QColor::fromRgba(ribbon_draw::kDisabledText) : QColor(255, 255, 255),
                      QRect(x, m_rect.top(), m_labelWidth, m_rect.height()),
                      platform::DtLeft | platform::DtVCenter | platform::DtSingleLine | platform::DtNoPrefix);
    const QRect edit = EditRect().adjusted(0, 1, 0, -1);
    g.gdiRectangle(QColor::fromRgba(ribbon_draw::kEditBorder), 1, edit,
                   m_disabled ? QColor(200, 200, 200) : QColor(255, 255, 255));
    // The stored text stands in while no window is visible; otherwise the window shows it.
    if (!m_edit || !m_edit->isVisible())
        g.gdiDrawText(m_editText, m.font, QColor(0, 0, 0), edit.adjusted(3, 0, -2, 0),
                      platform::DtLeft | platform::DtVCenter | platform::DtSingleLine | platform::DtNoPrefix);
}

// The point does not matter: a click on the label or image also puts the focus in the edit window.
void CMyRibbonDttmEdit::OnLButtonDown(QPoint)
{
    SetEditFocus();
}

bool CMyRibbonDttmEdit::OnKeyTip()
{
    if (m_edit) {
        m_edit->setFocus();
        // Selects the present text so that typing replaces it.
        if (!m_edit->text().isEmpty())
            m_edit->selectAll();
    }
    return false;
}

void CMyRibbonDttmEdit::DestroyCtrl()
{
    // Detach precedes the delete because the window was given a pointer to this element. The
    // QPointer is already null if the display widget deleted the window first.
    if (m_edit) {
        m_edit->Detach();
        delete m_edit.data();
    }
    m_edit = nullptr;
}

CMyRibbonRichDttmEditCtrl *CMyRibbonDttmEdit::EditWindow() const
{
    return m_edit;
}
