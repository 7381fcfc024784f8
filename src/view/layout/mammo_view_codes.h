#pragma once

#include "model/instance_attribute_info.h"

#include <QString>

// Mammography projections as view types. The code item is the view code an
// image carries (code value, coding scheme designator, code meaning); only the
// first two take part, matched exactly and case-sensitively.
enum _MAMMO_VIEW_TYPE_ {
    MAMMO_VIEW_NONE = 0,
    MAMMO_VIEW_ML = 1,
    MAMMO_VIEW_MLO = 2,
    MAMMO_VIEW_LM = 3,
    MAMMO_VIEW_LMO = 4,
    MAMMO_VIEW_CC = 5,
    MAMMO_VIEW_FB = 6,
    MAMMO_VIEW_SIO = 7,
    MAMMO_VIEW_ISO = 8,
    MAMMO_VIEW_XCCL = 9,
    MAMMO_VIEW_XCCM = 10,
    MAMMO_VIEW_TISSUE_SPECIMEN = 11,
};

using MammoViewCodeItem = _INSTANCE_ATTRIBUTE_INFO_::ViewCode;

// 1 "99SDM", 2 "SRT", 3 "SNM3", 4 "UMLS", 5 "SCT", 0 anything else.
int GetCodingSchemeIndex(const MammoViewCodeItem &item);

// 0..11; 0 when the scheme is unknown or the code is not in its table.
int GetMammoViewIndex(const MammoViewCodeItem &item);

// "ML" .. "TissueSpecimen" for view types 1..11, "None" otherwise.
QString GetMammoViewName(int viewType);
// The name of the item's view type.
QString GetMammoViewName(const MammoViewCodeItem &item);
