/*
 * Keeps the clickable corner values of an image cell and works out their hot rectangles. Items go
 * in as copies, are found again by tag, corner and index, and get their rectangle from the
 * position of the drawn text. Clearing rectangles or hover marks leaves the items in the list.
 */
#include "view/cell/overlay_item_list.h"

int overlayItemKind(int tag)
{
    switch (tag) {
    case kTagZoom:
        return 1;
    case kTagWindowLevel:
        return 2;
    case kTagWindowWidth:
        return 3;
    case kTagWindowCenter:
        return 4;
    default:
        return 0;
    }
}

void OverlayItemList::ClearRects()
{
    // An emptied rectangle passes the width test in PlaceOverlayItemRect, so the next placement
    // sets it afresh.
    for (auto &item : m_items)
        item->rect.setEmpty();
}

void OverlayItemList::ClearHover()
{
    for (auto &item : m_items)
        item->hover = 0;
}

int OverlayItemList::AddCopy(const _IMAGE_TEXT_MENU_ &item)
{
    // Each item has its own allocation, so pointers from Find or GetAt stay valid when the vector
    // grows.
    m_items.push_back(std::make_unique<_IMAGE_TEXT_MENU_>(item));
    return 1;
}

_IMAGE_TEXT_MENU_ *OverlayItemList::Find(int tag, int corner, int index)
{
    for (auto &item : m_items) {
        if (item && item->tag == tag && item->corner == corner && item->index == index)
            return item.get();
    }
    return nullptr;
}

void PlaceOverlayItemRect(platform::Rect *rect, int alignment, int x, int y, QSize size)
{
    if (!rect)
        return;
    if (!rect->isEmpty() && rect->width() == size.width())
        return;
    const int cx = size.width(), cy = size.height();
    switch (alignment) {
    case 0:
        *rect = platform::Rect(x, y, x + cx, y + cy);
        break;
    case 1:
        *rect = platform::Rect(x, y - cy, x + cx, y);
        break;
    case 2:
        *rect = platform::Rect(x - cx, y, x, y + cy);
        break;
    case 3:
        *rect = platform::Rect(x - cx, y - cy, x, y);
        break;
    default:
        break;
    }
    rect->left -= 1;
    rect->right += 1;
}
