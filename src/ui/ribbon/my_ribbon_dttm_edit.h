#pragma once

// Qt
#include <QPointer>
// Local
#include "ui/ribbon/date_time_mask.h"
#include "ui/ribbon/ribbon_element.h"

class CMyRibbonRichDttmEditCtrl;

// A ribbon element holding one date and time: an optional label and small image at the left and
// the edit part (its window made on the first layout, given the format, free-entry flag and hint
// texts set before). Elements with the same command id keep the same text. A copy keeps the
// format, the free-entry flag and the hint texts.
class CMyRibbonDttmEdit : public CMyRibbonBaseElement {
public:
    CMyRibbonDttmEdit();
    CMyRibbonDttmEdit(int id, int width, const QString &label = QString(), int smallImage = -1);
    ~CMyRibbonDttmEdit() override;
    const char *ClassName() const override { return "CMyRibbonDttmEdit"; }
    std::unique_ptr<CMyRibbonBaseElement> CreateEmpty() const override;
    void CopyFrom(const CMyRibbonBaseElement &source) override;

    void SetWidth(int width);
    int GetWidth() const { return m_width; }
    void SetFormat(const QString &format) { m_format = format; }
    QString GetFormat() const { return m_format; }
    void SetFreeEntry(bool on) { m_freeEntry = on; }
    bool IsFreeEntry() const { return m_freeEntry; }
    void SetHintTitle(const QString &title) { m_hintTitle = title; }
    QString GetHintTitle() const { return m_hintTitle; }
    void SetHintText(const QString &text) { m_hintText = text; }
    QString GetHintText() const { return m_hintText; }

    QString GetEditText() const { return m_editText; }
    // Stores the text, shows it in the window, and gives it to every other date/time element
    // with the same id (once: they do not pass it on).
    void SetEditText(const QString &text);
    // Only this element's text (from its own window).
    void SetEditTextNoNotify(const QString &text) { m_editText = text; }
    // The window's text by the format; the zero date (valid) without a window.
    DateTimeValue GetDateTime() const;
    void SetDateTime(const DateTimeValue &value);
    void SetEditFocus();
    CMyRibbonRichDttmEditCtrl *EditWindow() const;
    QRect EditRect() const;

    QSize GetIntermediateSize(const RibbonMetrics &m) override;
    QSize GetCompactSize(const RibbonMetrics &m) override;
    void SetDisplayWidget(QWidget *widget) override;
    void OnAfterChangeRect(const RibbonMetrics &m) override;
    void Draw(platform::Graphics &g, const RibbonMetrics &m) override;
    void OnLButtonUp(QPoint) override { }
    void OnLButtonDown(QPoint point) override;
    bool OnKeyTip() override;
    void DestroyCtrl();

private:
    QString m_format = QString::fromLatin1(DateTimeMask::kDefaultFormat);
    bool m_freeEntry = false;
    QString m_hintTitle = QStringLiteral("Input Date/Time");
    QString m_hintText = QStringLiteral("Input valid date/time of '%s' format");
    int m_width = 0;
    int m_labelWidth = 0;
    QString m_editText;
    bool m_updating = false;
    QPointer<CMyRibbonRichDttmEditCtrl> m_edit;
};
