/*
 * Shows the style values and the origin of the one selected annotation in two grids, and writes
 * each style change straight into the annotation so the image follows at once. SetInstanceView has
 * to come before OnInitDialog: it finds the annotation and takes the backups, and the rows are
 * built from what it found. addRow and ApplyChangedProperty are counterparts, reading and writing
 * the same values by property id. OK leaves the changes in place and ends with 1; Cancel puts the
 * backups back and ends with 2.
 */
#include "dialogs/editors/my_anno_property_dlg.h"

// std
#include <cmath>
// Qt
#include <QHBoxLayout>
#include <QVBoxLayout>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_style_accessors.h"
#include "anno/core/anno_type_registry.h"
#include "app/date_time_format.h"
#include "app/process_objects.h"
#include "app/utilities.h"
#include "dialogs/editors/anno_style_properties.h"
#include "dialogs/editors/editor_controls.h"
#include "model/instance.h"
#include "platform/color_ref.h"
#include "platform/ole_date.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_global_data.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"
#include "view/cell/ui_instance_base.h"

using namespace annoprops;
using namespace editorcontrols;

namespace {

// Left untranslated because BuildStyleGroup and ApplyChangedProperty compare the row's text with
// "Yes".
QString yesNo(bool yes)
{
    return yes ? QStringLiteral("Yes") : QStringLiteral("No");
}

// The date of an OLE creation time; none for 0 or a value that is no number.
QDateTime creationDateTime(double oleDate)
{
    // OLE dates count days from 30 December 1899, so an unset 0 would otherwise show as that day.
    if (!std::isfinite(oleDate) || oleDate == 0)
        return QDateTime();
    return platform::fromOleDate(oleDate);
}

} // namespace

CMyAnnoPropertyDlg::CMyAnnoPropertyDlg(QWidget *parent)
    : CMyFlatDialog(parent)
{
    QWidget *area = body();
    m_styleGrid = new CMyPropertyGridCtrl(area);
    m_styleGrid->setObjectName(IdName(1085));
    m_infoGrid = new CMyPropertyGridCtrl(area);
    m_infoGrid->setObjectName(IdName(1086));
    m_infoGrid->setFixedHeight(110);
    m_btnOk = MakeButton(area, 1064, QStringLiteral("OK"));
    m_btnCancel = MakeButton(area, 1065, QStringLiteral("Cancel"));
    for (CMyPropertyGridCtrl *grid : {m_styleGrid, m_infoGrid}) {
        grid->EnableHeaderCtrl(false, QStringLiteral("Property"), QStringLiteral("Value"));
        // One group a grid: a narrow indent leaves the names room.
        grid->setIndentation(8);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(10, 10, 10, 10);
    // The stretch of 1 gives the style grid all the spare height; the info grid keeps its fixed
    // 110 pixels.
    layout->addWidget(m_styleGrid, 1);
    layout->addWidget(m_infoGrid);
    layout->addLayout(buttons);
    resize(380, 470);
    connect(m_btnOk, &QPushButton::clicked, this, &CMyAnnoPropertyDlg::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &CMyAnnoPropertyDlg::reject);
    connect(m_styleGrid, &CMyPropertyGridCtrl::propertyChanged, this, &CMyAnnoPropertyDlg::ApplyChangedProperty);
}

CMyAnnoPropertyDlg::~CMyAnnoPropertyDlg() = default;

void CMyAnnoPropertyDlg::SetInstanceView(CUIInstanceBase *cell)
{
    if (!cell)
        return;
    m_cell = cell;
    CInstance *instance = cell->GetInstance();
    auto *container = instance ? dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer()) : nullptr;
    // Works for exactly one selected annotation. With none or several it returns before m_anno is
    // set, and while m_anno is null neither group is built.
    if (!container || container->CountSelected() != 1)
        return;
    m_anno = container->GetFirstSelected();
    if (!m_anno)
        return;
    // Cancel restores this one object where it stands: its CAnno part from a clone, its own
    // fields from its record.
    m_annoId = m_anno->Id();
    // Both copies are taken before any row exists, so they hold the state from before the first
    // change made here.
    m_backup = CAnnoTypeRegistry::CloneOf(*m_anno);
    m_backupRecord = m_anno->ToString();
}

bool CMyAnnoPropertyDlg::OnInitDialog()
{
    CMyFlatDialog::OnInitDialog();
    // Has to come before BuildStyleGroup, whose font row offers these names.
    EnumerateFontNames(&m_fontNames);
    SetFontAll(GetGlobalData().fontRegular.toQFont());
    setWindowTitle(Translate(QStringLiteral("Annotation Properties")));
    const QFont regular = GetGlobalData().fontRegular.toQFont();
    ColourButtons({m_btnOk, m_btnCancel}, m_clrBackground, &regular);
    BuildStyleGroup();
    BuildInfoGroup();
    return true;
}

// Null for a property without a row, which callers use as the test for whether the type has it.
CMyPropertyGridProperty *CMyAnnoPropertyDlg::StyleRow(int id) const
{
    const auto it = m_rows.find(id);
    return it == m_rows.end() ? nullptr : it->second;
}

// Turns one property id into a grid row; the kind of editing and the id choose between a colour, a
// font, a fixed choice and a number. The id travels as the row's data, from which
// ApplyChangedProperty learns what changed. A property the annotation's type does not offer
// returns early and gets no row.
void CMyAnnoPropertyDlg::addRow(CMyPropertyGridProperty *group, int id)
{
    const Property *def = Find(id);
    if (!def || !m_anno)
        return;
    const int type = m_anno->GetType();
    const QString name = Translate(NameFor(id, type));
    // Null when the type has no accessor for this id. The values read through the annotation's own
    // getters do not need one; the other branches return without it.
    const CAnnoStyleAccessors::Accessor *accessor = CAnnoStyleAccessors::Find(type, id);
    CMyPropertyGridProperty *row = nullptr;
    if (def->editing == Editing::Colour) {
        platform::ColorRef colour = 0;
        switch (id) {
        case FontColor: colour = m_anno->GetFontColor(); break;
        case LineColor: colour = m_anno->GetLineColor(); break;
        case ExtraColor: colour = m_anno->GetExtraColor(); break;
        default:
            if (!accessor)
                return; // the class of the type does not offer it
            colour = platform::ColorRef(accessor->get(*m_anno));
            break;
        }
        // The automatic colour is the annotation's font, extra or line colour at the moment the
        // row is built; changing that colour afterwards does not move it.
        const platform::ColorRef automatic = def->defaults == DefaultColour::Font ? m_anno->GetFontColor()
            : def->defaults == DefaultColour::Extra                              ? m_anno->GetExtraColor()
                                                                                 : m_anno->GetLineColor();
        // Kept beyond the button, because ApplyChangedProperty falls back on it when the row
        // returns an invalid colour.
        m_defaults[id] = platform::colorFromRef(automatic);
        auto *colourRow = new CMyPropertyGridColorProperty(name, platform::colorFromRef(colour), QString(), quintptr(id));
        colourRow->EnableAutomaticButton(Translate(QStringLiteral("Default")), m_defaults[id]);
        colourRow->EnableOtherButton(Translate(QStringLiteral("Other...")));
        row = colourRow;
    } else if (id == FontName) {
        row = new CMyPropertyGridProperty(name, m_anno->GetFontName(), QString(), quintptr(id));
        QStringList names = m_fontNames;
        // A face this machine lacks is still the annotation's own: offered, not lost.
        if (!names.contains(m_anno->GetFontName(), Qt::CaseInsensitive))
            names.prepend(m_anno->GetFontName());
        for (const QString &font : names)
            row->AddOption(font);
        // The value can only be picked from the options, so what comes back is one of the listed
        // names.
        row->AllowEdit(false);
    } else if (id == DashStyle || id == EnableDashStyle || id == CenterLine || id == ExtendedLine) {
        QString value;
        QStringList options = {QStringLiteral("Yes"), QStringLiteral("No")};
        if (id == DashStyle) {
            value = DashStyleText(m_anno->GetDashStyle());
            options = DashStyleTexts();
        } else if (!accessor) {
            return;
        } else {
            value = yesNo(accessor->get(*m_anno) != 0);
        }
        row = new CMyPropertyGridProperty(name, value, QString(), quintptr(id));
        for (const QString &option : options)
            row->AddOption(option);
        row->AllowEdit(false);
    } else {
        int value = 0;
        std::pair<int, int> range = RangeFor(id, type);
        switch (id) {
        // The stored size is ten times the number shown: 120 appears as 12. A stored 125 also
        // appears as 12, and keeps its 125 unless this row itself is changed.
        case FontSize: value = m_anno->GetFontSize() / 10; break;
        case LineThickness: value = m_anno->GetThickness(); break;
        case Transparency: value = m_anno->GetLineTransparency(); break;
        // The fraction is cut off for display: 45.7 shows as 45, and the annotation keeps 45.7
        // until the row is changed.
        case Orientation: value = int(m_anno->GetOrientationAngle()); break;
        default:
            if (!accessor)
                return;
            value = int(accessor->get(*m_anno));
            // Where the accessor supplies a length, the limits depend on this annotation's own
            // measure and replace those of the type.
            if (accessor->length)
                range = RadiusRange(accessor->length(*m_anno));
            break;
        }
        row = new CMyPropertyGridProperty(name, value, QString(), quintptr(id));
        const bool empty = range.first > range.second;
        // An empty range has its first number above its second. The lower limit then serves for
        // both ends, so a range of 5 to 3 becomes 5 to 5 and the spin control gets no reversed
        // limits.
        row->EnableSpinControl(true, range.first, empty ? range.first : range.second);
        row->SetSpinOnly(def->editing == Editing::SpinOnly);
        // No radius fits landmarks that coincide: nothing to choose.
        if (empty)
            row->Enable(false);
    }
    group->AddSubItem(row);
    m_rows[id] = row;
}

void CMyAnnoPropertyDlg::BuildStyleGroup()
{
    if (!m_anno || !m_styleGrid)
        return;
    m_styleGrid->clear();
    // Emptied together with the grid, or StyleRow would hand out rows of an earlier build.
    m_rows.clear();
    auto *group = new CMyPropertyGridProperty(Translate(QStringLiteral("Style")), 0, false);
    const std::vector<int> ids = PropertiesOf(m_anno->GetType());
    for (const int id : ids)
        addRow(group, id);
    m_styleGrid->AddProperty(group, true, true);
    group->setExpanded(true);
    // A type with no rows leaves a disabled grid instead of an empty one that takes input.
    m_styleGrid->setEnabled(!m_rows.empty());
    const int type = m_anno->GetType();
    // For this type the extra colour and the centre line thickness can be changed only while the
    // centre line is on. The rows start out matching the stored value here, and
    // ApplyChangedProperty repeats the step whenever the choice changes. StyleRow is tested first
    // because the row may be absent.
    if (type == 607 && StyleRow(CenterLine)) {
        const bool centre = StyleRow(CenterLine)->GetValue().toString() == QLatin1String("Yes");
        enableRow(ExtraColor, centre);
        enableRow(CenterLineThickness, centre);
    }
    // The same dependence for this type: the dash style can be chosen only while dashing is
    // enabled.
    if (type == 11 && StyleRow(EnableDashStyle))
        enableRow(DashStyle, StyleRow(EnableDashStyle)->GetValue().toString() == QLatin1String("Yes"));
}

void CMyAnnoPropertyDlg::BuildInfoGroup()
{
    if (!m_anno || !m_infoGrid)
        return;
    m_infoGrid->clear();
    auto *group = new CMyPropertyGridProperty(Translate(QStringLiteral("Property")), 0, false);
    const QDateTime created = creationDateTime(m_anno->GetCreationTime());
    // language table: begin
    const std::pair<const char *, QString> rows[] = {
        {"Creator", m_anno->GetCreator()}, {"Date", FormatDate(created)}, {"Time", FormatDateTime(created)}};
    // language table: end
    for (const auto &[name, value] : rows) {
        // Built without a property id and neither editable nor enabled: these values are for
        // reading only.
        auto *row = new CMyPropertyGridProperty(Translate(QString::fromLatin1(name)), value);
        row->AllowEdit(false);
        row->Enable(false);
        group->AddSubItem(row);
    }
    m_infoGrid->AddProperty(group, true, true);
    group->setExpanded(true);
}

void CMyAnnoPropertyDlg::enableRow(int id, bool enable)
{
    if (CMyPropertyGridProperty *row = StyleRow(id)) {
        row->Enable(enable);
        // Repaints the grid so that the row's new state is visible at once; an id without a row is
        // ignored.
        m_styleGrid->viewport()->update();
    }
}

// Writes one changed row into the annotation. SetFont and SetLine take several values together, so
// all current values are read first, the one named by the id is replaced, and the whole set is
// written back. Values outside that set go directly to their own setter or through the type's
// accessor.
void CMyAnnoPropertyDlg::ApplyChangedProperty(CMyPropertyGridProperty *property)
{
    if (!m_anno || !property || m_bApplying)
        return;
    const int id = int(property->GetData());
    const Property *def = Find(id);
    if (!def)
        return;
    const QVariant value = property->GetValue();
    // A number outside its spin range is the grid's to refuse: it puts the old one back.
    if (property->HasSpinControl() && def->editing != Editing::Colour) {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        // With limits of 1 to 5, a 7 or a text that is no number returns here and leaves the
        // annotation untouched.
        if (!ok || number < property->GetSpinMin() || number > property->GetSpinMax())
            return;
    }
    const int type = m_anno->GetType();
    QString fontName = m_anno->GetFontName();
    int fontSize = m_anno->GetFontSize();
    platform::ColorRef fontColor = m_anno->GetFontColor();
    int thickness = m_anno->GetThickness();
    platform::ColorRef lineColor = m_anno->GetLineColor();
    platform::ColorRef extraColor = m_anno->GetExtraColor();
    const auto colourOf = [&]() {
        const QColor colour = value.value<QColor>();
        // An invalid colour from the row means its default, as recorded by addRow.
        return platform::refFromColor(colour.isValid() ? colour : m_defaults[id]);
    };
    const auto flag = [&]() { return value.toString().compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0; };
    // Does nothing when the type has no accessor for the property.
    const auto setOwn = [&](qint64 v) {
        if (const CAnnoStyleAccessors::Accessor *accessor = CAnnoStyleAccessors::Find(type, id))
            accessor->set(*m_anno, v);
    };
    switch (id) {
    case FontName: fontName = value.toString(); break;
    // Back to the stored scale: 12 becomes 120, the reverse of the division in addRow.
    case FontSize: fontSize = value.toInt() * 10; break;
    case FontColor: fontColor = colourOf(); break;
    case LineThickness: thickness = value.toInt(); break;
    case LineColor: lineColor = colourOf(); break;
    case ExtraColor: extraColor = colourOf(); break;
    case TibialPlateauColor:
    // These colours belong to the type's own fields, so they pass through the accessor as a number
    // and not through the shared set below.
    case TibialAxisColor: setOwn(qint64(colourOf())); break;
    case Transparency:
        if (type == 355 || type == 356)
            m_anno->SetLineTransparency(value.toInt());
        break;
    case DashStyle:
        // A text that names no dash style gives a negative number, and the annotation keeps the
        // style it has.
        if (const int style = DashStyleOf(value.toString()); style >= 0)
            m_anno->SetDashStyle(style);
        break;
    case EnableDashStyle:
        setOwn(flag() ? 1 : 0);
        enableRow(DashStyle, flag());
        break;
    case Orientation: m_anno->SetOrientationAngle(float(value.toInt())); break;
    case CenterLine:
        setOwn(flag() ? 1 : 0);
        enableRow(ExtraColor, flag());
        enableRow(CenterLineThickness, flag());
        break;
    case ExtendedLine: setOwn(flag() ? 1 : 0); break;
    // Every remaining property is a plain number in the type's own fields.
    default: setOwn(value.toLongLong()); break;
    }
    // Raised while the shared values are written: a property change announced meanwhile is dropped
    // by the test at the top instead of entering this method again.
    m_bApplying = true;
    m_anno->SetFont(fontName, fontSize, fontColor);
    m_anno->SetLine(lineColor, thickness);
    m_anno->SetExtraColor(extraColor);
    m_bApplying = false;
    repaintCell();
}

void CMyAnnoPropertyDlg::repaintCell()
{
    if (m_cell)
        m_cell->repaint();
}

void CMyAnnoPropertyDlg::RestoreAndCancel()
{
    // Resolved by its id: only an annotation the image still holds is put back.
    CInstance *instance = m_cell ? m_cell->GetInstance() : nullptr;
    auto *container = instance ? dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer()) : nullptr;
    // The stored pointer is compared before it is used. If the annotation has left the container,
    // or its id now belongs to another object, nothing is written.
    if (m_anno && container && container->FindById(m_annoId) == m_anno) {
        if (m_backup)
            m_anno->CopyFrom(*m_backup);
        // Applied after the clone, so where both carry a value the record's is the one that stays.
        if (!m_backupRecord.isEmpty())
            m_anno->FromString(m_backupRecord);
        repaintCell();
    }
    // Ends with 2 even when there was nothing to restore.
    done(2);
}

void CMyAnnoPropertyDlg::accept()
{
    // The row editor is ended before the dialog, so a value it still hands over reaches the
    // annotation while the dialog is running.
    m_styleGrid->EndEditItem(true);
    done(1);
}

void CMyAnnoPropertyDlg::reject()
{
    // Has to come before the restore: a change announced after it would be written over the
    // restored values.
    m_styleGrid->EndEditItem(false);
    RestoreAndCancel();
}
