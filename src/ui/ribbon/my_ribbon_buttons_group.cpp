/*
 * Lays out a row of owned elements as a single ribbon element and passes drawing, hit tests and
 * window changes on to them. GetCompactSize() measures the members and remembers their widths,
 * which SetRect() then uses to place them from left to right. Measuring therefore has to come
 * before placing, and again after a member is added.
 */
#include "ui/ribbon/my_ribbon_buttons_group.h"

CMyRibbonButtonsGroup::CMyRibbonButtonsGroup()
{
    m_mode = SizeMode::Compact;
}

CMyRibbonButtonsGroup::~CMyRibbonButtonsGroup() = default;

std::unique_ptr<CMyRibbonBaseElement> CMyRibbonButtonsGroup::CreateEmpty() const
{
    return std::make_unique<CMyRibbonButtonsGroup>();
}

// Clones go through AddButton(), which ties them to this group instead of the source. The measured
// widths are not copied.
void CMyRibbonButtonsGroup::CopyFrom(const CMyRibbonBaseElement &source)
{
    CMyRibbonBaseElement::CopyFrom(source);
    if (const auto *s = dynamic_cast<const CMyRibbonButtonsGroup *>(&source)) {
        m_buttons.clear();
        for (const auto &b : s->m_buttons)
            AddButton(b->Clone());
    }
}

// Takes ownership; null is ignored. The member has no stored width until the next
// GetCompactSize().
void CMyRibbonButtonsGroup::AddButton(std::unique_ptr<CMyRibbonBaseElement> button)
{
    if (!button)
        return;
    button->SetParentElement(this);
    button->SetParentCategory(m_category);
    button->SetOwner(m_owner);
    button->SetSizeMode(SizeMode::Compact);
    m_buttons.push_back(std::move(button));
}

std::vector<CMyRibbonBaseElement *> CMyRibbonButtonsGroup::GetSubItems() const
{
    std::vector<CMyRibbonBaseElement *> out;
    for (const auto &b : m_buttons)
        out.push_back(b.get());
    return out;
}

QSize CMyRibbonButtonsGroup::GetCompactSize(const RibbonMetrics &m)
{
    m_widths.clear();
    QSize total(0, 0);
    for (const auto &b : m_buttons) {
        b->SetSizeMode(SizeMode::Compact);
        const QSize s = b->GetCompactSize(m);
        m_widths.push_back(s.width());
        total.setWidth(total.width() + s.width());
        total.setHeight(std::max(total.height(), s.height()));
    }
    return total;
}

// Widths of 22, 22 and 31 put the members at offsets 0, 22 and 44, each as high as the row. One
// not yet measured gets width 0, and an empty rectangle empties all of them.
void CMyRibbonButtonsGroup::SetRect(const QRect &rect)
{
    m_rect = rect;
    int x = rect.left();
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const int w = i < m_widths.size() ? m_widths[i] : 0;
        m_buttons[i]->SetRect(rect.isEmpty() ? QRect() : QRect(x, rect.top(), w, rect.height()));
        x += w;
    }
}

void CMyRibbonButtonsGroup::SetDisplayWidget(QWidget *widget)
{
    CMyRibbonBaseElement::SetDisplayWidget(widget);
    for (const auto &b : m_buttons)
        b->SetDisplayWidget(widget);
}

void CMyRibbonButtonsGroup::OnAfterChangeRect(const RibbonMetrics &m)
{
    for (const auto &b : m_buttons)
        b->OnAfterChangeRect(m);
}

void CMyRibbonButtonsGroup::Draw(platform::Graphics &g, const RibbonMetrics &m)
{
    for (const auto &b : m_buttons)
        b->Draw(g, m);
}

// Answers with the member that was hit, not with the group itself.
CMyRibbonBaseElement *CMyRibbonButtonsGroup::HitTest(QPoint point)
{
    for (const auto &b : m_buttons)
        if (CMyRibbonBaseElement *hit = b->HitTest(point))
            return hit;
    return nullptr;
}
