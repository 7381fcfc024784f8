#pragma once

// std
#include <list>
#include <memory>
#include <vector>

class QWidget;
struct _COMMON_IMAGE_LAYOUT_DATA_;
struct _CUSTOM_IMAGE_LAYOUT_INFO_;

// The print options page's two format editors, opened as the page opens them. The page owns
// its lists; nothing here writes a file. User-interface thread only.

// "Image Display Format": 3 to 30 standard formats. On OK the list is replaced and true comes
// back; otherwise the list is unchanged.
bool EditStandardDisplayFormats(QWidget *parent, std::list<_COMMON_IMAGE_LAYOUT_DATA_> &formats);

// The custom formats. On OK the list is replaced by copies of the dialog's formats, *changed
// (when given) tells whether they differ from the list's (count, or a pair not the same by
// IsSameCustomLayout), and true comes back; otherwise the list is unchanged.
bool EditCustomDisplayFormats(QWidget *parent, std::vector<std::unique_ptr<_CUSTOM_IMAGE_LAYOUT_INFO_>> &formats,
                              bool *changed = nullptr);
