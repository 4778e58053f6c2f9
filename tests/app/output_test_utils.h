// Helpers of the output window tests: a profile list with custom formats,
// the window opened on a record, and the modal window run with a script.
#pragma once

#include "Output_Form.h"
#include "Output_Profile_List.h"
#include "Profile_Utils_Combo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QStandardItemModel>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace output_test {

// A custom format derived from the factory format `factory_id`; its index.
inline int32_t AddCustom(profile_list& list, int32_t factory_id, const std::string& desc)
{
    auto item = std::make_unique<profile_item>();
    item->rec = list.GetItem(list.FindFactory(factory_id))->rec;
    item->rec.read_only = false;
    item->rec.preset.category = kCustomCategory;
    item->rec.preset.desc = desc;
    return list.AddCustom(item);
}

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

// The user picks a row of a drop-down list (as the popup does).
inline void Choose(QComboBox* combo, int row)
{
    combo->setCurrentIndex(row);
    emit combo->activated(row);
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

// Runs ShowOutputDialog; `act` gets the window once it shows. The window is
// closed afterwards in any case (as Esc does), so a failed step never leaves
// the test waiting in the dialog.
inline bool RunDialog(output_format_rec& rec, const std::function<void(TfrmOutput&)>& act,
                      QWidget* parent = nullptr)
{
    bool acted = false;
    QTimer::singleShot(0, [&] {
        TfrmOutput* form = frmOutput;
        EXPECT_NE(form, nullptr);
        if (!form)
            return;
        EXPECT_EQ(QApplication::activeModalWidget(), form);
        acted = true;
        act(*form);
        if (form->isVisible())
            form->reject();
    });
    const bool result = ShowOutputDialog(rec, parent);
    EXPECT_TRUE(acted);
    EXPECT_EQ(frmOutput, nullptr);
    return result;
}

} // namespace output_test
