// Scenes of the toolkit's multi-column list: the header with its sort mark over a tree whose
// rows draw their fields in the columns' bands.

// Qt
#include <QStandardItemModel>
// Local
#include "scene_registry.h"
#include "ui/my_header_ctrl.h"
#include "ui/my_list_ctrl.h"

using namespace gallery;

namespace {

// The base list over a small model of tags: groups that open into elements.
class TagList : public CMyListCtrl {
public:
    // Starts with no rows and three columns. It is public because the scene needs it to build the
    // indexes it expands and selects.
    QStandardItemModel model {0, 3};
    TagList()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("Tag"), QStringLiteral("Name"), QStringLiteral("Value")});
        const char *rows[][3] = {{"(0010,0010)", "Patient's Name", "Doe^Archibald"},
                                 {"(0010,0020)", "Patient ID", "77654033"},
                                 {"(0010,0030)", "Patient's Birth Date", ""}};
        auto *group = new QStandardItem(QStringLiteral("Patient"));
        for (const auto &r : rows) {
            QList<QStandardItem *> row;
            // Each element is a row of three items hung under the group's first item. appendRow()
            // takes ownership of the items, and the model in turn owns the group, so nothing here
            // is deleted by hand.
            for (const char *cell : r)
                row.append(new QStandardItem(QString::fromLatin1(cell)));
            group->appendRow(row);
        }
        // The group row has an item only in the first column. The Modality row that follows is
        // added at the top level, so the list shows both a row that opens and one that does not.
        model.appendRow(group);
        model.appendRow({new QStandardItem(QStringLiteral("(0008,0060)")),
                         new QStandardItem(QStringLiteral("Modality")), new QStandardItem(QStringLiteral("CR"))});
        // The model is attached last, when its rows are complete, so the view starts from the
        // finished tree.
        SetModel(&model);
    }
};

const RegisterScene tagList(
    "list_ctrl",
    "Multi-column list: header sorted down on Name, a group opened to its elements (the caret on "
    "the first), grid lines, the last element without a value",
    [] {
        TagList list;
        list.resize(460, 150);
        CMyHeaderCtrl *header = list.GetHeaderCtrl();
        // The sections take 140 + 160 + 140 = 440 of the 460 pixels. The 20 left over form the
        // strip past the items that is probed at x = 455.
        header->resizeSection(0, 140);
        header->resizeSection(1, 160);
        header->resizeSection(2, 140);
        list.GetTreeCtrl()->SetTreeStyle(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
        header->SetSortColumn(1, false);
        header->SetSortColumn(1, true);
        header->UpdateSortMark();
        // The group is opened before one of its children is made current. In the next line the
        // inner index is the group and the outer one its first child, the element (0010,0010).
        list.GetTreeCtrl()->expand(list.model.index(0, 0));
        list.GetTreeCtrl()->setCurrentIndex(list.model.index(0, 0, list.model.index(0, 0)));
        // The header is probed at half of this height. At x = 130 the point is near the right end
        // of the first section, which ends at 139, and so clear of its short label.
        const int headerHeight = header->sizeHint().height();
        return Shot {grabWidget(&list),
                     {
                         {QPoint(130, headerHeight / 2), QColor(33, 33, 33), QStringLiteral("header item")},
                         {QPoint(455, headerHeight / 2), QColor(33, 33, 33), QStringLiteral("strip past the items")},
                         {QPoint(300, 140), QColor(0, 0, 0), QStringLiteral("tree background below the rows")},
                     }};
    });

} // namespace
