#pragma once

// Qt
#include <QPoint>
#include <QSize>
// std
#include <memory>
#include <vector>
// Local
#include "platform/rect.h"

// Pseudo tags of the live corner values that can be clicked.
inline constexpr int kTagWindowCenter = 0x11110001;
inline constexpr int kTagWindowWidth = 0x11110002;
inline constexpr int kTagZoom = 0x11110003;
inline constexpr int kTagWindowLevel = 0x11110006;

// Mouse messages an item remembers of its last press.
enum OverlayItemMessage { kItemLeftPress = 0x201, kItemRightPress = 0x204, kItemDoubleClick = 0x203 };

// One clickable corner value: its hot rectangle (client pixels) and what it stands for.
struct _IMAGE_TEXT_MENU_ {
    platform::Rect rect;
    int tag = 0;
    int corner = 0;
    int index = 0;
    int kind = 0; // 1 zoom, 2 window/level, 3 window width, 4 window centre
    int message = 0;
    int hover = 0;
    int selectedColor = -1; // filled by the corner-text drawing
    int textColor = -1;

    void Reset() { *this = _IMAGE_TEXT_MENU_(); }
};

// The item kind of a pseudo tag; 0 for a tag that makes no item.
int overlayItemKind(int tag);

// The clickable items of one cell, built from its corner texts and placed by their drawing.
class OverlayItemList
{
public:
    void ClearRects();
    void ClearHover();
    int AddCopy(const _IMAGE_TEXT_MENU_ &item);
    _IMAGE_TEXT_MENU_ *Find(int tag, int corner, int index);
    _IMAGE_TEXT_MENU_ *GetAt(int index) { return m_items.at(size_t(index)).get(); }
    int GetSize() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    void SetPressPoint(QPoint point) { m_pressPoint = point; }
    QPoint GetPressPoint() const { return m_pressPoint; }
    void ClearCurrent() { m_current = nullptr; }
    _IMAGE_TEXT_MENU_ *GetCurrent() const { return m_current; }
    void SetCurrent(_IMAGE_TEXT_MENU_ *item) { m_current = item; }

private:
    std::vector<std::unique_ptr<_IMAGE_TEXT_MENU_>> m_items;
    _IMAGE_TEXT_MENU_ *m_current = nullptr;
    QPoint m_pressPoint;
};

// Places an item's rectangle for a text of the given size drawn at (x, y) with an alignment:
// 0 from the top-left, 1 bottom-left, 2 top-right, 3 bottom-right; then one pixel wider on
// each side. Nothing when the rectangle already has the text's width.
void PlaceOverlayItemRect(platform::Rect *rect, int alignment, int x, int y, QSize size);
