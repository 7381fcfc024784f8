// CAnnoContainer: selection of the whole lists, the drawing-order commands and the bounds of
// the selection. Apart from anno_container.cpp, which holds the tools, the mouse-side state
// and the drawing, because these work on the list order alone.
#include "anno/core/anno_container.h"

// std
#include <algorithm>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_geometry.h"
#include "view/cell/ui_instance_base.h"

namespace {

using List = std::vector<std::unique_ptr<CAnno>>;

// The place of a in the list; 0 when it is not listed, where the scans then start.
int placeOf(const List &list, const CAnno *a)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == a)
            return int(i);
    }
    return 0;
}

bool unselected(const std::unique_ptr<CAnno> &a)
{
    return a && !a->IsSelected();
}

} // namespace

bool CAnnoContainer::SelectAll()
{
    return selectEverything(true);
}

bool CAnnoContainer::DeselectAll()
{
    return selectEverything(false);
}

bool CAnnoContainer::selectEverything(bool selected)
{
    for (const auto *list : {&Shutters, &Annotations}) {
        for (const auto &a : *list) {
            if (a)
                a->SetSelected(selected);
        }
    }
    if (OwnerWindow)
        OwnerWindow->update();
    return true;
}

bool CAnnoContainer::SwapAnnotations(CAnno *a, CAnno *b)
{
    if (!a || !b || a == b)
        return false;
    const auto at = [this](const CAnno *x) {
        return std::find_if(Annotations.begin(), Annotations.end(), [x](const auto &e) { return e.get() == x; });
    };
    const auto ia = at(a), ib = at(b);
    if (ia == Annotations.end() || ib == Annotations.end())
        return false;
    std::iter_swap(ia, ib);
    return true;
}

CAnno *CAnnoContainer::FindNextUnselected(CAnno *a) const
{
    for (size_t i = size_t(placeOf(Annotations, a)) + 1; i < Annotations.size(); ++i) {
        if (unselected(Annotations[i]))
            return Annotations[i].get();
    }
    return nullptr;
}

CAnno *CAnnoContainer::FindPrevUnselected(CAnno *a) const
{
    for (int i = placeOf(Annotations, a) - 1; i >= 0; --i) {
        if (unselected(Annotations[size_t(i)]))
            return Annotations[size_t(i)].get();
    }
    return nullptr;
}

CAnno *CAnnoContainer::FindFirstUnselected(CAnno *a) const
{
    if (!Annotations.empty() && Annotations.front().get() == a)
        return a;
    const auto it = std::find_if(Annotations.begin(), Annotations.end(), unselected);
    return it == Annotations.end() ? nullptr : it->get();
}

CAnno *CAnnoContainer::FindLastUnselected(CAnno *a) const
{
    if (!Annotations.empty() && Annotations.back().get() == a)
        return a;
    const auto it = std::find_if(Annotations.rbegin(), Annotations.rend(), unselected);
    return it == Annotations.rend() ? nullptr : it->get();
}

namespace {

// Each selected annotation (taken before any swap, in list order or reversed) changes places
// with the partner the finder names; a null partner leaves it where it is.
template<class Finder> void reorder(CAnnoContainer &c, bool reversed, Finder find)
{
    std::vector<CAnno *> selected;
    c.GetSelectedAnnotations(selected);
    if (selected.empty())
        return;
    if (reversed)
        std::reverse(selected.begin(), selected.end());
    for (CAnno *a : selected)
        c.SwapAnnotations(a, find(a));
    c.RenumberAll();
}

} // namespace

void CAnnoContainer::BringForward()
{
    reorder(*this, false, [this](CAnno *a) { return FindNextUnselected(a); });
}

void CAnnoContainer::BringToFront()
{
    reorder(*this, false, [this](CAnno *a) { return FindLastUnselected(a); });
}

void CAnnoContainer::SendBackward()
{
    reorder(*this, true, [this](CAnno *a) { return FindPrevUnselected(a); });
}

void CAnnoContainer::SendToBack()
{
    reorder(*this, true, [this](CAnno *a) { return FindFirstUnselected(a); });
}

platform::Rect CAnnoContainer::GetSelectionBounds() const
{
    std::vector<QPointF> points;
    for (const auto &a : Annotations) {
        if (!a || !a->IsSelected())
            continue;
        for (const QPoint &p : a->GetPoints()) {
            const QPoint s = annogeometry::ImageToScreenPoint(p.x(), p.y(), ViewData.DisplayRect, ViewData.ImageRect);
            points.emplace_back(float(s.x()), float(s.y()));
        }
    }
    return annogeometry::toRect(annogeometry::GetBoundsF(points.data(), int(points.size())));
}
