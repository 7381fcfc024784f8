#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

// The study, series, instance and node records that the study list and the viewer pass
// between them. Their order, types, defaults and copy rules are fixed here; what each
// member means is up to the code that fills and reads it, so members whose meaning is
// not settled are named by their place. Date-times are null after a reset.

struct KSTUDYInfo
{
    std::array<qint32, 2> Keys{-1, -1};  // 1, 2: [0] is the study key
    std::array<QString, 2> Names;        // 3, 4
    QDateTime DateTime1;                 // 5
    std::array<QString, 4> Texts1;       // 6..9: [3] is the Study Instance UID
    QDateTime StudyDateTime;             // 10
    std::array<QString, 4> Texts2;       // 11..14
    std::array<qint32, 3> Numbers{};     // 15..17
    std::array<QString, 6> Texts3;       // 18..23
    std::array<quint8, 3> Flags{};       // 24..26
    QString Text27;                      // 27

    KSTUDYInfo() = default;
    virtual ~KSTUDYInfo() = default;
    virtual void Reset() { *this = KSTUDYInfo(); }
    void CopyFrom(const KSTUDYInfo &other) { *this = other; }
    bool operator==(const KSTUDYInfo &) const = default;
};

struct KSTUDYInfoEx : KSTUDYInfo
{
    std::array<qint32, 6> Counts{};      // [0], [1]: size the progress of pending studies
    std::array<qint32, 2> Indexes{-1, -1};

    void Reset() override
    {
        KSTUDYInfo::Reset();
        Counts = {};
        ResetIndexes();
    }
    void ResetIndexes() { Indexes = {-1, -1}; }
    void CopyFrom(const KSTUDYInfoEx &other) { *this = other; }
    bool operator==(const KSTUDYInfoEx &) const = default;
};

struct KSTUDYSearchInfo : KSTUDYInfo
{
    QString SearchText;
    qint32 SearchValue = 0;
    QDateTime RangeFrom;
    QDateTime RangeTo;
    QList<qint32> List1;
    QList<qint32> List2;
    std::array<qint32, 3> Options{};

    void Reset() override
    {
        *this = KSTUDYSearchInfo();
    }
    bool operator==(const KSTUDYSearchInfo &) const = default;
};
