#include "view/cell/image_info_texts.h"

// std
#include <atomic>
#include <optional>
// Qt
#include <QLocale>
#include <QStringList>
// Local
#include "app/date_time_format.h"
#include "app/image_layouts.h"
#include "app/tag_label_table.h"
#include "model/instance_attribute_info.h"
#include "model/my_dicom_ds.h"
#include "platform/dicom/dicom_dictionary.h"

using platform::dicom::DicomDictionary;
using platform::dicom::Element;
using platform::dicom::makeVr;

namespace {

std::atomic<const CImageInfoLayoutList *> g_layouts {nullptr};

bool isPseudoTemplateTag(std::uint32_t tag)
{
    return (tag >= pseudo_tag::WindowCenter && tag <= pseudo_tag::WindowLevel) || tag == pseudo_tag::Histogram
        || tag == pseudo_tag::ImageFilter;
}

// The stored template of a pseudo tag: its label for the prefix type and its own code in
// decimal where the live value goes.
QString pseudoTemplate(std::uint32_t tag, int prefixType)
{
    const QString code = QString::number(tag);
    if (tag == pseudo_tag::Histogram)
        return code;
    if (tag == pseudo_tag::WindowLevel) {
        const QString w = QString::number(pseudo_tag::WindowLevelWidth);
        const QString c = QString::number(pseudo_tag::WindowLevelCentre);
        switch (prefixType) {
        case 1:
            return QStringLiteral("Window Width %1 Window Center %2").arg(w, c);
        case 2:
            return QStringLiteral("W %1 L %2").arg(w, c);
        default:
            return w + QLatin1Char(' ') + c;
        }
    }
    struct Labels {
        std::uint32_t tag;
        const char *full;
        const char *shortForm; // %1 is the value
    };
    static const Labels labels[] = {
        {pseudo_tag::WindowCenter, "Window Center", "L %1"},
        {pseudo_tag::WindowWidth, "Window Width", "W %1"},
        {pseudo_tag::DisplayZoom, "Display Zoom", "Z %1"},
        {pseudo_tag::SpecifiedImageHeight, "Specified Image Height", "Height = %1 mm"},
        {pseudo_tag::ReversedImage, "Reversed Status", "RS %1"},
        {pseudo_tag::ImageFilter, "Image Filter", "IF %1"},
    };
    for (const Labels &l : labels) {
        if (l.tag != tag)
            continue;
        if (prefixType == 1)
            return QLatin1String(l.full) + QLatin1Char(' ') + code;
        if (prefixType == 2)
            return QString::fromLatin1(l.shortForm).arg(code);
        return code;
    }
    return code;
}

// "%.2f" of a number written in the C locale; nullopt for a piece that is no number.
std::optional<QString> twoDecimals(const QString &piece)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(piece.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return QString::asprintf("%.2f", v);
}

// Every non-empty piece between backslashes with two decimals; a piece that is no number
// stays as stored.
QString formatDecimals(const QString &value)
{
    QStringList out;
    for (const QString &piece : value.split(QLatin1Char('\\'))) {
        if (piece.isEmpty())
            continue;
        out << twoDecimals(piece).value_or(piece);
    }
    return out.join(QLatin1Char('\\'));
}

// The text of an element as stored: decimal strings keep their own digits, every other VR
// as the data set renders it.
QString elementText(CMyDicomDS *ds, Element *element)
{
    if (platform::dicom::DicomDataSet::vr(element) == makeVr('D', 'S')) {
        if (platform::dicom::DicomDataSet::valueLength(element) > 1024)
            return {};
        const auto values = ds->stringValues(element);
        if (!values)
            return {};
        QStringList parts;
        for (const QByteArray &v : *values)
            parts << QString::fromLatin1(v).trimmed();
        return parts.join(QLatin1Char('\\'));
    }
    return ds->GetValueTextUnder(0, element);
}

// The value of the tag: the top-level element's; when that is missing or empty and the
// dictionary knows the tag, the first element nested in a sequence, in data-set order.
QString valueOf(CMyDicomDS *ds, std::uint32_t tag, bool known)
{
    QString value;
    if (Element *top = ds->findFirst(nullptr, tag, true))
        value = elementText(ds, top);
    if (!value.isEmpty() || !known)
        return value;
    for (Element *e = ds->findFirst(nullptr, tag, false); e; e = ds->findNext(e, false)) {
        if (ds->level(e) > 0)
            return elementText(ds, e);
    }
    return value;
}

// The record's own text of the patient and study attributes a generated image carries.
std::optional<QString> recordText(const _INSTANCE_ATTRIBUTE_INFO_ &r, std::uint32_t tag)
{
    switch (tag) {
    case 0x00100010:
        return r.patientName;
    case 0x00100020:
        return r.patientId;
    case 0x00100030:
        return r.patientBirthDate;
    case 0x00101010:
        return r.patientAge;
    case 0x00100040:
        return r.patientSex;
    case 0x00104000:
        return r.patientComments;
    case 0x00081030:
        return r.studyDescription;
    default:
        return std::nullopt;
    }
}

// Acquisition Matrix holds frequency rows, frequency columns, phase rows and phase columns,
// two of them 0 ("0\256\192\0", "256\0\0\192"): shown as the two sizes, "256 x 192".
QString acquisitionMatrixText(const QString &value)
{
    const QStringList parts = value.split(u'\\');
    if (parts.size() != 4)
        return value;
    QStringList sizes;
    for (const QString &part : parts) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok)
            return value;
        if (n != 0)
            sizes << QString::number(n);
    }
    return sizes.size() == 2 ? sizes.join(QLatin1String(" x ")) : value;
}

void buildWithInstalledLayouts(CMyDicomDS *ds, _INSTANCE_ATTRIBUTE_INFO_ *record)
{
    if (const CImageInfoLayoutList *layouts = g_layouts.load())
        BuildImageTexts(*layouts, ds, record, true);
}

} // namespace

void FormatCornerTags(CMyDicomDS *ds, const _INSTANCE_ATTRIBUTE_INFO_ &record, const std::vector<std::uint32_t> &tags,
                      int prefixType, std::vector<IMAGE_TEXT> *out)
{
    if (!out)
        return;
    if (prefixType < 0 || prefixType > 2)
        prefixType = 0;
    for (const std::uint32_t tag : tags) {
        IMAGE_TEXT item;
        item.Tag = tag;
        if (isPseudoTemplateTag(tag)) {
            item.Value = pseudoTemplate(tag, prefixType);
            out->push_back(item);
            continue;
        }
        const std::optional<platform::dicom::TagEntry> entry = DicomDictionary::find(tag);
        QString value = ds ? valueOf(ds, tag, entry.has_value()) : QString();
        if (entry) {
            switch (entry->vr) {
            case makeVr('P', 'N'):
                value.replace(QLatin1Char('^'), QLatin1Char(' '));
                break;
            case makeVr('D', 'A'):
                value = FormatDicomDate(value);
                break;
            case makeVr('T', 'M'):
                value = FormatDicomTime(value);
                break;
            case makeVr('D', 'S'):
            case makeVr('F', 'D'):
            case makeVr('F', 'L'):
                if (!value.isEmpty())
                    value = formatDecimals(value);
                break;
            default:
                break;
            }
        }
        if (record.sourceKind == 2) {
            if (const std::optional<QString> own = recordText(record, tag))
                value = *own;
        }
        if (tag == 0x00181310)
            value = acquisitionMatrixText(value);

        QString label;
        if (prefixType == 1 && entry)
            label = entry->name;
        else if (prefixType == 2)
            label = TagLabelTable::instance().Lookup(tag);
        item.Label = label;
        // A missing value leaves its line blank, not a label alone ("FS"); the line keeps its
        // place so that the lines below stay where they are.
        if (value.trimmed().isEmpty())
            item.Value = QStringLiteral(" ");
        else
            item.Value = label.isEmpty() ? value : label + QLatin1Char(' ') + value;
        out->push_back(item);
    }
}

bool BuildImageTexts(const CImageInfoLayoutList &layouts, CMyDicomDS *ds, _INSTANCE_ATTRIBUTE_INFO_ *record,
                     bool displaySet)
{
    if (!ds || !record)
        return false;
    const _IMAGE_INFO_LAYOUT_ *layout = layouts.FindLayout(record->modality);
    if (!layout)
        return false;
    const std::vector<std::uint32_t> *corners[4]
        = {&layout->LeftTop, &layout->LeftBottom, &layout->RightTop, &layout->RightBottom};
    for (int corner = 0; corner < 4; ++corner) {
        std::vector<IMAGE_TEXT> &out = displaySet ? record->displayTexts(corner) : record->printTexts(corner);
        FormatCornerTags(ds, *record, *corners[corner], layout->PrefixType, &out);
    }
    return true;
}

void InstallImageTextBuilder(const CImageInfoLayoutList *layouts)
{
    g_layouts = layouts;
    _INSTANCE_ATTRIBUTE_INFO_::SetImageTextBuilder(layouts ? &buildWithInstalledLayouts : nullptr);
}
