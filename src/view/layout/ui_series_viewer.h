#pragma once

// Local
#include "view/layout/ui_series_base.h"

// The series window of a study viewer; it differs from its base only in its window's text.
class CUISeriesViewer : public CUISeriesBase {
    Q_OBJECT
public:
    static constexpr int kControlId = 20000;

    explicit CUISeriesViewer(QWidget *parent = nullptr);
    bool Create(CUIStudyBase *study) override;
};
