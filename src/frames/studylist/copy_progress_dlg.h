#pragma once

// Local
#include "ui/my_flat_dialog.h"

class CMyFlatColorButton;
class ImageCopyJob;
class QLabel;
class QProgressBar;

// The modal progress of a copy to a folder: "Copying %d of %d", a bar over the files and
// Cancel. It follows the job's queued progress calls and ends when the job has finished:
// IDOK, or IDCANCEL after a cancel. Cancel, Escape and the close button ask the job to stop
// and leave the dialog up until the worker has let go of its file. User-interface thread
// only; the job must outlive the dialog.
class CCopyProgressDlg : public CMyFlatDialog {
    Q_OBJECT
public:
    static constexpr int kCancelId = 2;

    explicit CCopyProgressDlg(ImageCopyJob *job, QWidget *parent = nullptr);
    ~CCopyProgressDlg() override;

    QString Text() const;
    int Value() const;
    int Maximum() const;
    CMyFlatColorButton *CancelButton() const { return m_cancel; }

public slots:
    void reject() override;

protected:
    bool OnInitDialog() override;

private:
    void setProgress(int current, int total);
    void onFinished();

    ImageCopyJob *m_job;
    QLabel *m_text = nullptr;               // child
    QProgressBar *m_bar = nullptr;          // child
    CMyFlatColorButton *m_cancel = nullptr; // child
};
