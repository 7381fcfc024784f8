/*
 * Lets the user edit the display layout, the default hanging protocol and up to four custom
 * display rectangles, in a property grid beside a picture of the monitors. Edits go into m_edited,
 * which is compared with m_reference to tell whether a restart is needed. Two monitor lists are
 * kept side by side, one for the real monitors and one with the custom rectangles applied, and
 * m_layout is pointed at the one in force. A grid change arrives in OnPropertyChanged, which
 * checks it, stores it, recomputes both lists and then renews the protocols on offer. The picture
 * also acts as judge, since a rectangle it refuses is rolled back.
 */
#include "frames/viewer/my_preset_display_config_page.h"

// Qt
#include <QPushButton>
#include <QResizeEvent>
// Local
#include "app/process_objects.h"
#include "frames/viewer/my_display_setting_ctrl.h"
#include "platform/message_box_service.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"
#include "ui/preset_page_grid.h"

namespace {

// These ids are the rows' data: OnPropertyChanged tells the rows apart by them and FindItemByData
// looks rows up by them. They must stay clear of the rectangle rows, which use 2000 to 5300.
constexpr int kLayoutId = 1000;
constexpr int kProtocolId = 1100;
constexpr int kCustomId = 1200;
// The grid's place: 7, 7 and 165 x 305 of the page's 596 x 336, with Reset below it.
constexpr int kMargin = 7;

// Right and Bottom are edges, not sizes; width and height are derived from them where the grid
// needs them.
platform::Rect toRect(const DisplayRect &r)
{
    return platform::Rect(r.Left, r.Top, r.Right, r.Bottom);
}

DisplayRect toDisplayRect(const platform::Rect &r)
{
    return DisplayRect {r.left, r.top, r.right, r.bottom};
}

// The words stay untranslated because OnPropertyChanged compares the row's text with "Yes"; a
// translated word would read as No.
QString yesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace

CMyPresetDisplayConfigPage::CMyPresetDisplayConfigPage(QWidget *parent)
    : CMyPropertyPage(449, 0, parent)
{
    // m_layout is given addresses inside this page, so it sees later edits of m_edited without
    // being told. The list pointer is switched later between the real and the custom monitors.
    m_layout.SetLayoutTypeRef(&m_edited.DisplayLayoutType);
    m_layout.SetScreenCountRef(&m_edited.ScreenCount);
    m_layout.SetMonitorList(&m_realMonitors);
}

CMyPresetDisplayConfigPage::~CMyPresetDisplayConfigPage()
{
    // Takes the pointer to the page's own monitor vector away before that vector is destroyed.
    m_layout.SetMonitorList(nullptr);
}

// The flag answers first. The comparison with the reference also catches what raises no flag in
// this code: edited custom rectangles and a reset.
bool CMyPresetDisplayConfigPage::IsRestartRequired() const
{
    if (m_bRestartRequired)
        return true;
    const _DISPLAY_CONFIG_ &e = m_edited, &r = m_reference;
    if (e.DisplayLayoutType != r.DisplayLayoutType || e.DefaultHangingProtocol != r.DefaultHangingProtocol
        || e.EnableCustomLayout != r.EnableCustomLayout)
        return true;
    for (int i = 0; i < 4; ++i)
        if (!(e.CustomizedDisplays[i] == r.CustomizedDisplays[i]))
            return true;
    return false;
}

// Compares each display with the next one: the displays must run from left to right without
// overlapping. A display from 0 to 1920 may be followed by one starting at 1920, but not at 1900.
// A pair with an empty rectangle passes, and with custom layout off nothing is checked.
bool CMyPresetDisplayConfigPage::IsCustomDisplayLayoutValid() const
{
    if (!m_edited.EnableCustomLayout)
        return true;
    for (int i = 0; i < 3; ++i) {
        const platform::Rect first = toRect(m_edited.CustomizedDisplays[i]);
        const platform::Rect second = toRect(m_edited.CustomizedDisplays[i + 1]);
        if (!first.isEmpty() && !second.isEmpty() && first.right > second.left)
            return false;
    }
    return true;
}

bool CMyPresetDisplayConfigPage::OnInitDialog()
{
    m_wndGrid = CreatePresetPageGrid(this, kGridId);
    connect(m_wndGrid, &CMyPropertyGridCtrl::propertyChanged, this,
            [this](CMyPropertyGridProperty *p) { OnPropertyChanged(p); });
    m_btnReset = new QPushButton(Translate(QStringLiteral("Reset")), this);
    m_btnReset->setObjectName(QStringLiteral("id%1").arg(kResetId));
    connect(m_btnReset, &QPushButton::clicked, this, &CMyPresetDisplayConfigPage::OnReset);
    m_pDisplayCtrl = new CMyDisplaySettingCtrl;
    m_pDisplayCtrl->Create(this, 0);
    // The picture needs its size before LoadMonitors, because rectangles are fitted to the control
    // as they are set. The monitors in turn must be loaded before BuildGrid, which shows their
    // values in the row labels.
    LayoutControl();
    LoadMonitors();
    BuildGrid();
    LayoutControl();
    return true;
}

void CMyPresetDisplayConfigPage::resizeEvent(QResizeEvent *event)
{
    CMyPropertyPage::resizeEvent(event);
    LayoutControl();
}

void CMyPresetDisplayConfigPage::LayoutControl()
{
    // A resize can arrive before OnInitDialog has made the controls.
    if (!m_wndGrid || !m_pDisplayCtrl)
        return;
    // The grid takes the template's share of the page on the left, Reset under its right end;
    // the picture fills the rest with the same margin.
    const int gridWidth = std::max(120, width() * 165 / 596);
    const int buttonHeight = 25;
    // On a page of 596 x 336 the grid gets 165 x 290 and ends at x 172, y 297. Reset then stands
    // at 110, 304 and the picture starts at x 179 with width 410. QRect::right() and bottom() give
    // the last pixel inside, hence the + 1.
    const QRect grid(kMargin, kMargin, gridWidth, std::max(40, height() - 3 * kMargin - buttonHeight));
    m_wndGrid->setGeometry(grid);
    m_btnReset->setGeometry(grid.right() + 1 - 62, grid.bottom() + 1 + kMargin, 62, buttonHeight);
    const int x = grid.right() + 1 + kMargin;
    // The floor of 0 keeps a very small page from asking for a negative size.
    m_pDisplayCtrl->setGeometry(x, kMargin, std::max(0, width() - x - kMargin), std::max(0, height() - 2 * kMargin));
    // Made while the page is being shown: they would stay hidden.
    m_wndGrid->show();
    m_btnReset->show();
    m_pDisplayCtrl->show();
}

void CMyPresetDisplayConfigPage::LoadMonitors()
{
    m_realMonitors.clear();
    m_customMonitors.clear();
    EnumerateMonitors(m_realMonitors);
    // The custom list starts as a copy of the real one; RecomputeMonitorLists then applies the
    // edited rectangles to it.
    m_customMonitors = m_realMonitors;
    RecomputeMonitorLists();
    if (!m_pDisplayCtrl)
        return;
    // All monitors go into the picture before the first custom rectangle, which is placed relative
    // to them. The picture has four slots, so further monitors stay in the lists but are not
    // drawn.
    m_pDisplayCtrl->Reset();
    for (int j = 0; j < int(m_realMonitors.size()) && j < 4; ++j) {
        if (m_realMonitors[j].Primary)
            m_pDisplayCtrl->SetMainDisplay(j);
        m_pDisplayCtrl->SetMonitorRect(j, m_realMonitors[j].rcWork);
    }
    for (int k = 0; k < int(m_customMonitors.size()) && k < 4; ++k)
        m_pDisplayCtrl->SetCustomRect(k, m_customMonitors[k].rcWork);
}

void CMyPresetDisplayConfigPage::RecomputeMonitorLists()
{
    // The switch in m_edited is forced off for the real list and on for the custom list, so both
    // are up to date whichever the user has chosen. It must be put back at the end: an early
    // return in between would leave the record with a forced value.
    const int custom = m_edited.EnableCustomLayout;
    m_edited.EnableCustomLayout = 0;
    ApplyCustomDisplayRects(&m_edited, &m_realMonitors);
    m_edited.EnableCustomLayout = 1;
    ApplyCustomDisplayRects(&m_edited, &m_customMonitors);
    m_edited.EnableCustomLayout = custom;
}

// Adds rows to whatever the grid holds, so OnReset empties the grid before calling it. The values
// come from m_edited, which must be complete by then.
void CMyPresetDisplayConfigPage::BuildGrid()
{
    if (!m_wndGrid)
        return;
    const bool custom = m_edited.EnableCustomLayout != 0;
    auto *setting = new CMyPropertyGridProperty(Translate(QStringLiteral("Display Setting")));
    auto *layout = new CMyPropertyGridProperty(Translate(QStringLiteral("Display Layout")),
                                               LayoutTypeName(m_edited.DisplayLayoutType), QString(), kLayoutId);
    for (const char *option : {"1", "2", "3", "4"})
        layout->AddOption(QString::fromLatin1(option));
    layout->AllowEdit(false);
    setting->AddSubItem(layout);
    // Has to come before OfferedHangingProtocols, so that the protocols are worked out for the
    // monitor list in force.
    m_layout.SetMonitorList(custom ? &m_customMonitors : &m_realMonitors);
    auto *protocol = new CMyPropertyGridProperty(
        Translate(QStringLiteral("Default Hanging Protocol")),
        CDisplayLayoutManager::HangingProtocolName(m_edited.DefaultHangingProtocol), QString(), kProtocolId);
    std::vector<_HANGING_PROTOCOL_TYPE_> codes;
    m_layout.OfferedHangingProtocols(m_edited.DisplayLayoutType, codes);
    for (const int code : codes)
        protocol->AddOption(CDisplayLayoutManager::HangingProtocolName(code));
    protocol->AllowEdit(false);
    setting->AddSubItem(protocol);
    auto *customRow = new CMyPropertyGridProperty(Translate(QStringLiteral("Customized Display Resolution")),
                                                  yesNo(custom), QString(), kCustomId);
    customRow->AddOption(QStringLiteral("Yes"));
    customRow->AddOption(QStringLiteral("No"));
    customRow->AllowEdit(false);
    setting->AddSubItem(customRow);
    m_wndGrid->AddProperty(setting, true, true);
    if (m_pDisplayCtrl)
        m_pDisplayCtrl->SetCustomLayout(custom);

    auto *rects = new CMyPropertyGridProperty(Translate(QStringLiteral("Customized Display Resolution")));
    for (int i = 0; i < 4; ++i) {
        auto *display = new CMyPropertyGridProperty(Translate(QStringLiteral("Display %1")).arg(i + 1));
        // The real monitor's value beside each label, for comparison.
        const platform::Rect work = i < int(m_realMonitors.size()) ? m_realMonitors[i].rcWork : platform::Rect();
        // The row's value comes from the edited record, while the number in its label is the real
        // monitor's. A row "Width (1920)" may thus hold 1280.
        const platform::Rect r = toRect(m_edited.CustomizedDisplays[i]);
        const struct {
            const char *label;
            int real;
            int value;
            int min;
        } fields[] = {{"X", work.left, r.left, -65535},
                      {"Y", work.top, r.top, -65535},
                      {"Width", work.width(), r.width(), 160},
                      {"Height", work.height(), r.height(), 120}};
        for (int f = 0; f < 4; ++f) {
            const QString label = QString::asprintf("%s (%d)", qUtf8Printable(Translate(QString::fromLatin1(fields[f].label))),
                                                    fields[f].real);
            auto *row = new CMyPropertyGridProperty(label, QVariant(fields[f].value), QString(),
                                                    quintptr(rectangleId(i, f)));
            // X and Y may be negative, because a monitor left of or above the main one has
            // negative desktop coordinates.
            row->EnableSpinControl(true, fields[f].min, 65535);
            // The rectangle rows can be edited only while custom layout is on; OnPropertyChanged
            // switches them along with the Yes/No row.
            row->Enable(custom);
            display->AddSubItem(row);
        }
        rects->AddSubItem(display);
    }
    m_wndGrid->AddProperty(rects, true, true);
    SpanPresetPageGroups(*m_wndGrid);
}

// Called after a change to the layout, the custom switch or a rectangle, as each may alter which
// protocols can be offered.
void CMyPresetDisplayConfigPage::RefreshHangingProtocolOptions()
{
    if (!m_wndGrid)
        return;
    m_layout.SetMonitorList(m_edited.EnableCustomLayout ? &m_customMonitors : &m_realMonitors);
    CMyPropertyGridProperty *protocol = m_wndGrid->FindItemByData(kProtocolId);
    if (!protocol)
        return;
    protocol->RemoveAllOptions();
    std::vector<_HANGING_PROTOCOL_TYPE_> codes;
    m_layout.OfferedHangingProtocols(m_edited.DisplayLayoutType, codes);
    for (const int code : codes)
        protocol->AddOption(CDisplayLayoutManager::HangingProtocolName(code));
    // The first protocol offered becomes both the shown and the stored value, even if the former
    // one is still in the list. With none offered the stored value stays.
    if (!codes.empty()) {
        protocol->SetValue(CDisplayLayoutManager::HangingProtocolName(codes.front()));
        m_edited.DefaultHangingProtocol = codes.front();
    }
}

// Finds the row's meaning from its id, then checks and stores the value. Changes that are turned
// down leave before the recomputation at the end, since m_edited is then as it was.
void CMyPresetDisplayConfigPage::OnPropertyChanged(CMyPropertyGridProperty *property)
{
    if (!property)
        return;
    const int id = int(property->GetData());
    const QString text = property->GetValue().toString();
    bool refused = false;
    if (id == kLayoutId) {
        const int type = LayoutTypeFromName(text);
        // A scratch record works out how many screens the type needs without touching m_edited.
        // The count is held against the real monitors only while custom layout is off.
        _DISPLAY_CONFIG_ probe;
        probe.SetLayoutType(type);
        if (!m_edited.EnableCustomLayout && probe.ScreenCount > int(m_realMonitors.size())) {
            // The second sentence goes untranslated, as it always has.
            platform::messageBox(
                Translate(QStringLiteral("You cannot use the selected display layout under current environment."))
                    + QStringLiteral("\r\n")
                    + QStringLiteral("Please connect additional monitor or split display resolutions."),
                platform::MB_OK | platform::MB_ICONWARNING, this);
            property->SetValue(QStringLiteral("1"));
            return;
        }
        // Compared before storing, since afterwards the two would always be equal.
        if (type != m_edited.DisplayLayoutType)
            SetRestartRequired(true);
        m_edited.SetLayoutType(type);
    } else if (id == kProtocolId) {
        const int code = CDisplayLayoutManager::HangingProtocolFromName(text);
        if (code != m_edited.DefaultHangingProtocol)
            SetRestartRequired(true);
        m_edited.DefaultHangingProtocol = code;
    } else if (id == kCustomId) {
        const bool on = text.compare(QStringLiteral("Yes"), Qt::CaseInsensitive) == 0;
        // Switching either way goes back to layout type 1, in the record and in its row. Choosing
        // the same answer again changes nothing.
        if (on != (m_edited.EnableCustomLayout != 0)) {
            m_edited.SetLayoutType(1);
            if (CMyPropertyGridProperty *layout = m_wndGrid->FindItemByData(kLayoutId))
                layout->SetValue(LayoutTypeName(m_edited.DisplayLayoutType));
            SetRestartRequired(true);
        }
        m_edited.EnableCustomLayout = on ? 1 : 0;
        if (m_pDisplayCtrl)
            m_pDisplayCtrl->SetCustomLayout(on);
        for (int i = 0; i < 4; ++i)
            for (int f = 0; f < 4; ++f)
                if (CMyPropertyGridProperty *row = m_wndGrid->FindItemByData(quintptr(rectangleId(i, f))))
                    row->Enable(on);
    } else if (id >= 2000 && id <= 5300 && id % 1000 <= 300 && id % 100 == 0) {
        // The id is 2000 plus 1000 per display plus 100 per field, the fields being X, Y, width
        // and height. So 3200 gives display 1, field 2: the width of the second display.
        const int display = id / 1000 - 2;
        const int field = (id % 1000) / 100;
        const int value = property->GetValue().toInt();
        DisplayRect &stored = m_edited.CustomizedDisplays[display];
        const DisplayRect old = stored;
        const platform::Rect before = toRect(old);
        platform::Rect r = before;
        // X and Y move the rectangle and keep its size: 0 to 1920 with X set to 100 becomes 100 to
        // 2020. Width and height keep the top left corner and move the opposite edge.
        switch (field) {
        case 0:
            r.left = value;
            r.right = value + before.width();
            break;
        case 1:
            r.top = value;
            r.bottom = value + before.height();
            break;
        case 2:
            // Too narrow a width is put back in the row before anything is stored, so there is
            // nothing to undo.
            if (value < 160) {
                property->SetValue(before.width());
                return;
            }
            r.right = r.left + value;
            break;
        default:
            r.bottom = r.top + value;
            break;
        }
        stored = toDisplayRect(r);
        // The picture keeps even a rectangle it refuses, so the old one must be set again there as
        // well as in the record and the row.
        if (m_pDisplayCtrl && !m_pDisplayCtrl->SetCustomRect(display, r)) {
            stored = old;
            m_pDisplayCtrl->SetCustomRect(display, before);
            // Same order as the field numbers, so `field` picks the value the row had before.
            const int shown[] = {before.left, before.top, before.width(), before.height()};
            property->SetValue(shown[field]);
            refused = true;
        }
    } else {
        return;
    }
    if (refused) {
        // Shown once record, picture and row agree again.
        platform::messageBox(Translate(QStringLiteral("Failed to change customized display resolution.")),
                             platform::MB_OK | platform::MB_ICONERROR, this);
        return;
    }
    RecomputeMonitorLists();
    // A protocol choice is left out because the refresh would replace it at once with the first
    // protocol offered.
    if (id != kProtocolId)
        RefreshHangingProtocolOptions();
}

void CMyPresetDisplayConfigPage::OnReset()
{
    // Displays beyond the real monitors get an empty rectangle.
    for (int i = 0; i < 4; ++i)
        m_edited.CustomizedDisplays[i]
            = i < int(m_realMonitors.size()) ? toDisplayRect(m_realMonitors[i].rcWork) : DisplayRect();
    m_edited.SetLayoutType(1);
    m_edited.DefaultHangingProtocol = 0;
    m_edited.EnableCustomLayout = 0;
    if (m_wndGrid) {
        // Painting is held back while the rows are removed and built again, so a half-filled grid
        // is not shown.
        m_wndGrid->setUpdatesEnabled(false);
        m_wndGrid->RemoveAll();
        BuildGrid();
        m_wndGrid->setUpdatesEnabled(true);
        m_wndGrid->update();
    }
    // Reads the monitors afresh and rebuilds both lists and the picture from the record just
    // reset.
    LoadMonitors();
    update();
}

// Returns 1 when the rows were filled and 0 when the message is another one, the display is -1 or
// the controls are not there yet.
qintptr CMyPresetDisplayConfigPage::onMessage(const platform::Message &message)
{
    if (message.id != kMsgTakeDrawnRect)
        return 0;
    const int display = int(message.wParam);
    if (!m_pDisplayCtrl || !m_wndGrid || display == -1)
        return 0;
    // The display's drawn rectangle as it stands, into its rows; the record is left as it is.
    const int index = display >= 1 && display <= 3 ? display : 0;
    // These are positions inside the picture, not desktop coordinates. Display 2 takes the third
    // rectangle, while a number such as 7 falls back to the first.
    const platform::Rect drawn = m_pDisplayCtrl->GetCustomRect(index);
    const int values[] = {drawn.left, drawn.top, drawn.width(), drawn.height()};
    for (int f = 0; f < 4; ++f)
        if (CMyPropertyGridProperty *row = m_wndGrid->FindItemByData(quintptr(rectangleId(index, f))))
            row->SetValue(values[f]);
    return 1;
}
