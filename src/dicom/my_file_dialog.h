#pragma once

// Qt
#include <QFileDialog>
#include <QStringList>

class QLineEdit;

// The open-files chooser of the viewer: the toolkit's own (non-native) file dialog for one or
// more existing files, with the file types "DICOM Files (*.dcm;*.dic)" (either ending, in any
// letter case, and any other file whose first bytes are DICOM's) and "All Files (*.*)" (every
// file, those without an extension too), which is chosen at first. A right click in the
// file-name box opens no menu; the file list keeps its own. User-interface thread only.
class CMyFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit CMyFileDialog(QWidget *parent = nullptr);
    ~CMyFileDialog() override;

    // The file-type texts, DICOM first.
    static QStringList FilterTexts();
    // Chooses a file type by its place in FilterTexts, as the type box does.
    void SelectFilter(int index);

    // Runs the dialog; IDOK (1) after a choice, IDCANCEL (2) otherwise.
    int DoModal();
    // The chosen files and their folder, after IDOK.
    QStringList GetPathNames() const { return selectedFiles(); }
    QString GetFolderPath() const { return directory().absolutePath(); }
    QLineEdit *GetFileNameEdit() const;

private:
    class DicomFilter;
    void applyPatterns();
    void fitColumns();
    DicomFilter *m_filter = nullptr; // child of the dialog
};
