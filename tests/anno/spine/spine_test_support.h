#pragma once

// Qt
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
// std
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class CAnnoContainer;
class CUIInstanceBase;
class PlaceholderWindow;
class QTemporaryDir;

namespace spinetest {

// A black MONOCHROME2 image of columns x rows made with DCMTK in folder; spacing is the Pixel
// Spacing value ("row\column"), none when empty. Returns its path.
QString makeImage(const QString &folder, int columns, int rows, const QString &spacing,
                  const QString &name = QStringLiteral("spine.dcm"));

// One image in a real cell of a window as large as the image, so that the image shows at
// zoom 1, or of the window size given, where the image is fitted; points are given in the image
// frame and clicked where the cell shows them.
class Cell {
public:
    Cell(int columns, int rows, const QString &spacing, QSize window = QSize());
    ~Cell();
    bool ok() const { return m_ok; }
    CUIInstanceBase *cell() const;
    CAnnoContainer *annotations() const;
    PlaceholderWindow &window() { return *m_window; }
    // Chooses a tool by its cell code (54 spine analysis, 56 George's line with label, 63
    // spine labels, ...).
    void selectTool(int cellCode);
    QPoint screen(QPoint image) const;
    void click(QPoint image);
    void clicks(const std::vector<QPoint> &image);
    void doubleClick(QPoint image);
    void move(QPoint image);
    // Presses at from, moves to to in steps and releases there (image points).
    void drag(QPoint from, QPoint to);
    void dragScreen(QPoint from, QPoint to);
    // The texts every annotation of the image draws on a recording surface.
    QStringList texts() const;
    // What covers what among the labels and panels the annotations draw (label_clearance.h):
    // empty when every label is clear.
    std::string labelFaults() const;
    // The same, with each annotation's own drawn lines as what no label may cross.
    std::string labelFaultsOffLines() const;
    // labelclearance::viewFaults of every annotation, each led by its type.
    std::string labelViewFaults() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PlaceholderWindow> m_window;
    bool m_ok = false;
};

} // namespace spinetest

// Readable failures for texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
