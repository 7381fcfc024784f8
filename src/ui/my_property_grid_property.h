#pragma once

// Qt
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QVariant>

class CMyPropertyGridCtrl;

namespace platform {
class Graphics;
}

// A spin bound that was never set.
inline constexpr int kUnsetSpinBound = -99999;

// One row of a property grid: a value with a name and a description, or a group of rows. The
// value is a bool, an integer (signed or unsigned), a float or double, or a text, shown in the
// value column and edited in place. A row may offer a list of options, a spin control with
// bounds, a mask, a text limit and a password look. The grid owns its rows once added.
// User-interface thread only.
class CMyPropertyGridProperty : public QTreeWidgetItem {
public:
    // A value row. The edit mask and template go together (the template's '_' marks where a
    // mask character applies; its other characters are fixed); validChars limits what can be
    // typed.
    CMyPropertyGridProperty(const QString &name, const QVariant &value, const QString &description = QString(),
                            quintptr data = 0, const QString &editMask = QString(),
                            const QString &editTemplate = QString(), const QString &validChars = QString());
    // A group row. (No defaults on the longer form: a value row of a bool or an integer must
    // not read as a group with data.)
    explicit CMyPropertyGridProperty(const QString &groupName);
    CMyPropertyGridProperty(const QString &groupName, quintptr data, bool isValueList);
    ~CMyPropertyGridProperty() override;

    bool AddSubItem(CMyPropertyGridProperty *item);
    int GetSubItemsCount() const { return childCount(); }
    CMyPropertyGridProperty *GetSubItem(int index) const;
    CMyPropertyGridProperty *GetParent() const;
    bool IsGroup() const { return m_isGroup; }
    QString GetName() const { return m_name; }
    QString GetDescription() const { return m_description; }
    quintptr GetData() const { return m_data; }
    void SetData(quintptr data) { m_data = data; }
    CMyPropertyGridCtrl *GetGrid() const;

    QVariant GetValue() const { return m_value; }
    virtual void SetValue(const QVariant &value);
    // The value when editing began (or when the row was made).
    QVariant GetValueBeforeEdit() const { return m_valueBeforeEdit; }
    bool IsModified() const { return m_modified; }

    bool AddOption(const QString &option, bool insertUnique = true);
    void RemoveAllOptions() { m_options.clear(); }
    int GetOptionCount() const { return int(m_options.size()); }
    QString GetOption(int index) const { return m_options.value(index); }
    // Whether the options may be typed over.
    void AllowEdit(bool allow = true) { m_allowEdit = allow; }
    bool IsAllowEdit() const { return m_allowEdit; }
    void Enable(bool enable = true);
    bool IsEnabled() const { return m_enabled; }
    // A spin control beside the edit, bounded by min and max.
    void EnableSpinControl(bool enable = true, int min = 0, int max = 0);
    bool HasSpinControl() const { return m_spin; }
    // The number is only stepped with the spin control (and Up and Down), never typed.
    void SetSpinOnly(bool spinOnly = true) { m_spinOnly = spinOnly; }
    bool IsSpinOnly() const { return m_spinOnly; }
    int GetSpinMin() const { return m_spinMin; }
    int GetSpinMax() const { return m_spinMax; }

    // Characters the in-place edit takes; 0 takes any number.
    void SetMaxTextLength(int length) { m_maxTextLength = length; }
    int GetMaxTextLength() const { return m_maxTextLength; }
    // The value shows as one '*' per character and is typed unseen.
    void SetPasswordMode(bool on) { m_password = on; }
    bool IsPasswordMode() const { return m_password; }

    // The value as text.
    virtual QString FormatProperty() const;
    // Draws the value in rect (the value column of the row); returns the text drawn.
    virtual QString OnDrawValue(platform::Graphics &g, const QRect &rect) const;

    // --- In-place editing (the grid calls these) ------------------------------------------------
    // The editor for the value, a child of parent; null when the value cannot be edited.
    virtual QWidget *CreateInPlaceEdit(QWidget *parent);
    // Editing has begun in the editor made above.
    virtual bool OnEdit();
    // Takes the edited text as the value; false refuses it and editing goes on.
    virtual bool OnUpdateValue();
    // Editing ends: the range check runs while the editor still exists, then it goes.
    virtual void OnDestroyWindow();
    bool IsInPlaceEditing() const { return m_editor != nullptr; }
    QWidget *GetInPlaceWnd() const { return m_editor; }
    QLineEdit *GetInPlaceEdit() const { return m_edit; }
    QComboBox *GetComboBox() const { return m_combo; }
    // The text in the editor now.
    QString GetEditText() const;
    void SetEditText(const QString &text);

    // A mask and template of the row, as Qt's input mask; empty when they do not go together.
    static QString ToInputMask(const QString &mask, const QString &editTemplate);

protected:
    // The value `text` stands for, in the type of the current value; invalid when it stands for
    // none.
    virtual QVariant ParseValue(const QString &text) const;

    QString m_name;
    QString m_description;
    quintptr m_data = 0;
    bool m_isGroup = false;
    bool m_isValueList = false;
    QVariant m_value;
    QVariant m_valueBeforeEdit;
    bool m_modified = false;
    QStringList m_options;
    bool m_allowEdit = true;
    bool m_enabled = true;
    bool m_spin = false;
    bool m_spinOnly = false;
    int m_spinMin = kUnsetSpinBound;
    int m_spinMax = kUnsetSpinBound;
    QString m_editMask, m_editTemplate, m_validChars;
    int m_maxTextLength = 0;
    bool m_password = false;

    QPointer<QWidget> m_editor;
    QPointer<QLineEdit> m_edit;
    QPointer<QComboBox> m_combo;
};

// An integer row that refuses a number outside [minimum, maximum] with a message; a minimum
// above the maximum bounds nothing.
class CBoundedNumberSubProp : public CMyPropertyGridProperty {
public:
    CBoundedNumberSubProp(const QString &name, const QVariant &value, int minimum, int maximum,
                          const QString &description = QString());
    bool OnUpdateValue() override;
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }

private:
    int m_minimum;
    int m_maximum;
};

// A colour row, shown as "r,g,b" beside a swatch; an invalid colour is the automatic one. Its
// editor takes "r,g,b" typed, or a colour picked from the palette button beside it ("Other..."
// asks with the colour dialog; the automatic button, when enabled, picks the automatic colour).
// A pick is a change of the row at once.
class CMyPropertyGridColorProperty : public CMyPropertyGridProperty {
public:
    CMyPropertyGridColorProperty(const QString &name, const QColor &color, const QString &description = QString(),
                                 quintptr data = 0);
    QColor GetColor() const { return m_value.value<QColor>(); }
    void SetColor(const QColor &color) { SetValue(color); }
    // The choice of the automatic colour (an invalid colour as the value) under `label`; the
    // owner decides what it stands for, `automatic` is kept for it.
    void EnableAutomaticButton(const QString &label, const QColor &automatic = QColor());
    QString GetAutomaticLabel() const { return m_automaticLabel; }
    QColor GetAutomaticColor() const { return m_automaticColor; }
    // The choice that opens the colour dialog, under `label`.
    void EnableOtherButton(const QString &label);
    QString FormatProperty() const override;
    QString OnDrawValue(platform::Graphics &g, const QRect &rect) const override;
    // The choices in a list, the current colour first.
    QWidget *CreateInPlaceEdit(QWidget *parent) override;

protected:
    QVariant ParseValue(const QString &text) const override;

private:
    QString m_automaticLabel;
    QColor m_automaticColor;
    QString m_otherLabel;
};
