/*
 * Value records for a series and for an instance, copied and compared member by member. Keys start
 * at -1, so a fresh record differs from one with key 0. A study looks up its open series from such
 * a record by SeriesInstanceUID alone.
 */
#pragma once

#include <QDateTime>
#include <QString>

#include <array>

// Series and instance records of the study list and the viewer; see study_info.h on
// member names.

struct KSERIESInfo
{
    qint32 SeriesKey = -1;
    qint32 Key2 = -1;
    QString SeriesInstanceUID;
    qint32 Number1 = 0;
    QString Text1;
    QDateTime DateTime1;
    std::array<QString, 5> Texts;
    qint32 Number2 = 0;
    qint32 Number3 = 0;
    quint8 Flag1 = 0;
    quint8 Flag2 = 0;

    void CopyFrom(const KSERIESInfo &other) { *this = other; }
    bool operator==(const KSERIESInfo &) const = default;
};

// CopyFrom is not virtual: called through a KSERIESInfo reference, the base version runs and
// Counts keeps its old values.
struct KSERIESInfoEx : KSERIESInfo
{
    std::array<qint32, 4> Counts{}; // [0], [1]: size the progress of pending series

    // Declaring the copy constructor suppresses the implicit default one, so it is requested here.
    KSERIESInfoEx() = default;
    virtual ~KSERIESInfoEx() = default;
    KSERIESInfoEx(const KSERIESInfoEx &) = default;
    KSERIESInfoEx &operator=(const KSERIESInfoEx &) = default;
    void CopyFrom(const KSERIESInfoEx &other) { *this = other; }
    bool operator==(const KSERIESInfoEx &) const = default;
};

struct KINSTANCEInfo
{
    std::array<qint32, 3> Keys{-1, -1, -1};
    std::array<QString, 3> Texts1;
    qint32 Number1 = 0;
    QDateTime DateTime1;
    QString Text4;
    qint32 Number2 = 0;
    QDateTime DateTime2;
    std::array<QString, 2> Texts2;
    std::array<qint32, 6> Numbers{};
    quint8 Flag1 = 0;
    // Starts at 1, like Number5, so a default record is not all zeros.
    qint32 Number3 = 1;
    QDateTime DateTime3;
    quint8 Flag2 = 0;
    qint32 Number4 = 0;
    QString Text7;
    qint32 Number5 = 1;
    qint32 Number6 = 0;

    void CopyFrom(const KINSTANCEInfo &other) { *this = other; }
    bool operator==(const KINSTANCEInfo &) const = default;
};
