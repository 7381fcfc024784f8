/*
 * Walks a file's nodes as one sequence, meta header first and data set second, and answers
 * questions about single nodes without fetching long values. A caller starts at
 * firstHeaderElement, repeats nextHeaderElement until it gives nullptr, and passes each handle to
 * the other functions. Those turn the handle back into a DCMTK object and decide from its VR and
 * length field, before touching the value, whether the value may be read.
 */
#include "platform/dicom/header_walk.h"

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>

namespace platform::dicom {

namespace {

constexpr Tag kSpecificCharacterSet = 0x00080005;

// Element handles are DcmObject pointers (see dicom_data_set.cpp).
DcmObject *obj(const Element *e)
{
    // A null handle stays null, so callers test the result.
    return reinterpret_cast<DcmObject *>(const_cast<Element *>(e));
}

// The element proper: nullptr for sequences, items and pixel sequences.
DcmElement *leafElement(const Element *e)
{
    DcmObject *o = obj(e);
    if (!o)
        return nullptr;
    // DCMTK derives its sequence classes from DcmElement, so the cast below would let them
    // through; they have to be sorted out by VR first.
    switch (o->ident()) {
    case EVR_SQ:
    case EVR_item:
    case EVR_dirRecord:
    case EVR_pixelSQ:
        return nullptr;
    default:
        return dynamic_cast<DcmElement *>(o);
    }
}

// The VR an element has in the file. Pixel and overlay data carry a class of their own in
// DCMTK; their tag holds the VR they were read with (an implicit-VR file leaves it open: OW).
DcmEVR fileEvr(DcmObject *o)
{
    DcmEVR evr = o->ident();
    if (evr == EVR_PixelData || evr == EVR_OverlayData) {
        evr = o->getVR();
        if (evr != EVR_OB && evr != EVR_OW && evr != EVR_UN)
            evr = EVR_OW;
    }
    return evr;
}

// A backslash in these texts does not separate values, so a non-empty one counts as one value
// without being read.
bool isSingleValuedString(DcmEVR evr)
{
    return evr == EVR_LT || evr == EVR_ST || evr == EVR_UT || evr == EVR_UR;
}

QByteArray upToZero(const QByteArray &bytes)
{
    // Cuts at the NUL first and trims after, so "ISO_IR 100 " followed by a NUL gives "ISO_IR
    // 100".
    const qsizetype zero = bytes.indexOf('\0');
    return (zero < 0 ? bytes : bytes.left(zero)).trimmed();
}

} // namespace

Element *firstHeaderElement(const DicomDataSet &dataSet)
{
    // A meta header without elements is passed over like a missing one.
    if (DcmMetaInfo *meta = dataSet.fileFormat()->getMetaInfo()) {
        if (DcmObject *first = meta->nextInContainer(nullptr))
            return reinterpret_cast<Element *>(first);
    }
    return dataSet.firstElement();
}

bool isMetaHeaderElement(const Element *element)
{
    DcmObject *o = obj(element);
    // Climbs the parents, so an element nested in the meta header is found too. The meta header
    // object itself gives false, as only parents are tested.
    while (o) {
        DcmObject *p = o->getParent();
        if (!p)
            return false;
        if (p->ident() == EVR_metainfo)
            return true;
        o = p;
    }
    return false;
}

Element *nextHeaderElement(const DicomDataSet &dataSet, const Element *element)
{
    if (!element)
        return nullptr;
    // No successor means the end of either part. Only the meta header has something after it;
    // without that test the walk would start over after the data set's last element.
    if (Element *next = dataSet.nextElement(element))
        return next;
    return isMetaHeaderElement(element) ? dataSet.firstElement() : nullptr;
}

bool isValueLoaded(const Element *element)
{
    DcmElement *e = leafElement(element);
    return e ? e->valueLoaded() : obj(element) != nullptr;
}

std::optional<QByteArray> rawValueUpTo(const DicomDataSet &dataSet, const Element *element, std::uint32_t maxLength)
{
    DcmElement *e = leafElement(element);
    if (!e)
        return std::nullopt;
    // The length comes from the element's header, so a long value is turned away before rawValue
    // can load it. Undefined length needs its own test because it is the largest 32-bit number and
    // would pass a maxLength of the same size.
    const Uint32 length = e->getLengthField();
    if (length == DCM_UndefinedLength || length > maxLength)
        return std::nullopt;
    return dataSet.rawValue(element);
}

std::uint32_t valueMultiplicity(const Element *element)
{
    DcmObject *o = obj(element);
    if (!o)
        return 0;
    const DcmEVR evr = fileEvr(o);
    const Uint32 length = o->getLengthField();
    // A 10-byte value gives 10 for OB or UN and 5 for OW.
    if (length != DCM_UndefinedLength) {
        if (evr == EVR_OB || evr == EVR_UN)
            return length;
        if (evr == EVR_OW)
            return length / 2;
    }
    DcmElement *e = leafElement(element);
    // DCMTK counts string values by reading them; a value left in the file stays there.
    if (e && e->isaString() && !e->valueLoaded())
        return isSingleValuedString(evr) && length > 0 ? 1 : 0;
    return std::uint32_t(o->getVM());
}

VrCode listedVr(const Element *element)
{
    DcmObject *o = obj(element);
    if (!o)
        return 0;
    const DcmEVR evr = o->ident();
    if (evr != EVR_PixelData && evr != EVR_OverlayData)
        return DicomDataSet::vr(element);
    const char *name = DcmVR(fileEvr(o)).getVRName();
    return makeVr(name[0], name[1]);
}

std::optional<QByteArray> characterSetOf(const DicomDataSet &dataSet, const Element *element)
{
    // Goes outwards from the element, so the nearest item wins. An item that declares the
    // character set without a readable value ends the search as well, with an empty array and not
    // nullopt.
    for (const Element *p = dataSet.parent(element); p; p = dataSet.parent(p)) {
        if (!DicomDataSet::isItem(p))
            continue;
        for (const Element *e = dataSet.firstChild(p); e; e = dataSet.nextSibling(e)) {
            if (DicomDataSet::tag(e) == kSpecificCharacterSet)
                return upToZero(dataSet.rawValue(e).value_or(QByteArray()));
        }
    }
    if (const Element *declared = dataSet.findFirst(nullptr, kSpecificCharacterSet, true))
        return upToZero(dataSet.rawValue(declared).value_or(QByteArray()));
    return std::nullopt;
}

} // namespace platform::dicom
