// Helpers of the output window tests: a profile list with custom formats,
// the window opened on a record, and the modal window run with a script.
#pragma once

#include "Output_Form.h"
#include "Output_Profile_List.h"
#include "Profile_Utils_Combo.h"
#include "format_test_utils.h"
#include "logic_test_utils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QStandardItemModel>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace output_test {

using format_test::AddCustom;
using format_test::Choose;

inline output_format_rec Record(profile_list& list, int32_t index, const std::string& folder = "/v/out/",
                                int32_t policy = 0)
{
    output_format_rec rec;
    rec.output_folder = folder;
    rec.naming_policy = policy;
    rec.profile_index = index;
    rec.profiles = &list;
    return rec;
}

inline bool RowEnabled(const QComboBox* combo, int row)
{
    const auto* model = qobject_cast<const QStandardItemModel*>(combo->model());
    return model && model->item(row) && model->item(row)->isEnabled();
}

// The profile that the combo shows.
inline const profile_item* ShownProfile(const TfrmOutput& form)
{
    return ProfileAt(form.comboFormats(), form.comboFormats()->currentIndex());
}

// The window opened on a record and shown, not modal.
class OutputWindow : public ::testing::Test {
protected:
    void Open(const output_format_rec& rec)
    {
        form = std::make_unique<TfrmOutput>();
        form->Open(rec);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        form.reset();
        SetFormatEditor(nullptr);
    }

    profile_list profiles;
    std::unique_ptr<TfrmOutput> form;
};

// Runs ShowOutputDialog; `act` gets the window once it shows, and the window
// is closed afterwards in any case.
inline bool RunDialog(output_format_rec& rec, const std::function<void(TfrmOutput&)>& act,
                      QWidget* parent = nullptr)
{
    return format_test::RunModal<TfrmOutput>(frmOutput, [&] { return ShowOutputDialog(rec, parent); }, act);
}

} // namespace output_test
