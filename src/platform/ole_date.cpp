// Self
#include "platform/ole_date.h"

// std
#include <cmath>

namespace platform {

namespace {

constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;

QDate epoch()
{
    return QDate(1899, 12, 30);
}

} // namespace

double toOleDate(const QDateTime &local)
{
    if (!local.isValid())
        return 0;
    const QDateTime asLocal = local.toLocalTime();
    const qint64 days = epoch().daysTo(asLocal.date());
    const double fraction = double(asLocal.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // Before the epoch the whole part counts back while the fraction still counts forward.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime fromOleDate(double oleDate)
{
    // Days 100-01-01 .. 9999-12-31 of the format's valid range.
    if (!std::isfinite(oleDate) || oleDate < -657435.0 || oleDate >= 2958466.0)
        return QDateTime();
    const double whole = std::trunc(oleDate);
    const double fraction = std::fabs(oleDate - whole);
    qint64 ms = qint64(std::llround(fraction * double(kMsPerDay)));
    qint64 days = qint64(whole);
    if (ms >= kMsPerDay) {
        // Rounding reached the next midnight.
        ms -= kMsPerDay;
        days += 1;
    }
    return QDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::LocalTime);
}

double currentOleDate()
{
    return toOleDate(QDateTime::currentDateTime());
}

} // namespace platform
