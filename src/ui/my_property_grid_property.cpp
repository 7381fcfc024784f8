/*
 * Keeps the value of a grid row, draws it and carries an in-place edit from the editor widget back
 * to the stored value. An edit goes through CreateInPlaceEdit, which builds the widgets, then
 * OnEdit, OnUpdateValue and OnDestroyWindow. FormatProperty and ParseValue work as a pair: the
 * first gives the text that is drawn, edited and compared, the second turns edited text back into
 * a value, with an invalid QVariant meaning "leave the value alone". The bounded and colour rows
 * override parts of this path and leave storing and reporting to the base OnUpdateValue.
 */
#include "ui/my_property_grid_property.h"

// std
#include <algorithm>
#include <climits>
// Qt
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
// Local
#include "platform/graphics.h"
#include "platform/message_box_service.h"
#include "ui/my_global_data.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/ui_text.h"

namespace {

// Bool is not counted as a number here; CreateInPlaceEdit tests for it separately.
bool isNumberType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// The options of a bool row, FormatProperty and ParseValue all take their words from here and from
// falseText, so that a shown word can be matched again when it is read back.
QString trueText()
{
    return TranslateUiText(QStringLiteral("True"));
}

QString falseText()
{
    return TranslateUiText(QStringLiteral("False"));
}

// The edit of a row with a spin control: Up and Down step the number within the bounds.
class SpinLineEdit : public QLineEdit {
public:
    SpinLineEdit(int min, int max, QWidget *parent)
        : QLineEdit(parent)
        , m_min(min)
        , m_max(max)
    { }
    // Text that is no integer counts as 0, so Up on an empty edit gives 1 before the bounds apply.
    // With bounds 0 to 5, Up on "5" computes 6 and is clamped back to 5.
    void step(int by)
    {
        bool ok = false;
        const qlonglong value = text().trimmed().toLongLong(&ok);
        qlonglong next = (ok ? value : 0) + by;
        // Clamping needs both bounds set and in order; std::clamp is undefined when the low bound
        // is above the high one.
        if (m_min != kUnsetSpinBound && m_max != kUnsetSpinBound && m_min <= m_max)
            next = std::clamp<qlonglong>(next, m_min, m_max);
        setText(QString::number(next));
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Both keys are consumed here and do not reach QLineEdit.
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            step(event->key() == Qt::Key_Up ? 1 : -1);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    int m_min, m_max;
};

} // namespace

// --- Construction ------------------------------------------------------------------------------

CMyPropertyGridProperty::CMyPropertyGridProperty(const QString &name, const QVariant &value, const QString &description,
                                                 quintptr data, const QString &editMask, const QString &editTemplate,
                                                 const QString &validChars)
    : m_name(name)
    , m_description(description)
    , m_data(data)
    , m_value(value)
    , m_valueBeforeEdit(value)
    , m_editMask(editMask)
    , m_editTemplate(editTemplate)
    , m_validChars(validChars)
{
    setText(0, name);
    setToolTip(0, description);
    // A bool row becomes a fixed two-item list: having options makes CreateInPlaceEdit build a
    // combo box, and m_allowEdit being false keeps it from being typed over.
    if (value.typeId() == QMetaType::Bool) {
        m_options = {trueText(), falseText()};
        m_allowEdit = false;
    }
}

CMyPropertyGridProperty::CMyPropertyGridProperty(const QString &groupName)
    : CMyPropertyGridProperty(groupName, 0, false)
{
}

// A plain group spans its name across the columns, while a value list keeps its value column.
// Neither holds a value, so m_value stays invalid.
CMyPropertyGridProperty::CMyPropertyGridProperty(const QString &groupName, quintptr data, bool isValueList)
    : m_name(groupName)
    , m_data(data)
    , m_isGroup(true)
    , m_isValueList(isValueList)
{
    setText(0, groupName);
    setFirstColumnSpanned(!isValueList);
}

// The editor is a child of the widget given to CreateInPlaceEdit, not of this item, so it has to
// be deleted here. The QPointer is null if that parent has already destroyed it, and deleting null
// does nothing.
CMyPropertyGridProperty::~CMyPropertyGridProperty()
{
    delete m_editor.data();
}

// Takes ownership of the item on success, through addChild. On false (a null item, a row that is
// no group, or an item already placed somewhere) the caller still owns it.
bool CMyPropertyGridProperty::AddSubItem(CMyPropertyGridProperty *item)
{
    if (!item || !m_isGroup || item->parent() || item->treeWidget())
        return false;
    addChild(item);
    return true;
}

// The cast relies on every child being a CMyPropertyGridProperty, which holds as long as children
// are added through AddSubItem. An index out of range gives null.
CMyPropertyGridProperty *CMyPropertyGridProperty::GetSubItem(int index) const
{
    return static_cast<CMyPropertyGridProperty *>(child(index));
}

CMyPropertyGridProperty *CMyPropertyGridProperty::GetParent() const
{
    return static_cast<CMyPropertyGridProperty *>(parent());
}

CMyPropertyGridCtrl *CMyPropertyGridProperty::GetGrid() const
{
    return qobject_cast<CMyPropertyGridCtrl *>(treeWidget());
}

// Stores without setting m_modified or telling the grid; OnUpdateValue does both for user edits.
// The text is drawn from m_value and not kept in the item, so the viewport must be asked to
// repaint.
void CMyPropertyGridProperty::SetValue(const QVariant &value)
{
    if (m_isGroup)
        return;
    m_value = value;
    if (QTreeWidget *tree = treeWidget())
        tree->viewport()->update();
}

bool CMyPropertyGridProperty::AddOption(const QString &option, bool insertUnique)
{
    if (insertUnique && m_options.contains(option))
        return false;
    m_options << option;
    return true;
}

void CMyPropertyGridProperty::Enable(bool enable)
{
    m_enabled = enable;
    setDisabled(!enable);
}

// Turning the control off also drops the bounds, back to the unset marker that SpinLineEdit::step
// checks for.
void CMyPropertyGridProperty::EnableSpinControl(bool enable, int min, int max)
{
    m_spin = enable;
    m_spinMin = enable ? min : kUnsetSpinBound;
    m_spinMax = enable ? max : kUnsetSpinBound;
}

// --- Text ----------------------------------------------------------------------------------------

QString CMyPropertyGridProperty::FormatProperty() const
{
    if (m_isGroup)
        return QString();
    switch (m_value.typeId()) {
    case QMetaType::Bool:
        return m_value.toBool() ? trueText() : falseText();
    case QMetaType::Float:
    case QMetaType::Double:
        // The digits match what each type can hold: a float 0.1 widened to double is
        // 0.100000001490116 at 15 digits, but reads 0.1 at 7.
        return QString::number(m_value.toDouble(), 'g', m_value.typeId() == QMetaType::Float ? 7 : 15);
    default:
        return m_value.toString();
    }
}

// The type of the current value picks the conversion, and a failed one returns an invalid
// QVariant. Numbers and bool words are trimmed first, while plain text is returned as typed, with
// its spaces.
QVariant CMyPropertyGridProperty::ParseValue(const QString &text) const
{
    const QString t = text.trimmed();
    bool ok = false;
    switch (m_value.typeId()) {
    case QMetaType::Bool:
        if (t == trueText())
            return true;
        if (t == falseText())
            return false;
        return QVariant();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long: {
        const int v = t.toInt(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong: {
        const uint v = t.toUInt(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case QMetaType::LongLong: {
        const qlonglong v = t.toLongLong(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case QMetaType::ULongLong: {
        const qulonglong v = t.toULongLong(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case QMetaType::Float: {
        const float v = t.toFloat(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case QMetaType::Double: {
        const double v = t.toDouble(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    default:
        return text;
    }
}

QString CMyPropertyGridProperty::OnDrawValue(platform::Graphics &g, const QRect &rect) const
{
    if (m_isGroup && !m_isValueList)
        return QString();
    // FormatProperty is virtual, so a colour row gets its own text here. In password mode the
    // stars replace it before drawing, and the returned text is the starred one too.
    QString text = FormatProperty();
    if (m_password && !text.isEmpty())
        text = QString(text.size(), QLatin1Char('*'));
    const CMyPropertyGridCtrl *grid = GetGrid();
    const QColor color = !m_enabled ? GetGlobalData().clrGrayedText
        : grid                      ? grid->palette().color(QPalette::Text)
                                    : GetGlobalData().clrWindowText;
    LogFont font = GetGlobalData().fontRegular;
    if (grid)
        font.face = grid->font().family();
    if (m_modified)
        font.weight = 700;
    // DtNoPrefix keeps an '&' in a value visible instead of turning it into an underline.
    g.gdiDrawText(text, font.toFont(), color, rect.adjusted(3, 0, -3, 0),
                  platform::DtSingleLine | platform::DtVCenter | platform::DtNoPrefix | platform::DtEndEllipsis);
    return text;
}

// Walks both strings in step: '_' in the template takes a class from the mask, any other character
// is copied as fixed text. Mask " ddd  ddd" with template "(___) ___" gives "(000) 000". Unequal
// lengths or an empty string give an empty result, and CreateInPlaceEdit then sets no mask.
QString CMyPropertyGridProperty::ToInputMask(const QString &mask, const QString &editTemplate)
{
    if (mask.isEmpty() || editTemplate.isEmpty() || mask.size() != editTemplate.size())
        return QString();
    // These characters have a meaning in Qt's input masks, so a fixed one needs a backslash: mask
    // " dd" with template "N__" gives "\N00".
    static const QString meta = QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\;");
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (editTemplate[i] != QLatin1Char('_')) {
            if (meta.contains(editTemplate[i]))
                out += QLatin1Char('\\');
            out += editTemplate[i];
            continue;
        }
        // Every masked place may stay blank, as the template's blank shows.
        switch (mask[i].unicode()) {
        case 'D':
        case 'd':
            out += QLatin1Char('0');
            break;
        case 'C':
        case 'c':
            out += QLatin1Char('a');
            break;
        case 'A':
        case 'a':
            out += QLatin1Char('n');
            break;
        case '+':
            out += QLatin1Char('#');
            break;
        default:
            out += QLatin1Char('x');
            break;
        }
    }
    return out;
}

// --- Editing -------------------------------------------------------------------------------------

QWidget *CMyPropertyGridProperty::CreateInPlaceEdit(QWidget *parent)
{
    if (m_isGroup)
        return nullptr;
    const bool readOnly = !m_enabled || !m_allowEdit;
    // A spin-only row can still be stepped with the arrows although its text is read-only.
    const bool stepping = m_enabled && (m_allowEdit || m_spinOnly);
    auto *box = new QWidget(parent);
    box->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!m_options.isEmpty()) {
        auto *combo = new QComboBox(box);
        combo->setEditable(m_allowEdit && m_enabled);
        combo->addItems(m_options);
        // A value that is not among the options gives index -1, which selects nothing. An editable
        // combo box still shows it through setEditText below.
        combo->setCurrentIndex(int(m_options.indexOf(FormatProperty())));
        if (combo->isEditable())
            combo->setEditText(FormatProperty());
        combo->setEnabled(m_enabled);
        layout->addWidget(combo);
        m_combo = combo;
        // Null when the combo box is not editable; GetEditText then falls back to the current
        // item's text.
        m_edit = combo->lineEdit();
    } else {
        const bool typed = isNumberType(m_value) || m_value.typeId() == QMetaType::QString
            || m_value.typeId() == QMetaType::Bool || !m_value.isValid();
        // A value of another type gets an editor only if its own text parses back. A colour row
        // without options that holds an invalid colour and has no automatic label formats to an
        // empty string, so it gets none.
        if (!typed && !ParseValue(FormatProperty()).isValid()) {
            delete box;
            return nullptr;
        }
        QLineEdit *edit = m_spin ? new SpinLineEdit(m_spinMin, m_spinMax, box) : new QLineEdit(box);
        edit->setFrame(false);
        const QString inputMask = ToInputMask(m_editMask, m_editTemplate);
        if (!inputMask.isEmpty())
            edit->setInputMask(inputMask);
        // Escaping makes each character stand for itself inside the brackets: "0-9" admits '0',
        // '-' and '9', not the range of digits.
        if (!m_validChars.isEmpty())
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[%1]*").arg(
                                                                   QRegularExpression::escape(m_validChars))),
                                                               edit));
        edit->setText(FormatProperty());
        edit->setEchoMode(m_password ? QLineEdit::Password : QLineEdit::Normal);
        // Read-only blocks typing but not setText, which is how step changes the number.
        edit->setReadOnly(readOnly || m_spinOnly);
        layout->addWidget(edit);
        m_edit = edit;
        if (m_spin) {
            auto *arrows = new QWidget(box);
            auto *column = new QVBoxLayout(arrows);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            for (const bool up : {true, false}) {
                auto *button = new QToolButton(arrows);
                button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
                // Holding the button down keeps stepping.
                button->setAutoRepeat(true);
                // A click on an arrow leaves the keyboard focus where it is, in the edit.
                button->setFocusPolicy(Qt::NoFocus);
                button->setFixedWidth(14);
                button->setEnabled(stepping);
                // The cast is valid because m_spin also chose SpinLineEdit when the edit was made
                // above. Naming the edit as context ends the connection when the edit is
                // destroyed.
                auto *spinEdit = static_cast<SpinLineEdit *>(edit);
                QObject::connect(button, &QToolButton::clicked, spinEdit,
                                 [spinEdit, up] { spinEdit->step(up ? 1 : -1); });
                column->addWidget(button);
            }
            layout->addWidget(arrows);
        }
    }
    // From here until OnDestroyWindow, IsInPlaceEditing reports true.
    m_editor = box;
    return box;
}

// Must follow CreateInPlaceEdit, and returns false when that made no editor. The value is saved
// here so that GetValueBeforeEdit can return it after the edit is taken.
bool CMyPropertyGridProperty::OnEdit()
{
    if (!m_editor)
        return false;
    m_valueBeforeEdit = m_value;
    if (m_maxTextLength > 0 && m_edit)
        m_edit->setMaxLength(m_maxTextLength);
    return true;
}

QString CMyPropertyGridProperty::GetEditText() const
{
    if (m_edit)
        return m_edit->text();
    if (m_combo)
        return m_combo->currentText();
    return FormatProperty();
}

void CMyPropertyGridProperty::SetEditText(const QString &text)
{
    // The combo box is tested first because m_edit may be its own line edit. A list that cannot be
    // typed over ignores text it does not hold.
    if (m_combo) {
        // The list may hold more than the options (a colour row lists its colour first).
        const int index = m_combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            m_combo->setCurrentIndex(index);
        if (m_combo->isEditable())
            m_combo->setEditText(text);
    } else if (m_edit) {
        m_edit->setText(text);
    }
}

bool CMyPropertyGridProperty::OnUpdateValue()
{
    const QString text = GetEditText();
    // Comparing the shown text first protects digits that are not shown: a double
    // 0.30000000000000004 reads 0.3, and closing the editor untouched must not replace it with
    // 0.3.
    if (text == FormatProperty())
        return true;
    const QVariant parsed = ParseValue(text);
    // Text that is no value of the row's type leaves the value as it was.
    if (!parsed.isValid() || parsed == m_value)
        return true;
    // The value and the modified mark are set before the grid is told, so a handler that reads the
    // row sees its new state.
    SetValue(parsed);
    m_modified = true;
    if (CMyPropertyGridCtrl *grid = GetGrid())
        grid->OnPropertyChanged(this);
    return true;
}

void CMyPropertyGridProperty::OnDestroyWindow()
{
    if (CMyPropertyGridCtrl *grid = GetGrid())
        grid->CheckSpinRange(this);
    // The members are cleared before the editor is hidden, because hiding can move the focus and
    // code run by that must find the row no longer editing. deleteLater lets a handler of the
    // editor that is still running finish first.
    QWidget *editor = m_editor;
    m_editor = nullptr;
    m_edit = nullptr;
    m_combo = nullptr;
    if (editor) {
        editor->hide();
        editor->deleteLater();
    }
}

// --- Bounded number ------------------------------------------------------------------------------

namespace {
// The range message is on screen: a check that starts meanwhile (a focus change it caused) must
// not let the value through unchecked.
bool s_rangeMessageOpen = false;
} // namespace

CBoundedNumberSubProp::CBoundedNumberSubProp(const QString &name, const QVariant &value, int minimum, int maximum,
                                             const QString &description)
    : CMyPropertyGridProperty(name, value, description)
    , m_minimum(minimum)
    , m_maximum(maximum)
{ }

// Checks the range before the base class stores anything; false keeps the editor open with the
// refused text. With bounds 0 to 100, both "150" and "abc" bring the message.
bool CBoundedNumberSubProp::OnUpdateValue()
{
    const QString text = GetEditText();
    if (text == FormatProperty())
        return true;
    if (s_rangeMessageOpen)
        return false;
    bool ok = false;
    // Parsing in 64 bits lets a number such as 3000000000 be read and then refused by the int
    // limits, which apply even when the row's own bounds are out of order.
    const qlonglong number = text.trimmed().toLongLong(&ok);
    const bool bounded = m_minimum <= m_maximum;
    if (!ok || number < INT_MIN || number > INT_MAX || (bounded && (number < m_minimum || number > m_maximum))) {
        s_rangeMessageOpen = true;
        platform::messageBox(TranslateUiText(QStringLiteral("Value must be between %1 and %2."))
                                 .arg(m_minimum)
                                 .arg(m_maximum),
                             platform::MB_OK, GetGrid());
        s_rangeMessageOpen = false;
        return false;
    }
    const bool result = CMyPropertyGridProperty::OnUpdateValue();
    // The base class has reported this row if its value changed; the row it sits under, if there
    // is one, is reported after it.
    if (CMyPropertyGridProperty *parentRow = GetParent())
        if (CMyPropertyGridCtrl *grid = GetGrid())
            grid->OnPropertyChanged(parentRow);
    return result;
}

// --- Colour --------------------------------------------------------------------------------------

CMyPropertyGridColorProperty::CMyPropertyGridColorProperty(const QString &name, const QColor &color,
                                                           const QString &description, quintptr data)
    : CMyPropertyGridProperty(name, QVariant::fromValue(color), description, data)
{ }

QString CMyPropertyGridColorProperty::FormatProperty() const
{
    const QColor color = GetColor();
    if (!color.isValid())
        return m_automaticLabel;
    return QString::asprintf("%d,%d,%d", color.red(), color.green(), color.blue());
}

// The label becomes an option, so the row is edited in a combo box. It is also the text
// FormatProperty shows for an invalid colour and the text ParseValue turns back into one.
void CMyPropertyGridColorProperty::EnableAutomaticButton(const QString &label, const QColor &automatic)
{
    m_automaticLabel = label;
    m_automaticColor = automatic;
    if (!label.isEmpty())
        AddOption(label, true);
}

void CMyPropertyGridColorProperty::EnableOtherButton(const QString &label)
{
    m_otherLabel = label;
    if (!label.isEmpty())
        AddOption(label, true);
}

QWidget *CMyPropertyGridColorProperty::CreateInPlaceEdit(QWidget *parent)
{
    QWidget *editor = CMyPropertyGridProperty::CreateInPlaceEdit(parent);
    // The base class lists only the options, so a current colour such as "255,128,0" is put first
    // and selected. It goes into this combo box alone, not into m_options.
    if (QComboBox *combo = GetComboBox(); combo && combo->findText(FormatProperty()) < 0) {
        combo->insertItem(0, FormatProperty());
        combo->setCurrentIndex(0);
    }
    return editor;
}

QVariant CMyPropertyGridColorProperty::ParseValue(const QString &text) const
{
    // An invalid QColor wrapped in a QVariant is still a valid QVariant, so OnUpdateValue takes it
    // as a value: the automatic colour.
    if (!m_automaticLabel.isEmpty() && text == m_automaticLabel)
        return QVariant::fromValue(QColor());
    if (!m_otherLabel.isEmpty() && text == m_otherLabel) {
        // Parsing this label opens a dialog and waits for it. Cancelling gives an invalid colour,
        // returned as an empty QVariant, so the row keeps its value.
        const QColor chosen = QColorDialog::getColor(GetColor().isValid() ? GetColor() : m_automaticColor);
        return chosen.isValid() ? QVariant::fromValue(chosen) : QVariant();
    }
    // Needs exactly three whole numbers from 0 to 255, with spaces around them allowed: "255, 128,
    // 0" passes, "1,2" and "1,2,256" do not.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return QVariant();
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        rgb[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || rgb[i] < 0 || rgb[i] > 255)
            return QVariant();
    }
    return QVariant::fromValue(QColor(rgb[0], rgb[1], rgb[2]));
}

QString CMyPropertyGridColorProperty::OnDrawValue(platform::Graphics &g, const QRect &rect) const
{
    // In a row 20 high the swatch is 14 square, 3 in from the left and the top. The base class
    // gets a rectangle starting at 18 and adds its margin of 3, so the text starts at 21. An
    // automatic colour has no swatch but keeps the same indent.
    const int side = std::max(rect.height() - 6, 0);
    const QRect swatch(rect.left() + 3, rect.top() + (rect.height() - side) / 2, side, side);
    if (GetColor().isValid())
        g.gdiRectangle(QColor(118, 118, 118), 1, swatch, GetColor());
    return CMyPropertyGridProperty::OnDrawValue(g, rect.adjusted(side + 4, 0, 0, 0));
}
