#pragma once

// Local
#include "view/layout/ui_series_base.h"

// The series window of the thumbnail strip: a group of thumbnails that can be collapsed to its
// first image. It starts expanded in the image view and collapsed in the other views of the
// linked viewer (in the mammography view the view groups are expanded instead).
class CUISeriesViewerThumb : public CUISeriesBase {
    Q_OBJECT
public:
    static constexpr int kControlId = 20342;

    explicit CUISeriesViewerThumb(QWidget *parent = nullptr);

    bool Create(CUIStudyBase *study) override;
    bool IsExpanded() const { return m_bExpanded != 0; }
    // True when the flag changed.
    bool SetExpanded(bool expanded);

private:
    int m_bExpanded = 1;
};
