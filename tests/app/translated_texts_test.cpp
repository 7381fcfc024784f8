// Every text the program shows through the language table has an entry in every shipped table.
//
// The test reads the sources under src/ and collects the English literals that reach the table:
//  - a literal (or adjacent literals) given to one of the translating calls below, directly or
//    inside QStringLiteral(), QString::fromUtf8(), QString::fromLatin1() or QLatin1String();
//  - a literal given to a file's own helper that translates its argument, or in a file's table
//    of texts translated later (kFileTexts);
//  - every literal between the lines "// language table: begin" and "// language table: end"
//    (ribbon items, menu entries); a line inside such a range that ends with "// untranslated"
//    is left out.
// A failure lists each missing text with where it is used and a section ready to append to the
// table. Number a new section after the table's last one; the English table repeats the text as
// its translation.
#include "config_test_support.h"

// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
// std
#include <map>
// Local
#include "app/multi_language.h"
#include "test_data.h"

namespace {

// Calls that pass their text argument to the language table wherever they appear.
constexpr const char *kTranslatingCalls[] = {"Translate", "TranslateUiText", "TranslateText", "FormatCellText",
                                             "uiText",    "translated",      "translate",     "tr"};

// Names in one file whose literals are translated: a helper that translates its argument
// ("name(...)"), or a table of texts translated later ("name[] = {...}", "name = {...}").
// "for" takes the literals of a loop's list ("for (const char *t : {...})").
struct FileTexts {
    const char *file; // below src/
    const char *name;
};
constexpr FileTexts kFileTexts[] = {
    {"frames/studylist/main_frame_worklist.cpp", "showMessage"},
    {"frames/studylist/study_list_search.cpp", "show"},
    {"frames/studylist/study_list_ribbon_builder.cpp", "withTip"},
    {"frames/studylist/study_list_ribbon_builder.cpp", "makeDate"},
    {"frames/studylist/study_list_ribbon_builder.cpp", "calendarButton"},
    {"frames/studylist/study_list_ribbon_builder.cpp", "titles"},
    {"frames/studylist/study_list_ribbon_builder.cpp", "ranges"},
    {"frames/studylist/study_list_ribbon_builder.cpp", "for"},
    {"frames/viewer/dockable_pane_viewer_thumb.cpp", "addButton"},
    {"frames/viewer/image_context_menu.cpp", "item"},
    {"ui/ribbon/ribbon_context_menu.cpp", "adds"},
    {"ui/ribbon/ribbon_context_menu.cpp", "removes"},
    {"dicom/my_dicom_info_list_ctrl.cpp", "kTitles"},
    {"application/translation_caches.cpp", "keys"},
    {"anno/core/anno_text_table.cpp", "kResultLabels"},
    {"view/layout/study_viewer_commands.cpp", "items"},
    {"view/layout/ui_instance_viewer.cpp", "names"},
    {"view/layout/ui_study_viewer_cine.cpp", "names"},
    {"view/layout/ui_study_viewer_toolbars.cpp", "button"},
    {"dialogs/settings/preset_page_table.cpp", "kPageCaptions"},
    {"dialogs/settings/tool_style_table.cpp", "kMeasurement"},
    {"dialogs/settings/tool_style_table.cpp", "kVeterinary"},
    {"dialogs/settings/tool_style_table.cpp", "kFragment"},
};

struct Use {
    QString file;
    int line = 0;
};

QString sourceFolder()
{
    return QDir::cleanPath(testdata::fixture(QStringLiteral("../../src")));
}

// The value of a C++ string literal's body (without its quotes).
QString unescape(const QString &body)
{
    QByteArray out;
    const QByteArray in = body.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '\\' || i + 1 == in.size()) {
            out += c;
            continue;
        }
        const char e = in[++i];
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        case 'x': {
            int value = 0;
            while (i + 1 < in.size() && isxdigit(static_cast<unsigned char>(in[i + 1])))
                value = value * 16 + QByteArray(1, in[++i]).toInt(nullptr, 16);
            out += char(value);
            break;
        }
        default: out += e; break; // \" \' \\ \?
        }
    }
    return QString::fromUtf8(out);
}

const QString kLiteral = QStringLiteral(R"("(?:[^"\\\n]|\\.)*")");

// The text of one or more adjacent literals.
QString joinLiterals(const QString &literals)
{
    static const QRegularExpression one(kLiteral);
    QString text;
    for (auto it = one.globalMatch(literals); it.hasNext();) {
        const QString literal = it.next().captured();
        text += unescape(literal.mid(1, literal.size() - 2));
    }
    return text;
}

int lineOf(const QString &source, qsizetype offset)
{
    return int(source.left(offset).count(u'\n')) + 1;
}

// Comment lines blanked (their line breaks kept), so a call quoted in a comment counts for nothing.
QString withoutCommentLines(const QString &source)
{
    QStringList lines = source.split(u'\n');
    for (QString &line : lines)
        if (line.trimmed().startsWith(QLatin1String("//")))
            line.clear();
    return lines.join(u'\n');
}

// A picture's file name, pic("distance"), is never shown to the user.
QString withoutPictureNames(QString code)
{
    static const QRegularExpression pictureName(QStringLiteral(R"((?<![\w])pic\s*\(\s*"[^"]*"\s*\))"));
    return code.replace(pictureName, QStringLiteral("pic()"));
}

// The text between the bracket at `open` ('(' or '{') and its match, string and character
// literals skipped over; empty when it does not close.
QString argumentsOf(const QString &code, qsizetype open)
{
    const QChar opening = code[open];
    const QChar closing = opening == u'(' ? u')' : u'}';
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"' || c == u'\'') {
            for (++i; i < code.size() && code[i] != c; ++i)
                if (code[i] == u'\\')
                    ++i;
        } else if (c == opening) {
            ++depth;
        } else if (c == closing && --depth == 0) {
            return code.mid(open + 1, i - open - 1);
        }
    }
    return QString();
}

// Every literal in the arguments of each call counts: helpers take the text after an id
// ("addButton(id, text)") or wrap it ("withTip(button, title, description)").
void collectCalls(const QString &source, const QString &file, const QStringList &calls,
                  std::map<QString, std::vector<Use>> &texts)
{
    const QRegularExpression call(QStringLiteral(R"((?<![\w])(?:%1)\s*(?:\[[^\]]*\]\s*)?(?:=\s*)?[({])").arg(calls.join(u'|')));
    static const QRegularExpression literals(QStringLiteral(R"((?:%1\s*)+)").arg(kLiteral));
    const QString code = withoutPictureNames(withoutCommentLines(source));
    for (auto it = call.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype open = m.capturedEnd() - 1;
        const QString arguments = argumentsOf(code, open);
        for (auto lit = literals.globalMatch(arguments); lit.hasNext();) {
            const QRegularExpressionMatch l = lit.next();
            const QString text = joinLiterals(l.captured());
            if (!text.isEmpty())
                texts[text].push_back({file, lineOf(code, open + 1 + l.capturedStart())});
        }
    }
}

void collectTables(const QString &source, const QString &file, std::map<QString, std::vector<Use>> &texts)
{
    static const QRegularExpression literals(QStringLiteral("(?:%1\\s*)+").arg(kLiteral));
    const QStringList lines = source.split(u'\n');
    bool inside = false;
    QString range;
    int firstLine = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed == QLatin1String("// language table: begin")) {
            inside = true;
            range.clear();
            firstLine = i + 2;
            continue;
        }
        if (trimmed == QLatin1String("// language table: end")) {
            inside = false;
            // Adjacent literals on following lines are one text, as the compiler joins them.
            for (auto it = literals.globalMatch(range); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QString text = joinLiterals(m.captured());
                if (!text.isEmpty())
                    texts[text].push_back({file, firstLine + lineOf(range, m.capturedStart()) - 1});
            }
            continue;
        }
        if (!inside)
            continue;
        if (trimmed.startsWith(QLatin1String("//")) || trimmed.endsWith(QLatin1String("// untranslated")))
            range += u'\n';
        else
            range += withoutPictureNames(lines[i]) + u'\n';
    }
    EXPECT_FALSE(inside) << file.toStdString() << ": \"// language table: begin\" without its end line";
}

// With `only` empty: every translated literal. Otherwise the literals given to those calls or
// names anywhere (no tables).
std::map<QString, std::vector<Use>> translatedLiterals(const QStringList &only = {})
{
    std::map<QString, std::vector<Use>> texts;
    const QDir root(sourceFolder());
    QStringList global = only;
    if (only.isEmpty())
        for (const char *call : kTranslatingCalls)
            global << QString::fromLatin1(call);
    QDirIterator it(root.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        const QString name = root.relativeFilePath(path);
        QStringList calls = global;
        for (const FileTexts &entry : kFileTexts)
            if (only.isEmpty() && name == QLatin1String(entry.file))
                calls << QString::fromLatin1(entry.name);
        collectCalls(source, name, calls, texts);
        if (only.isEmpty())
            collectTables(source, name, texts);
    }
    return texts;
}

QString iniValue(const QString &text)
{
    QString value = text;
    value.replace(QLatin1String("\r\n"), QLatin1String("\\r\\n"));
    return value;
}

QStringList shippedLanguages()
{
    QStringList languages;
    GetAvailableLanguages(languages, ConfigFolderFixture::repositoryConfig() + QStringLiteral("/MultiLanguage"));
    return languages;
}

} // namespace

TEST(TranslatedTexts, TheScanFindsCallsAndTables)
{
    // Guards the scan itself: a pattern that silently matched nothing would pass everything.
    const std::map<QString, std::vector<Use>> texts = translatedLiterals();
    for (const char *known : {"Not possible to review your requested operation.", // Translate(QStringLiteral(...))
                              "Close Program",                                    // viewer ribbon table
                              "Show All Images",                                  // a file's helper
                              "Failed to load configuration files."}) {
        SCOPED_TRACE(known);
        EXPECT_TRUE(texts.count(QString::fromUtf8(known)));
    }
    EXPECT_GT(texts.size(), 300u);
    EXPECT_EQ(unescape(QStringLiteral(R"(a\r\nb \"c\" \\ \x41)")), QStringLiteral("a\r\nb \"c\" \\ A"));
}

TEST(TranslatedTexts, EveryTranslatedLiteralHasAnEntryInEveryShippedTable)
{
    const std::map<QString, std::vector<Use>> texts = translatedLiterals();
    const QStringList languages = shippedLanguages();
    ASSERT_GE(languages.size(), 2);
    for (const QString &language : languages) {
        CTorvexClinicMultiLanguage table;
        table.SetFolder(ConfigFolderFixture::repositoryConfig() + QStringLiteral("/MultiLanguage"));
        ASSERT_EQ(table.Load(language), 1) << language.toStdString();
        int next = 0;
        for (const auto &item : table.Items())
            next = std::max(next, item.ID + 1);
        QString missing;
        int count = 0;
        for (const auto &[text, uses] : texts) {
            if (table.HasText(text))
                continue;
            ++count;
            missing += QStringLiteral("; used at %1:%2\n[%3]\nID=%3\nTEXT=%4\nTRANS=%4\n\n")
                           .arg(uses.front().file)
                           .arg(uses.front().line)
                           .arg(next++)
                           .arg(iniValue(text));
        }
        EXPECT_EQ(count, 0) << "MultiLanguage_" << language.toStdString() << ".ini lacks " << count
                            << " text(s); append these sections (translated):\n"
                            << missing.toStdString();
    }
}

TEST(TranslatedTexts, ShippedTablesHoldTheSameTextsInUniqueSections)
{
    const QString folder = ConfigFolderFixture::repositoryConfig() + QStringLiteral("/MultiLanguage");
    std::map<QString, QSet<QString>> textsOf;
    for (const QString &language : shippedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        QFile file(QStringLiteral("%1/MultiLanguage_%2.ini").arg(folder, language));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Two sections of one name would let the first hide the second (two engineers appending).
        QSet<QString> sections;
        QSet<QString> texts;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (const QString &raw : lines) {
            const QString line = raw.trimmed();
            if (line.startsWith(u'[')) {
                EXPECT_FALSE(sections.contains(line)) << "section " << line.toStdString() << " appears twice";
                sections.insert(line);
            } else if (line.startsWith(QLatin1String("TEXT="))) {
                const QString text = line.mid(5);
                EXPECT_FALSE(texts.contains(text)) << "text appears twice: " << text.toStdString();
                texts.insert(text);
            }
        }
        textsOf[language] = texts;
    }
    const QSet<QString> &english = textsOf[QStringLiteral("English")];
    for (const auto &[language, texts] : textsOf) {
        SCOPED_TRACE(language.toStdString());
        for (const QString &text : english - texts)
            ADD_FAILURE() << "only in the English table: " << text.toStdString();
        for (const QString &text : texts - english)
            ADD_FAILURE() << "missing in the English table: " << text.toStdString();
    }
}

TEST(TranslatedTexts, CellTextsAreAmongTheTranslatedAtStart)
{
    // The study windows and cells show their texts from a cache the program fills at start from
    // the lists in application/translation_caches.cpp: a text missing there stays English.
    const std::map<QString, std::vector<Use>> cellTexts
        = translatedLiterals({QStringLiteral("FormatCellText"), QStringLiteral("TranslateText")});
    QFile caches(sourceFolder() + QStringLiteral("/application/translation_caches.cpp"));
    ASSERT_TRUE(caches.open(QIODevice::ReadOnly));
    std::map<QString, std::vector<Use>> cached;
    collectCalls(QString::fromUtf8(caches.readAll()), QStringLiteral("application/translation_caches.cpp"),
                 {QStringLiteral("keys")}, cached);
    ASSERT_FALSE(cached.empty());
    for (const auto &[text, uses] : cellTexts) {
        EXPECT_TRUE(cached.count(text)) << "add \"" << text.toStdString() << "\" (used at "
                                        << uses.front().file.toStdString() << ":" << uses.front().line
                                        << ") to ViewerTextKeys in application/translation_caches.cpp";
    }
}
