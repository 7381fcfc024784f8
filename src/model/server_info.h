#pragma once

#include <QDateTime>
#include <QString>

#include <array>

// DICOM node records of the settings; see study_info.h on member names. A reset empties
// every text and zeroes every number.

struct KSERVERInfo
{
    std::array<QString, 2> Texts1;
    std::array<qint32, 3> Numbers1{};
    std::array<QString, 2> Texts2;
    std::array<qint32, 3> Numbers2{};
    std::array<QString, 4> Texts3;
    std::array<qint32, 6> Numbers3{};
    std::array<QString, 3> Texts4;
    qint32 Number4 = 0;
    QString Text5;

    KSERVERInfo() = default;
    virtual ~KSERVERInfo() = default;
    virtual void Reset() { *this = KSERVERInfo(); }
    bool operator==(const KSERVERInfo &) const = default;
};

struct KSERVERInfoEx : KSERVERInfo
{
    QString Text6;
    QDateTime DateTime1;

    void Reset() override
    {
        KSERVERInfo::Reset();
        Text6.clear();
        DateTime1 = QDateTime();
    }
    bool operator==(const KSERVERInfoEx &) const = default;
};
