#pragma once

#include "platform/dicom/dicom_data_set.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>

namespace platform::dicom {
class TextDecoder;
}

// Character-set index: 0 none/ASCII, 1-9 ISO 8859-1..9 (IR 100, 101, 109, 110, 144, 127,
// 126, 138, 148), 10 IR 13, 11 IR 166 (Thai), 12 IR 14, 13 IR 87, 14 IR 159, 15 IR 149
// (Korean), 16 IR 192 (UTF-8), 17 GB18030, 18 IR 58 (Simplified Chinese).
inline constexpr int kCharacterSetCount = 19;

// The program's handle on one parsed DICOM file: load by path, an element cursor for
// look-ups relative to a sequence item, display text of any element by its VR, and text
// decoding under the data set's Specific Character Set (0008,0005).
//
// A wrapper belongs to one thread at a time. Element handles point into the loaded content
// and die with LoadFile and Reset.
class CMyDicomDS : public platform::dicom::DicomDataSet
{
public:
    using Element = platform::dicom::Element;
    using Tag = platform::dicom::Tag;

    CMyDicomDS();
    ~CMyDicomDS() override;

    // Loads the file; 0 on success, otherwise the adapter's status (errorText() says why)
    // and the wrapper is empty and not loaded. `flags` is accepted for callers that pass
    // the toolkit's load flags; none is defined.
    int LoadFile(const QString &path, int flags = 0);
    void Reset();
    bool IsLoaded() const { return m_loaded; }
    QString GetFilePath() const { return m_filePath; }

    void ResetCursor();
    void MoveToFirstElement();
    // A null element leaves the cursor's parent as it was.
    void SetCurrentElement(Element *element);
    Element *GetCurrentElement() const { return m_current; }

    // VR of a tag in the dictionary; 0 for a tag it does not know.
    static std::uint16_t GetTagVR(Tag tag);

    // Display text of the first element with the tag: searched on the current element's
    // level first, then in the whole data set. Empty when absent, of undefined length,
    // longer than 1024 bytes, without values, or of a VR that has no text (SQ).
    QString GetValueText(Tag tag);
    // GetValueText with `element` as the current element for the one call; tag 0 renders
    // the element itself. The cursor is restored afterwards.
    QString GetValueTextUnder(Tag tag, Element *element);

    int DetectCharacterSet();
    int GetCharacterSet();
    // The (0008,0005) value the data set's texts are decoded with (empty: none declared).
    QByteArray GetCharacterSetValue();

    // Writes a text value at the cursor: 0 stored, 214 no text or no element could be found
    // or made, 9 the tag's VR is not a text VR, 5 the value was refused. raw: the text is
    // stored as single-byte bytes whatever the VR.
    int SetValueText(Tag tag, const QString *text, int count, bool raw);

private:
    platform::dicom::TextDecoder &decoder();
    QString renderValue(Element *element);

    Element *m_cursorParent = nullptr;
    Element *m_current = nullptr;
    bool m_cursorReady = false;
    bool m_loaded = false;
    int m_characterSet = -1;
    QString m_filePath;
    std::unique_ptr<platform::dicom::TextDecoder> m_decoder;
    std::map<QByteArray, std::unique_ptr<platform::dicom::TextDecoder>> m_itemDecoders;
};

// The character set used for data sets that declare none (from the configuration); an
// index outside 0..18 counts as none.
void SetDefaultCharacterSet(int index);
int GetDefaultCharacterSet();

// The ISO 2022 escape sequence of every character-set index, in index order (empty for
// UTF-8 and GB18030, which have none).
QList<QByteArray> BuildIso2022EscapeTable();

// ISO 8859 part of an index: 1..9 give 28591..28599, anything else -1.
int CharacterSetToCodePage(int index);

// The Specific Character Set value that stands for an index ("ISO_IR 100", "\ISO 2022 IR 87").
QByteArray CharacterSetValue(int index);

// Decodes the bytes of a text value (up to the first zero byte) under a character-set
// index and trims it as the data set's texts are trimmed. ISO 2022 escape sequences in the
// bytes switch sets as the standard defines.
QString DecodeDicomText(const QByteArray &bytes, int characterSetIndex);
