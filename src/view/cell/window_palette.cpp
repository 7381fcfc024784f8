/*
 * Builds 256-entry colour tables that change how an 8-bit picture looks without touching its
 * pixels. windowRamp spreads a window over the table indices, restingTable gives the table without
 * a ramp, and update chooses between them from the drag state and a flag the caller keeps between
 * redraws.
 */
#include "view/cell/window_palette.h"

// std
#include <cmath>

namespace windowpalette {

namespace {
QRgb entry(int index, const QList<QRgb> *colorTable)
{
    // A shorter table counts as none, so indices 0 to 255 stay inside it; qRgb makes each colour
    // opaque whatever alpha it had.
    if (colorTable && colorTable->size() >= 256)
        return qRgb(qRed(colorTable->at(index)), qGreen(colorTable->at(index)), qBlue(colorTable->at(index)));
    return qRgb(index, index, index);
}
} // namespace

QList<QRgb> grayRamp()
{
    // One table for all cells: each copy shares it until it is written to, and a series of
    // thousands of images would otherwise hold a kilobyte of the same ramp per cell.
    static const QList<QRgb> ramp = [] {
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(i, i, i);
        return table;
    }();
    return ramp;
}

QList<QRgb> restingTable(const QList<QRgb> *colorTable)
{
    if (!colorTable || colorTable->size() < 256)
        return grayRamp();
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = entry(i, colorTable);
    return table;
}

QList<QRgb> windowRamp(unsigned bitsStored, double low, double high, const QList<QRgb> *colorTable)
{
    // e is the largest stored value. With 12 bits it is 4095, so the window 819 to 2457 becomes lo
    // 51 and hi 153, k is 2.5, and entry 100 gets (100 - 51) * 2.5 = 122.5, cut to 122.
    const double e = bitsStored >= 32 ? 4294967295.0 : std::ldexp(1.0, int(bitsStored)) - 1;
    double lo = 0, hi = 0;
    if (e != 0) {
        lo = low * 255 / e;
        hi = high * 255 / e;
    }
    // A window of no width becomes a step: each index then takes the black or the white branch,
    // and k goes unused.
    const double k = hi == lo ? 0 : 255 / (hi - lo);
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i) {
        double v;
        if (lo >= i)
            v = 0;
        else if (i < hi)
            v = (i - lo) * k;
        else
            v = 255;
        table[i] = entry(int(v) & 0xFF, colorTable);
    }
    return table;
}

bool update(QList<QRgb> &table, bool windowDrag, bool &rampApplied, unsigned bitsStored, double low, double high,
            const QList<QRgb> *colorTable)
{
    if (windowDrag) {
        rampApplied = true;
        table = windowRamp(bitsStored, low, high, colorTable);
        return true;
    }
    if (rampApplied) {
        rampApplied = false;
        table = restingTable(colorTable);
        return true;
    }
    return false;
}

} // namespace windowpalette
