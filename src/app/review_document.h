#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/review_study_table.h"
#include "platform/regular_file.h"

// The text of a review file as it stands on disk, with where each of its records lies: what a
// save changes in place and what a start reads without decoding years of records. Nothing is
// changed once parsed, so that one document is shared by the table's records that have not
// been looked at yet and by saves on other threads.
//
// A save that replaces a few lines makes a document that shares the text and the index of the
// one before and holds only the new lines: the cost of a save is what changed, and its write
// copies the unchanged stretches straight from the text read. A save onto a text not indexed yet
// (read again because another process saved it) looks at the sections of the studies it changes
// alone and writes them anew beside the text it shares, which stays unindexed.
//
// Lines keep their bytes: a line that is not understood (damaged, of a kind no version reads,
// bytes that are not UTF-8) is written back as it was read wherever its record is not changed,
// and a changed record's line keeps the bytes of the stretches that read as Latin-1 and are
// written again as they were read (lineBytes()).
//
// A text read from disk is at first only searched for its section headers, which the lookup of a
// study needs, while splitting years of records into lines takes a tenth of a second and more:
// its lines are indexed once, the first time a save (or anything else that walks them) asks, on
// the save's thread, not while a start shows its first image.
class ReviewDocument {
public:
    enum class Kind : quint8 { Other, Section, Status, Image };
    struct Line {
        qint64 offset = 0; // into its chunk
        qint32 length = 0; // without its '\n' (a '\r' before it stays)
        Kind kind = Kind::Other;
        quint16 chunk = 0; // the text it lies in: the first, or one of lines replaced later
        qint32 study = -1; // the section it lies in (a section: its own key); -1 outside a valid one
        qint32 image = -1; // an image record: its key
    };
    // Where a study's lines lie: its records in file order (the first status, the first record
    // of each image key) and its last line that is not blank, after which a new record goes.
    struct Study {
        std::vector<qint32> records;
        qint32 status = -1;
        qint32 last = -1;
        // (image key, line) of each record, by key: a flat list per study instead of a table of
        // every image of the file, whose hundred thousand nodes made a save of years of records
        // fault in megabytes of fresh memory twice (the file's text and the other file's).
        std::vector<std::pair<qint32, qint32>> images;
        // (image key, line) of each base line (baseLineOf()), in file order; -1 for the status's.
        std::vector<std::pair<qint32, qint32>> bases;
    };

    // Private-profile layout: "[name]" opens a section, "key=value" lines belong to the last one,
    // names and values trimmed, ";" starts a comment line. A section whose name is not a study
    // key (or is -1), a record that does not decode and a second record of a key are not read,
    // and are kept. UTF-8 with or without a byte-order mark, UTF-16LE with a mark (held as
    // UTF-8 from then on), a stretch of a line that is not UTF-8 read as Latin-1 (lineText()).
    static std::shared_ptr<const ReviewDocument> parse(QByteArray bytes, const platform::FileStamp &stamp = {});
    // The same for a text held elsewhere (platform::makeLargeText()), which the document keeps.
    static std::shared_ptr<const ReviewDocument> parse(std::shared_ptr<const QByteArray> text,
                                                       const platform::FileStamp &stamp = {});

    // Splits the text into its lines and indexes them, unless that is done: the accessors of the
    // lines below call it. Safe from any thread; a second caller waits for the first.
    void index() const;
    bool indexed() const { return m_indexed.load(std::memory_order_acquire); }
    // Tests only, while no document is indexed: called as a document's indexing begins.
    static void setIndexStepForTesting(std::function<void()> beforeIndexing);
    // The keys of the study sections the file holds (in no order), indexed or not.
    std::vector<qint32> studyKeys() const;
    // Whether the file has a section of that key, indexed or not.
    bool hasStudy(qint32 key) const;

    // The whole text (joined once when saves replaced lines), and its size.
    QByteArray bytes() const;
    qsizetype size() const;
    // The text in a few long stretches, in order, each straight from where it is held; false
    // when `write` refuses one (and then no further stretch is given).
    bool writeStretches(const std::function<bool(QByteArrayView)> &write) const;
    const std::vector<Line> &lines() const
    {
        index();
        return m_lines;
    }
    bool finalNewline() const { return m_finalNewline; }
    // The text was not UTF-8 on disk (UTF-16): written again in UTF-8 at the next save.
    bool converted() const { return m_converted; }
    // The file's version this text was read from or written as; a stamp that does not exist
    // when that is not known.
    const platform::FileStamp &stamp() const { return m_stamp; }

    QByteArrayView raw(const Line &line) const
    {
        return QByteArrayView(*m_chunks[line.chunk]).sliced(line.offset, line.length);
    }
    QByteArrayView raw(qint32 line) const { return raw(lines()[size_t(line)]); }

    // The study's lines, or null when the file has no section of that key.
    const Study *study(qint32 key) const;
    const std::unordered_map<qint32, Study> &studies() const
    {
        index();
        return m_index->studies;
    }
    // The line of the image's record in the study, or -1.
    qint32 imageLine(qint32 study, qint32 image) const;
    // Every line of the study that holds the image's key: its record's line, then the later lines
    // of the key (no records while that one is there, but the record once it is gone).
    std::vector<qint32> imageLines(qint32 study, qint32 image) const;

    // A line's text. A line is read in stretches that end at ';' or '@' (a record of a list, a
    // field): each stretch that is UTF-8 as such, any other as Latin-1 (files of older versions,
    // records no version reads), which keeps every byte as a character.
    static QString lineText(QByteArrayView raw);
    // The bytes of the line of text `text` that replaces the line `before` (empty: none): a
    // stretch whose text a stretch of `before` read as Latin-1 gave takes that stretch's bytes
    // again, any other is UTF-8. A record kept as it was read keeps its bytes whatever else on the
    // line changes, and lineText() of the bytes is `text`.
    static QByteArray lineBytes(QStringView text, QByteArrayView before);

    // The records of one line: the study's status text, an image record.
    QString statusOf(qint32 line) const;
    bool imageOf(qint32 line, _REVIEW_IMAGE_INFO_ *image) const;

    // The study's records as a table holds them (its first status, the first record of each
    // image key); `withStatus` false leaves the status to a file read before.
    void addRecords(qint32 key, _REVIEW_STUDY_INFO_ &study, bool withStatus) const;

    // A file in a user's own data folder keeps, beside each record of its own, the record of the
    // program folder's file that it was changed from (its base), written by the same save as the
    // record: a comment line in the record's study section, which every reader of the file skips.
    //   ;base StudyStatus=<the study's view state, escaped as the status is>
    //   ;base <InstanceKey>=<the encoded image record>
    // Whether `raw` is such a line; `image` then holds its image key, or -1 for the status's.
    static bool baseLineOf(QByteArrayView raw, qint32 *image = nullptr);
    static QByteArray baseStatusLine(const QString &status);
    static QByteArray baseImageLine(const _REVIEW_IMAGE_INFO_ &image);
    // The bases the study's sections keep (the first line of each key; a line that does not decode
    // is none) into `bases`, whose StudyKey the caller sets: its status and images. False when
    // the sections hold no base line.
    bool addBases(qint32 key, _REVIEW_STUDY_INFO_ &bases) const;
    // A file that keeps its bases so holds, outside every study's section, the section header
    // basesInsideHeader() (with nothing in it): an earlier version's file of bases beside it is
    // of an older save, whatever its studies. Whether this text holds it.
    static QByteArrayView basesInsideHeader();
    bool keepsBasesInside() const;

    // Set once, by the save that wrote the text, before the document is shared.
    void setStamp(const platform::FileStamp &stamp) { m_stamp = stamp; }

    // A line a save puts at the end of the text, with what it is.
    struct NewLine {
        QByteArray raw; // without '\n'
        Kind kind = Kind::Other;
        qint32 study = -1;
        qint32 image = -1;
    };

    // The texts its lines lie in, which another document may share (withLinesReplaced()).
    const std::vector<std::shared_ptr<const QByteArray>> &texts() const { return m_chunks; }

    // The sections of a few studies of a text not yet indexed: a save that changes a few records
    // of years of them looks at their sections alone (sectionsOf()), and the document it writes
    // holds the other sections where they lie in the text read (withSectionsRewritten()).
    struct Region {
        quint16 chunk = 0;
        qsizetype begin = 0; // its header line
        qsizetype end = 0;   // after its last line's '\n'
        qint32 firstLine = 0; // in `lines`
    };
    struct SectionLines {
        // The regions' lines alone, in turn, each region's from its header on, indexed as
        // index() indexes a text: its line numbers are its own.
        std::shared_ptr<const ReviewDocument> lines;
        std::vector<Region> regions;
    };
    // The sections of the given study keys (those the text holds), or none when the text is
    // indexed already (its lines then cost nothing), does not end with a line break, or when the
    // sections, with what earlier saves put beside the text, hold more than a quarter of it: a
    // save that changes most of the file is written anew from the whole index.
    static std::optional<SectionLines> sectionsOf(const std::shared_ptr<const ReviewDocument> &doc,
                                                  const std::vector<qint32> &keys);
    // The document with the lines of `sections` (numbered as there) replaced, dropped where
    // `dropped` says (empty: none), followed by `inserted` (after line, the line; those after
    // one line in their order), and `appended` at the end; every other line stays where it lies
    // in the texts held, which the new document shares. Not indexed, as `doc`. Null when a
    // section would lose its header line and keep other lines.
    static std::shared_ptr<ReviewDocument> withSectionsRewritten(const std::shared_ptr<const ReviewDocument> &doc,
                                                                 const SectionLines &sections,
                                                                 std::vector<std::pair<qint32, QByteArray>> replaced,
                                                                 std::vector<std::pair<qint32, NewLine>> inserted,
                                                                 const std::vector<char> &dropped,
                                                                 std::vector<NewLine> appended);

    // The document with the given lines' texts replaced (line, its new text without '\n'; in
    // any order, each line once), each keeping its kind, study and image key, so that it shares
    // the index of `doc`, and its text too: only the new lines are held beside it. When the lines
    // replaced over time have grown too many to keep beside the text, the text is written anew,
    // unless most of the new lines lie in one of the texts `lent` (another document's, the lines
    // followed by '\n' there): that text is then shared, and only the other lines are copied.
    // Lines `inserted` (after line, the line; a study's new record after its last line, in any
    // order, those after one line in theirs) go among the others, and lines `appended` (a study
    // the file lacked) after the last; either needs the text of `doc` to end with '\n', and only
    // then is the index copied, to take them.
    static std::shared_ptr<ReviewDocument> withLinesReplaced(const std::shared_ptr<const ReviewDocument> &doc,
                                                             std::vector<std::pair<qint32, QByteArray>> lines,
                                                             std::vector<NewLine> appended = {},
                                                             const std::vector<std::shared_ptr<const QByteArray>> &lent = {},
                                                             std::vector<std::pair<qint32, NewLine>> inserted = {});

private:
    friend class ReviewDocumentBuilder;
    friend class ReviewDocumentReader;
    struct Index {
        std::unordered_map<qint32, Study> studies;
    };
    // Where the sections of a study key lie in the text read, in file order: from the line after
    // the header to the start of the next header (or the text's end, with its final line break),
    // in chunk `chunk`.
    struct Stretch {
        qsizetype begin = 0;
        qsizetype end = 0;
        qsizetype header = 0; // the header line's start
        quint16 chunk = 0;
    };
    // A stretch of a chunk that is a run of whole lines of the text, each with its '\n' but for
    // the text's last where it has none.
    struct Piece {
        quint16 chunk = 0;
        qsizetype begin = 0;
        qsizetype end = 0;
    };

    // The rebuild of withLinesReplaced() with the text lent that gives most of the new lines
    // shared (as chunk 0), when it gives most of them; else null. `size`: the new text's.
    static constexpr size_t kMostLentTexts = 8;
    static std::shared_ptr<ReviewDocument> sharingLentText(const ReviewDocument &doc,
                                                           std::shared_ptr<ReviewDocument> &out,
                                                           const std::vector<std::pair<qint32, QByteArray>> &lines,
                                                           const std::vector<NewLine> &appended,
                                                           const std::vector<std::shared_ptr<const QByteArray>> &lent,
                                                           qsizetype size);
    void indexLines() const;
    // Splits the pieces (in text order) into lines, and indexes them into m_lines and m_index;
    // the first line of the piece that begins at `textStart` is the text's first (which a
    // byte-order mark may open). The number of each piece's first line goes to `firstLines`,
    // when not null.
    void indexPieces(const std::vector<Piece> &pieces, const Piece *textStart, std::vector<qint32> *firstLines) const;
    // The text's pieces, in order: the first chunk whole, or those withSectionsRewritten() left.
    std::vector<Piece> textPieces() const;
    // The text is the first chunk as it stands (read, built or written anew).
    bool wholeFirstChunk() const { return m_chunks.size() == 1 && !m_partOfChunk; }
    // Takes a line added at the end (number `line`) into the index; `inOrder` false leaves the
    // study's images unordered until sortImages().
    static void indexAdded(Index &index, qint32 line, QByteArrayView raw, Kind kind, qint32 study, qint32 image,
                           bool inOrder = true);
    // Orders a study's images by key, each key once (its first line); the later lines of a key are
    // given to `repeated`, when not null.
    static void sortImages(Study &study, std::vector<qint32> *repeated);
    void addRecordsFromSections(qint32 key, _REVIEW_STUDY_INFO_ &study, bool withStatus) const;

    // The first chunk holds the text as read or built; each later one the lines a save replaced.
    std::vector<std::shared_ptr<const QByteArray>> m_chunks;
    // Until indexed (a text read: the first time a caller asks), only the sections are known.
    std::unordered_map<qint32, std::vector<Stretch>> m_sections;
    // Made by withSectionsRewritten(): the text is these pieces, in order, indexed or not.
    std::vector<Piece> m_pieces;
    bool m_inPieces = false;
    // The text is less than the first chunk (its lines or its pieces tell), though it is the
    // only one.
    bool m_partOfChunk = false;
    mutable std::once_flag m_indexOnce;
    mutable std::atomic<bool> m_indexed {true};
    mutable std::vector<Line> m_lines;
    mutable std::shared_ptr<const Index> m_index;
    bool m_finalNewline = true;
    bool m_converted = false;
    platform::FileStamp m_stamp;
    // Whether the text holds basesInsideHeader(): 1, 0, or -1 (not known yet: looked for once).
    mutable std::atomic<int> m_basesInside {-1};
};

// Builds a document line by line (a save's merge writes its result this way), indexing each
// line as it comes; the kinds are the caller's.
class ReviewDocumentBuilder {
public:
    explicit ReviewDocumentBuilder(qsizetype reserve = 0);
    // A line whose kind, study and image are known.
    void add(QByteArrayView raw, ReviewDocument::Kind kind, qint32 study, qint32 image);
    std::shared_ptr<ReviewDocument> finish(bool finalNewline);

private:
    std::shared_ptr<ReviewDocument> m_doc;
    std::shared_ptr<ReviewDocument::Index> m_index;
    QByteArray m_bytes;
    qsizetype m_used = 0;
};

// Reads a text again (the file another process saved since this one read or wrote it) against
// the document read or written before, in runs of whole lines as they come off the disk into one
// small buffer: each study section whose bytes are those of the section of its key before (the
// first of a key the first, and so on) stays where the document before holds it, and only the
// other stretches of the text are copied. A save after another process's then costs what that
// process changed, not a copy of years of records into fresh memory. The document made is the
// one parse() makes of the whole text in everything it gives: its bytes, sections, lines,
// records and stamp. It holds the texts of the document before that it shares (each at least
// half used by it: a text mostly replaced is not kept alive for a few sections) and one text of
// the stretches copied.
class ReviewDocumentReader {
public:
    // Whether a text can be read against `known`: a document with the sections of its text
    // known (read, or written a few sections at a time) in not too many texts.
    static bool canReadAgainst(const ReviewDocument &known);
    // `sizeHint`: the text's size as far as known (the file's), for the copy's room.
    ReviewDocumentReader(std::shared_ptr<const ReviewDocument> known, qsizetype sizeHint);
    // The text's next run of whole lines, each with its '\n' but the text's last. False when the
    // text is one this reading does not take (UTF-16, held as UTF-8 once read whole) or the runs
    // are not whole lines: the caller then reads the text whole.
    bool add(QByteArrayView lines);
    // The document of the text added, with its stamp; null when add() refused.
    std::shared_ptr<const ReviewDocument> finish(const platform::FileStamp &stamp);

private:
    // A stretch of the text, in order: where it lies, and the study section it is.
    struct Region {
        qint32 source = -1; // a text of the document before, or -1: the copy
        qsizetype begin = 0;
        qsizetype end = 0;
        qint32 key = -1; // the study whose section it is, or -1 (text before any section, a section of no study)
        qsizetype body = 0; // its header line's length with its '\n'
    };
    enum class State : quint8 { Copying, Comparing, Compared };
    // Takes data[at, size), a run of whole lines of the text; false when they are not.
    bool take(const char *data, qsizetype at, qsizetype size);
    // Opens the region of the section whose header line begins at data[at]; the position to go on from.
    qsizetype open(const char *data, qsizetype at, qsizetype size, qsizetype headerLength, qint32 key);
    // The text parts from the section before at `matched` bytes into the region, with data[at] the
    // byte there: the region is copied from then on; the position to go on from (the line's start).
    qsizetype part(const char *data, qsizetype at, qsizetype size);
    void close();

    std::shared_ptr<const ReviewDocument> m_known;
    std::unordered_map<qint32, size_t> m_seen; // the sections of each key met so far
    QByteArray m_copied;
    std::vector<Region> m_regions;
    Region m_region; // the one being read: at first the text before any section
    State m_state = State::Copying;
    QByteArrayView m_candidate; // Comparing, Compared: the bytes of the section before
    qsizetype m_matched = 0;
    qint64 m_at = 0; // the text's bytes taken
    char m_lastByte = '\n';
    bool m_refused = false;
};

// What the review file's reads and saves reach inside a table. Hold the table's lock().
struct ReviewTableAccess {
    using Table = _REVIEW_STUDY_TABLE_;
    using Part = Table::Part;
    using Parts = Table::Parts;

    static _REVIEW_STUDY_INFO_ *find(const Table &table, qint32 key) { return table.find(key); }
    // Removes the study and records its deletion for the next save.
    static bool remove(Table &table, qint32 key)
    {
        const bool decoded = table.m_studies.erase(key) > 0;
        table.m_beneath.erase(key);
        const bool read = table.m_pending.erase(key) > 0;
        if (table.m_baseKeys.count(key) || read)
            table.m_removed[key] = ++table.m_removals;
        return read || decoded;
    }
    // The deletions not yet saved, by key, each with its number.
    static std::map<qint32, quint64> &removed(Table &table) { return table.m_removed; }
    // The studies decoded so far, and their records as the file at FileBasePath held them.
    static Table::StudyMap &decoded(const Table &table) { return table.m_studies; }
    static Table::StudyMap &fileBase(const Table &table) { return table.m_fileBase; }
    // The decoded studies' records as the files read beneath gave them.
    static Table::StudyMap &beneath(const Table &table) { return table.m_beneath; }
    // The studies not decoded yet.
    static std::map<qint32, Parts> &pending(const Table &table) { return table.m_pending; }
    // The bases of an earlier version's file (Table::SetChangeBases()).
    static Table::StudyMap &earlierBases(Table &table) { return table.m_changeBases; }
    static std::set<qint32> &baseKeys(Table &table) { return table.m_baseKeys; }
    static std::shared_ptr<const ReviewDocument> &fileDocument(Table &table) { return table.m_fileDocument; }
};
