#pragma once

// Qt
#include <QLineEdit>
// Local
#include "ui/ribbon/date_time_mask.h"

class CMyRibbonDttmEdit;

// The edit window of a ribbon date/time element. Masked mode keeps the text in the shape of the
// format: digits overwrite in place, Up, Down and the wheel step the field at the caret with
// carry, Tab jumps to the next field. Free entry lets the user type; an empty box shows the
// format as a hint, an incomplete or wrong entry shows a balloon, and leaving the box salvages
// the digits of an entry that does not parse. Every key is handled once. Enter hands the text to
// the element and sends its command; Escape restores the text it had when it got the focus.
class CMyRibbonRichDttmEditCtrl : public QLineEdit {
    Q_OBJECT
public:
    explicit CMyRibbonRichDttmEditCtrl(CMyRibbonDttmEdit *element, QWidget *parent = nullptr);
    void Detach() { m_element = nullptr; }

    DateTimeValue ParseDateTime(const QString &text) const;
    DateTimeValue GetDateTime() const { return ParseDateTime(text()); }
    // Renders a valid value; an invalid one changes nothing.
    void SetDateTime(const DateTimeValue &value);
    void SetFormat(const QString &format);
    QString GetFormat() const { return m_mask.format(); }
    void SetFreeEntry(bool on);
    bool IsFreeEntry() const { return m_freeEntry; }
    void SetHintTitle(const QString &title) { m_hintTitle = title; }
    void SetHintText(const QString &text) { m_hintText = text; }
    // The balloon: title and text (nothing for an empty text), shown or hidden.
    void ShowHint(const QString &title, const QString &text, bool activate);
    bool IsHintShown() const { return m_hintShown; }
    QString FocusText() const { return m_focusText; }
    // "now" for the fields the format lacks; the clock when not set (tests set it).
    void SetNowForTest(const DateTimeValue &now) { m_now = now; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    DateTimeValue now() const;
    void step(int delta);
    void setTextKeepCaret(const QString &text, int caret);
    QString formattedHint() const;

    CMyRibbonDttmEdit *m_element = nullptr;
    DateTimeMask m_mask;
    bool m_freeEntry = false;
    QString m_hintTitle;
    QString m_hintText;
    QString m_focusText;
    bool m_hintShown = false;
    DateTimeValue m_now; // invalid: the clock
};
