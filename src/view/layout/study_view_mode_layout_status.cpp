/*
 * Allocates, resets and reads the per-entry arrays behind a study window's view modes. The base
 * record owns four arrays sized together; the series and cine records call its Allocate first and
 * then size their own arrays from the same result, so a rejected count leaves both sets empty. The
 * full-mouth and mammography records add a second, separately counted set through AllocateViews.
 * For full-mouth that step reads m_nTemplate, so the template must be set before it; for
 * mammography it must come after Allocate, because the two steps resize two arrays in common.
 */
#include "view/layout/study_view_mode_layout_status.h"

// std
#include <algorithm>
// Local
#include "view/cell/ui_instance_base.h"

namespace {

// Tests against the array's own size, not m_nCount, so it also holds for arrays that are empty or
// follow a view count. An index of -1 fails the first test.
bool inRange(const std::vector<int32_t> &array, int index)
{
    return index >= 0 && index < static_cast<int>(array.size());
}

} // namespace

// --- common part ---

void _STUDY_VIEW_MODE_COMMON_LAYOUT_::releaseCommon()
{
    m_nCount = 0;
    m_pHidden.clear();
    m_pMarked.clear();
    m_pPosition.clear();
    m_pLastPosition.clear();
}

// Needs count > 0: a negative count would become a huge size_t. Both callers here return before
// this point for such counts.
void _STUDY_VIEW_MODE_COMMON_LAYOUT_::allocateCommon(int count)
{
    m_nCount = count;
    m_pHidden.assign(size_t(count), 0);
    m_pMarked.assign(size_t(count), 0);
    m_pPosition.assign(size_t(count), 0);
    m_pLastPosition.assign(size_t(count), 0);
}

bool _STUDY_VIEW_MODE_COMMON_LAYOUT_::Allocate(int count)
{
    // Released before the count is tested, so a zero or negative count acts as a plain release and
    // no old entries outlive a rejected call.
    releaseCommon();
    if (count <= 0)
        return false;
    allocateCommon(count);
    return true;
}

void _STUDY_VIEW_MODE_COMMON_LAYOUT_::SetHidden(int index, int value)
{
    // The value is stored as given; AnyHidden takes whatever is not 0 as hidden.
    if (inRange(m_pHidden, index))
        m_pHidden[size_t(index)] = value;
}

void _STUDY_VIEW_MODE_COMMON_LAYOUT_::ShowAll()
{
    std::fill(m_pHidden.begin(), m_pHidden.end(), 0);
}

int _STUDY_VIEW_MODE_COMMON_LAYOUT_::IsHidden(int index) const
{
    return inRange(m_pHidden, index) ? m_pHidden[size_t(index)] : 0;
}

int _STUDY_VIEW_MODE_COMMON_LAYOUT_::GetMarked(int index) const
{
    return inRange(m_pMarked, index) ? m_pMarked[size_t(index)] : 0;
}

bool _STUDY_VIEW_MODE_COMMON_LAYOUT_::AnyHidden() const
{
    return std::any_of(m_pHidden.begin(), m_pHidden.end(), [](int32_t hidden) { return hidden != 0; });
}

// --- series ---

bool _STUDY_VIEW_MODE_SERIES_LAYOUT_STATUS_::Allocate(int count)
{
    const bool allocated = _STUDY_VIEW_MODE_COMMON_LAYOUT_::Allocate(count);
    // On failure n is 0, and assigning zero elements empties the arrays below, which keeps them
    // the same length as the common ones.
    const size_t n = allocated ? size_t(count) : 0;
    m_pLinked.assign(n, 0);
    m_pImageCount.assign(n, 0);
    m_pStripRect.assign(n, platform::Rect());
    m_pStripRect2.assign(n, platform::Rect());
    return allocated;
}

// --- cine ---

bool _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_::Allocate(int count)
{
    const bool allocated = _STUDY_VIEW_MODE_COMMON_LAYOUT_::Allocate(count);
    const size_t n = allocated ? size_t(count) : 0;
    m_pPlayable.assign(n, 0);
    // Starts at 1, unlike the zeroed arrays: StepCinePosition reads a nonzero heading as moving
    // towards the last image.
    m_pForward.assign(n, 1);
    return allocated;
}

// --- cross-reference ---

bool _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_::Allocate(int count)
{
    m_pReferenceCell = nullptr;
    m_ptCursor = QPoint(0, 0);
    return _STUDY_VIEW_MODE_COMMON_LAYOUT_::Allocate(count);
}

// --- full-mouth X-ray ---

std::vector<int32_t> FullMouthSlotCodes(int fullMouthTemplate)
{
    // Slot order is not numeric order: slot 4 holds code 9 and slot 8 holds code 5. Template 4
    // keeps these sixteen slots and adds four more, so slot 17 holds 102.
    static const std::vector<int32_t> sixteen = {1, 2, 3, 4, 9, 10, 11, 12, 5, 6, 7, 8, 13, 14, 15, 16};
    if (fullMouthTemplate == 2)
        return sixteen;
    if (fullMouthTemplate == 4) {
        std::vector<int32_t> twenty = sixteen;
        twenty.insert(twenty.end(), {100, 102, 101, 103});
        return twenty;
    }
    return {};
}

_STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_::_STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_(
    const _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ &other)
{
    *this = other;
}

_STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ &
_STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_::operator=(const _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ &other)
{
    // Without this test a self-assignment would lose data: AllocateViews zeroes the choices and
    // counts before they are copied.
    if (this == &other)
        return *this;
    _STUDY_VIEW_MODE_COMMON_LAYOUT_::operator=(other);
    // Must be set before AllocateViews runs below, since the slot codes are derived from it; an
    // old template would give codes that do not belong to the copied choices.
    m_nTemplate = other.m_nTemplate;
    m_nOption1 = other.m_nOption1;
    m_bShowToothCode = other.m_bShowToothCode;
    m_bShowFmxImageInfo = other.m_bShowFmxImageInfo;
    m_nActiveRegion = other.m_nActiveRegion;
    m_nActiveOrdinal = other.m_nActiveOrdinal;
    // The region codes follow the template; the choices and counts are the source's.
    if (AllocateViews(other.m_nSlotCount)) {
        m_pChosenOrdinal = other.m_pChosenOrdinal;
        m_pRegionImageCount = other.m_pRegionImageCount;
    }
    return *this;
}

// Also reached from the copy constructor through operator=. There the virtual call resolves to
// this class, so an override in a derived record would not run.
bool _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_::AllocateViews(int count)
{
    m_nSlotCount = 0;
    m_pSlotCode.clear();
    m_pChosenOrdinal.clear();
    m_pRegionImageCount.clear();
    if (count <= 0)
        return false;
    m_nSlotCount = count;
    m_pSlotCode.assign(size_t(count), 0);
    m_pChosenOrdinal.assign(size_t(count), 0);
    m_pRegionImageCount.assign(size_t(count), 0);
    const std::vector<int32_t> codes = FullMouthSlotCodes(m_nTemplate);
    // The shorter length wins on both sides. With template 4, a count of 18 takes the first 18
    // codes; with template 2, a count of 20 leaves the last four slots at 0.
    std::copy_n(codes.begin(), std::min(codes.size(), m_pSlotCode.size()), m_pSlotCode.begin());
    return true;
}

// --- mammography ---

bool _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_::Allocate(int count)
{
    // Does not use releaseCommon: with count <= 0 the position arrays, which here belong to the
    // view groups, stay as they are. With count > 0 allocateCommon resizes them to the series
    // count, so AllocateViews has to run again afterwards.
    m_nCount = 0;
    m_pHidden.clear();
    m_pMarked.clear();
    if (count <= 0)
        return false;
    allocateCommon(count);
    return true;
}

void _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_::ReleaseViews(bool dropViewTypes)
{
    m_nViewCount = 0;
    m_pPosition.clear();
    m_pLastPosition.clear();
    m_pViewHidden.clear();
    m_pViewValue1.clear();
    m_pViewValue2.clear();
    m_pViewValue3.clear();
    m_pViewRect.clear();
    if (dropViewTypes)
        m_viewTypes.clear();
}

bool _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_::AllocateViews(int count)
{
    // Passing false keeps m_viewTypes, so the list of view codes survives a change of the view
    // count.
    ReleaseViews(false);
    if (count <= 0)
        return false;
    const size_t n = size_t(count);
    m_nViewCount = count;
    m_pPosition.assign(n, 0);
    m_pLastPosition.assign(n, 0);
    m_pViewHidden.assign(n, 0);
    m_pViewValue1.assign(n, 0);
    m_pViewValue2.assign(n, 1);
    m_pViewValue3.assign(n, 0);
    m_pViewRect.assign(n, platform::Rect());
    return true;
}

int _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_::IndexOfViewType(int code) const
{
    const auto found = std::find(m_viewTypes.begin(), m_viewTypes.end(), code);
    return found == m_viewTypes.end() ? -1 : int(found - m_viewTypes.begin());
}

int _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_::IsViewHidden(int index) const
{
    return inRange(m_pViewHidden, index) ? m_pViewHidden[size_t(index)] : 0;
}
