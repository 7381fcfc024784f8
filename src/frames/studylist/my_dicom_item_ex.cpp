/*
 * Defines the entry's defaulted constructor and destructor; members clean up themselves.
 */
#include "frames/studylist/my_dicom_item_ex.h"

CMyDicomItemEx::CMyDicomItemEx() = default;

CMyDicomItemEx::~CMyDicomItemEx() = default;
