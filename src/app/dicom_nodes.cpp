/*
 * Restores the defaults of the node list and the character-set table, and guards their lookups
 * against positions outside the list. The character-set code is resolved from the default position
 * on first use and then cached, so a change of the position has to drop the cached code.
 */
#include "app/dicom_nodes.h"

#include "app/option_records.h"

#include <iterator>

void CDicomScpList::Reset()
{
    DefaultIndex = 0;
    Nodes.clear();
    TransferSyntaxNames = CompressionNameList();
}

_DICOM_SCP_ CDicomScpList::GetAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(Nodes.size()))
        return _DICOM_SCP_();
    // A std::list has no random access: this walks from the front, and the range check above keeps
    // it from passing the end.
    return *std::next(Nodes.begin(), index);
}

void CDicomScpList::RemoveAt(int index)
{
    if (index >= 0 && index < static_cast<int>(Nodes.size()))
        Nodes.erase(std::next(Nodes.begin(), index));
}

void _DICOM_OPTIONS_::Reset()
{
    if (CharSetNames.isEmpty()) {
        CharSetNames = {
            QStringLiteral("Default (ISO IR 6)"),      QStringLiteral("Latin 1 (ISO IR 100)"),
            QStringLiteral("Latin 2 (ISO IR 101)"),    QStringLiteral("Latin 3 (ISO IR 109)"),
            QStringLiteral("Latin 4 (ISO IR 110)"),    QStringLiteral("Latin 5 (ISO IR 148)"),
            QStringLiteral("Cyrillic (ISO IR 144)"),   QStringLiteral("Arabic (ISO IR 127)"),
            QStringLiteral("Greek (ISO IR 126)"),      QStringLiteral("Hebrew (ISO IR 138)"),
            QStringLiteral("Thai (ISO IR 166)"),       QStringLiteral("Japanese (ISO IR 13)"),
            QStringLiteral("Japanese (ISO IR 6, 87)"), QStringLiteral("Japanese (ISO IR 13, 87)"),
            QStringLiteral("Korean (ISO IR 6, 149)"),  QStringLiteral("Unicode (ISO IR 192)"),
            QStringLiteral("Chinese (GB18030)"),       QStringLiteral("Chinese (ISO IR 58)"),
        };
    }
    // Parallel to CharSetNames: position 5, "Latin 5", has code 9. An entry added to one list
    // needs its partner at the same position in the other.
    if (CharSetCodes.empty())
        CharSetCodes = {0, 1, 2, 3, 4, 9, 5, 6, 7, 8, 11, 10, 0x0D00, 0x0D0A, 0x0F00, 16, 17, 18};
    Default = 0;
    ResolvedCode = -1;
}

int _DICOM_OPTIONS_::GetDefaultCode()
{
    if (ResolvedCode == -1) {
        // Only the index used here falls back to 0; Default keeps the value it was given.
        const int index = Default >= 0 && Default < static_cast<int>(CharSetCodes.size()) ? Default : 0;
        ResolvedCode = CharSetCodes.empty() ? 0 : static_cast<int>(CharSetCodes[index]);
    }
    return ResolvedCode;
}

void _DICOM_OPTIONS_::SetCurrent(int index)
{
    if (index < 0 || index >= static_cast<int>(CharSetNames.size()))
        return;
    Default = index;
    // -1 marks the code as not looked up; without it GetDefaultCode would return the previous one.
    ResolvedCode = -1;
    GetDefaultCode();
}
