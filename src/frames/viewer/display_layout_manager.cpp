/*
 * Places viewer frames over the monitors by a numeric layout code, and works out which codes a
 * monitor arrangement allows. One table holds the name, start screen and command of a code; the
 * static lookups read it and ApplyHangingProtocol uses it to refuse unknown codes. Applying checks
 * its input, makes the study managers active, then goes through placeCode to the place helpers,
 * which widen a frame and switch off and hide those it covers. Widened frames collect in m_repaint
 * and are painted once updates are on again. Offering codes uses only the layout type, screen
 * count and neighbour lists.
 */
#include "frames/viewer/display_layout_manager.h"

// std
#include <algorithm>
#include <array>
// Local
#include "frames/viewer/display_layout_host.h"
#include "frames/viewer/frames_viewer_log.h"
#include "ui/my_global_data.h"

using platform::Rect;

namespace {

constexpr int kMaxScreens = 4;

struct ProtocolRow {
    int code;
    const char *name;
    int startScreen;
    int command;
};

// In the order names are looked up: the plus-layout codes after the codes whose names they share.
constexpr std::array<ProtocolRow, 22> kProtocols = {{
    {0, "1", 0, 0},          {10, "1-1", 0, 14040},   {11, "2", 0, 14041},       {20, "1-1-1", 0, 14050},
    {21, "1-2", 1, 14051},   {22, "2-1", 0, 14052},   {23, "3", 0, 14053},       {30, "1-1-1-1", 0, 14060},
    {31, "1-2-1", 1, 14061}, {32, "1-1-2", 2, 14062}, {33, "1-3", 1, 14063},     {34, "2-1-1", 0, 14064},
    {35, "2-2", 0, 14065},   {36, "3-1", 0, 14066},   {37, "4", 0, 14067},       {40, "1-1", 0, 14070},
    {50, "1-1-1", 0, 14080}, {51, "1-2", 1, 14081},   {60, "1-1-1-1", 0, 14090}, {61, "1-2-1", 1, 14091},
    {62, "1-1-2", 2, 14092}, {63, "1-3", 1, 14093},
}};

const ProtocolRow *findProtocol(int code)
{
    for (const ProtocolRow &row : kProtocols)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Two neighbour lists are next to each other when an entry of one and an entry of the other are
// consecutive screen numbers.
bool adjacent(const std::vector<int> &x, const std::vector<int> &y)
{
    // Lists {1} and {0, 2} match through 1 and 0. Equal numbers do not count, so {1} and {1} fail,
    // and an empty list matches nothing.
    for (int a : x)
        for (int b : y)
            if (b == a + 1 || a == b + 1)
                return true;
    return false;
}

// Several passes find the same code again; the first find fixes its place in the list. Entries the
// caller already had count as present.
void addOnce(std::vector<_HANGING_PROTOCOL_TYPE_> &codes, int code)
{
    if (std::find(codes.begin(), codes.end(), code) == codes.end())
        codes.push_back(code);
}

// The host paints nothing while the frames move; on again even when a step returns early.
class UpdatesOff {
public:
    explicit UpdatesOff(DisplayLayoutHost &host)
        : m_host(host)
    {
        m_host.setUpdatesEnabled(false);
    }
    ~UpdatesOff() { m_host.setUpdatesEnabled(true); }
    // A copy would turn the updates on when it died, while the original still needs them off.
    UpdatesOff(const UpdatesOff &) = delete;
    UpdatesOff &operator=(const UpdatesOff &) = delete;

private:
    DisplayLayoutHost &m_host;
};

// frame() gives null past the last frame, so a code for more screens than there are frames places
// those that exist.
void showAt(DisplayLayoutFrame *frame, const Rect &rect)
{
    if (!frame)
        return;
    frame->setGeometry(rect);
    frame->show();
}

} // namespace

// A refusal leaves m_current and the places of the frames alone. The place helpers use m_host and
// m_screens without a test because both have been checked here by then.
bool CDisplayLayoutManager::ApplyHangingProtocol(int code, int screen)
{
    if (!findProtocol(code)) {
        qCWarning(lcFramesViewer) << "hanging protocol" << code << "is unknown";
        return false;
    }
    const int n = m_host ? m_host->GetSubFrameCount() : 0;
    if (n <= 0)
        return false;
    // Code 0 passes even when in force: m_current is also 0 before the first call, so the two
    // cases cannot be told apart, and the single frame is placed anew each time.
    if (m_current != 0 && m_current == code)
        return false;
    if (screen < 0 || screen >= n) {
        qCWarning(lcFramesViewer) << "hanging protocol" << code << "chosen on frame" << screen << "of" << n;
        return false;
    }
    if (!m_screens)
        return false;
    // All managers become active before placing because the place helpers only switch off the
    // covered ones; without this, a screen covered under the last code would stay inactive under a
    // new one that shows it.
    for (int i = 0; i < n; ++i)
        if (!m_screens->SetStudyManagerActive(i, true))
            return false;

    // frame() and the range checks depend on this count, so it must be set before placeCode.
    m_frameCount = n;
    m_repaint.clear();
    {
        // The block ends before the repaint loop so that the destructor has turned updates on when
        // repaintNow runs.
        UpdatesOff off(*m_host);
        placeCode(code, screen);
        if (code != 0)
            m_host->UpdateWindowRegion();
    }
    for (DisplayLayoutFrame *widened : m_repaint)
        widened->repaintNow();
    m_repaint.clear();
    m_current = code;
    return true;
}

// The argument a is the frame the code was chosen on. Mixed codes such as "2-1" place the equal
// layout first and then widen over it; the other way round, placeEqual would reset the span and
// show the covered frames again.
void CDisplayLayoutManager::placeCode(int code, int a)
{
    switch (code) {
    case 0:
        placeSingle();
        break;
    case 10:
    case 40:
        placeEqual(2);
        break;
    case 11:
        placeSpan(a, 2);
        break;
    case 20:
    case 50:
        placeEqual(3);
        break;
    case 21:
    case 51: // the plus layouts' "1-2" places as the plain one, as their other codes do
        placeEqual(3);
        // With three frames, a = 1 widens over screens 1 and 2; a = 2 is the last, so it reaches
        // back and covers the same two.
        placeRange(a, a, a + 1 == m_frameCount ? a - 1 : a + 1);
        break;
    case 22:
        placeEqual(3);
        placeRange(a, a, a != 0 ? a - 1 : 1);
        break;
    case 23:
        placeSpan(a, 3);
        break;
    case 30:
    case 60:
        placeEqual(4);
        break;
    case 31:
    case 61:
        placeEqual(4);
        placeRange(a, a, a == 2 ? 1 : a + 1);
        break;
    case 32:
    case 62:
        placeEqual(4);
        placeRange(a, a, a == 2 ? 3 : a - 1);
        break;
    case 33:
    case 63:
        placeEqual(4);
        // Frames 1, 2 and 3 all cover screens 1 to 3 and differ in which one remains. Frame 0 gets
        // a range of one screen, so the equal layout stands.
        if (a == 1)
            placeRange(1, 1, 3);
        else if (a == 2)
            placeRange(2, 1, 3);
        else if (a == 3)
            placeRange(3, 3, 1);
        else
            placeRange(a, 0, 0);
        break;
    case 34:
        placeEqual(4);
        placeRange(a, a, a != 0 ? a - 1 : 1);
        break;
    case 35:
        // Two wide frames: the spans are reset once, so that both keep their mark of two monitors.
        resetSpans();
        // The chosen frame takes its own half, and the first frame of the other half takes that: a
        // = 1 keeps frames 1 and 2, a = 3 keeps frames 3 and 0.
        if (a == 0 || a == 1) {
            placeRange(a, 0, 1);
            placeRange(2, 2, 3);
        } else if (a == 2 || a == 3) {
            placeRange(a, 2, 3);
            placeRange(0, 0, 1);
        }
        break;
    case 36:
        placeEqual(4);
        if (a == 0)
            placeRange(0, 0, 2);
        else if (a == 1)
            placeRange(1, 0, 2);
        else if (a == 2)
            placeRange(2, 2, 0);
        else
            placeRange(a, 0, 0);
        break;
    case 37:
        placeSpan(a, 4);
        break;
    default:
        break;
    }
}

void CDisplayLayoutManager::placeSingle()
{
    // A window that is not maximised gives up half a frame border at the left, right and bottom;
    // the caption is left free in both states.
    Rect r = m_host->clientRect();
    if (!m_host->isMaximized()) {
        const int half = GetGlobalData().GetSystemMetrics(SM_CXFRAME) / 2;
        r.left += half;
        r.right -= half;
        r.bottom -= half;
    }
    r.top += m_host->GetCaptionHeight();
    showAt(frame(0), r);
}

void CDisplayLayoutManager::placeEqual(int count)
{
    resetSpans();
    for (int i = 0; i < count; ++i)
        m_screens->UpdateAvailableExams(i);
    for (int j = 0; j < count; ++j)
        showAt(frame(j), screenRect(j));
}

void CDisplayLayoutManager::placeSpan(int a, int monitors)
{
    // Example: "3" chosen on frame 1 with screens 1920 wide gives x from 0 to 5760, with top and
    // bottom taken from screen 1.
    const Rect r = screenRect(a);
    resetSpans();
    m_screens->SetMonitorSpan(a, monitors);
    for (int i = 0; i < m_frameCount; ++i)
        if (i != a)
            m_screens->SetStudyManagerActive(i, false);
    // The widened frame starts at the left of the client area, wherever it was chosen.
    showAt(frame(a), Rect(0, r.top, monitors * r.width(), r.bottom));
    if (DisplayLayoutFrame *widened = frame(a))
        m_repaint.push_back(widened);
    for (int i = 0; i < m_frameCount; ++i)
        if (i != a)
            if (DisplayLayoutFrame *covered = frame(i))
                covered->hide();
}

// The spans are not reset here: the equal step before it has reset them, and the two ranges of
// "2-2" must both keep theirs.
void CDisplayLayoutManager::placeRange(int a, int s, int t)
{
    // A range that leaves the frames is dropped without a word to the caller, and the placement
    // made before it stays.
    if (s < 0 || t < 0 || s >= m_frameCount || t >= m_frameCount)
        return;
    // Callers give s and t in either order: s = 3, t = 1 covers screens 1 to 3, so monitors is 3.
    // Height and width come from s, the left edge from whichever of the two lies further left.
    const int lo = std::min(s, t);
    const int hi = std::max(s, t);
    const int monitors = hi - lo + 1;
    const Rect rs = screenRect(s);
    const Rect rt = screenRect(t);
    const int x = std::min(rs.left, rt.left);
    m_screens->SetMonitorSpan(a, monitors);
    for (int i = lo; i <= hi; ++i)
        if (i != a)
            m_screens->SetStudyManagerActive(i, false);
    showAt(frame(a), Rect(x, rs.top, x + monitors * rs.width(), rs.bottom));
    if (DisplayLayoutFrame *widened = frame(a))
        m_repaint.push_back(widened);
    for (int i = lo; i <= hi; ++i)
        if (i != a)
            if (DisplayLayoutFrame *covered = frame(i))
                covered->hide();
}

void CDisplayLayoutManager::resetSpans()
{
    for (int i = 0; i < kMaxScreens; ++i)
        m_screens->SetMonitorSpan(i, 1);
}

Rect CDisplayLayoutManager::screenRect(int screen) const
{
    return m_rects ? m_rects->GetScreenRect(screen) : Rect();
}

DisplayLayoutFrame *CDisplayLayoutManager::frame(int index) const
{
    return index >= 0 && index < m_frameCount ? m_host->GetSubFrame(index) : nullptr;
}

int CDisplayLayoutManager::HangingProtocolMonitors(int code)
{
    int monitors = 0;
    // "2-1-1" splits into 2, 1 and 1 and gives 4. An unknown code has an empty name, so no parts
    // and a sum of 0.
    for (const QString &part : HangingProtocolName(code).split(u'-', Qt::SkipEmptyParts))
        monitors += part.toInt();
    return monitors;
}

std::vector<_HANGING_PROTOCOL_TYPE_> CDisplayLayoutManager::OfferedHangingProtocols() const
{
    std::vector<_HANGING_PROTOCOL_TYPE_> codes;
    if (m_layoutType)
        OfferedHangingProtocols(*m_layoutType, codes);
    return codes;
}

QString CDisplayLayoutManager::HangingProtocolName(int code)
{
    const ProtocolRow *row = findProtocol(code);
    return row ? QString::fromLatin1(row->name) : QString();
}

int CDisplayLayoutManager::HangingProtocolFromName(const QString &name)
{
    for (const ProtocolRow &row : kProtocols)
        if (name == QLatin1String(row.name))
            return row.code;
    return 0;
}

int CDisplayLayoutManager::HangingProtocolStartScreen(int code)
{
    const ProtocolRow *row = findProtocol(code);
    return row ? row->startScreen : 0;
}

int CDisplayLayoutManager::HangingProtocolCommand(int code)
{
    const ProtocolRow *row = findProtocol(code);
    return row ? row->command : 0;
}

int CDisplayLayoutManager::HangingProtocolFromCommand(int command)
{
    // Code 0 carries command 0; without the first test an id of 0 would come back as code 0
    // instead of -1.
    for (const ProtocolRow &row : kProtocols)
        if (row.command != 0 && row.command == command)
            return row.code;
    return -1;
}

const std::vector<int> &CDisplayLayoutManager::adjacency(int monitor) const
{
    static const std::vector<int> none;
    if (!m_monitors || monitor < 0 || monitor >= static_cast<int>(m_monitors->size()))
        return none;
    return (*m_monitors)[monitor].AdjacencyList;
}

void CDisplayLayoutManager::OfferedHangingProtocols(int layoutType, std::vector<_HANGING_PROTOCOL_TYPE_> &codes) const
{
    const int screens = m_screenCount ? *m_screenCount : 0;
    const bool plain = m_layoutType && *m_layoutType < 5;
    // The screen count of the layout type, as the display configuration derives it. Beyond four
    // passes nothing new is found.
    const int passes = std::min(layoutType <= 4 ? layoutType : static_cast<int>(static_cast<unsigned>(layoutType) >> 1),
                                kMaxScreens);
    const std::vector<int> &a0 = adjacency(0), &a1 = adjacency(1), &a2 = adjacency(2), &a3 = adjacency(3);
    const bool c0 = !a0.empty(), c1 = !a1.empty(), c2 = !a2.empty(), c3 = !a3.empty();
    const bool pair01 = c0 && c1 && adjacent(a0, a1);
    const bool pair12 = c1 && c2 && adjacent(a1, a2);
    const bool pair23 = c2 && c3 && adjacent(a2, a3);

    // Layout types up to 4 give as many passes; type 5 gives 5 >> 1 = 2 and type 7 gives 3. Type 0
    // gives none, so nothing is added.
    for (int i = 0; i < passes; ++i) {
        switch (screens) {
        case 1:
            addOnce(codes, 0);
            break;
        case 2:
            if (!plain) {
                addOnce(codes, 40);
            } else {
                addOnce(codes, 10);
                if (pair01)
                    addOnce(codes, 11);
            }
            break;
        case 3:
            // With three screens, layout type 3 and both pairs neighbouring, pass 0 adds 20, 22
            // and 23, pass 1 adds 21 and pass 2 nothing new, so the order is 20, 22, 23, 21.
            if (!plain)
                break;
            addOnce(codes, 20);
            // "1-2" asks for the middle and right monitors to be neighbours on every frame.
            if (i == 0 && pair01)
                addOnce(codes, 22);
            if (i == 1) {
                if (pair12)
                    addOnce(codes, 21);
                if (pair01)
                    addOnce(codes, 22);
            }
            if (i == 2 && pair12)
                addOnce(codes, 21);
            if (pair01 && pair12)
                addOnce(codes, 23);
            break;
        case 4: {
            if (!plain)
                break;
            // With layout type 4 and all three pairs neighbouring, the four passes give 30, 34,
            // 35, 36, 37, 31, 33, 32 in that order. A frame over three monitors needs two pairs,
            // "4" needs all three.
            addOnce(codes, 30);
            const bool offer31 = pair12;
            const bool offer33 = pair12 && pair23;
            const bool offer36 = pair01 && pair12;
            if (i == 0) {
                if (pair01) {
                    addOnce(codes, 34);
                    if (pair23)
                        addOnce(codes, 35);
                }
                if (offer36)
                    addOnce(codes, 36);
            } else if (i == 1) {
                if (offer31)
                    addOnce(codes, 31);
                if (offer33)
                    addOnce(codes, 33);
                if (pair01) {
                    addOnce(codes, 34);
                    if (pair23)
                        addOnce(codes, 35);
                }
                if (offer36)
                    addOnce(codes, 36);
            } else if (i == 2) {
                if (offer31)
                    addOnce(codes, 31);
                if (pair23)
                    addOnce(codes, 32);
                if (offer33)
                    addOnce(codes, 33);
                if (pair23)
                    addOnce(codes, pair01 ? 35 : 32);
                if (offer36)
                    addOnce(codes, 36);
            } else {
                if (pair23)
                    addOnce(codes, 32);
                if (offer33)
                    addOnce(codes, 33);
                if (pair23)
                    addOnce(codes, pair01 ? 35 : 32);
            }
            if (pair01 && pair12 && pair23)
                addOnce(codes, 37);
            break;
        }
        default:
            break;
        }
    }
}
