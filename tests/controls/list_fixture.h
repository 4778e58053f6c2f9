// A list view with an owner that serves rows from a table, counts what it is
// asked for and counts the selection events.
#pragma once

#include "GuiListView.h"

#include <QApplication>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <vector>

struct ListOwner {
    // Row texts: caption first, then the sub-items.
    std::vector<QStringList> rows;
    std::vector<int> images;
    // Every row asked for, in order.
    std::vector<int> asked;
    // What each request found in the record on entry.
    struct Entry {
        int index;
        int image;
        QString caption;
        qsizetype sub_items;
        KalvListView* sender;
    };
    std::vector<Entry> entries;
    // ItemIndex() as each selection event saw it.
    std::vector<int> events;
    struct Press {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        QPoint at;
        int item_index;
    };
    std::vector<Press> presses;
    int double_clicks = 0;

    void Attach(KalvListView& view)
    {
        view.OnRowData = [this](KalvListView* sender, KalvListViewData& row) {
            entries.push_back({row.Index, row.ImageIndex, row.Caption, row.SubItems.size(), sender});
            asked.push_back(row.Index);
            const auto r = static_cast<size_t>(row.Index);
            if (r < rows.size() && !rows[r].isEmpty()) {
                row.Caption = rows[r].front();
                row.SubItems.append(rows[r].mid(1));
            }
            if (r < images.size())
                row.ImageIndex = images[r];
        };
        view.OnSelectionChanged = [this](KalvListView* sender) { events.push_back(sender->ItemIndex()); };
        view.OnMouseDown = [this](KalvListView* sender, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
            presses.push_back({b, m, QPoint(x, y), sender->ItemIndex()});
        };
        view.OnDblClick = [this](KalvListView*) { ++double_clicks; };
    }

    // Rows "row N" with sub-items "N.1" .. "N.<columns-1>".
    void Fill(int count, int columns)
    {
        rows.clear();
        for (int r = 0; r < count; ++r) {
            QStringList texts{QStringLiteral("row %1").arg(r)};
            for (int c = 1; c < columns; ++c)
                texts << QStringLiteral("%1.%2").arg(r).arg(c);
            rows.push_back(texts);
        }
    }

    void Forget()
    {
        asked.clear();
        entries.clear();
        events.clear();
        presses.clear();
        double_clicks = 0;
    }

    std::map<int, int> AskedCounts() const
    {
        std::map<int, int> counts;
        for (int r : asked)
            ++counts[r];
        return counts;
    }
};

// A shown list view of `columns` columns and `count` rows, with an owner.
class ListViewTest : public ::testing::Test {
protected:
    void Build(int count, int columns = 3, QSize size = QSize(420, 300), bool multi = false)
    {
        for (int c = 0; c < columns; ++c)
            view.AddColumn(QStringLiteral("Column %1").arg(c), 120);
        view.SetMultiSelect(multi);
        owner.Fill(count, columns);
        owner.Attach(view);
        view.SetRowCount(count);
        view.resize(size);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QApplication::processEvents();
        owner.Forget();
    }

    QPoint RowCentre(int row) const { return view.visualRect(view.model()->index(row, 0)).center(); }

    void Click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(view.viewport(), button, modifiers, RowCentre(row));
    }

    // A point below the last row, inside the view.
    QPoint BelowRows() const
    {
        const QRect last = view.visualRect(view.model()->index(view.model()->rowCount() - 1, 0));
        return QPoint(last.center().x(), (last.bottom() + view.viewport()->height()) / 2);
    }

    // Rows that intersect the visible part of the view.
    std::vector<int> VisibleRows() const
    {
        std::vector<int> rows;
        for (int r = 0; r < view.model()->rowCount(); ++r) {
            if (view.visualRect(view.model()->index(r, 0)).intersects(view.viewport()->rect()))
                rows.push_back(r);
        }
        return rows;
    }

    QString Cell(int row, int column) const
    {
        return view.model()->index(row, column).data(Qt::DisplayRole).toString();
    }

    KalvListView view;
    ListOwner owner;
};
