#pragma once

// Qt
#include <QFile>
#include <QString>
#include <QTemporaryDir>
// Local
#include "app/process_objects.h"
#include "platform/message_box_service.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"
#include "ui/my_property_page.h"

namespace settings_test {

// The process objects, scripted message boxes and a base folder of its own for every test.
struct Environment {
    Environment();
    ~Environment();
    ProcessObjectsScope objects;
    platform::ScriptedMessageBoxService boxes;
    QTemporaryDir base;
};

// Writes a file with the given bytes; false when it could not be written.
bool writeFile(const QString &path, const QByteArray &bytes);

// Loads a language table "Test" made of (English, translation) pairs.
void loadTestLanguage(const QString &folder, const std::vector<std::pair<QString, QString>> &texts);

// The first row of the grid with this name (groups searched too); null when there is none.
CMyPropertyGridProperty *findRow(CMyPropertyGridCtrl *grid, const QString &name);

// Picks or types `text` as a user would: in-place edit, text, end of edit.
bool editRow(CMyPropertyGridCtrl *grid, CMyPropertyGridProperty *row, const QString &text);

// Saves a picture of the widget under the folder named by ZAVRIX_SETTINGS_SCREENSHOTS, when set.
void keepScreenshot(QWidget *widget, const char *name);

// A page that reports what the test sets.
class TestPage : public CMyPropertyPage {
public:
    void SetControlTexts() override { }
};

} // namespace settings_test
