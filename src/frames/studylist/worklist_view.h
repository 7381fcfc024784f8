#pragma once

// Qt
#include <QPointer>
#include <QString>
// Local
#include "ui/my_wnd.h"

class CMyDicomDirCtrl;

// The study list's document: it carries no data, only the title the view gives it.
class CDocWorklist {
public:
    void SetTitle(const QString &title) { m_title = title; }
    QString GetTitle() const { return m_title; }

private:
    QString m_title;
};

// The single view of the study-list frame: it hosts the DICOMDIR browser control (19435) over
// its whole client area and passes the list's notices 0x0B09-0x0B0B up to the frame.
// User-interface thread only.
class CViewWorklist : public CMyWnd {
    Q_OBJECT
public:
    static constexpr int kDicomDirSource = 10802;

    explicit CViewWorklist(CDocWorklist *document, QWidget *parent = nullptr);
    ~CViewWorklist() override;

    // Creates the browser control as a visible child (once).
    void OnInitialUpdate();
    CMyDicomDirCtrl *GetDicomDirCtrl() const { return m_control; }
    CDocWorklist *GetDocument() const { return m_document; }
    // The frame's active search source; a change lays the control out again. Returns 1.
    int SetSource(int source);
    int GetSource() const { return m_source; }

    // 0x0B09-0x0B0B go to the top-level window with their parameters; its answer (1 when there
    // is none) is returned.
    qintptr onMessage(const platform::Message &message) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutControl();

    CDocWorklist *m_document;
    QPointer<CMyDicomDirCtrl> m_control;
    int m_source = 0;
};
