/*
 * Implements the shared state's cursor placement, memory readings from Linux sysinfo, and progress
 * bar registry. The registry stores raw pointers and owns no bar, so a bar must be passed to
 * ForgetProgressBar before it is destroyed. Lookups could otherwise return a dangling pointer.
 */
#include "app/zavrix_clinic_global.h"

// std
#include <cstdlib>

#include <sys/sysinfo.h>

bool _APP_BUSY_STATE_::SwitchCursorTarget(const Rect &from, const Rect &to, int *x, int *y)
{
    if (from.IsEmpty() || to.IsEmpty())
        return false;
    // Just the horizontal distance counts: centres at 100 and 110 leave the cursor, 100 and 111
    // move it.
    const int fromX = (from.Left + from.Right) / 2;
    const int toX = (to.Left + to.Right) / 2;
    if (std::abs(fromX - toX) <= 10)
        return false;
    *x = toX;
    *y = (to.Top + to.Bottom) / 2;
    return true;
}

void CMemoryStatus::Refresh()
{
    dwLength = 64;
    struct sysinfo info {};
    if (sysinfo(&info) != 0) {
        // With zeros, a failed reading makes IsEnough answer false.
        ullTotalPhys = ullAvailPhys = ullAvailVirtual = 0;
        return;
    }
    // The kernel counts in blocks of mem_unit bytes; the figures are widened to 64 bits before
    // multiplying.
    const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    ullTotalPhys = std::uint64_t(info.totalram) * unit;
    ullAvailPhys = (std::uint64_t(info.freeram) + info.bufferram) * unit;
    // A 64-bit address space never runs out first: what limits a load is memory plus swap.
    ullAvailVirtual = ullAvailPhys + std::uint64_t(info.freeswap) * unit;
}

bool CMemoryStatus::HasEnoughVirtualMemory() const
{
    // Loading workers ask too: each call takes its own snapshot instead of sharing this one.
    CMemoryStatus snapshot;
    snapshot.Refresh();
    return IsEnough(snapshot.ullAvailVirtual);
}

int CZavrixClinicGlobal::SetProgressBar(ProgressBarInterface *bar, int screen)
{
    if (screen < 0 || screen > 3)
        return 0;
    // A null bar empties the slot.
    ProgressBars[screen] = bar;
    return 1;
}

ProgressBarInterface *CZavrixClinicGlobal::FindProgressBar(int screen) const
{
    if (screen >= 0 && screen <= 3 && ProgressBars[screen])
        return ProgressBars[screen];
    for (ProgressBarInterface *bar : ProgressBars)
        if (bar)
            return bar;
    return nullptr;
}

void CZavrixClinicGlobal::ForgetProgressBar(const ProgressBarInterface *bar)
{
    if (!bar)
        return;
    // Taken by reference so that the assignment clears the slot itself.
    for (ProgressBarInterface *&slot : ProgressBars)
        if (slot == bar)
            slot = nullptr;
    if (ActiveProgressBar == bar)
        ActiveProgressBar = nullptr;
}
