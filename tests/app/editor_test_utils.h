// Helpers of the format editor tests: custom formats in a profile list, the
// editor opened on a profile and shown, and typing and choosing as a user
// does.
#pragma once

#include "Output_Profile_List.h"
#include "Profile_Edit_Form.h"
#include "format_test_utils.h"
#include "logic_test_utils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>
#include <string>

namespace editor_test {

using format_test::AddCustom;
using format_test::Choose;

inline QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The user picks the row with the text.
inline void Choose(QComboBox* combo, const QString& text)
{
    const int row = combo->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    Choose(combo, row);
}

// Makes the window the active one and waits until it is, so that the focus
// moves as for the user. (Offscreen, a window shown earlier may take the
// activation back after a new modal window has shown.)
inline bool WaitActive(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Clicks into an edit or editable list, selects its text and types over it.
inline void TypeInto(QWidget* control, const QString& text)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(10, control->height() / 2));
    control->setFocus(Qt::MouseFocusReason);
    QLineEdit* edit = qobject_cast<QLineEdit*>(control);
    if (!edit)
        if (auto* combo = qobject_cast<QComboBox*>(control))
            edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(control, text);
}

// The editor opened on a profile of `list` and shown, active, not modal.
class EditorWindow : public ::testing::Test {
protected:
    void Open(int32_t index)
    {
        window = std::make_unique<TfrmEditFormat>();
        window->EditFormatSetup(index, list);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void OpenFactory(int32_t id) { Open(list.FindFactory(id)); }

    profile_list list;
    std::unique_ptr<TfrmEditFormat> window;
};

} // namespace editor_test
