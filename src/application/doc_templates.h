#pragma once

// Qt
#include <QPointer>
#include <QMainWindow>
#include <QWidget>
// std
#include <memory>

class ApplicationWindows;
class CMyViewerManager;
class QMainWindow;

// The screen of a viewer template, frame, document and view: its resource id less this.
inline constexpr int kFirstViewerResourceId = 397;
inline constexpr int kWorklistResourceId = 396;
// The view mode in which the view's study viewer fills it; 10851 to 10853 leave its size alone.
inline constexpr int kFillingViewMode = 10850;

// A viewer screen's document: it holds no data. Opening it makes the screen's study manager,
// closing it closes the screen in the viewer manager (a second close finds nothing to do).
class CDocViewer {
public:
    explicit CDocViewer(CMyViewerManager *viewerManager);
    ~CDocViewer();
    // The study manager of the template's screen; false when it cannot be made.
    bool OnNewDocument(int resourceId);
    void OnCloseDocument();
    int GetScreenIndex() const { return m_screen; }
    void SetTitle(const QString &title) { m_title = title; }
    QString GetTitle() const { return m_title; }

private:
    CMyViewerManager *m_viewerManager;
    int m_screen = 0;
    bool m_open = false;
    QString m_title;
};

// A viewer screen's view: the parent of the screen's study viewer, which it resizes to fill
// itself only in the filling view mode. It lies in its frame's view window.
class CViewViewer : public QWidget {
    Q_OBJECT
public:
    explicit CViewViewer(CMyViewerManager *viewerManager, QWidget *parent = nullptr);
    ~CViewViewer() override;
    void SetScreenIndex(int screen) { m_screen = screen; }
    int GetScreenIndex() const { return m_screen; }
    // Makes the screen's study viewer with this view as its parent.
    void OnInitialUpdate();
    bool SetViewMode(int mode);
    int GetViewMode() const { return m_mode; }
    void Resize();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *studyViewer() const;

    CMyViewerManager *m_viewerManager;
    int m_screen = -1;
    int m_mode = kFillingViewMode;
};

// The template of viewer screen (resource id - 397): it makes the screen's frame through the
// application's windows, then the document and the view. Opening fails when any of the three
// cannot be made, so that start-up ends instead of going on without the screen.
class CSingleDocTemplateViewer {
public:
    CSingleDocTemplateViewer(int resourceId, ApplicationWindows &windows);
    ~CSingleDocTemplateViewer();
    int GetResourceId() const { return m_resourceId; }
    int GetScreenIndex() const { return m_resourceId - kFirstViewerResourceId; }
    QMainWindow *CreateNewFrame();
    // One new, empty document with its frame and view.
    bool OpenDocumentFile();
    CDocViewer *GetDocument() const { return m_document.get(); }
    CViewViewer *GetView() const { return m_view; }
    // Closes the document (the screen); the frame stays with the main viewer window.
    void CloseDocument();

private:
    int m_resourceId;
    ApplicationWindows &m_windows;
    std::unique_ptr<CDocViewer> m_document;
    QPointer<CViewViewer> m_view;
};

// The study list's template (resource id 396): its frame comes from the application's windows.
class CSingleDocTemplateWorklist {
public:
    explicit CSingleDocTemplateWorklist(ApplicationWindows &windows, int resourceId = kWorklistResourceId);
    int GetResourceId() const { return m_resourceId; }
    QMainWindow *CreateNewFrame();
    bool OpenDocumentFile();
    QMainWindow *GetFrame() const { return m_frame; }

private:
    int m_resourceId;
    ApplicationWindows &m_windows;
    QPointer<QMainWindow> m_frame;
};
