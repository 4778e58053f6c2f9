// The owner-data list view with 100,000 rows next to a plain QTreeView over a
// table model that returns constant texts, in the same run: a full repaint of
// the visible page, and a scroll through one page a row at a time, each step
// painted. Also counts the rows the owner is asked for against the rows that
// are painted.
#include "GuiListView.h"
#include "bench_clock.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

using namespace bench;

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 7;
constexpr int kWidths[kColumns] = {200, 140, 110, 190, 170, 100, 130};
const char* const kCaptions[kColumns] = {"Input File",         "Input Folder", "Length",          "Input Video Format",
                                         "Input Audio Format", "Status",       "Output File Name"};
const char* const kTexts[kColumns] = {"  holiday video 2019.mp4", "/home/user/Videos/", "00:03:12",
                                      "h264,  1920x1080,  29.97 fps", "aac,  48000 Hz, stereo", "  Queued",
                                      "holiday video 2019.avi"};

// The floor: every cell answers a constant text. It counts the first
// column's texts, one per painted row.
class ConstantModel : public QAbstractTableModel {
public:
    ConstantModel()
    {
        for (const char* t : kTexts)
            texts_.push_back(QString::fromLatin1(t));
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kRows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid()) {
            if (index.column() == 0)
                ++painted;
            return texts_[index.column()];
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromLatin1(kCaptions[section]);
        return {};
    }

    mutable size_t painted = 0;

private:
    std::vector<QString> texts_;
};

void Prepare(QTreeView& view)
{
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setAllColumnsShowFocus(true);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.header()->setStretchLastSection(false);
    view.resize(960, 540);
    view.show();
}

// Seconds per repaint: the whole visible page painted at once.
double FullRepaint(QTreeView& view, int repaints)
{
    const auto start = Clock::now();
    for (int i = 0; i < repaints; ++i)
        view.viewport()->repaint();
    return Seconds(start) / repaints;
}

// Seconds per page: from row `from`, one row down per step until a page has
// gone by, each step painted as the event loop paints it.
double ScrollPage(QTreeView& view, int from, int page_rows)
{
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(from);
    QApplication::processEvents();
    const auto start = Clock::now();
    for (int i = 1; i <= page_rows; ++i) {
        bar->setValue(from + i);
        QApplication::processEvents();
    }
    return Seconds(start);
}

std::vector<int> VisibleRows(const QTreeView& view)
{
    std::vector<int> rows;
    const QRect area = view.viewport()->rect();
    for (QModelIndex i = view.indexAt(QPoint(0, 0)); i.isValid(); i = view.indexBelow(i)) {
        if (!view.visualRect(i).intersects(area))
            break;
        rows.push_back(i.row());
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    ConstantModel constant;
    QTreeView floor_view;
    floor_view.setModel(&constant);
    Prepare(floor_view);

    KalvListView list;
    const QString caption = QString::fromLatin1(kTexts[0]);
    QStringList sub_items;
    for (int c = 1; c < kColumns; ++c)
        sub_items << QString::fromLatin1(kTexts[c]);
    std::vector<int> asked;
    list.OnRowData = [&](KalvListView*, KalvListViewData& row) {
        asked.push_back(row.Index);
        row.Caption = caption;
        row.SubItems.append(sub_items);
    };
    for (int c = 0; c < kColumns; ++c) {
        list.AddColumn(QString::fromLatin1(kCaptions[c]), kWidths[c]);
        floor_view.header()->resizeSection(c, kWidths[c]);
    }
    list.SetMultiSelect(true);
    list.SetRowCount(kRows);
    Prepare(list);
    QApplication::processEvents();

    // Park both in the middle of the rows.
    const int middle = kRows / 2;
    floor_view.verticalScrollBar()->setValue(middle);
    list.verticalScrollBar()->setValue(middle);
    QApplication::processEvents();

    const std::vector<int> visible = VisibleRows(list);
    const int page_rows = static_cast<int>(visible.size());
    if (page_rows == 0 || VisibleRows(floor_view).size() != visible.size()) {
        std::fprintf(stderr, "list view bench: the two views show different pages\n");
        return 1;
    }

    // Warm up both (fonts, glyph caches).
    FullRepaint(floor_view, 20);
    FullRepaint(list, 20);

    const int rounds = 15;
    const int repaints = 40;
    std::vector<double> floor_full, list_full, floor_scroll, list_scroll;
    size_t full_asked = 0;
    size_t scroll_asked = 0;
    size_t full_painted = 0;
    size_t scroll_painted = 0;
    std::set<int> asked_outside;
    int scroll_from = middle;
    for (int r = 0; r < rounds; ++r) {
        constant.painted = 0;
        floor_full.push_back(FullRepaint(floor_view, repaints));
        full_painted += constant.painted;
        asked.clear();
        list_full.push_back(FullRepaint(list, repaints));
        full_asked += asked.size();
        for (int row : asked) {
            if (!std::binary_search(visible.begin(), visible.end(), row))
                asked_outside.insert(row);
        }

        // Each round scrolls a fresh page, so no row comes from an earlier one.
        scroll_from += 2 * page_rows;
        floor_view.verticalScrollBar()->setValue(scroll_from);
        QApplication::processEvents();
        constant.painted = 0;
        floor_scroll.push_back(ScrollPage(floor_view, scroll_from, page_rows));
        scroll_painted += constant.painted;
        asked.clear();
        // Positioning itself paints: count only the steps.
        list.verticalScrollBar()->setValue(scroll_from);
        QApplication::processEvents();
        asked.clear();
        list_scroll.push_back(ScrollPage(list, scroll_from, page_rows));
        scroll_asked += asked.size();
        for (int row : asked) {
            if (row < scroll_from || row > scroll_from + 2 * page_rows)
                asked_outside.insert(row);
        }
        list.verticalScrollBar()->setValue(middle);
        floor_view.verticalScrollBar()->setValue(middle);
        QApplication::processEvents();
    }

    const double ff = Median(floor_full);
    const double lf = Median(list_full);
    const double fs = Median(floor_scroll);
    const double ls = Median(list_scroll);
    std::printf("list view: %d rows, %d columns, %d rows in view\n", kRows, kColumns, page_rows);
    std::printf("list view full repaint: %.3f ms, plain QTreeView %.3f ms, ratio %.2f (target <= 1.50)\n", lf * 1e3,
                ff * 1e3, lf / ff);
    std::printf("list view scroll through one page (%d steps): %.3f ms, plain QTreeView %.3f ms, ratio %.2f "
                "(target <= 1.50)\n",
                page_rows, ls * 1e3, fs * 1e3, ls / fs);
    // The plain view's painted rows are the measure of what must be asked.
    std::printf("list view rows asked from the owner: %.1f per full repaint (rows painted by the plain view %.1f, "
                "target <=); %.1f per page scrolled (painted %.1f, target <=); rows asked that were not in view: "
                "%zu (target 0)\n",
                static_cast<double>(full_asked) / (rounds * repaints),
                static_cast<double>(full_painted) / (rounds * repaints), static_cast<double>(scroll_asked) / rounds,
                static_cast<double>(scroll_painted) / rounds, asked_outside.size());
    return 0;
}
