#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <list>
#include <vector>

// Remote DICOM nodes, the program's own application entity and the selectable character sets.
// The program has no network service: these are settings that the DICOM page shows and edits.

struct _DICOM_SCP_ {
    QString Alias;
    QString AETitle;
    QString HostName;
    int Port = 0;
    QString Description;
    int BurnAnnotation = 0;
    int ApplyChangedWL = 0;
    int IncludeReport = 0;
    int TransferSyntax = 0; // index into CDicomScpList::TransferSyntaxNames
    int UseCMove = 0;       // 0 C-GET, 1 C-MOVE
    int StudyRoot = 1;      // 0 patient root, 1 study root
    int KeepWildcard = 0;
    int ResponseTimeout = 30; // seconds

    void Reset() { *this = _DICOM_SCP_(); }
    bool operator==(const _DICOM_SCP_ &) const = default;
};

// Storage nodes and the names of the transfer syntaxes they may use.
struct CDicomScpList {
    std::list<_DICOM_SCP_> Nodes;
    QStringList TransferSyntaxNames;
    int DefaultIndex = 0;

    CDicomScpList() { Reset(); }
    void Reset();
    // A copy of the node at the position, or a node with the reset values when there is none.
    _DICOM_SCP_ GetAt(int index) const;
    void RemoveAt(int index);
    void Add(const _DICOM_SCP_ &node) { Nodes.push_back(node); }
    bool operator==(const CDicomScpList &) const = default;
};

// Query/retrieve nodes.
struct _DICOM_SCP_LIST_ {
    std::list<_DICOM_SCP_> Nodes;
    int Value = 0;

    void Reset() { *this = _DICOM_SCP_LIST_(); }
    bool operator==(const _DICOM_SCP_LIST_ &) const = default;
};
using CDicomQrScpList = _DICOM_SCP_LIST_;

struct _DICOM_PRESENTATION_CONTEXT_ {
    int Value = 0;
    QString Text1;
    QString Text2;
    QStringList Texts;

    bool operator==(const _DICOM_PRESENTATION_CONTEXT_ &) const = default;
};

struct _PRESENTATION_CONTEXT_LIST_ {
    std::list<_DICOM_PRESENTATION_CONTEXT_> Contexts;
    int Value = 0;

    void Reset() { *this = _PRESENTATION_CONTEXT_LIST_(); }
    bool operator==(const _PRESENTATION_CONTEXT_LIST_ &) const = default;
};

// The character sets offered as the default for data sets that name none. The codes are the
// character-set identifiers of the data-set layer, not the list positions.
struct _DICOM_OPTIONS_ {
    QStringList CharSetNames;
    std::vector<std::uint32_t> CharSetCodes;
    int Default = 0; // dicom_options.ini [SpecificCharSet] Default
    int ResolvedCode = -1;

    _DICOM_OPTIONS_() { Reset(); }
    void Reset();
    // Looked up once and kept. Default comes from a file: an index outside the list means 0.
    int GetDefaultCode();
    // Makes the name at `index` the default and looks its code up again; an index outside the
    // list changes nothing.
    void SetCurrent(int index);
    bool operator==(const _DICOM_OPTIONS_ &) const = default;
};
using CCharacterSetList = _DICOM_OPTIONS_;
