#pragma once

// Qt
#include <QLineEdit>
#include <QPointer>

class CMyRibbonComboBox;

// The edit box of a ribbon combo box. Losing the focus it hands its text to its element and
// sends no command; Enter sends the element's command, Escape restores the text it had when it
// got the focus. Black text on the white edit face.
class CMyRibbonRichEditCtrl : public QLineEdit {
    Q_OBJECT
public:
    CMyRibbonRichEditCtrl(CMyRibbonComboBox *element, QWidget *parent);
    void Detach() { m_element = nullptr; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    CMyRibbonComboBox *m_element = nullptr;
    QString m_focusText;
};
