/*
 * Turns the state of an image's selection and the user's stored item names into menu data; nothing
 * is shown or run here. For the annotation menu, the container is first read into a plain state
 * struct, and the menu is then built from that struct alone, so building needs no container. The
 * image menu is a fixed table with the stored names worked into three of its submenus. Program
 * texts pass through the translator, stored names through the escaping instead. No state is kept
 * between calls, and the command ids are what ties an item to its action.
 */
#include "frames/viewer/image_context_menu.h"

// std
#include <algorithm>
// Local
#include "anno/core/anno_container.h"

namespace {

// The annotation types with a block of their own, in the order the blocks are tried.
constexpr int kBlockTypes[] = {9, 200, 250, 251, 252, 253, 254, 607, 609, 604, 201};

// Holds references only, so the menu and the translator must outlive it. The builders below create
// it on the stack next to the menu they fill.
struct Builder {
    MenuSpec &menu;
    const MenuTranslator &translate;

    // The English text is itself what the translator receives, so rewording it also changes the
    // lookup. It is read as Latin-1, which rules out other characters in these literals.
    void item(int id, const char *text, bool checked = false, bool enabled = true)
    {
        menu.AppendItem(id, translate(QString::fromLatin1(text)), checked, enabled);
    }
    void separator() { menu.AppendSeparator(); }
};

// Adds the items of the one selected annotation's type and a closing separator. A new type needs a
// case here and an entry in kBlockTypes, and also a case in QueryAnnotationMenuState if its items
// carry check marks.
void appendTypeBlock(Builder &b, const AnnotationMenuState &s)
{
    switch (s.singleType) {
    case 9:
        b.item(15630, "Add Point");
        b.item(15631, "Delete Point");
        break;
    case 200:
        b.item(15635, "Show Saw Blade", s.sawBladeShown);
        // Without the saw there is nothing to lock, size or turn.
        b.item(15636, "Lock to Center", s.lockedToCenter, s.sawBladeShown);
        b.item(15637, "Lock Saw Size", s.sawSizeLocked, s.sawBladeShown);
        b.item(15638, "Rotate Saw Blade", s.sawBladeRotated, s.sawBladeShown);
        break;
    case 250:
        // Two flags make three states: not moved checks neither item, moved checks exactly one of
        // them. The direction flag alone therefore has no effect on the menu.
        b.item(15641, "Move Fragment to Right", s.lineFragmentMoved && s.lineFragmentRight);
        b.item(15642, "Move Fragment to Left", s.lineFragmentMoved && !s.lineFragmentRight);
        break;
    case 251:
    case 252:
    case 253:
        b.item(15648, "Reset Position");
        b.item(15649, "Move Position");
        break;
    // Reuses 15648 and 15649 of the types above, so these ids alone do not tell which type of
    // annotation is selected.
    case 254:
        b.item(15660, "Fix Fragment Points", s.lassoFixPoints);
        b.item(15661, "Soften Fragment Points", s.lassoSoftenPoints);
        b.item(15648, "Reset Position");
        b.item(15649, "Move Position");
        break;
    case 607:
        b.item(15662, "Select First Spine");
        break;
    // Same text as for 607 but another id, so the two cases cannot be merged.
    case 609:
        b.item(15665, "Select First Spine");
        break;
    case 604:
        b.item(15663, "Show Spine Shape", s.spineShapeShown);
        // The check mark is the inverse of the flag: it shows while the shape is not kept.
        b.item(15664, "Reset Spine Shape", !s.spineShapeKept);
        break;
    case 201:
        b.item(15643, "Move Fragment", s.movingTtaFragment);
        break;
    // Leaves before the separator. The caller has just added one, so a type of 0 leads straight on
    // to "Properties" without a second line.
    default:
        return;
    }
    b.separator();
}

// Ids are reserved for this many user items of a family; a longer stored list would reach the
// ids of other commands ("Edit ...").
constexpr int kMaxMarks = 100;
// Free lines start at 15501 and curve lines at 15521. With ten names the free lines end at 15511,
// well short of the curve lines; raising the limit to 20 would make the last free line collide
// with 15521.
constexpr int kMaxLineItems = 10;

// "Default" and then the user's items, each with the next id.
MenuSpec userItemMenu(const MenuTranslator &translate, int defaultId, const QStringList &names)
{
    // Name i gets defaultId + 1 + i, so the third free line is 15504. An empty list still leaves
    // "Default", and names past the limit are dropped from the menu.
    MenuSpec menu;
    menu.AppendItem(defaultId, translate(QStringLiteral("Default")));
    for (int i = 0; i < std::min(int(names.size()), kMaxLineItems); ++i)
        menu.AppendItem(defaultId + 1 + i, EscapeMenuText(names.at(i)));
    return menu;
}

} // namespace

// Apply it once per name: "A&B" becomes "A&&B", and a second pass would double the ampersands
// again.
QString EscapeMenuText(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    escaped.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return escaped;
}

AnnotationMenuState QueryAnnotationMenuState(const CAnnoContainer &container)
{
    AnnotationMenuState state;
    // Stops at the first type the container confirms. If none matches, singleType stays 0 and all
    // flags stay false.
    for (int type : kBlockTypes) {
        if (container.IsSingleSelectionOfType(type)) {
            state.singleType = type;
            break;
        }
    }
    // Reads only the flags of the type found; the others keep their false defaults. Types whose
    // items have no check marks fall to the default case.
    switch (state.singleType) {
    case 604: // the sagittal alignment analysis
        state.spineShapeShown = container.IsSpineShapeShown() != 0;
        state.spineShapeKept = container.IsSpineShapeKept() != 0;
        break;
    case 200: // the plateau levelling osteotomy
        state.sawBladeShown = container.IsTPLOSawBladeShown() != 0;
        state.lockedToCenter = container.IsTPLOLockedToCenter() != 0;
        state.sawSizeLocked = container.IsTPLOSawSizeLocked() != 0;
        state.sawBladeRotated = container.IsTPLORotating() != 0;
        break;
    case 201: // the tuberosity advancement
        state.movingTtaFragment = container.IsTTAFragmentMoving() != 0;
        break;
    case 250: // the line fragment
        state.lineFragmentMoved = container.IsLineFragmentMoving() != 0;
        state.lineFragmentRight = container.IsLineFragmentMovingRight() != 0;
        break;
    case 254: // the lasso fragment
        state.lassoFixPoints = container.IsLassoFixingPoints() != 0;
        state.lassoSoftenPoints = container.IsLassoSofteningPoints() != 0;
        break;
    default:
        break;
    }
    return state;
}

// The general commands are the same for every selection; only the block before "Properties"
// depends on the state.
MenuSpec BuildAnnotationContextMenu(const AnnotationMenuState &state, const MenuTranslator &translate)
{
    MenuSpec menu;
    Builder b {menu, translate};
    b.item(15592, "Delete All Annotations");
    b.item(15594, "Delete Selected Annotation(s)");
    b.separator();
    b.item(15612, "Select All");
    b.item(15613, "Deselect All");
    b.item(15614, "Move All");
    b.separator();
    b.item(15618, "Cut");
    b.item(15619, "Copy");
    b.item(15620, "Paste");
    b.separator();
    b.item(15621, "Bring Forward");
    b.item(15622, "Bring to Front");
    b.item(15623, "Send Backward");
    b.item(15624, "Send to Back");
    b.separator();
    appendTypeBlock(b, state);
    b.item(15615, "Properties");
    return menu;
}

MenuSpec BuildImageContextMenu(const ImageMenuUserItems &items, const MenuTranslator &translate)
{
    // An id of 0 stands for a separator and is tested before the text is used, so the null text
    // beside it is never translated. Entries made this way are always enabled and unchecked.
    auto submenu = [&](std::initializer_list<std::pair<int, const char *>> entries) {
        MenuSpec sub;
        for (const auto &[id, text] : entries) {
            if (id == 0)
                sub.AppendSeparator();
            else
                sub.AppendItem(id, translate(QString::fromLatin1(text)));
        }
        return sub;
    };
    auto tr = [&](const char *text) { return translate(QString::fromLatin1(text)); };

    // language table: begin
    MenuSpec menu;
    Builder b {menu, translate};
    b.item(14700, "Selector");
    b.separator();
    b.item(14710, "Select All");
    b.item(14720, "Reset");
    b.item(14730, "Reset All");
    b.separator();
    b.item(15695, "Key Image");
    b.separator();
    menu.AppendSubmenu(tr("Zoom"),
                       submenu({{14820, "Magnifying Glass"},
                                {0, nullptr},
                                {14800, "Dynamic Zoom"},
                                {14802, "x 0.5"},
                                {14803, "x 1.5"},
                                {14804, "x 2.0"},
                                {0, nullptr},
                                {14790, "1:1"},
                                {14810, "Pan"},
                                {14780, "Fit"}}));
    b.item(15691, "Specified Image Height");
    b.separator();
    menu.AppendSubmenu(tr("Rotate"), submenu({{14840, "CCW"}, {14850, "CW"}, {14860, "Mirror"}, {14870, "Flip"}}));
    b.separator();
    menu.AppendSubmenu(tr("Process"),
                       submenu({{14760, "Window Level"},
                                {14763, "Rectangular ROI W/L"},
                                {14764, "Elliptical ROI W/L"},
                                {14765, "Polygonal ROI W/L"},
                                {14766, "Free ROI W/L"},
                                {14770, "Invert"}}));
    b.separator();
    menu.AppendSubmenu(tr("Sort"),
                       submenu({{15601, "Image Number (Ascending)"},
                                {15602, "Image Number (Descending)"},
                                {0, nullptr},
                                {15603, "Acquisition Date Time (Ascending)"},
                                {15604, "Acquisition Date Time (Descending)"}}));
    b.separator();
    // Same id as "Paste" in the annotation menu, so both items raise one command.
    b.item(15620, "Paste");
    b.item(15580, "Hide Annotation");
    menu.AppendSubmenu(tr("Measurement"), submenu({{15310, "Distance"}, {15340, "Angle"}, {15350, "Cobb Angle"}}));
    menu.AppendSubmenu(tr("Indication"), submenu({{14400, "Point"}, {14410, "Center Point"}}));
    menu.AppendSubmenu(tr("Line"),
                       submenu({{14420, "Line"},
                                {14425, "Horizontal Line"},
                                {14430, "Vertical Line"},
                                {0, nullptr},
                                {14433, "Extended Line"}}));
    // Built in a variable first because it takes a nested submenu, which the table helper cannot
    // express.
    MenuSpec text = submenu({{15360, "Text"}});
    // Marks have no "Default" entry: mark i is 15372 + i.
    MenuSpec marks;
    // The hundredth mark gets 15471, still below the shutter ids that start at 15480. The position
    // in the stored list decides the id, so reordering the list changes which id a mark has.
    for (int i = 0; i < std::min(int(items.marks.size()), kMaxMarks); ++i)
        marks.AppendItem(15372 + i, EscapeMenuText(items.marks.at(i)));
    text.AppendSubmenu(tr("Mark"), marks);
    menu.AppendSubmenu(tr("Text"), text);
    // Items appear in the order they are appended, so the two line submenus have to be added
    // between "Arrow" and "Rectangle" to stand there.
    MenuSpec basic = submenu({{15300, "Arrow"}});
    basic.AppendSubmenu(tr("Free Line"), userItemMenu(translate, 15501, items.freeLines));
    basic.AppendSubmenu(tr("Curve Line"), userItemMenu(translate, 15521, items.curveLines));
    basic.AppendItem(15320, tr("Rectangle"));
    basic.AppendItem(15330, tr("Ellipse"));
    basic.AppendItem(15335, tr("Circle"));
    menu.AppendSubmenu(tr("Basic"), basic);
    menu.AppendSubmenu(tr("Shutter"),
                       submenu({{15480, "Rectangle"}, {15485, "Ellipse"}, {15490, "Polygon"}, {15495, "Free Draw"}}));
    b.separator();
    b.separator();
    // language table: end
    return menu;
}
